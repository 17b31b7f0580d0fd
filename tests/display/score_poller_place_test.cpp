// What the poller knows of a queue's rows (the scores it took but has not
// shown, the rows it recorded) holds for one meet database: another server,
// or another database, has rows of its own under the same DataIDs. Two
// databases on the throwaway server stand for two meet servers.
#include "app/restart_note.h"
#include "display/score_poller.h"
#include "queue_db_fixture.h"

#include <gmock/gmock.h>

namespace orvane::test {
namespace {

using ::testing::IsEmpty;

class PlaceTest : public QueueDbTest {
protected:
    void SetUp() override
    {
        QueueDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenMeetScratch(QStringLiteral("poll_other"), otherScratch, other);
        if (HasFatalFailure())
            return;
        // The same meet numbers as the first database.
        run(other, QStringLiteral("INSERT INTO Events (EventID, `Group`, NumEvents) VALUES (?, 'G7', 4)"), {Group1});
        run(other, QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (?, '4')"), {Group1});
        run(other,
            QStringLiteral("INSERT INTO Meets (MeetID, Name, Def_EventID, ScoreMethod, UseDBonus, UseJNBonus)"
                           " VALUES (?, 'Autumn Open', ?, 0, 0, 0)"),
            {Meet, Group1});
        run(other, QStringLiteral("INSERT INTO ScoreApps (AppID, AppName) VALUES (4, 'Orvane')"));
        run(other, QStringLiteral("INSERT INTO Gyms (GymID, `Official Name`, `Short Name`) VALUES (177, 'Club', 'C')"));
        run(other,
            QStringLiteral("INSERT INTO Gymnasts (MeetID, Num, First_Name, Last_Name, Level, Session, Gym, Events,"
                           " Scratched, USCitizen) VALUES (?, 77, 'Old', 'Score', '4', '1', 177, ?, 0, 1)"),
            {Meet, Group1});
    }
    void TearDown() override
    {
        other = {};
        otherScratch.reset();
        QueueDbTest::TearDown();
    }

    static void run(QSqlDatabase& on, const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(on);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // The other database's score of competitor 77 for event 1 under
    // `dataID`, recorded by this program long ago.
    void oldScoreInTheOther(int dataID)
    {
        run(other, QStringLiteral("DELETE FROM ScoreQueue"));
        run(other,
            QStringLiteral("INSERT INTO ScoreQueue (DataID, MeetID, EventID, Event, Session, DT, Num, Level, Score,"
                           " Changed) VALUES (?, ?, ?, 1, '1', '2025-11-02 09:00:00', 77, '4', 8.1, 0)"),
            {dataID, Meet, Group1});
        run(other, QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, ?)"), {dataID});
    }

    // A fresh queue with one score of competitor 61 for event 1, which the
    // poller takes on a connection that goes between the queue's read and
    // the QueueDone write: whether the write was made, it cannot tell.
    // Returns its DataID.
    int scoreWhoseWriteWentUnanswered(ScorePoller& p)
    {
        emptyQueueTables();
        p.ResetDisplayTimes();
        addScoreApp();
        addGymnast(61);
        const int id = queue(Group1, 1, "1", 1, 61);
        QSqlDatabase first = scratch->connect();
        p.SetDatabase(first);
        p.Restart();
        const qint64 connection = ScalarSql(first, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        p.betweenReadAndWrite = [&] { exec(QStringLiteral("KILL %1").arg(connection)); };
        EXPECT_THROW(p.Tick(1), DatabaseError);
        p.betweenReadAndWrite = nullptr;
        clock += 4000;
        EXPECT_EQ(p.UnshownScores(), (std::vector<UnshownScore> {{1, 1, id}}));
        EXPECT_THAT(only(writer.take(), "send"), IsEmpty());
        return id;
    }

    // The sends of `ticks` ticks of side 1 of `p`.
    QStringList sends(ScorePoller& p, int ticks)
    {
        QStringList sent;
        for (int i = 0; i < ticks; ++i) {
            p.Tick(1);
            clock += 4000;
            sent += only(writer.take(), "send");
        }
        return sent;
    }

    std::unique_ptr<ScratchDatabase> otherScratch;
    QSqlDatabase other;
};

struct PlaceCase {
    const char* name;
    bool sameDatabase; // else the other database
    QStringList sent;
};
const PlaceCase placeCases[] = {
    {"the same database again, on a new connection", true, {"send 1/1 61"}},
    {"another database, whose own row of that DataID was recorded long ago", false, {}},
};

// Stop, a change of server, Start: the unshown score is looked for on the
// same meet database only. There, its write found made, it goes up once;
// another one's row of the same DataID is another score and stays down.
TEST_F(PlaceTest, UnshownScoreIsLookedForOnlyOnItsOwnMeetDatabase)
{
    for (const PlaceCase& c : placeCases) {
        SCOPED_TRACE(c.name);
        const int id = scoreWhoseWriteWentUnanswered(*poller);
        oldScoreInTheOther(id);
        // A server change passes through an empty connection.
        poller->SetDatabase(QSqlDatabase());
        if (c.sameDatabase) {
            exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, ?)"), {id}); // it was made
            poller->SetDatabase(scratch->connect());
        } else {
            poller->SetDatabase(other);
        }
        poller->Restart();
        EXPECT_EQ(sends(*poller, 4), c.sent);
        EXPECT_THAT(poller->UnshownScores(), IsEmpty());
    }
}

// The note of a restart carries the unshown scores with their meet
// database: the program started shows them on that one, and leaves another
// one's rows of the same DataIDs alone.
TEST_F(PlaceTest, RestartNoteResumesItsScoresOnlyOnItsOwnMeetDatabase)
{
    for (const PlaceCase& c : placeCases) {
        SCOPED_TRACE(c.name);
        RestartNote left;
        left.lostAt = QDateTime::currentDateTimeUtc();
        int id = 0;
        {
            ScorePoller before(dc.generator, choices, status, writer, [this] { return clock; });
            id = scoreWhoseWriteWentUnanswered(before);
            left.unshown = before.UnshownScores();
            left.unshownPlace = before.Place();
        }
        exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, ?)"), {id}); // it was made
        oldScoreInTheOther(id);
        const std::optional<RestartNote> note
            = RestartNoteFromArguments({RestartNoteArgument(left)}, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(note);
        ASSERT_TRUE(note->unshownPlace);

        // The program started by the restart, with nothing of the first in
        // memory.
        ScorePoller after(dc.generator, choices, status, writer, [this] { return clock; });
        after.ResetDisplayTimes();
        after.AddUnshownScores(note->unshown, *note->unshownPlace);
        after.SetDatabase(c.sameDatabase ? scratch->connect() : other);
        after.Restart();
        EXPECT_EQ(sends(after, 4), c.sent);
        EXPECT_THAT(after.UnshownScores(), IsEmpty());
    }
}

// The queue's end goes down (put back from a backup taken after this
// program's first eight scores, in a meet long past the second-copy check's
// window). From then on this program's own scores, old and new, are never
// named taken elsewhere, and the one another consumer takes is.
TEST_F(PlaceTest, AfterTheQueuesEndWentDownOnlyAnotherConsumersScoreIsTakenElsewhere)
{
    struct Case {
        const char* name;
        bool stopped; // Stop and Start after it went down; else it went down while scoring ran
    };
    const Case cases[] = {{"while scoring was stopped", true}, {"while scoring ran", false}};
    choices.Interval = 0; // the next score of an event goes up on the next tick
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        poller->ResetDisplayTimes();
        poller->SetDatabase(db);
        addScoreApp();
        poller->Restart();
        for (int k = 0; k < 8; ++k) {
            addGymnast(101 + k);
            queue(Group1, 1 + k % 4, "1", k, 101 + k);
        }
        const int backedUp = ScalarSql(db, QStringLiteral("SELECT MAX(DataID) FROM ScoreQueue")).toInt();
        for (int i = 0; i < 3; ++i)
            tick();
        ASSERT_EQ(queueDone().size(), 8U);
        // Later rows of the meet, of another event group.
        exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level, Score, Changed)"
                            " SELECT ?, ?, 1 + seq MOD 4, '1', '2026-03-01 11:00:00', 101, '4', 9.0, 0"
                            " FROM seq_1_to_%1")
                 .arg(2 * TakenElsewhereWindow),
            {Meet, Group2});
        poller->Restart();
        tick();

        exec(QStringLiteral("DELETE FROM ScoreQueue WHERE DataID > ?"), {backedUp});
        exec(QStringLiteral("ALTER TABLE ScoreQueue AUTO_INCREMENT = %1").arg(backedUp + 1));
        if (c.stopped)
            poller->Restart();
        else
            tick();

        // New scores; another consumer records the second under this
        // program's number.
        std::vector<int> ids;
        for (int k = 0; k < 4; ++k) {
            addGymnast(201 + k);
            ids.push_back(queue(Group1, 1 + k, "1", 30 + k, 201 + k));
        }
        ASSERT_EQ(ids.front(), backedUp + 1);
        exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, ?)"), {ids[1]});
        // This program takes the others (the ones below its marks once its
        // sweep finds them), and looks at them once more after that.
        for (int i = 0; i < 100 && queueDone().size() < 12U; ++i)
            tick();
        ASSERT_EQ(queueDone().size(), 12U);
        tick();
        tick();
        EXPECT_EQ(poller->TakenElsewhere(), (std::vector<TakenElsewhereScore> {{ids[1], 1, 2, 202}}));
    }
}

} // namespace
} // namespace orvane::test
