/*
 * Tests MeetDatasets against a sample meet database. The fixture connects the datasets before it
 * opens their tables. Most tests move the Meets master with Locate and then check what the
 * Sessions and Rotations details show. Others cover Locate's matching rules, RefreshSelection,
 * SelectLastMeet, RotationButtonCount, event group records, LoadSessions, RotationButtons and
 * PrimarySessionNote. Rows added through Exec stay unseen until the dataset that reads them is
 * refreshed.
 */
#include "database/datasets.h"

#include "display/meet_selection.h"
#include "support/sample_meet.h"

#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

class DatasetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test database check runs before any dataset is made, so the tests skip or stop here
        // rather than fail later on a missing connection.
        ORVANE_REQUIRE_TESTDB();
        meet = std::make_unique<SampleMeetDatabase>();
        // SetConnection comes before OpenTables, because the tables open on this connection.
        sets.SetConnection(meet->db);
        sets.OpenTables();
    }

    // Reads the Session column of every Sessions record in the dataset's own order, so the list
    // shows both which sessions the detail holds and how they are sorted.
    QStringList sessionsShown()
    {
        QStringList list;
        for (int i = 0; i < sets.Sessions.RecordCount(); ++i)
            list << sets.Sessions.Record(i).value(QStringLiteral("Session")).toString();
        return list;
    }

    std::unique_ptr<SampleMeetDatabase> meet;
    MeetDatasets sets;
};

} // namespace

TEST_F(DatasetsTest, DetailsFollowTheirMasterInKeyOrder)
{
    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 1));
    // The sessions come in key order, and "O'K" shows that a value holding a quote is read back
    // whole.
    EXPECT_EQ(sessionsShown(), (QStringList {"1", "2", "3", "O'K"}));
    EXPECT_EQ(sets.Rotations.IntField(QStringLiteral("RotationID")), 10);
    // Moving Sessions to its second record moves Rotations with it, so the byes count read next
    // belongs to session "2".
    ASSERT_TRUE(sets.Sessions.MoveTo(1));
    EXPECT_EQ(sets.Rotations.IntField(QStringLiteral("NumByes")), 1);

    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 3));
    // Meet 3 has no sessions: the detail is empty, and a field read on it gives a null value
    // rather than an error.
    EXPECT_TRUE(sets.Sessions.IsEmpty());
    EXPECT_TRUE(sets.Rotations.IsEmpty()); // no session, no rotation
    EXPECT_TRUE(sets.Sessions.FieldByName(QStringLiteral("Session")).isNull());

    // Closing the master empties its details as well.
    sets.Meets.Close();
    EXPECT_TRUE(sets.Sessions.IsEmpty());
}

TEST_F(DatasetsTest, LocateMatchesKeysExactlyAndStaysPutWhenNothingMatches)
{
    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 1));
    const QStringList key {QStringLiteral("MeetID"), QStringLiteral("Session")};
    // A two-field key is matched field by field against the values in the same order.
    EXPECT_TRUE(sets.Sessions.Locate(key, {1, QStringLiteral("O'K")}));
    EXPECT_EQ(sets.Sessions.FieldByName(QStringLiteral("Desc")).toString(), QStringLiteral("Quoted"));
    // The match is exact and case sensitive: "o'k" does not find "O'K".
    EXPECT_FALSE(sets.Sessions.Locate(key, {1, QStringLiteral("o'k")}));
    EXPECT_FALSE(sets.Sessions.Locate(key, {2, QStringLiteral("1")}));
    // Both failed Locate calls leave Sessions on the record found before them.
    EXPECT_EQ(sets.Sessions.FieldByName(QStringLiteral("Session")).toString(), QStringLiteral("O'K"));
    // A field that does not exist raises DatabaseError, unlike a value that matches nothing, which
    // returns false.
    EXPECT_THROW(sets.Sessions.Locate(QStringLiteral("NoSuchField"), 1), DatabaseError);
}

TEST_F(DatasetsTest, RefreshReadsNewRowsAndKeepsTheCurrentRecord)
{
    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 2));
    // MeetID 0 sorts before meets 1, 2 and 3, so meet 2 shifts one place down while it stays
    // selected.
    Exec(meet->db, QStringLiteral("INSERT INTO Meets (MeetID, Name, Def_EventID) VALUES (?, ?, ?)"),
        {0, "Early Meet", 10});
    sets.RefreshSelection();
    EXPECT_EQ(sets.Meets.RecordCount(), 4);
    EXPECT_EQ(sets.SelectedMeetID(), 2);
    // RecNo counts from zero: in key order the meets are 0, 1, 2, 3, and meet 2 sits at index 2.
    EXPECT_EQ(sets.Meets.RecNo(), 2); // the new meet sorts first
}

TEST_F(DatasetsTest, LastMeetOfTheHostIsSelected)
{
    EXPECT_EQ(sets.SelectLastMeet(), 2);
    EXPECT_EQ(sets.CurrentMeet()->ScoreMethod, 1);
    EXPECT_TRUE(sets.CurrentMeet()->UseJNBonus);
    // A LastMeet that names no meet leaves Meets on its first record.
    Exec(meet->db, QStringLiteral("UPDATE Host SET LastMeet = ?"), {99});
    sets.Host.Refresh();
    EXPECT_EQ(sets.SelectLastMeet(), 1);
}

TEST_F(DatasetsTest, RotationButtonsCountEventsPlusByes)
{
    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 1));
    ASSERT_TRUE(sets.SelectEventGroup(1, 10));
    ASSERT_TRUE(sets.SelectEventGroup(2, 20));
    struct Case {
        const char* session1;
        bool dual;
        const char* session2;
        int expected;
    };
    const Case cases[] = {
        {"", false, "", 6}, // the meet's first session: 4 events + 2 byes
        {"1", false, "3", 6},
        {"3", false, "", 4},
        {"2", false, "", 5},
        {"3", true, "2", 7}, // side 2: 6 events + 1 bye
        {"3", true, "3", 6},
        {"O'K", false, "", 6},
    };
    // Each case names the pair of sessions in the failure message, so the failing row of the table
    // can be found.
    for (const Case& c : cases)
        EXPECT_EQ(sets.RotationButtonCount(QString::fromLatin1(c.session1), c.dual, QString::fromLatin1(c.session2)),
            c.expected)
            << c.session1 << " / " << c.session2;

    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 3));
    EXPECT_EQ(sets.RotationButtonCount({}, false, {}), 4); // no sessions: the events alone
}

TEST_F(DatasetsTest, EventGroupsAndSessionLists)
{
    ASSERT_TRUE(sets.SelectEventGroup(1, 10));
    const EventGroupRecord women = sets.EventGroup(1);
    EXPECT_EQ(women.Group, QByteArray("Women"));
    EXPECT_EQ(women.NumEvents, 4);
    EXPECT_EQ(women.Event[2], QByteArray("Beam"));
    EXPECT_FALSE(sets.SelectEventGroup(2, 99));

    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 1));
    sets.LoadSessions();
    ASSERT_EQ(sets.dxmemSessions.size(), 4);
    EXPECT_EQ(sets.dxmemSessions[0], (MemSession {"1", "Morning", 10}));
    ASSERT_TRUE(sets.Meets.Locate(QStringLiteral("MeetID"), 3));
    sets.LoadSessions();
    EXPECT_TRUE(sets.dxmemSessions.isEmpty());
}

TEST(RotationButtonsTest, ANewCountSelectsTheFirstAndAnUnchangedOneKeepsTheChoice)
{
    // SetCount returns true only when the count changes. A change selects the first button, or
    // none (-1) when the count is zero; an unchanged count keeps the operator's choice.
    RotationButtons b;
    EXPECT_TRUE(b.SetCount(6));
    EXPECT_EQ(b.itemIndex, 0);
    b.itemIndex = 4;
    EXPECT_FALSE(b.SetCount(6));
    EXPECT_EQ(b.itemIndex, 4);
    EXPECT_TRUE(b.SetCount(7));
    EXPECT_EQ(b.itemIndex, 0);
    EXPECT_TRUE(b.SetCount(0));
    EXPECT_EQ(b.itemIndex, -1);
    // The note reads "(Required)" when either flag is set, and "(Optional)" only when both are
    // false.
    EXPECT_EQ(PrimarySessionNote(false, false), QStringLiteral("(Optional)"));
    EXPECT_EQ(PrimarySessionNote(true, false), QStringLiteral("(Required)"));
    EXPECT_EQ(PrimarySessionNote(false, true), QStringLiteral("(Required)"));
}

TEST_F(DatasetsTest, EventGroupCarriesTheNcaaCountAndShortNames)
{
    Exec(meet->db,
        QStringLiteral("UPDATE Events SET NCAAScores = 5, Ev1Short = 'vt', Ev4Short = 'FX' WHERE EventID = 10"));
    // EventDisp1 is refreshed so that SelectEventGroup reads the values just written.
    sets.EventDisp1.Refresh();
    ASSERT_TRUE(sets.SelectEventGroup(1, 10));
    const EventGroupRecord women = sets.EventGroup(1);
    EXPECT_EQ(women.NCAAScores, 5);
    EXPECT_EQ(women.EvShort[0], QByteArray("vt"));
    EXPECT_EQ(women.EvShort[3], QByteArray("FX"));
    // A short name left unset comes back as an empty byte array.
    EXPECT_EQ(women.EvShort[1], QByteArray());
    ASSERT_TRUE(sets.SelectEventGroup(1, 20));
    EXPECT_EQ(sets.EventGroup(1).NCAAScores, 0); // null counts all six
}
