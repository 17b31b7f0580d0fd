// The results window's meets and filter lists without the window: the
// cascade from meet and event group through sessions and levels to team ids
// and age groups, on the sample meet in the throwaway MariaDB.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/sample_meet.h"
#include "results/results_selection.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace orvane {
namespace {

// Each test gets a fresh ResultsSelection with five lists, bound in the order session, levels,
// ages, gyms, teams. The handlers are the ones the window would connect. team and useAgeDiv are
// what the handlers pass in, and agesUsable holds what the last LevelsChanged returned.
class ResultsSelectionTest : public ::testing::Test {
protected:
    // Runs once after the suite's last test. The shared connection handle is dropped before the
    // scratch database that opened it is destroyed.
    static void TearDownTestSuite()
    {
        meetDb = QSqlDatabase();
        scratch.reset();
    }
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        // The tests only read: one sample meet serves the suite.
        if (!scratch) {
            // Made only on the first SetUp. Every later test reuses this database and its sample
            // meet, which holds only as long as no test writes to it.
            scratch = std::make_unique<test::ScratchDatabase>(QStringLiteral("rsel"));
            meetDb = scratch->connect();
            ASSERT_NO_THROW(CreateMeetTables(meetDb, DatabaseVersion));
            ASSERT_NO_THROW(LoadSampleMeet(meetDb));
        }
        // A new selection for every test, so list state and handler wiring never carry over
        // between tests even though the database does.
        selection = std::make_unique<ResultsSelection>(meetDb);
        // The lambdas below capture this fixture, so they read team and useAgeDiv when a change
        // fires, not when they are wired. A test can therefore change team between picks, as
        // SessionsAndLevelsNarrowTheTeamIds does.
        selection->Bind({&session, &levels, &ages, &gyms, &teams});
        // The window's handlers, as it connects them.
        session.OnSelectChange = [this] { selection->SessionsChanged(team); };
        // Overwritten on every level change, so a test reads agesUsable right after the pick it
        // cares about.
        levels.OnSelectChange = [this] { agesUsable = selection->LevelsChanged(team, useAgeDiv); };
        // Moving the Events cursor fires this. chooseEventGroup relies on it to rebuild the lists
        // through EventGroupChanged.
        selection->Events.afterScroll = [this] { selection->EventGroupChanged(team); };
    }

    // As the window opens on the main window's meet and event group.
    void open(int eventID = sample::WomenEventID)
    {
        // Updating stays raised while the meets and event groups are opened and positioned. It is
        // cleared just before FillLists builds every list in one pass.
        selection->Updating = true;
        selection->OpenMeets();
        // All four meet slots go to the same sample meet; the first test checks slots 1 and 4.
        for (int n = 1; n <= 4; ++n)
            selection->Meet(n).Locate(QStringLiteral("MeetID"), sample::MeetID);
        selection->OpenEventLists();
        selection->Events.Locate(QStringLiteral("EventID"), eventID);
        selection->Updating = false;
        // FillLists takes useAgeDiv, so a test that wants a meet without age divisions must set it
        // before calling open().
        selection->FillLists(useAgeDiv);
    }
    // A plain click on the first item, Ctrl clicks on the others.
    static void pick(CheckedComboModel& list, std::initializer_list<int> items)
    {
        // Passes !first as the third argument of ClickCheck: pick(session, {0, 1}) plain-clicks
        // item 0 and adds item 1. An empty list clicks nothing.
        bool first = true;
        for (int i : items) {
            list.ClickCheck(i, false, !first);
            first = false;
        }
    }
    // Only moves the cursor. The afterScroll handler wired in SetUp does the rebuild.
    void chooseEventGroup(int eventID) { selection->Events.Locate(QStringLiteral("EventID"), eventID); }

    // Shared by every test in the suite. It is built lazily in SetUp and released in
    // TearDownTestSuite, with meetDb released first.
    static inline std::unique_ptr<test::ScratchDatabase> scratch;
    static inline QSqlDatabase meetDb;
    CheckedComboModel session, levels, ages, gyms, teams;
    std::unique_ptr<ResultsSelection> selection;
    // TeamNone is passed to the handlers unless a test picks a team column; with it the teams list
    // is not rebuilt.
    int team = ResultsSelection::TeamNone;
    bool useAgeDiv = true;
    bool agesUsable = false;
};

TEST_F(ResultsSelectionTest, OpensOnTheMeetWithEveryListFull)
{
    open();
    EXPECT_EQ(selection->Meet1.IntField(QStringLiteral("MeetID")), sample::MeetID);
    EXPECT_EQ(selection->Meet4.IntField(QStringLiteral("MeetID")), sample::MeetID);
    // The women's event group spans both sessions and levels 4 to 7.
    EXPECT_EQ(session.ItemValues(), QStringList({"1", "2"}));
    EXPECT_EQ(levels.ItemValues(), QStringList({"4", "5", "6", "7"}));
    EXPECT_EQ(gyms.ItemCount(), sample::GymCount);
    for (CheckedComboModel* list : {&session, &levels, &gyms, &ages})
        EXPECT_EQ(list->SelState(), CheckedComboModel::SelAll);
    EXPECT_FALSE(selection->UseSessAgeGroups());
    EXPECT_EQ(teams.ItemCount(), 0); // no team screen, no team ids

    // Only the event group changes, yet the levels list is rebuilt: the men's group has levels 5
    // to 7.
    chooseEventGroup(sample::MenEventID);
    EXPECT_EQ(levels.ItemValues(), QStringList({"5", "6", "7"}));
}

TEST_F(ResultsSelectionTest, TheSessionsNarrowTheLevelsOfTheEventGroup)
{
    open();
    // Only session 2 is checked, and it holds none of the women's levels, so the levels list is
    // empty.
    pick(session, {1}); // the men's session
    EXPECT_TRUE(levels.ItemValues().isEmpty());
    pick(session, {0});
    EXPECT_EQ(levels.ItemValues(), QStringList({"4", "5", "6", "7"}));
    chooseEventGroup(sample::MenEventID);
    // Session 1 is still the only one checked, and it has no men's levels. Both sessions must be
    // checked to see levels 5 to 7 again.
    EXPECT_TRUE(levels.ItemValues().isEmpty());
    pick(session, {0, 1});
    EXPECT_EQ(levels.ItemValues(), QStringList({"5", "6", "7"}));
}

TEST_F(ResultsSelectionTest, SessionsAndLevelsNarrowTheTeamIds)
{
    open();
    // Team column 0 reads its ids from field Team1. From here on each levels or sessions change
    // narrows them, through the handlers, to gymnasts in the checked levels and sessions.
    team = 0; // Team1 on a team screen
    selection->RefreshTeamIDs(team);
    EXPECT_EQ(teams.DataField(), "Team1");
    EXPECT_EQ(teams.ItemValues(), QStringList({"AE", "LT", "NS", "RF", "SA"}));
    pick(levels, {0});
    EXPECT_EQ(teams.ItemValues(), QStringList({"AE", "LT", "NS", "RF"}));
    pick(levels, {1});
    EXPECT_EQ(teams.ItemValues(), QStringList({"LT", "NS", "RF", "SA"}));
    pick(session, {1}); // no women in the men's session
    EXPECT_TRUE(teams.ItemValues().isEmpty());

    // Without a team choice the list is left as it stands.
    team = ResultsSelection::TeamNone;
    // With TeamNone, SessionsChanged leaves the teams list as the men's session emptied it.
    pick(session, {0});
    EXPECT_TRUE(teams.ItemValues().isEmpty());
}

TEST_F(ResultsSelectionTest, OneLevelOffersItsAgeGroupsAndOneSessionItsOwn)
{
    open();
    // One level makes LevelsChanged return true and fills the ages list with that level's
    // meet-wide groups, since no single session is picked yet.
    pick(levels, {0});
    EXPECT_TRUE(agesUsable);
    EXPECT_EQ(ages.ItemValues(), QStringList({"Junior", "Senior"}));
    EXPECT_FALSE(selection->UseSessAgeGroups());
    pick(ages, {0});
    const QList<AgeGroupRow> checked = selection->CheckedAgeGroups();
    ASSERT_EQ(checked.size(), 1);
    // Junior covers ages 7 to 11 and is defined by ages, not by dates.
    EXPECT_EQ(checked[0].Low_Age, 7);
    EXPECT_EQ(checked[0].High_Age, 11);
    EXPECT_FALSE(checked[0].Use_Dates);

    // Session 1 has its own groups for level 4, so the list now comes from them; the names happen
    // to match.
    pick(session, {0});
    EXPECT_TRUE(selection->UseSessAgeGroups());
    EXPECT_EQ(ages.ItemValues(), QStringList({"Junior", "Senior"}));
    pick(session, {1}); // a session without groups for this level
    EXPECT_FALSE(selection->UseSessAgeGroups());
    pick(session, {0, 1});
    EXPECT_FALSE(selection->UseSessAgeGroups());

    // Two levels turn age groups off: LevelsChanged returns false and the list falls back to all,
    // shown as "All".
    pick(levels, {0, 1});
    EXPECT_FALSE(agesUsable);
    EXPECT_EQ(ages.SelState(), CheckedComboModel::SelAll);
    EXPECT_EQ(ages.GetDisplayText(), "All");
}

TEST_F(ResultsSelectionTest, AMeetWithoutAgeDivisionsNeverOffersAgeGroups)
{
    // Set before open() because FillLists reads it there. The ages list then stays in all-items
    // mode even for one level.
    useAgeDiv = false;
    open();
    EXPECT_TRUE(ages.AllItemsMode());
    pick(levels, {0});
    EXPECT_FALSE(agesUsable);
    EXPECT_EQ(ages.SelState(), CheckedComboModel::SelAll);
}

TEST_F(ResultsSelectionTest, ClosingLeavesEveryDataSetClosedAndTheListsStill)
{
    open();
    // Close shuts every dataset but must not rebuild any list, so the last items remain.
    selection->Close();
    for (Dataset* d : {&selection->Meet1, &selection->Meet4, &selection->Events, &selection->Sessions,
             &selection->GymAttend})
        EXPECT_FALSE(d->Active());
    // Levels, AgeGrp and SessAgeGrp are QueryDatasets, so they get their own loop apart from the
    // plain Datasets.
    for (QueryDataset* q : {&selection->Levels, &selection->AgeGrp, &selection->SessAgeGrp})
        EXPECT_FALSE(q->Active());
    // The lists kept their items: closing set off no rebuild.
    EXPECT_EQ(levels.ItemValues(), QStringList({"4", "5", "6", "7"}));
    EXPECT_EQ(session.ItemValues(), QStringList({"1", "2"}));
}

TEST_F(ResultsSelectionTest, EachSelectionHasItsOwnLocalDatabaseUntilItGoes)
{
    // The selection made in SetUp. It opens an in-memory SQLite connection of its own.
    QSqlDatabase first = selection->LocalDatabase();
    ASSERT_TRUE(first.isOpen());
    EXPECT_EQ(first.driverName(), "QSQLITE");
    EXPECT_EQ(first.databaseName(), ":memory:");
    const QString name = first.connectionName();
    {
        // A second selection on the same meet database gets a different connection name. Each
        // ":memory:" SQLite connection is its own database, so a table made in one is not seen in
        // the other.
        ResultsSelection other(meetDb);
        EXPECT_NE(other.LocalDatabase().connectionName(), name);
        QSqlQuery q(first);
        ASSERT_TRUE(q.exec("create table Mine (x integer)"));
        QSqlQuery p(other.LocalDatabase());
        EXPECT_FALSE(p.exec("select * from Mine"));
    }
    // The test's copy of the handle is dropped before the selection is destroyed.
    // QSqlDatabase::contains then shows that the selection removed its connection name.
    first = QSqlDatabase();
    selection.reset();
    EXPECT_FALSE(QSqlDatabase::contains(name));
}

} // namespace
} // namespace orvane
