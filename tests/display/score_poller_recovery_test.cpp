// Rows that become unconsumed below where the poller already read, and a
// server that makes the poller wait or goes away.
#include "display/score_poller.h"
#include "app/restart_note.h"
#include "display/generator_settings.h"
#include "display/scoring_controller.h"
#include "platform/errors.h"
#include "database/meet_client.h"
#include "queue_db_fixture.h"
#include "support/stalling_proxy.h"

#include <QDateTime>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecoveryTest : public QueueDbTest {
protected:
    void ResetDisplayTimes() { poller->ResetDisplayTimes(); }
    // A controller on `db` over an empty queue, its status-line problems
    // gathered in `problems`.
    std::unique_ptr<ScoringController> freshController(QSqlDatabase db, QStringList& problems)
    {
        exec(QStringLiteral("DELETE FROM QueueDone"));
        exec(QStringLiteral("DELETE FROM ScoreQueue"));
        ResetDisplayTimes();
        auto controller = std::make_unique<ScoringController>(dc, choices, writer, [this] { return clock; });
        controller->SetDatabase(db);
        controller->tickProblemChanged = [&problems](const QString& p) { problems.append(p); };
        return controller;
    }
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
    // A score queued under a wrong event and corrected into a shown one
    // later is taken within a minute.
    void correctedRowIsTakenWithinAMinute()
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
    correctedRowIsTakenWithinAMinute();
}

// The sweep runs on a connection of its own. Where it cannot have one (here
// the account may hold one connection only, the poller's), the ticks sweep
// in their own statement, and the row is still taken in time.
TEST_F(RecoveryTest, RowCorrectedIntoAShownEventIsTakenInTimeWhenTheSweepCannotConnect)
{
    const QString user = QStringLiteral("one_") + scratch->name().right(24);
    exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'one' WITH MAX_USER_CONNECTIONS 1").arg(user));
    exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'127.0.0.1'").arg(scratch->name(), user));
    const QString name = QStringLiteral("single_") + scratch->name();
    struct Account {
        QSqlDatabase admin;
        QString user, name;
        ~Account()
        {
            QSqlDatabase::removeDatabase(name);
            QSqlQuery(admin).exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
        }
    } account {db, user, name};
    {
        QSqlDatabase single = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        single.setHostName(testDb().host);
        single.setPort(testDb().port);
        single.setUserName(user);
        single.setPassword(QStringLiteral("one"));
        single.setDatabaseName(scratch->name());
        ASSERT_TRUE(single.open()) << single.lastError().text().toStdString();
        poller->SetDatabase(single);
    }

    correctedRowIsTakenWithinAMinute();
    poller->SetDatabase(db);
    QSqlDatabase::database(name, false).close();
}

TEST_F(RecoveryTest, RowFarBelowTheLookBackAtStartIsTakenWithinAMinute)
{
    addScoreApp();
    addGymnast(41);
    const int old = queue(Group1, 1, "1", 1, 41);
    // More consumed rows above it than a mark looks back over at Start.
    exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level, Score, Changed)"
                        " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                        " SELECT ?, ?, 2, '1', '2026-03-01 10:00:02', 42, '4', 9.0, 0 FROM n a, n b"
                        " WHERE a.i * 100 + b.i < ?"),
        {Meet, Group1, int(MarkWindowRows) + 1000});
    exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) SELECT 4, DataID FROM ScoreQueue WHERE DataID <> ?"),
        {old});
    poller->Restart();

    const std::int64_t ms = msUntilSent(1);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 60000);
    EXPECT_EQ(writer.sent.back().Num, 41);
    EXPECT_TRUE(queueDone().count({4, old}));
}

// Scores queued before Start far below where a mark looks back (all rows
// above them consumed) come up from the first ticks after it, in queue
// order, one per tick with Interval 0; so do such rows whose competitor is
// entered in the meet only after Start. The tick on which each was taken.
TEST_F(RecoveryTest, BacklogFarBelowComesUpInQueueOrderOnePerTick)
{
    constexpr int above = 12000; // consumed rows above the backlog, past the newest sweep window too
    struct Case {
        const char* name;
        int backlog; // rows of event 1 at the queue's bottom
        bool entered; // their competitors are in the meet at Start
        int lastTick; // all taken by this tick (counted from Start, or from their entry)
    };
    const Case cases[] = {
        {"ten rows the event can take", 10, true, 10 + 3},
        {"fifty rows whose competitors are entered after Start", 50, false, 50 + 2},
    };
    addScoreApp();
    addGymnast(42);
    choices.Interval = 0; // an event may take a score on every tick
    // Ticks side 1 once the side's find or sweep has finished, as the four
    // seconds between two ticks let it.
    auto tickAfterSweep = [this] {
        EXPECT_TRUE(poller->WaitForSweep(1, 60000));
        return only(tick(), "send 1/1 ");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        exec(QStringLiteral("ALTER TABLE ScoreQueue AUTO_INCREMENT = 1"));
        ResetDisplayTimes();
        poller->SetDatabase(db); // the rows below were consumed by an earlier run
        addScoreApp();
        addGymnast(42);
        QStringList expected;
        for (int k = 0; k < c.backlog; ++k) {
            const int num = 200 + k;
            if (c.entered)
                addGymnast(num);
            queue(Group1, 1, "1", 1, num); // one stamp: queue order is the ids'
            expected << QStringLiteral("send 1/1 %1").arg(num);
        }
        exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level, Score, Changed)"
                            " SELECT ?, ?, 1 + seq MOD 4, '1', '2026-03-01 10:00:02', 42, '4', 9.0, 0"
                            " FROM seq_1_to_%1")
                 .arg(above),
            {Meet, Group1});
        exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) SELECT 4, DataID FROM ScoreQueue WHERE Num = 42"));
        poller->Restart();
        if (!c.entered) {
            for (int i = 0; i < 5; ++i)
                EXPECT_THAT(tickAfterSweep(), IsEmpty());
            for (int k = 0; k < c.backlog; ++k)
                addGymnast(200 + k);
        }
        QStringList sent;
        std::vector<int> ticks; // the tick on which each was taken
        for (int t = 1; t <= c.lastTick + 20 && sent.size() < c.backlog; ++t) {
            const QStringList now = tickAfterSweep();
            EXPECT_LE(now.size(), 1) << "tick " << t;
            for (const QString& s : now) {
                sent << s;
                ticks.push_back(t);
            }
        }
        EXPECT_EQ(sent, expected);
        ASSERT_FALSE(ticks.empty());
        EXPECT_LE(ticks.back(), c.lastTick);
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_EQ(ticks[k], ticks[k - 1] + 1) << "row " << k;
        std::printf("%s: taken on ticks %d to %d\n", c.name, ticks.front(), ticks.back());
    }
}

// In a long meet every tick sweeps a fixed number of ids, yet a score shown
// again is taken within a minute among the newest ten thousand ids and
// within a quarter of an hour anywhere.
TEST_F(RecoveryTest, ScoreShownAgainInALongMeetIsTakenInTime)
{
    constexpr int rows = 100000; // more than the whole-queue sweep reads in a minute
    ASSERT_GT(rows, 16 * FarSweepIds);
    struct Case {
        const char* name;
        int fromTop; // ids below the queue's end
        std::int64_t withinMs;
    };
    const Case cases[] = {
        {"among the newest", 9000, 60000},
        {"far below", rows - 10, 15 * 60000},
    };
    addScoreApp();
    addGymnast(42);
    exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level, Score, Changed)"
                        " SELECT ?, ?, 1 + seq MOD 4, '1', '2026-03-01 10:00:02', 42, '4', 9.0, 0"
                        " FROM seq_1_to_%1")
             .arg(rows),
        {Meet, Group1});
    exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) SELECT 4, DataID FROM ScoreQueue"));
    QSqlQuery top = exec(QStringLiteral("SELECT MAX(DataID) FROM ScoreQueue"));
    ASSERT_TRUE(top.next());
    const int high = top.value(0).toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        poller->Restart(); // both sweeps start again
        idle(3);
        const int again = high - c.fromTop;
        QSqlQuery event = exec(QStringLiteral("SELECT Event FROM ScoreQueue WHERE DataID = ?"), {again});
        ASSERT_TRUE(event.next());
        exec(QStringLiteral("DELETE FROM QueueDone WHERE AppID = 4 AND DataID = ?"), {again});
        const std::int64_t ms = msUntilSent(event.value(0).toInt(), c.withinMs + 60000);
        EXPECT_GE(ms, 0);
        EXPECT_LE(ms, c.withinMs);
        EXPECT_TRUE(queueDone().count({4, again}));
    }
}

// A row no tick can take yet (its competitor not in the meet, its event
// paused or not shown) far below the queue's end: the ticks read about as
// much as without it, newer rows are taken, and the row goes up within a
// minute of becoming takeable.
TEST_F(RecoveryTest, RowThatCannotBeTakenFarBelowCostsNoReadAndGoesUpOnceItMay)
{
    constexpr int rows = 30000; // consumed rows above it
    struct Case {
        const char* name;
        std::function<void()> hold, release;
    };
    const Case cases[] = {
        {"competitor not in the meet", [] {}, [this] { addGymnast(51); }},
        {"event paused", [this] { choices.side(1).paused[0] = true; },
            [this] { choices.side(1).paused[0] = false; }},
        {"event not shown", [this] { dc.generator.setChkEvent(1, 1, false); },
            [this] { dc.generator.setChkEvent(1, 1, true); }},
    };
    // The rows and keys the server read on the poller's connection so far.
    auto rowsRead = [this] {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name LIKE 'Handler_read%'")));
        double sum = 0;
        while (q.next())
            sum += q.value(1).toDouble();
        return sum;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        // Numbered from 1 again: the sweep's round starts at the bottom.
        exec(QStringLiteral("ALTER TABLE ScoreQueue AUTO_INCREMENT = 1"));
        ResetDisplayTimes();
        addScoreApp();
        addGymnast(52);
        if (std::string(c.name) != "competitor not in the meet")
            addGymnast(51);
        c.hold();
        const int held = queue(Group1, 1, "1", 1, 51);
        exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level, Score, Changed)"
                            " SELECT ?, ?, 3 + seq MOD 2, '1', '2026-03-01 10:00:02', 52, '4', 9.0, 0"
                            " FROM seq_1_to_%1")
                 .arg(rows),
            {Meet, Group1});
        exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) SELECT 4, DataID FROM ScoreQueue WHERE DataID <> ?"),
            {held});
        poller->Restart();
        idle(3); // the sweep has come past the row

        const double start = rowsRead();
        const double reading = rowsRead() - start; // what reading the counters costs
        double most = 0;
        for (int i = 0; i < 10; ++i) {
            const double before = rowsRead();
            idle(1);
            most = std::max(most, rowsRead() - before - reading);
        }
        EXPECT_LT(most, rows / 10);

        // A newer score goes up on the next tick.
        queue(Group1, 2, "1", 3, 52);
        EXPECT_THAT(only(tick(), "send"), ElementsAre("send 2/1 52"));
        if (std::string(c.name) == "competitor not in the meet") {
            queue(Group1, 1, "1", 4, 52);
            EXPECT_THAT(only(tick(), "send"), ElementsAre("send 1/1 52"));
            idle(16); // its display period ends
        }
        EXPECT_THAT(queueDone().count({4, held}), 0u);

        c.release();
        const std::int64_t ms = msUntilSent(1);
        EXPECT_GE(ms, 0);
        EXPECT_LE(ms, 60000);
        EXPECT_EQ(writer.sent.back().Num, 51);
        EXPECT_TRUE(queueDone().count({4, held}));
    }
}

// The meet connection as the program makes it (Transport and its
// session settings), to `port`, on this test's database.
struct MeetLink {
    MeetLink(int port, int readTimeoutSeconds, const QString& database)
    {
        MeetServerSettings s = MeetServerSettings::Defaults();
        s.port = port;
        s.optionFile = testDb().optionFile;
        s.optionGroup = QStringLiteral("client");
        s.readTimeoutSeconds = readTimeoutSeconds;
        transport = std::make_unique<Transport>(s);
        engine.SetTransport(transport.get());
        session.SetServerEngine(&engine);
        db.SetSession(&session);
        db.SetAliasName(database);
        transport->SetServerName(QStringLiteral("NexusDB@127.0.0.1"));
        transport->SetActive(true);
        engine.SetActive(true);
        session.SetActive(true);
        db.SetActive(true);
    }
    std::unique_ptr<Transport> transport;
    RemoteServerEngine engine;
    Session session;
    Database db;
};

TEST(LockWait, StaysBelowTheReadTimeOut)
{
    for (int read : {1, 2, 3, 10, 300}) {
        EXPECT_LT(LockWaitSeconds(read), read) << read;
        EXPECT_LE(LockWaitSeconds(read), 1) << read;
    }
    EXPECT_GE(LockWaitSeconds(2), 1);
}

// Another program holds a lock for a while, on a connection made as the
// program makes it: every tick that meets the lock ends with the server's
// lock wait time-out (an ordinary error, after the session's wait of one
// second at most), and once the lock goes every score queued meanwhile is
// shown once.
TEST_F(RecoveryTest, EachTickUnderAnotherProgramsLockEndsWithTheSessionsLockWait)
{
    struct Case {
        const char* name;
        QString take;
    };
    // Neither lets a station queue a score while it is held (the queue's
    // rows are referred to by QueueDone): the scores are queued before.
    const Case cases[] = {
        {"tables locked", QStringLiteral("LOCK TABLES QueueDone WRITE")},
        {"backup's read lock", QStringLiteral("FLUSH TABLES WITH READ LOCK")},
    };
    addScoreApp();
    for (int num : {71, 72, 73, 74})
        addGymnast(num);
    MeetLink link(testDb().port, MeetServerSettings::DefaultReadTimeoutSeconds, scratch->name());
    QSqlQuery waits(link.db.Connection());
    ASSERT_TRUE(waits.exec(QStringLiteral("SELECT @@session.lock_wait_timeout, @@session.innodb_lock_wait_timeout")));
    ASSERT_TRUE(waits.next());
    EXPECT_LE(waits.value(0).toInt(), MaxLockWaitSeconds);
    EXPECT_LE(waits.value(1).toInt(), MaxLockWaitSeconds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM QueueDone"));
        exec(QStringLiteral("DELETE FROM ScoreQueue"));
        ResetDisplayTimes();
        ScorePoller p(dc.generator, choices, status, writer, [this] { return clock; });
        p.SetDatabase(link.db.Connection());
        const int first = queue(Group1, 1, "1", 1, 71);
        const int second = queue(Group1, 2, "1", 2, 72);
        const int third = queue(Group1, 3, "1", 3, 73);

        QSqlDatabase holder = scratch->connect();
        QSqlQuery take(holder);
        ASSERT_TRUE(take.exec(c.take)) << take.lastError().text().toStdString();
        for (int i = 0; i < 3; ++i) {
            try {
                p.Tick(1);
                ADD_FAILURE() << "a tick went through the lock";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.code(), 0) << e.what();
                EXPECT_EQ(e.nativeCode(), "1205") << e.what();
            }
            clock += 4000;
        }
        EXPECT_THAT(only(writer.take(), "send"), IsEmpty());
        QSqlQuery release(holder);
        ASSERT_TRUE(release.exec(QStringLiteral("UNLOCK TABLES")));
        const int after = queue(Group1, 4, "1", 9, 74);

        // Four minutes of ticks.
        std::map<int, int> shown; // times each competitor was sent
        for (int i = 0; i < 60; ++i) {
            try {
                p.Tick(1);
            } catch (const DatabaseError& e) {
                // Another test's backup lock on the same server: tried again.
                EXPECT_EQ(e.code(), 0) << e.what();
            }
            clock += 4000;
            for (const QString& call : only(writer.take(), "send"))
                ++shown[call.section(QLatin1Char(' '), 2).toInt()];
        }
        EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, first}, {4, second}, {4, third}, {4, after}}));
        EXPECT_EQ(shown, (std::map<int, int> {{71, 1}, {72, 1}, {73, 1}, {74, 1}}));
    }
}

// Another program holds a lock longer than the read time-out: each tick
// that meets it fails as an ordinary error (no lost connection), reported
// once; once the lock goes, every score queued meanwhile is shown, and no
// score is recorded as consumed without having been shown.
TEST_F(RecoveryTest, LockHeldPastTheReadTimeOutIsAnOrdinaryErrorAndTheScoresFollow)
{
    struct Case {
        const char* name;
        QStringList take; // statements of the lock holder
        QString release;
        const char* problem; // how the status line names it
    };
    const char* const cannotRead = "The score queue cannot be read (trying again): ";
    const char* const cannotWrite = "The score queue cannot be written (trying again): ";
    const Case cases[] = {
        {"tables locked", {QStringLiteral("LOCK TABLES QueueDone WRITE")}, QStringLiteral("UNLOCK TABLES"), cannotRead},
        {"backup's read lock", {QStringLiteral("FLUSH TABLES WITH READ LOCK")}, QStringLiteral("UNLOCK TABLES"),
            cannotWrite},
        {"queue rows held by a transaction",
            {QStringLiteral("START TRANSACTION"), QStringLiteral("SELECT DataID FROM ScoreQueue FOR UPDATE")},
            QStringLiteral("ROLLBACK"), cannotWrite},
    };
    addScoreApp();
    for (int num : {41, 42, 43})
        addGymnast(num);
    constexpr int readTimeout = 3;
    MeetLink link(testDb().port, readTimeout, scratch->name());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList problems;
        const auto owned = freshController(link.db.Connection(), problems);
        ScoringController& controller = *owned;
        const int first = queue(Group1, 1, "1", 1, 41);
        const int second = queue(Group1, 2, "1", 2, 42);

        QSqlDatabase holder = scratch->connect();
        for (const QString& sql : c.take) {
            QSqlQuery q(holder);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        // Two ticks while the lock is held, well past the read time-out;
        // the first meets it (a later one may have nothing to wait for).
        for (int i = 0; i < 2; ++i) {
            controller.Timer1Timer();
            clock += 4000;
        }
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_TRUE(problems[0].startsWith(QLatin1String(c.problem))) << problems[0].toStdString();
        // A score queued while the lock was held.
        QSqlQuery release(holder);
        ASSERT_TRUE(release.exec(c.release)) << release.lastError().text().toStdString();
        const int meanwhile = queue(Group1, 3, "1", 3, 43);

        QStringList sent;
        for (int i = 0; i < 20 && queueDone().size() < 3; ++i) {
            controller.Timer1Timer();
            clock += 4000;
            sent += only(writer.take(), "send");
        }
        EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, first}, {4, second}, {4, meanwhile}}));
        for (const char* s : {"send 1/1 41", "send 2/1 42", "send 3/1 43"})
            EXPECT_TRUE(sent.contains(QString::fromLatin1(s))) << s;
        // Reported once, and taken back once the ticks went through.
        EXPECT_EQ(problems.size(), 2);
        EXPECT_TRUE(problems.value(1).isEmpty());
        EXPECT_TRUE(controller.TickProblem().isEmpty());
    }
}

// The program's connection with lock waits longer than a tick's limit: a
// statement that meets another program's lock is then slow to answer on a
// server that is well and answers every other connection.
void WaitLongForLocks(QSqlDatabase db)
{
    QSqlQuery patient(db);
    ASSERT_TRUE(patient.exec(QStringLiteral("SET SESSION lock_wait_timeout = 60, innodb_lock_wait_timeout = 60")))
        << patient.lastError().text().toStdString();
}

// A statement of a tick that the server is slow to answer, past the tick's
// limit, on a server that still answers: the statement is stopped and the
// tick fails as an ordinary error, named on the status line (no lost
// connection, no restart); the next tick goes on on the same connection,
// and every score is shown once.
TEST_F(RecoveryTest, StatementTheServerIsSlowToAnswerEndsItsTickAsAnOrdinaryError)
{
    struct Case {
        const char* name;
        QString take; // what makes the tick's statement wait
        const char* problem; // how the status line names it
    };
    const Case cases[] = {
        {"the read waits", QStringLiteral("LOCK TABLES QueueDone WRITE"),
            "The score queue cannot be read (trying again): "},
        {"the write waits", QStringLiteral("FLUSH TABLES WITH READ LOCK"),
            "The score queue cannot be written (trying again): "},
    };
    addScoreApp();
    for (int num : {61, 62, 63})
        addGymnast(num);
    MeetLink link(testDb().port, MeetServerSettings::DefaultReadTimeoutSeconds, scratch->name());
    WaitLongForLocks(link.db.Connection());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList problems;
        const auto owned = freshController(link.db.Connection(), problems);
        ScoringController& controller = *owned;
        const int first = queue(Group1, 1, "1", 1, 61);
        const int second = queue(Group1, 2, "1", 2, 62);

        QSqlDatabase holder = scratch->connect();
        QSqlQuery take(holder);
        ASSERT_TRUE(take.exec(c.take)) << take.lastError().text().toStdString();
        try {
            controller.Timer1Timer();
        } catch (const DatabaseError& e) {
            FAIL() << "a slow statement ended the tick as a lost connection: " << e.what();
        }
        clock += 4000;
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].startsWith(QLatin1String(c.problem))) << problems[0].toStdString();
        EXPECT_THAT(only(writer.take(), "send"), IsEmpty());
        QSqlQuery release(holder);
        ASSERT_TRUE(release.exec(QStringLiteral("UNLOCK TABLES")));
        const int meanwhile = queue(Group1, 3, "1", 3, 63);

        // (Another test's backup lock on the same server may hold up a tick.)
        std::map<int, int> shown; // times each competitor was sent
        for (int i = 0; i < 20 && queueDone().size() < 3; ++i) {
            controller.Timer1Timer();
            clock += 4000;
            for (const QString& call : only(writer.take(), "send"))
                ++shown[call.section(QLatin1Char(' '), 2).toInt()];
        }
        EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, first}, {4, second}, {4, meanwhile}}));
        EXPECT_EQ(shown, (std::map<int, int> {{61, 1}, {62, 1}, {63, 1}}));
        EXPECT_TRUE(controller.TickProblem().isEmpty());
    }
}

// How a tick of `side` ended: "ok", or the server's error number of an
// ordinary error. On a connection made patient with WaitLongForLocks, a
// tick that waits for a lock is stopped at the tick's limit (1317), and one
// that does not wait fails at once with the lock wait time-out (1205).
std::string TickOutcome(ScorePoller& poller, int side)
{
    try {
        poller.Tick(side);
    } catch (const DatabaseError& e) {
        return e.code() == 0 ? e.nativeCode().toStdString() : e.what();
    }
    return "ok";
}

// Both sides scoring under another program's table or server lock, which
// holds them alike: in the first round of ticks side 1 waits for it in
// vain (here until it is stopped at the tick's limit), and side 2's tick
// that follows does not wait again but fails at once with the server's lock
// wait time-out; from then on neither side waits for it. Once the lock goes,
// both sides show their scores.
TEST_F(RecoveryTest, UnderAnotherProgramsLockOnlyOneSideATickRoundWaits)
{
    struct Case {
        const char* name;
        QString take;
    };
    const Case cases[] = {
        {"tables locked", QStringLiteral("LOCK TABLES QueueDone WRITE")},
        {"backup's read lock", QStringLiteral("FLUSH TABLES WITH READ LOCK")},
    };
    // How the ticks of sides 1 and 2 end, round by round.
    const std::vector<std::pair<std::string, std::string>> rounds = {
        {"1317", "1205"},
        {"1205", "1205"},
        {"1205", "1205"},
    };
    addScoreApp();
    addGymnast(64);
    addGymnast(65);
    dc.generator.chkDual = true; // side 2 scores in dual-session mode
    MeetLink link(testDb().port, MeetServerSettings::DefaultReadTimeoutSeconds, scratch->name());
    WaitLongForLocks(link.db.Connection());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM QueueDone"));
        exec(QStringLiteral("DELETE FROM ScoreQueue"));
        ResetDisplayTimes();
        ScorePoller p(dc.generator, choices, status, writer, [this] { return clock; });
        p.SetDatabase(link.db.Connection());
        // A score for each side, so that both sides write (a backup's lock
        // lets the reads through).
        queue(Group1, 1, "1", 4, 64);
        queue(Group2, 1, "1", 5, 65);
        QSqlDatabase holder = scratch->connect();
        QSqlQuery take(holder);
        ASSERT_TRUE(take.exec(c.take)) << take.lastError().text().toStdString();
        for (std::size_t round = 0; round < rounds.size(); ++round) {
            SCOPED_TRACE(round);
            const std::string first = TickOutcome(p, 1);
            const std::string second = TickOutcome(p, 2);
            EXPECT_EQ(std::make_pair(first, second), rounds[round]);
            clock += 4000;
        }
        EXPECT_THAT(only(writer.take(), "send"), IsEmpty());
        QSqlQuery release(holder);
        ASSERT_TRUE(release.exec(QStringLiteral("UNLOCK TABLES")));
        QStringList sent;
        // (Another test's backup lock on the same server may hold up a tick.)
        for (int i = 0; i < 20 && sent.size() < 2; ++i) {
            for (int side : {1, 2}) {
                const std::string outcome = TickOutcome(p, side);
                EXPECT_TRUE(outcome == "ok" || outcome == "1205" || outcome == "1317") << outcome;
            }
            clock += 4000;
            sent += only(writer.take(), "send");
        }
        EXPECT_THAT(sent, ::testing::UnorderedElementsAre("send 1/1 64", "send 1/2 65"));
    }
}

// A scoring station's short locks on queue rows, taken on a connection of
// its own in a thread of its own: hold() locks a row, as a station saving a
// score does, and returns once it is held; the lock goes as soon as the
// program's connection (`waiter`, its connection id) waits for it, or at
// release(), which tells whether the program waited for it.
class StationRowLocks {
public:
    StationRowLocks(const QString& database, qint64 waiter)
        : thread_([this, database, waiter] { run(database, waiter); })
    {
    }
    ~StationRowLocks()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void hold(int row)
    {
        std::unique_lock lock(mutex_);
        row_ = row;
        holding_ = true;
        held_ = done_ = waited_ = letGo_ = false;
        changed_.notify_all();
        EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [this] { return held_ || done_; }));
        EXPECT_TRUE(held_) << "row " << row << " could not be locked";
    }
    bool release()
    {
        std::unique_lock lock(mutex_);
        if (!std::exchange(holding_, false))
            return false; // no lock was taken since the last release
        letGo_ = true;
        changed_.notify_all();
        EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; }));
        return waited_;
    }

private:
    void run(const QString& database, qint64 waiter)
    {
        const QString name = QStringLiteral("station_") + database;
        {
            QSqlDatabase db = openTestConnection(name, database);
            for (;;) {
                int row = 0;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [this] { return stop_ || row_; });
                    if (stop_)
                        break;
                    row = *std::exchange(row_, std::nullopt);
                }
                QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));
                const bool held = QSqlQuery(db).exec(
                    QStringLiteral("SELECT DataID FROM ScoreQueue WHERE DataID = %1 FOR UPDATE").arg(row));
                {
                    std::lock_guard lock(mutex_);
                    held_ = held;
                }
                changed_.notify_all();
                bool waited = false;
                while (held) {
                    QSqlQuery w(db);
                    EXPECT_TRUE(w.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX"
                                                      " WHERE trx_mysql_thread_id = %1 AND trx_state = 'LOCK WAIT'")
                                           .arg(waiter)))
                        << w.lastError().text().toStdString();
                    if (w.next() && w.value(0).toInt() > 0) {
                        waited = true;
                        break;
                    }
                    // InnoDB refreshes what its information tables show only
                    // when they were not read for a tenth of a second.
                    std::unique_lock lock(mutex_);
                    if (changed_.wait_for(lock, std::chrono::milliseconds(150), [this] { return letGo_ || stop_; }))
                        break;
                }
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                {
                    std::lock_guard lock(mutex_);
                    waited_ = waited;
                    done_ = true;
                }
                changed_.notify_all();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<int> row_;
    bool holding_ = false, held_ = false, done_ = false, waited_ = false, letGo_ = false, stop_ = false;
    std::thread thread_; // last: it uses the members above
};

// Another program holds one of side 1's queue rows for long, while the
// scoring system locks each of side 2's new rows for a moment as it saves
// it: side 1's first tick waits for its row in vain and its next ones fail
// at once without waiting, while side 2 waits for the short locks on its
// own rows, and none of its ticks fails. Once the long lock goes, side 1
// shows its score and waits for the short locks on its rows again.
TEST_F(RecoveryTest, LockOnOneSidesRowCostsThatSideAlone)
{
    addScoreApp();
    for (int num : {81, 82, 83})
        addGymnast(num);
    dc.generator.chkDual = true; // side 2 scores in dual-session mode
    MeetLink link(testDb().port, MeetServerSettings::DefaultReadTimeoutSeconds, scratch->name());
    WaitLongForLocks(link.db.Connection());
    QSqlQuery id(link.db.Connection());
    ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
    StationRowLocks station(scratch->name(), id.value(0).toLongLong());
    choices.Interval = 0; // a free slot on every tick
    ScorePoller p(dc.generator, choices, status, writer, [this] { return clock; });
    p.SetDatabase(link.db.Connection());
    // Each tick of `side` takes the score queued for it, which the station
    // locks between the tick's read and its write; how the tick ended, and
    // whether it waited for that lock.
    std::optional<int> stationRow;
    p.betweenReadAndWrite = [&] {
        if (stationRow)
            station.hold(*stationRow);
    };
    int second = 1;
    auto tickWithStationLock = [&](int side, int num) {
        stationRow = queue(side == 1 ? Group1 : Group2, 2, "1", ++second, num);
        const std::string outcome = TickOutcome(p, side);
        stationRow.reset();
        return std::make_pair(outcome, station.release());
    };

    const int heldRow = queue(Group1, 1, "1", 1, 81);
    QSqlDatabase holder = scratch->connect();
    for (const QString& sql : {QStringLiteral("START TRANSACTION"),
             QStringLiteral("SELECT DataID FROM ScoreQueue WHERE DataID = %1 FOR UPDATE").arg(heldRow)}) {
        QSqlQuery q(holder);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    std::vector<std::string> sideOne;
    int sideTwoShown = 0;
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        sideOne.push_back(TickOutcome(p, 1));
        const auto [outcome, waited] = tickWithStationLock(2, 82);
        EXPECT_EQ(outcome, "ok");
        EXPECT_TRUE(waited); // the short lock was in its way
        clock += 4000;
        sideTwoShown += int(only(writer.take(), "send 2/2 82").size());
    }
    EXPECT_THAT(sideOne, ElementsAre("1317", "1205", "1205", "1205", "1205"));
    EXPECT_EQ(sideTwoShown, rounds);

    QSqlQuery release(holder);
    ASSERT_TRUE(release.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(TickOutcome(p, 1), "ok");
    EXPECT_THAT(only(writer.take(), "send"), ElementsAre("send 1/1 81"));
    clock += 4000;
    const auto [outcome, waited] = tickWithStationLock(1, 83);
    EXPECT_EQ(outcome, "ok");
    EXPECT_TRUE(waited);
    EXPECT_THAT(only(writer.take(), "send"), ElementsAre("send 2/1 83"));
    EXPECT_TRUE(queueDone().count({4, heldRow}));
}

// With every event on show nothing needs reading, yet a server that stopped
// answering is noticed by the next tick.
TEST_F(RecoveryTest, ServerThatStopsAnsweringIsNoticedWhileEveryEventIsOnShow)
{
    addScoreApp();
    for (int e = 1; e <= 4; ++e) {
        addGymnast(50 + e);
        queue(Group1, e, "1", e, 50 + e);
    }
    StallingProxy proxy(testDb().port);
    ASSERT_NE(proxy.port(), 0);
    MeetLink link(proxy.port(), 1, scratch->name());
    ScorePoller p(dc.generator, choices, status, writer, [this] { return clock; });
    p.SetDatabase(link.db.Connection());
    // (Another test's backup lock on the same server may hold up a tick.)
    QStringList sent;
    for (int i = 0; i < 10 && sent.size() < 4; ++i) {
        try {
            p.Tick(1);
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 0) << e.what();
        }
        clock += 4000;
        sent += only(writer.take(), "send");
    }
    EXPECT_EQ(sent.size(), 4);

    proxy.Stall();
    try {
        p.Tick(1);
        FAIL() << "the stalled server went unnoticed";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), DatabaseError::ConnectionLost) << e.what();
    }
    EXPECT_FALSE(proxy.WatchdogFired());
}

// A server that stops answering (stopped, not down) with the connection's
// read time-out at its default: a tick's statement gives up well before that
// time-out and goes to the lost-server handling, while the program's other
// statements keep the connection's time-out.
TEST_F(RecoveryTest, StoppedServerEndsATickAsALostConnectionBeforeTheReadTimeOut)
{
    addScoreApp();
    addGymnast(81);
    queue(Group1, 1, "1", 1, 81);
    StallingProxy proxy(testDb().port);
    ASSERT_NE(proxy.port(), 0);
    const int read = MeetServerSettings::DefaultReadTimeoutSeconds;
    ASSERT_GT(read, PollReadTimeoutSeconds + 4);
    MeetLink link(proxy.port(), read, scratch->name());
    ScoringController controller(dc, choices, writer, [this] { return clock; });
    controller.SetDatabase(link.db.Connection());
    // (Another test's backup lock on the same server may hold up a tick.)
    QStringList sent;
    for (int i = 0; i < 10 && sent.isEmpty(); ++i) {
        controller.Timer1Timer();
        clock += 4000;
        sent = only(writer.take(), "send");
    }
    EXPECT_THAT(sent, ElementsAre("send 1/1 81"));
    // A statement longer than a tick's limit, outside a tick.
    QSqlQuery slow(link.db.Connection());
    EXPECT_TRUE(slow.exec(QStringLiteral("SELECT SLEEP(%1)").arg(PollReadTimeoutSeconds + 1)))
        << slow.lastError().text().toStdString();

    // The relay gives up on the client half-way to the connection's read
    // time-out: only a tick that gave up first leaves it unfired.
    proxy.Stall(std::chrono::seconds(read - 3));
    try {
        controller.Timer1Timer();
        FAIL() << "the stopped server went unnoticed";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), DatabaseError::ConnectionLost) << e.what();
    }
    EXPECT_FALSE(proxy.WatchdogFired());
}

// The answer to a tick's QueueDone write does not reach the program: the
// connection drops after the write went out, or the answer comes after the
// tick's read limit. The server made the write, so the scores are consumed;
// the program restarts, and the note it leaves lets the program it starts
// show each of them once, on its first tick. An answer within the limit is
// no failure; a connection dropped before the write leaves the scores to the
// queue. Likewise in the row-by-row write that follows another copy's row:
// the rows written before the connection went, and the one whose answer
// never came, are each shown once.
TEST_F(RecoveryTest, ScoreWhoseWriteWentUnansweredIsShownOnceAfterTheRestart)
{
    using Fault = StallingProxy::Fault;
    const std::string two = "insert into QueueDone (AppID, DataID) values (?, ?), (?, ?)";
    const std::string one = "insert into QueueDone (AppID, DataID) values (?, ?)";
    struct Case {
        const char* name;
        std::string statement; // the write the relay fails
        int nth; // its execution that fails
        Fault fault;
        int delayMs;
        bool rowByRow; // another copy consumed the tick's third score
    };
    const Case cases[] = {
        {"dropped 300 ms after the write", two, 1, Fault::DropAfter, 300, false},
        {"answer held 2.5 s", two, 1, Fault::HoldAnswer, 2500, false},
        {"answer held 2.1 s", two, 1, Fault::HoldAnswer, 2100, false},
        {"answer held 1.8 s", two, 1, Fault::HoldAnswer, 1800, false},
        {"dropped before the write", two, 1, Fault::DropBefore, 0, false},
        {"row by row, dropped after the second row's write", one, 2, Fault::DropAfter, 300, true},
        {"row by row, dropped before the second row's write", one, 2, Fault::DropBefore, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        addScoreApp();
        for (int num : {61, 62, 63})
            addGymnast(num);
        queue(Group1, 1, "1", 1, 61);
        queue(Group1, 2, "1", 2, 62);
        const int third = c.rowByRow ? queue(Group1, 3, "1", 3, 63) : 0;
        StallingProxy relay(testDb().port);
        ASSERT_NE(relay.port(), 0);
        std::map<int, int> shown; // times each competitor was sent
        auto count = [&] {
            for (const QString& call : only(writer.take(), "send"))
                ++shown[call.section(QLatin1Char(' '), 2).toInt()];
        };
        // (The third score is the other copy's.)
        const std::map<int, int> expected {{61, 1}, {62, 1}};

        std::optional<RestartNote> note;
        {
            MeetLink link(relay.port(), MeetServerSettings::DefaultReadTimeoutSeconds, scratch->name());
            ScorePoller p(dc.generator, choices, status, writer, [this] { return clock; });
            p.SetDatabase(link.db.Connection());
            p.ResetDisplayTimes();
            p.Restart();
            QSqlDatabase other = scratch->connect();
            if (c.rowByRow)
                p.betweenReadAndWrite = [&] {
                    QSqlQuery(other).exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, %1)").arg(third));
                };
            relay.FailStatement(c.statement, c.nth, c.fault, std::chrono::milliseconds(c.delayMs));
            bool lost = false;
            try {
                p.Tick(1);
            } catch (const DatabaseError& e) {
                lost = e.code() == DatabaseError::ConnectionLost;
                EXPECT_TRUE(lost) << e.what();
            }
            p.betweenReadAndWrite = nullptr;
            clock += 4000;
            count();
            EXPECT_TRUE(relay.FaultActed());
            if (lost) {
                // What the program leaves for the one it starts, through its
                // command line.
                RestartNote left;
                left.lostAt = QDateTime::currentDateTimeUtc();
                left.unshown = p.UnshownScores();
                left.unshownPlace = p.Place();
                note = RestartNoteFromArguments({RestartNoteArgument(left)}, QDateTime::currentDateTimeUtc());
                ASSERT_TRUE(note);
            } else {
                for (int i = 0; i < 3 && shown != expected; ++i) {
                    p.Tick(1);
                    clock += 4000;
                    count();
                }
            }
        }
        if (note) {
            // The program started after the restart, with nothing of the
            // first one in memory.
            MeetLink link(relay.port(), MeetServerSettings::DefaultReadTimeoutSeconds, scratch->name());
            ScorePoller p(dc.generator, choices, status, writer, [this] { return clock; });
            p.SetDatabase(link.db.Connection());
            p.ResetDisplayTimes();
            ASSERT_TRUE(note->unshownPlace);
            p.AddUnshownScores(note->unshown, *note->unshownPlace);
            p.Restart();
            for (int i = 0; i < 3; ++i) {
                p.Tick(1);
                clock += 4000;
                count();
            }
            EXPECT_THAT(p.UnshownScores(), IsEmpty());
        }
        EXPECT_EQ(shown, expected);
        std::set<std::pair<int, int>> done = queueDone();
        EXPECT_EQ(done.size(), c.rowByRow ? 3U : 2U);
    }
}

} // namespace
} // namespace orvane::test
