// Individual and team rankings on a local copy table in SQLite.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <algorithm>

#include "fixtures.h"
#include "results/local_copy.h"
#include "results/team_tie_break.h"
#include "results/tie_break.h"

using namespace orvane;
using orvane::test::Gymnast;

namespace {

// Each test gets its own database connection named after the shared counter. The gymnast copy
// table, an attendance table and both ranking objects are bound to that connection.
class RankingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::OpenMemoryDb(QStringLiteral("ranking_%1").arg(++counter));
        QSqlQuery q(db);
        // Attend holds each gym's TeamND per meet. The team tests add it to a team's total.
        ASSERT_TRUE(q.exec(LocalCopyDdl("OVMRGymnasts")));
        ASSERT_TRUE(q.exec("create table Attend (MeetID integer, GymID integer, TeamND real)"));
        events.SetQueryDatabase(db);
        teams.SetQueryDatabase(db);
        teams.SetAttendDatabase(db);
    }
    // The fixture handle is reset before removeDatabase, because Qt warns about removing a
    // connection that is still referenced.
    void TearDown() override
    {
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // add inserts one gymnast row numbered num with the given column values.
    void add(int num, const QVariantMap& fields) { test::InsertRow(db, "OVMRGymnasts", Gymnast(num, fields)); }

    // Event ranking with the common defaults.
    void rankEvent(int event, bool tieBreak, const QString& gyms = {}, const QString& sessions = {},
        const QString& levels = {}, bool twoAttempts = false, int twoScore = 0)
    {
        // The fixed arguments leave out the birthday filters, the NCAA conditions and exhibition
        // entries.
        events.BuildEventRanking(
            "E", 1, 1, event, twoScore, gyms, sessions, levels, {}, {}, false, tieBreak, twoAttempts, false);
    }
    // nums lists the gymnast numbers in ranked order.
    std::vector<int> nums() const
    {
        std::vector<int> n;
        for (const TTieBreakRec& r : events.Recs)
            n.push_back(r.Num);
        return n;
    }
    // rec finds the record of a gymnast number in the current ranking, whatever its position.
    const TTieBreakRec& rec(int num) const
    {
        return *std::find_if(events.Recs.begin(), events.Recs.end(), [num](const auto& r) { return r.Num == num; });
    }
    const TTeamTotalRec* team(int gym, const QString& code) { return teams.FindTeamTotal(gym, code); }

    // counter is shared by every test in the fixture, so each SetUp gets a new connection name.
    static inline int counter = 0;
    QSqlDatabase db;
    TEventTieBreak events;
    TTeamTieBreak teams;
};

} // namespace

// Gymnasts 1, 3 and 4 share a 9.5 final. The event tie-break vector starts with the B score and
// then the start value, so gymnast 3's B score of 8.9 places it after the unbroken pair 1 and 4.
// This yields the same states and marks as the pure logic test.
TEST_F(RankingTest, EventTieBreakMarks)
{
    add(1, {{"E1Final", 9.5}, {"E1BScore", 9.0}, {"E1Start", 5.0}});
    add(2, {{"E1Final", 9.4}, {"E1BScore", 9.9}, {"E1Start", 5.0}});
    add(3, {{"E1Final", 9.5}, {"E1BScore", 8.9}, {"E1Start", 5.0}});
    add(4, {{"E1Final", 9.5}, {"E1BScore", 9.0}, {"E1Start", 5.0}});
    rankEvent(1, true);
    ASSERT_EQ(events.Recs.size(), 4u);
    std::vector<int> states, order = nums();
    QString marks;
    for (const auto& r : events.Recs) {
        states.push_back(r.TieState);
        marks += r.Mark;
    }
    EXPECT_EQ(states, (std::vector<int> {2, 3, -3, 0}));
    EXPECT_EQ(marks, "**T ");
    EXPECT_EQ(order[2], 3);
    EXPECT_EQ(order[3], 2);
    EXPECT_EQ(rec(1).TB[0], 9.0);
    EXPECT_EQ(rec(1).TB[1], 5.0);
}

// With tie-break off, equal finals are ordered by AA, so gymnast 2 (36.1) comes before gymnast 1
// (35.9). A lower final still ranks last whatever its AA. The tie-break vector stays all zero.
TEST_F(RankingTest, TieBreakOffSortsByAllAround)
{
    add(1, {{"E2Final", 9.2}, {"AA", 35.9}});
    add(2, {{"E2Final", 9.2}, {"AA", 36.1}});
    add(3, {{"E2Final", 9.0}, {"AA", 38.0}});
    rankEvent(2, false);
    EXPECT_EQ(nums(), (std::vector<int> {2, 1, 3}));
    EXPECT_EQ(rec(2).Mark, "T");
    EXPECT_EQ(rec(2).TieState, 1);
    EXPECT_EQ(rec(1).TieState, -1);
    EXPECT_EQ(rec(1).TB, (std::array<double, 18> {}));
}

// With two attempts on event 1, the first case expects 13.8, the first attempt's 8.8 + 5.0 + 0.0,
// ahead of the second attempt's 9.0 + 4.6 - 0.1 = 13.5. It then expects 9.0 and 5.0. When the
// second attempt's start is 0, that attempt adds nothing and the B score stays 8.8.
TEST_F(RankingTest, TwoAttemptVector)
{
    struct Case {
        const char* what;
        QVariantMap fields;
        std::array<double, 3> tb;
    };
    const Case cases[] = {
        {"both attempts",
            {{"E1BScore", 8.8}, {"E1Start", 5.0}, {"E1Adj", 0.0}, {"E7BScore", 9.0}, {"E7Start", 4.6}, {"E7Adj", -0.1}},
            {13.8, 9.0, 5.0}},
        {"second attempt with start 0",
            {{"E1BScore", 8.8}, {"E1Start", 5.0}, {"E1Adj", 0.0}, {"E7BScore", 9.9}, {"E7Start", 0.0}, {"E7Adj", 0.0}},
            {13.8, 8.8, 5.0}},
    };
    int num = 0;
    // Gymnasts accumulate across cases, so rec(num) picks the gymnast added in this case.
    for (const Case& c : cases) {
        QVariantMap f = c.fields;
        f.insert("E1Final", 13.5);
        f.insert("E7S1", 9.0);
        add(++num, f);
        rankEvent(1, true, {}, {}, {}, true, 1);
        const TTieBreakRec& r = rec(num);
        EXPECT_EQ(r.TB[0], c.tb[0]) << c.what;
        EXPECT_EQ(r.TB[1], c.tb[1]) << c.what;
        EXPECT_EQ(r.TB[2], c.tb[2]) << c.what;
        EXPECT_EQ(r.TB[3], 0) << c.what;
    }
    // Without a second attempt (E7S1 null) a gymnast is left out.
    add(9, {{"E1Final", 9.9}});
    rankEvent(1, true, {}, {}, {}, true, 1);
    EXPECT_EQ(nums().size(), 2u);
    // With the two-score event set to 2, event 1 loses its second-attempt condition and gymnast 9
    // is ranked too.
    rankEvent(1, true, {}, {}, {}, true, 2); // not the two-score event: no condition
    EXPECT_EQ(nums().size(), 3u);
}

// With tie-break on, the all-around vector holds AA three times and then the best three, two and
// one finals (9.5 + 9.4 + 9.3 = 28.2, 18.9, 9.5). It then holds the sum of B scores (4.0 + 3.0)
// and the sum of starts (10.0 + 9.5). The comparison is exact, so each sum must be the very double
// of its three-decimal value.
TEST_F(RankingTest, AllAroundVectors)
{
    add(1,
        {{"E1Final", 9.5}, {"E2Final", 9.4}, {"E3Final", 9.3}, {"E4Final", 9.2}, {"AA", 37.4}, {"E1BScore", 4.0},
            {"E2BScore", 3.0}, {"E1Start", 10.0}, {"E3Start", 9.5}});
    events.BuildEventRanking("A", 1, 1, -1, 0, {}, {}, {}, {}, {}, false, true, false, false);
    ASSERT_EQ(events.Recs.size(), 1u);
    const auto& tb = events.Recs[0].TB;
    EXPECT_EQ(tb[0], 37.4);
    EXPECT_EQ(tb[1], 37.4);
    EXPECT_EQ(tb[2], 37.4);
    EXPECT_EQ(tb[3], 28.2);
    EXPECT_EQ(tb[4], 18.9);
    EXPECT_EQ(tb[5], 9.5);
    EXPECT_EQ(tb[6], 7.0);
    EXPECT_EQ(tb[7], 19.5);
    EXPECT_EQ(tb[8], 0);

    // Without tie-break the vector holds only the four event finals, in event order.
    events.BuildEventRanking("A", 1, 1, -1, 0, {}, {}, {}, {}, {}, false, false, false, false);
    const std::array<double, 18> off {9.5, 9.4, 9.3, 9.2};
    EXPECT_EQ(events.Recs[0].TB, off);
}

// Records the ranking finds equal (scores equal to the thousandth) come in
// the order of their stored scores, highest first and a null last, whatever
// order the rows were stored in.
TEST_F(RankingTest, EqualRecordsComeInTheOrderOfTheStoredScores)
{
    // Values differ only past the thousandth, or are a null against 0.0. The ranking treats such
    // records as tied with an unbroken '*' mark, yet orders them by the stored value: gymnast 2
    // first, then 1 and 3 in storage order.
    struct Case {
        const char* what;
        QString kind;
        int event;
        bool tieBreak;
        const char* field;
        QVariant low, high;
    };
    const Case cases[] = {
        {"all-around", "A", -1, true, "AA", 36.1231, 36.1232},
        {"all-around, a null", "A", -1, false, "AA", QVariant(), 0.0},
        {"event with tie-break", "E", 1, true, "E1Final", 9.1231, 9.1232},
        {"event without tie-break, by AA", "E", 1, false, "AA", 36.1231, 36.1232},
        {"event, a null final", "E", 1, false, "E1Final", QVariant(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSqlQuery q(db);
        // Clearing the table lets each case reuse gymnast numbers 1 to 3.
        ASSERT_TRUE(q.exec("delete from OVMRGymnasts"));
        QVariantMap low {{"E1Final", 9.5}, {"AA", 36.0}}, high = low;
        low.insert(c.field, c.low);
        high.insert(c.field, c.high);
        add(1, low);
        add(2, high);
        add(3, low);
        events.BuildEventRanking(c.kind, 1, 1, c.event, 0, {}, {}, {}, {}, {}, false, c.tieBreak, false, false);
        EXPECT_EQ(nums(), (std::vector<int> {2, 1, 3}));
        EXPECT_EQ(events.Recs[0].Mark, "*");
    }
}

// For the all-around with two-score event 1, the first vector entry takes E7AAFinal (9.6) rather
// than E1Final (9.0), in both attempt modes.
TEST_F(RankingTest, AllAroundTakesTheTwoScoreEventFromE7AAFinal)
{
    add(1, {{"E1Final", 9.0}, {"E7AAFinal", 9.6}, {"E2Final", 9.1}, {"AA", 18.7}});
    for (bool twoAttempts : {false, true}) {
        events.BuildEventRanking("A", 1, 1, -1, 1, {}, {}, {}, {}, {}, false, false, twoAttempts, false);
        ASSERT_EQ(events.Recs.size(), 1u);
        EXPECT_EQ(events.Recs[0].TB[0], 9.6);
        EXPECT_EQ(events.Recs[0].TB[1], 9.1);
        EXPECT_EQ(events.Recs[0].TB[2], 0);
    }
}

// Gymnasts 4, 5 and 6 (scratched, meet 2, Events 2) never appear in any case. Gymnast 1's birthday
// falls in the range 2009-06-03 to 2010-06-02. The second range, 2007-06-03 to 2008-06-02, adds
// gymnast 2.
TEST_F(RankingTest, FiltersSelectTheRows)
{
    add(1, {{"E1Final", 9.0}, {"Birthday", "2009-12-01"}, {"Gym", 10}, {"Session", "A"}, {"Level", "4"}});
    add(2, {{"E1Final", 9.1}, {"Birthday", "2007-06-03"}, {"Gym", 20}, {"Session", "B"}, {"Level", "5"}});
    add(3, {{"E1Final", 9.2}, {"Birthday", "2011-01-01"}, {"Gym", 20}, {"Session", "A"}, {"Level", "O'B"}});
    add(4, {{"E1Final", 9.3}, {"Scratched", true}});
    add(5, {{"E1Final", 9.4}, {"MeetID", 2}});
    add(6, {{"E1Final", 9.5}, {"Events", 2}});
    struct Case {
        const char* what;
        QString gyms, sessions, levels, latest, earliest;
        std::vector<int> nums;
    };
    const Case cases[] = {
        {"no filter", {}, {}, {}, {}, {}, {3, 2, 1}},
        {"gyms", "20", {}, {}, {}, {}, {3, 2}},
        {"gyms, two", "10,20", {}, {}, {}, {}, {3, 2, 1}},
        {"sessions", {}, "'A'", {}, {}, {}, {3, 1}},
        {"levels with a quote", {}, {}, "'O''B','5'", {}, {}, {3, 2}},
        {"one birthday range", {}, {}, {}, "2010-06-02", "2009-06-03", {1}},
        {"two birthday ranges", {}, {}, {}, "2010-06-02,2008-06-02", "2009-06-03,2007-06-03", {2, 1}},
        // Hostile text only filters: it never changes the query.
        {"quote in a level", {}, {}, "'4'') or 1=1 --'", {}, {}, {}},
        {"SQL in a session", {}, "'A'); drop table OVMRGymnasts; --", {}, {}, {}, {}},
        {"bracket and SQL in gyms", "10) or (1=1", {}, {}, {}, {}, {}},
        {"bad date", {}, {}, {}, "2010-06-02' or '1'='1", "2000-01-01", {}},
    };
    for (const Case& c : cases) {
        events.BuildEventRanking(
            "E", 1, 1, 1, 0, c.gyms, c.sessions, c.levels, c.latest, c.earliest, false, false, false, false);
        EXPECT_EQ(nums(), c.nums) << c.what;
    }
    // After all the hostile filters the table still holds all six rows.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select count(*) from OVMRGymnasts"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 6);
}

// Gymnast 4, who has none of the flags or order set, never appears. Gymnast 3 appears only once
// exhibition entries are included. The all-around ranking keeps only gymnast 2.
TEST_F(RankingTest, NcaaConditions)
{
    add(1, {{"E3Final", 9.0}, {"E3Flag", true}});
    add(2, {{"E3Final", 9.1}, {"AAFlag", true}});
    add(3, {{"E3Final", 9.2}, {"E3Order", 4}});
    add(4, {{"E3Final", 9.3}});
    struct Case {
        QString kind;
        int event;
        bool exhibition;
        std::vector<int> nums;
    };
    const Case cases[] = {
        {"E", 3, false, {2, 1}},
        {"E", 3, true, {3, 2, 1}},
        {"A", -1, true, {2}},
    };
    for (const Case& c : cases) {
        events.BuildEventRanking(c.kind, 1, 1, c.event, 0, {}, {}, {}, {}, {}, true, false, false, c.exhibition);
        EXPECT_EQ(nums(), c.nums) << c.kind.toStdString() << c.exhibition;
    }
}

TEST_F(RankingTest, TeamByGymCountsBestScoresFromTeamND)
{
    const double finals[] = {9.1, 9.0, 8.9, 8.8, 0};
    for (int i = 0; i < 5; ++i)
        add(i + 1, {{"E1Final", finals[i]}, {"AA", 30 - i}});
    test::InsertRow(db, "Attend", {{"MeetID", 1}, {"GymID", 10}, {"TeamND", -0.5}});
    teams.BuildTeamRanking(1, 1, 0, 1, -1, {}, {}, {}, {}, {}, {}, 3, TTeamTieBreak::ByGym, 0, false, false);
    ASSERT_EQ(teams.Teams.size(), 1u);
    const TTeamTotalRec& t = *teams.Teams[0];
    EXPECT_EQ(t.GymID, 10);
    EXPECT_EQ(t.TeamCode, "*");
    EXPECT_EQ(t.EventTotal[0], 27.0);
    EXPECT_EQ(t.Total, 26.5);
    EXPECT_EQ(t.Members.size(), 3u);
    EXPECT_NE(teams.FindTeamMember(1), nullptr);
    EXPECT_EQ(teams.FindTeamMember(4), nullptr);
}

// With team column 1 and grouping by gym, each gym and code forms a team. 10A is 9.0 - 0.5 = 8.5,
// 10B is 8.0 - 0.5 = 7.5, and 20A is 7.0 because a null TeamND reads as 0. Gymnast 4 has no id and
// joins no team.
TEST_F(RankingTest, TeamDesignations)
{
    add(1, {{"E1Final", 9.0}, {"Team1", "A"}, {"Gym", 10}});
    add(2, {{"E1Final", 8.0}, {"Team1", "B"}, {"Gym", 10}});
    add(3, {{"E1Final", 7.0}, {"Team1", "A"}, {"Gym", 20}});
    add(4, {{"E1Final", 6.0}, {"Gym", 20}}); // no team id
    test::InsertRow(db, "Attend", {{"MeetID", 1}, {"GymID", 10}, {"TeamND", -0.5}});
    test::InsertRow(db, "Attend", {{"MeetID", 1}, {"GymID", 20}}); // null TeamND reads as 0

    teams.BuildTeamRanking(1, 1, 0, 1, 1, {}, {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByGym, 0, false, false);
    ASSERT_EQ(teams.Teams.size(), 3u);
    EXPECT_EQ(team(10, "A")->Total, 8.5);
    EXPECT_EQ(team(10, "B")->Total, 7.5);
    EXPECT_EQ(team(20, "A")->Total, 7.0);

    // Grouped by id, teams span gyms with GymID -1 and no TeamND applied: A is 9 + 7 = 16 and B is
    // 8.
    teams.BuildTeamRanking(1, 1, 0, 1, 1, {}, {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByID, 0, false, false);
    ASSERT_EQ(teams.Teams.size(), 2u);
    EXPECT_EQ(team(-1, "A")->Total, 16.0);
    EXPECT_EQ(team(-1, "B")->Total, 8.0);

    teams.BuildTeamRanking(1, 1, 0, 1, 1, "'B'", {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByID, 0, false, false);
    ASSERT_EQ(teams.Teams.size(), 1u);
    EXPECT_EQ(teams.Teams[0]->TeamCode, "B");
    // The hostile code is read as one literal team id, which matches no team.
    teams.BuildTeamRanking(1, 1, 0, 1, 1, "'B'') or (1=1", {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByID, 0, false, false);
    EXPECT_TRUE(teams.Teams.empty());

    // Without a team column, gym 10 is 9 + 8 - 0.5 = 16.5 and gym 20 is 7 + 6 = 13.0. The higher
    // total comes first.
    teams.BuildTeamRanking(1, 1, 0, 1, -1, {}, {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByGym, 0, false, false);
    ASSERT_EQ(teams.Teams.size(), 2u);
    EXPECT_EQ(team(10, "*")->Total, 16.5);
    EXPECT_EQ(team(20, "*")->Total, 13.0);
    EXPECT_EQ(teams.Teams[0]->GymID, 10);
}

// The AA cut of 3 keeps 38.1 and 37.5, and of the two gymnasts tied at 36.9 only gymnast 4, whose
// finals are higher, is kept. Gymnast 5 is dropped despite its 9.9. Only event 1 is counted here:
// 9.6 + 9.5 + 9.4 = 28.5.
TEST_F(RankingTest, TeamByAACutKeepsTiesAtTheCutDecidedByBest)
{
    add(1, {{"AA", 38.1}, {"E1Final", 9.6}});
    add(2, {{"AA", 37.5}, {"E1Final", 9.5}});
    add(3, {{"AA", 36.9}, {"E1Final", 9.0}, {"E2Final", 9.3}});
    add(4, {{"AA", 36.9}, {"E1Final", 9.4}, {"E2Final", 9.3}});
    add(5, {{"AA", 35.0}, {"E1Final", 9.9}});
    teams.BuildTeamRanking(1, 1, 0, 1, -1, {}, {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByAA, 3, false, false);
    std::vector<int> kept;
    for (const auto& g : teams.GymnastList)
        kept.push_back(g.Num);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<int> {1, 2, 4}));
    ASSERT_EQ(teams.Teams.size(), 1u);
    EXPECT_EQ(teams.Teams[0]->Total, 28.5);
}

// Gymnast 1 lacks the event flag, so the single counted score goes to gymnast 2's 9.5.
// EventTotal[1] is event 2.
TEST_F(RankingTest, NcaaGymnastWithoutTheEventFlagNeitherCountsNorUsesAPlace)
{
    add(1, {{"E2Final", 9.9}, {"E2Flag", false}});
    add(2, {{"E2Final", 9.5}, {"E2Flag", true}});
    add(3, {{"E2Final", 9.0}, {"E2Flag", true}});
    teams.BuildTeamRanking(1, 1, 0, 2, -1, {}, {}, {}, {}, {}, {}, 1, TTeamTieBreak::ByGym, 0, true, false);
    ASSERT_EQ(teams.Teams.size(), 1u);
    EXPECT_EQ(teams.Teams[0]->EventTotal[1], 9.5);
}

TEST_F(RankingTest, TeamTieBreakVectorAndMarks)
{
    // Gym 10: event totals 27.0, 26.5, 26.5, 26.0 (106.0).
    const double totals[] = {27.0, 26.5, 26.5, 26.0};
    QVariantMap g {{"Gym", 10}};
    for (int e = 1; e <= 4; ++e)
        g.insert(QStringLiteral("E%1Final").arg(e), totals[e - 1]);
    add(1, g);
    // Gym 20: equal total, other vector. Gym 30: equal total and vector.
    add(2, {{"Gym", 20}, {"E1Final", 30.0}, {"E2Final", 26.0}, {"E3Final", 25.0}, {"E4Final", 25.0}});
    QVariantMap g3 = g;
    g3.insert("Gym", 30);
    add(3, g3);
    teams.BuildTeamRanking(1, 1, 0, 6, -1, {}, {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByGym, 0, false, true);
    const TTeamTotalRec* t10 = team(10, "*");
    ASSERT_NE(t10, nullptr);
    EXPECT_EQ(t10->TB, (std::array<double, 6> {106.0, 106.0, 80.0, 53.5, 27.0, 0}));
    ASSERT_EQ(teams.Teams.size(), 3u);
    EXPECT_EQ(teams.Teams[0]->GymID, 20);
    QString marks;
    std::vector<int> states;
    for (const auto& t : teams.Teams) {
        marks += t->Mark;
        states.push_back(t->TieState);
    }
    EXPECT_EQ(states, (std::vector<int> {1, 2, -2}));
    EXPECT_EQ(marks, "T**");
}

// With four events counted, the finals in events 5 and 6 are left out, so the total is 9.0 + 9.1 =
// 18.1.
TEST_F(RankingTest, TeamNumEventsLimitsTheCountedEvents)
{
    add(1, {{"E1Final", 9.0}, {"E4Final", 9.1}, {"E5Final", 9.2}, {"E6Final", 9.3}});
    teams.BuildTeamRanking(1, 1, 0, 4, -1, {}, {}, {}, {}, {}, {}, 0, TTeamTieBreak::ByGym, 0, false, false);
    ASSERT_EQ(teams.Teams.size(), 1u);
    EXPECT_EQ(teams.Teams[0]->EventTotal, (std::array<double, 6> {9.0, 0, 0, 9.1, 0, 0}));
    EXPECT_EQ(teams.Teams[0]->Total, 18.1);
}
