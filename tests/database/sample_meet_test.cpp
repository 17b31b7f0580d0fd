/*
 * Tests the sample-meet loader and the score queue against the meet database that MeetDbTest
 * supplies as db. One test loads the meet and checks its contents through a table of single-value
 * SQL queries. Others check that a second load into a database that already holds meets throws and
 * leaves the rows as they were. They also check that a load failing part way leaves none of its
 * rows behind. The last test checks that QueueScore writes every given field into ScoreQueue,
 * numbers the rows it adds, and refuses a meet that does not exist.
 */
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/sample_meet.h"
#include "support/meet_db.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::RunSql;
using orvane::test::ScalarSql;
using orvane::test::ScratchDatabase;

namespace {

// Adds no members of its own, so each test here runs on the base fixture under this suite name and
// reaches the database through db.
class SampleMeetTest : public orvane::test::MeetDbTest {};

} // namespace

TEST_F(SampleMeetTest, HoldsARealisticMeet)
{
    // Every query below reads the loaded data, so a throwing load stops the test here instead of
    // producing one failure per case.
    ASSERT_NO_THROW(LoadSampleMeet(db));
    // Each case pairs a label for the failure trace with SQL that yields one value and the value
    // expected. Boolean checks such as COUNT(*) > 25 come back as 1 when true, which is why
    // several cases expect 1.
    const struct {
        const char* what;
        const char* sql;
        QVariant expected;
    } cases[] = {
        {"the host's last meet is the sample meet", "SELECT LastMeet FROM Host", sample::MeetID},
        {"one host record", "SELECT COUNT(*) FROM Host", 1},
        {"women's group has 4 events", "SELECT NumEvents FROM Events WHERE EventID = 1", 4},
        {"men's group has 6 events", "SELECT NumEvents FROM Events WHERE EventID = 2", 6},
        {"every event has a name and a short name",
            "SELECT COUNT(*) FROM Events WHERE Event4 IS NOT NULL AND Ev4Short IS NOT NULL", 2},
        {"men's sixth event", "SELECT CONCAT(Event6, '/', Ev6Short) FROM Events WHERE EventID = 2", "HiBar/HB"},
        {"levels carry their sort", "SELECT COUNT(*) FROM Levels WHERE LevelSort IS NOT NULL", 7},
        {"gymnasts", "SELECT COUNT(*) FROM Gymnasts WHERE MeetID = 1", sample::WomenCount + sample::MenCount},
        {"gymnasts have names, clubs, squads and orders",
            "SELECT COUNT(*) FROM Gymnasts WHERE First_Name IS NULL OR Last_Name IS NULL OR Gym IS NULL OR Squad IS "
            "NULL OR `Order` IS NULL OR E1Order IS NULL",
            0},
        {"team members", "SELECT COUNT(*) FROM Gymnasts WHERE Team1 IS NOT NULL", 29},
        {"scored events", "SELECT COUNT(*) > 25 FROM Gymnasts WHERE E1Final IS NOT NULL OR E4Final IS NOT NULL", 1},
        {"unscored events", "SELECT COUNT(*) > 5 FROM Gymnasts WHERE E1Final IS NULL AND NOT Scratched", 1},
        {"partly scored gymnasts", "SELECT COUNT(*) > 0 FROM Gymnasts WHERE E1Final IS NOT NULL AND AA IS NULL", 1},
        {"one gymnast is scratched", "SELECT Num FROM Gymnasts WHERE Scratched", sample::ScratchedNum},
        {"all clubs attend", "SELECT COUNT(*) FROM Attend WHERE MeetID = 1", sample::GymCount},
        {"one club has a team ND", "SELECT COUNT(*) FROM Attend WHERE TeamND IS NOT NULL", 1},
        {"club names in Windows-1252", "SELECT HEX(`Short Name`) FROM Gyms WHERE GymID = 5", "C96C616E"},
        {"sessions with rotations numbered from 10",
            "SELECT GROUP_CONCAT(RotationID ORDER BY Session) FROM Sessions WHERE MeetID = 1", "10,11"},
        {"rotation squads", "SELECT Squad4 FROM Rotations WHERE RotationID = 10", "4123"},
        {"age groups", "SELECT COUNT(*) FROM AgeGrp", 14},
        {"session age groups", "SELECT COUNT(*) FROM SessAgeGrp", 14},
        {"age dates with level sorts", "SELECT COUNT(*) FROM AgeDate WHERE LevelSort IS NOT NULL", 7},
        {"a second, empty meet", "SELECT COUNT(*) FROM Gymnasts WHERE MeetID = 2", 0},
    };
    // SCOPED_TRACE tags any failure with the case label, so one broken row in the table can be
    // told from the rest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are compared as text, so a count the driver returns as a 64-bit or unsigned
        // number still matches the plain int literal in the table, and a string such as "10,11"
        // compares directly.
        EXPECT_EQ(ScalarSql(db, c.sql).toString(), c.expected.toString());
    }
}

// The first load must succeed. The second must throw DatabaseError, and the Gymnasts count staying
// at WomenCount + MenCount shows the refused load added no gymnasts.
TEST_F(SampleMeetTest, RefusesADatabaseThatHoldsMeetsAndChangesNothing)
{
    ASSERT_NO_THROW(LoadSampleMeet(db));
    EXPECT_THROW(LoadSampleMeet(db), DatabaseError);
    EXPECT_EQ(ScalarSql(db, "SELECT COUNT(*) FROM Gymnasts").toInt(), sample::WomenCount + sample::MenCount);
}

TEST_F(SampleMeetTest, AFailedLoadLeavesNothingBehind)
{
    // A clashing club makes the load fail part way.
    QSqlQuery q(db);
    // A club row with GymID 3 is put in before the load, so the loader's own club with that id
    // collides part way through and the load throws.
    ASSERT_TRUE(q.exec("INSERT INTO Gyms (GymID) VALUES (3)"));
    EXPECT_THROW(LoadSampleMeet(db), DatabaseError);
    // No Events rows and only the one pre-inserted Gyms row remain: whatever the loader wrote
    // before the clash is gone, and the row it did not write is untouched.
    EXPECT_EQ(ScalarSql(db, "SELECT COUNT(*) FROM Events").toInt(), 0);
    EXPECT_EQ(ScalarSql(db, "SELECT COUNT(*) FROM Gyms").toInt(), 1);
}

TEST_F(SampleMeetTest, QueuesScoresAsAStationDoes)
{
    ASSERT_NO_THROW(LoadSampleMeet(db));
    // Fills in every field a scoring station would send, so each column read back below has a
    // known value to match.
    QueuedScore s;
    s.meetId = sample::MeetID;
    s.eventId = sample::WomenEventID;
    s.event = 3;
    s.session = sample::WomenSession;
    s.time = QDateTime(QDate(2024, 3, 16), QTime(10, 15, 30, 250));
    s.num = 104;
    s.firstName = "Zo\u00eb";
    s.lastName = "Carter";
    s.level = "5";
    s.score = 9.125;
    // Seven judge slots; empty slots must be stored as NULL. The query below reads Judge1, Judge2,
    // Judge3 and Judge7, so it sees two set values, one NULL and the last set value.
    s.judges = {9.1, 9.15, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 8.95};
    s.adjust = 0.0;
    s.start = 10.0;
    s.bScore = 8.625;
    s.dBonus = -99;
    s.eBonus = 0.5;
    // Queuing the identical score twice is accepted both times, and the returned numbers rise from
    // 1 to 2. DataID 1 is then the first copy.
    EXPECT_EQ(QueueScore(db, s), 1);
    EXPECT_EQ(QueueScore(db, s), 2);
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec("SELECT MeetID, EventID, Event, Session, DT, Num, FName, LName, Level, Score, Changed, Judge1, "
               "Judge2, Judge3, Judge7, Adjust, Start, BScore, DBonus, EBonus FROM ScoreQueue WHERE DataID = 1"));
    ASSERT_TRUE(q.next());
    // One entry per selected column, in the same order. Session is expected as text "1". Changed
    // is expected as 0 though s sets nothing for it. An invalid QVariant marks the Judge3 column
    // that must be NULL.
    const QVariant expected[] = {1, 1, 3, "1", s.time, 104, "Zo\u00eb", "Carter", "5", 9.125, 0, 9.1, 9.15, QVariant(),
        8.95, 0.0, 10.0, 8.625, -99.0, 0.5};
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        // Three ways to compare: an invalid expected value demands SQL NULL. Doubles allow a 1e-5
        // tolerance because values such as 9.15 may not come back bit for bit. Everything else,
        // the date-time included, is compared as text.
        if (!expected[i].isValid()) {
            EXPECT_TRUE(q.value(i).isNull());
        } else if (expected[i].typeId() == QMetaType::Double) {
            EXPECT_NEAR(q.value(i).toDouble(), expected[i].toDouble(), 1e-5);
        } else {
            EXPECT_EQ(q.value(i).toString(), expected[i].toString());
        }
    }
    // Meet 99 is not in the sample data, so queuing must throw. Reaching the FAIL line means it
    // was accepted.
    s.meetId = 99;
    try {
        QueueScore(db, s);
        FAIL() << "a score of an unknown meet was queued";
    } catch (const DatabaseError& e) {
        // The test pins the server's native error code carried by the exception, not its message
        // text.
        EXPECT_EQ(e.nativeCode(), "1452");
    }
}
