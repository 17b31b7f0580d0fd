// Rows that become unconsumed below where the poller already read, and a
// server that makes the poller wait or goes away.
#include "display/score_poller.h"
#include "platform/errors.h"
#include "queue_db_fixture.h"

#include <gmock/gmock.h>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecoveryTest : public QueueDbTest {
protected:
    // Ticks side 1 until `event`'s slot is sent; the milliseconds that took,
    // or -1 when it did not come within `boundMs`.
    std::int64_t msUntilSent(int event, std::int64_t boundMs = 120000)
    {
        const std::int64_t t0 = clock;
        const QString prefix = QStringLiteral("send %1/1 ").arg(event);
        while (clock - t0 <= boundMs) {
            const std::int64_t at = clock;
            if (!only(tick(), prefix).isEmpty())
                return at - t0;
        }
        return -1;
    }
    // Ticks side 1 `n` times, expecting nothing for event 1.
    void idle(int n)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_THAT(only(tick(), "send 1/1"), IsEmpty());
    }
};

TEST_F(RecoveryTest, RowCommittedLateBelowTheReadRowsIsTakenWithinAMinute)
{
    addScoreApp();
    addGymnast(11);
    addGymnast(12);
    // A scoring station's transaction holds its DataID while a later row is
    // committed and taken.
    QSqlDatabase station = scratch->connect();
    QSqlQuery begin(station);
    ASSERT_TRUE(begin.exec(QStringLiteral("START TRANSACTION")));
    QSqlQuery late(station);
    ASSERT_TRUE(late.exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level,"
                                         " Score, Changed, FName, LName) VALUES (%1, %2, 1, '1',"
                                         " '2026-03-01 10:00:01', 11, '4', 9.1, 0, 'First11', 'Last11')")
                              .arg(Meet)
                              .arg(Group1)))
        << late.lastError().text().toStdString();
    const int lateId = late.lastInsertId().toInt();
    const int later = queue(Group1, 2, "1", 2, 12);
    ASSERT_GT(later, lateId);
    EXPECT_THAT(only(tick(), "send"), ElementsAre("send 2/1 12"));
    idle(5); // well past one tick: the rows up to `later` count as settled

    QSqlQuery commit(station);
    ASSERT_TRUE(commit.exec(QStringLiteral("COMMIT")));
    const std::int64_t ms = msUntilSent(1);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 60000);
    EXPECT_TRUE(queueDone().count({4, lateId}));
    EXPECT_EQ(writer.sent.back().Num, 11);
}

TEST_F(RecoveryTest, ScoreWhoseQueueDoneRowIsDeletedShowsAgainWithinAMinute)
{
    addScoreApp();
    addGymnast(21);
    addGymnast(22);
    const int shown = queue(Group1, 1, "1", 1, 21);
    EXPECT_THAT(only(tick(), "send 1/1"), ElementsAre("send 1/1 21"));
    // Its display period passes while the queue grows on another event.
    for (int i = 0; i < 20; ++i) {
        queue(Group1, 2, "1", 2, 22);
        tick();
    }
    idle(3);
    ASSERT_TRUE(queueDone().count({4, shown}));

    exec(QStringLiteral("DELETE FROM QueueDone WHERE AppID = 4 AND DataID = ?"), {shown});
    const std::int64_t ms = msUntilSent(1);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 60000);
    EXPECT_EQ(writer.sent.back().Num, 21);
    EXPECT_TRUE(queueDone().count({4, shown}));
}

TEST_F(RecoveryTest, RowCorrectedIntoAShownEventIsTakenWithinAMinute)
{
    addScoreApp();
    addGymnast(31);
    addGymnast(32);
    const int misfiled = queue(Group1, 5, "1", 1, 31); // event 5 of a four-event group
    queue(Group1, 1, "1", 2, 32);
    EXPECT_THAT(only(tick(), "send 1/1"), ElementsAre("send 1/1 32"));
    idle(20); // the slot is free again

    exec(QStringLiteral("UPDATE ScoreQueue SET Event = 1 WHERE DataID = ?"), {misfiled});
    const std::int64_t ms = msUntilSent(1);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 60000);
    EXPECT_EQ(writer.sent.back().Num, 31);
    EXPECT_TRUE(queueDone().count({4, misfiled}));
}

} // namespace
} // namespace orvane::test
