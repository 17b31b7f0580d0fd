/*
 * Exercises NcaaLineups against a scratch meet database holding two event groups: women with four
 * events where five scores count, and men with six events where every score counts. It also holds
 * their rotation strings and four sessions, and SetUp mirrors both groups into the generator
 * state. Each test inserts gyms and gymnasts through addGym and addMember, then drives Start,
 * BuildSquadList, BuildNcaaLineups, ShowAllNcaaLineups or Timer4Timer. It checks the team records,
 * the display image bytes read back at layout offsets, the UDP frames captured from the link, or
 * the messages raised.
 */
#include "display/ncaa_lineups.h"

#include "composition_fixture.h"
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "display/field_format.h"
#include "display/vireon.h"
#include "display/white_way.h"
#include "support/meet_db.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gmock/gmock.h>
#include <map>
#include <memory>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every Attend and Gymnasts row these helpers insert uses this meet.
constexpr int Meet = 1;
constexpr int Women = 10; // 4 events, 5 scores count
constexpr int Men = 20; // 6 events, all scores count

// One event of a gymnast: flagged, order, final, and whether a judge scored.
struct Routine {
    // Event number 1 to 6, used to build the E<n>Flag, E<n>Order, E<n>Final and E<n>S1 column
    // names.
    int event;
    int order;
    double final;
    // When false, only the stored final is written and E<n>S1 stays unset, so the routine has a
    // final but no judge's score.
    bool scored = true;
};

// Shared fixture: a scratch meet database with two groups, one rotation table per group, a meet
// and four sessions, plus an NcaaLineups bound to that database with side 1 on session "1" and
// side 2 on session "M".
class NcaaTest : public CompositionTest {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        CompositionTest::SetUp();
        OpenMeetScratch(QStringLiteral("ncaa"), scratch, db);
        // A fatal assertion inside OpenMeetScratch only leaves that helper, so SetUp must return
        // here rather than insert rows into a database that did not open.
        if (HasFatalFailure())
            return;
        const QString events
            = QStringLiteral("INSERT INTO Events (EventID, `Group`, NumEvents, NCAAScores, Event1,"
                             " Event2, Event3, Event4, Event5, Event6) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Women leave Event5 and Event6 null, so their event score lists end in two empty entries.
        exec(events, {Women, "Women", 4, 5, "Vault", "Bars", "Beam", "Floor", QVariant(), QVariant()});
        // NCAAScores 0 is the "all scores count" case, as the six-score totals of the men's side
        // show.
        exec(events, {Men, "Men", 6, 0, "Floor", "Pommel", "Rings", "Vault", "PBars", "HiBar"});
        // Level '4' matches the level addMember writes for every gymnast.
        for (int group : {Women, Men})
            exec(QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (?, '4')"), {group});
        const QString rotations = QStringLiteral(
            "INSERT INTO Rotations (RotationID, EventID, Squad1, Squad2, Squad3, Squad4) VALUES (?, ?, ?, ?, ?, ?)");
        // Squad B rests in rotation 4; squad C's text ends after rotation 2;
        // squad D names an event the group does not have in rotation 1.
        exec(rotations, {10, Women, "1234", "2340", "34", "5x12"});
        // Men's squad A reads "654321", so in rotation 1 it is on event 6 (HiBar); squads 3 and 4
        // are null.
        exec(rotations, {11, Men, "654321", "123456", QVariant(), QVariant()});
        exec(QStringLiteral("INSERT INTO Meets (MeetID, Name, Def_EventID) VALUES (?, 'Dual Meet', ?)"), {Meet, Women});
        const QString sessions = QStringLiteral(
            "INSERT INTO Sessions (MeetID, Session, `Desc`, EventID, RotationID) VALUES (?, ?, ?, ?, ?)");
        exec(sessions, {Meet, "1", "Women 1", Women, 10});
        exec(sessions, {Meet, "2", "Women 2", Women, 10});
        // A session name with a single quote checks that the session filter survives quoting.
        exec(sessions, {Meet, "O'K", "Quoted", Women, 10});
        exec(sessions, {Meet, "M", "Men", Men, 11});

        GeneratorState& g = dc.generator;
        // These records must agree with the Events rows: EventDisp1 drives side 1 and EventDisp2
        // drives side 2, and the tests overwrite EventID and NCAAScores on them.
        g.EventDisp1 = groupOf(Women, 4, 5, {"Vault", "Bars", "Beam", "Floor"});
        g.EventDisp2 = groupOf(Men, 6, 0, {"Floor", "Pommel", "Rings", "Vault", "PBars", "HiBar"});
        ChooseOutput(dc, OutputType::Vireon);
        choices.meetSelected = true;
        choices.MeetID = Meet;
        choices.side(1).sessions = {"1", "", "", ""};
        choices.side(2).sessions = {"M", "", "", ""};
        // Tests change choices and settings after this point and expect the next Start or
        // Timer4Timer call to see the new values.
        ncaa = std::make_unique<NcaaLineups>(dc, choices, settings);
        ncaa->SetDatabase(db);
    }
    void TearDown() override
    {
        // Released in dependency order: the lineups object first, then the connection handle it
        // was given, then the scratch database that handle points at.
        ncaa.reset();
        db = {};
        scratch.reset();
        CompositionTest::TearDown();
    }

    // Wraps the base group helper, then sets the id and the number of counted scores that the
    // lineup totals read.
    static EventGroupRecord groupOf(int id, int numEvents, int counted, std::vector<QByteArray> names)
    {
        EventGroupRecord r = group(numEvents, std::move(names));
        r.EventID = id;
        r.NCAAScores = counted;
        return r;
    }

    // Binds values positionally in order. A failing ASSERT only returns from this helper, so the
    // message carries the SQL and the driver error for the caller's report.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    void addGym(int id, const QString& shortName, std::optional<double> teamND = std::nullopt)
    {
        exec(QStringLiteral("INSERT INTO Gyms (GymID, `Official Name`, `Short Name`) VALUES (?, ?, ?)"),
            {id, shortName + " Gymnastics", shortName});
        // Without a deduction no Attend row is written, and the team total equals the sum of the
        // event scores.
        if (teamND)
            exec(QStringLiteral("INSERT INTO Attend (MeetID, GymID, TeamND) VALUES (?, ?, ?)"), {Meet, id, *teamND});
    }

    // Defaults describe an unscratched women's gymnast in session "1", squad A, team column 1 set
    // to "T" and team column 2 null.
    struct Member {
        int num;
        int gym;
        QString session = QStringLiteral("1");
        int group = Women;
        QVariant squad = QStringLiteral("A");
        QVariant team1 = QStringLiteral("T");
        QVariant team2 = QVariant();
        bool scratched = false;
        std::vector<Routine> routines = {};
    };
    // Writes the group id into the Events column and appends four columns per scored routine, or
    // three when unscored.
    void addMember(const Member& m)
    {
        QStringList columns = {"MeetID", "Num", "First_Name", "Last_Name", "Level", "Session", "Gym", "Events", "Squad",
            "Team1", "Team2", "Scratched"};
        QVariantList values = {Meet, m.num, QStringLiteral("First%1").arg(m.num), QStringLiteral("Last%1").arg(m.num),
            "4", m.session, m.gym, m.group, m.squad, m.team1, m.team2, m.scratched};
        for (const Routine& r : m.routines) {
            columns << QStringLiteral("E%1Flag").arg(r.event) << QStringLiteral("E%1Order").arg(r.event)
                    << QStringLiteral("E%1Final").arg(r.event);
            values << true << r.order << r.final;
            if (r.scored) {
                columns << QStringLiteral("E%1S1").arg(r.event);
                values << r.final;
            }
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        // One scored routine gives 12 base columns plus Flag, Order, Final and S1, so 16 columns
        // and 16 placeholders.
        exec(QStringLiteral("INSERT INTO Gymnasts (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")), values);
    }

    // The teams listed, as "ShortName/side".
    std::vector<std::string> teams() const
    {
        std::vector<std::string> list;
        // Empty records are skipped, so the list keeps the order of NcaaTeams with gaps removed.
        for (const TNCAATeamGridRec& t : ncaa->NcaaTeams)
            if (!t.Empty())
                list.push_back(t.ShortName.toStdString() + "/" + std::to_string(t.Side));
        return list;
    }

    // Block numbers start at 1; the relative field is offset inside that team's block of the
    // image.
    std::string field(int block, ImageField relative) const
    {
        return bytes(layout::At(layout::NcaaTeamBlock(block), relative));
    }
    std::string lineupName(int block, int i) const
    {
        // Lineup slot i is added to the block base before the name field's offset.
        return bytes(layout::At(layout::NcaaTeamBlock(block) + layout::ncaa::Lineup(i), layout::ncaa::LineupName));
    }
    std::string lineupScore(int block, int i) const
    {
        return bytes(layout::At(layout::NcaaTeamBlock(block) + layout::ncaa::Lineup(i), layout::ncaa::LineupScore));
    }
    // A row holds one 6-byte cell per event, 36 bytes in all, for example "49.32545.500" followed
    // by two "0.000 " cells and 12 spaces.
    std::string row(int k) const { return bytes(layout::NcaaEventScoreRow(k), layout::NcaaEventScoreRowSize); }
    static std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

    std::unique_ptr<ScratchDatabase> scratch;
    QSqlDatabase db;
    ScoringChoices choices;
    GeneratorSettings settings;
    std::unique_ptr<NcaaLineups> ncaa;
};

// ---- The team lists ---------------------------------------------------------------

struct TeamListCase {
    const char* name;
    std::array<QString, 4> sessions1;
    bool dual;
    int group2;
    std::array<QString, 4> sessions2;
    // Value of settings.NCAATeam: 0 selects Team1 and 1 selects Team2, as the "second team column"
    // case shows.
    int ncaaTeam;
    std::vector<std::string> expected;
};

TEST_F(NcaaTest, TeamListsFollowSidesSessionsAndTeamColumn)
{
    // Short names are inserted out of order to show that lists sort by short name; "Oak'n" adds a
    // quote in a name.
    addGym(1, "Cedar");
    addGym(2, "Aspen");
    addGym(3, "Birch");
    addGym(4, "Oak'n");
    addGym(5, "Zulu");
    addGym(6, "Maple");
    addGym(7, "Elm");
    addGym(8, "Quote");
    addMember({.num = 101, .gym = 1});
    addMember({.num = 102, .gym = 1});
    addMember({.num = 103, .gym = 2});
    addMember({.num = 104, .gym = 3, .session = "2"});
    addMember({.num = 105, .gym = 4, .session = "2"});
    // Zulu's only member is scratched, so Zulu never appears.
    addMember({.num = 106, .gym = 5, .scratched = true});
    // Maple's members have an empty or null Team1 and only Team2 set, so Maple appears only when
    // the second team column is chosen.
    addMember({.num = 107, .gym = 6, .team1 = "", .team2 = "X"});
    addMember({.num = 108, .gym = 6, .team1 = QVariant(), .team2 = "X"});
    // Elm is in the men's group and session, so it appears only as a side-two team.
    addMember({.num = 201, .gym = 7, .session = "M", .group = Men});
    addMember({.num = 109, .gym = 8, .session = "O'K"});

    // In "six at most", side 1 gives five teams and side 2 would add Aspen, Birch, Cedar and
    // Oak'n, but only Aspen/2 fits before the six-team limit. With no primary session, side 1
    // takes every women's session but not the men's Elm.
    const TeamListCase cases[] = {
        {"primary session", {"1", "", "", ""}, false, Women, {}, 0, {"Aspen/1", "Cedar/1"}},
        {"additional sessions", {"1", "", "2", ""}, false, Women, {}, 0, {"Aspen/1", "Birch/1", "Cedar/1", "Oak'n/1"}},
        {"without primary every session", {"", "2", "", ""}, false, Women, {}, 0,
            {"Aspen/1", "Birch/1", "Cedar/1", "Oak'n/1", "Quote/1"}},
        {"quote in a session", {"O'K", "", "", ""}, false, Women, {}, 0, {"Quote/1"}},
        {"second team column", {"1", "", "", ""}, false, Women, {}, 1, {"Maple/1"}},
        {"side two after side one", {"2", "", "", ""}, true, Men, {"M", "", "", ""}, 0,
            {"Birch/1", "Oak'n/1", "Elm/2"}},
        {"side two ignored outside dual", {"2", "", "", ""}, false, Men, {"M", "", "", ""}, 0, {"Birch/1", "Oak'n/1"}},
        {"six at most", {"1", "2", "O'K", ""}, true, Women, {"1", "2", "", ""}, 0,
            {"Aspen/1", "Birch/1", "Cedar/1", "Oak'n/1", "Quote/1", "Aspen/2"}},
    };
    for (const TeamListCase& c : cases) {
        SCOPED_TRACE(c.name);
        dc.generator.chkDual = c.dual;
        dc.generator.EventDisp2.EventID = c.group2;
        choices.side(1).sessions = c.sessions1;
        choices.side(2).sessions = c.sessions2;
        settings.NCAATeam = c.ncaaTeam;
        // Set away from 1 to show that Start resets the single-team cursor.
        ncaa->NcaaTeamIndex = 4;
        ncaa->Start();
        EXPECT_EQ(teams(), c.expected);
        EXPECT_EQ(ncaa->NcaaTeamIndex, 1);
        for (const TNCAATeamGridRec& t : ncaa->NcaaTeams) {
            if (t.Empty()) {
                // Unused records carry side -1.
                EXPECT_EQ(t.Side, -1);
            }
        }
    }
}

// ---- Rotation ----------------------------------------------------------------------

struct RotationCase {
    int itemIndex;
    // itemIndex is the rotation number minus one; -1 puts every squad on a bye.
    std::vector<std::string> titles; // Cedar (A), Aspen (B), Birch (C), Delta (D), Ivy (J)
};

TEST_F(NcaaTest, TheChosenRotationMovesEveryTeamPerTick)
{
    const char* squads[] = {"A", "B", "C", "D", "J"};
    // Squad J has no Squad column (SquadField("J") is empty), so Ivy is on a bye in every
    // rotation.
    const char* names[] = {"Cedar", "Aspen2", "Birch", "Delta", "Ivy"};
    for (int i = 0; i < 5; ++i) {
        addGym(i + 1, QString::fromLatin1(names[i]));
        addMember({.num = 101 + i, .gym = i + 1, .squad = squads[i]});
    }
    // Sorted by short name: Aspen2 (B), Birch (C), Cedar (A), Delta (D), Ivy (J).
    const RotationCase cases[] = {
        {-1, {"BYE", "BYE", "BYE", "BYE", "BYE"}},
        {0, {"BARS", "BEAM", "VAULT", "BYE", "BYE"}},
        {1, {"BEAM", "FLOOR", "BARS", "BYE", "BYE"}},
        {2, {"FLOOR", "BYE", "BEAM", "VAULT", "BYE"}},
        {3, {"BYE", "BYE", "FLOOR", "BARS", "BYE"}},
    };
    ncaa->Start();
    // All-teams mode makes each tick write the event title into every block, not only block 1.
    settings.UseSingleNCAA = false;
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.itemIndex);
        dc.generator.rotationItemIndex = c.itemIndex;
        ncaa->Timer4Timer();
        std::vector<std::string> titles;
        for (int k = 1; k <= 5; ++k) {
            titles.push_back(ncaa->Team(k).EventTitle.toStdString());
            // Titles are the event names in upper case, padded to 6 bytes in the image.
            EXPECT_EQ(field(k, layout::ncaa::Event), pad(titles.back(), 6));
        }
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(NcaaTest, RotationEventOfReadsOneDigitWithinTheGroup)
{
    const struct {
        const char* text;
        int rotation;
        int numEvents;
        int expected;
    } cases[] = {{"1234", 1, 4, 1}, {"1234", 4, 4, 4}, {"2340", 4, 4, 0}, {"34", 3, 4, 0}, {"1235", 4, 4, 0},
        {"6", 1, 6, 6}, {"x1", 1, 4, 0}, {"1234", 0, 4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RotationEventOf(c.text, c.rotation, c.numEvents), c.expected) << c.text << " " << c.rotation;
    EXPECT_EQ(SquadField("A"), "Squad1");
    EXPECT_EQ(SquadField("I"), "Squad9");
    EXPECT_EQ(SquadField("J"), "");
    EXPECT_EQ(SquadField("a"), "");
}

// ---- Lineups, event totals and team totals --------------------------------------------

TEST_F(NcaaTest, LineupShowsTheFirstSixByOrderAndTotalsCountTheBest)
{
    addGym(1, "Cedar", -0.5);
    // Eight members flagged on vault in the order of their numbers; 102 has
    // no judge's score yet.
    const double vault[] = {9.0, 9.5, 9.6, 9.7, 9.8, 9.9, 9.95, 9.975};
    for (int i = 0; i < 8; ++i)
        addMember({.num = 101 + i, .gym = 1, .routines = {{1, i + 1, vault[i], i != 1}, {2, i + 1, 9.1}}});
    // A member of another gym and a scratched member never count.
    addGym(2, "Other");
    addMember({.num = 201, .gym = 2, .routines = {{1, 1, 9.99}}});
    // Order 0 would put the scratched member first, so this shows that scratched members are
    // dropped before ordering.
    addMember({.num = 109, .gym = 1, .scratched = true, .routines = {{1, 0, 10.0}}});

    dc.generator.rotationItemIndex = 0; // squad A: vault
    // NameFormat 1 yields "Last, First".
    dc.generator.NameFormat = 1;
    ncaa->Start();
    ASSERT_EQ(teams(), (std::vector<std::string> {"Cedar/1", "Other/1"}));
    // Team records come from Start; the squad list must be built before the lineups that read it.
    ncaa->BuildSquadList();
    ncaa->BuildNcaaLineups();
    const TNCAATeamGridRec& cedar = ncaa->Team(1);
    EXPECT_EQ(cedar.RotationEvent, 1);
    EXPECT_EQ(cedar.LineupCount, 6);
    std::vector<std::string> lineup;
    for (const TNCAATeamGymnasts& g : cedar.Lineup)
        lineup.push_back(g.Name.toStdString() + "|" + g.Score.toStdString());
    EXPECT_THAT(lineup,
        ElementsAre("Last101, First101| 9.000", "Last102, First102|", "Last103, First103| 9.600",
            "Last104, First104| 9.700", "Last105, First105| 9.800", "Last106, First106| 9.900"));
    // The best five of the six in the lineup (102's stored final counts).
    EXPECT_EQ(cedar.EventTotal, " 48.500");
    // The event scores count the best five of all eight members.
    EXPECT_THAT(cedar.EventScores, ElementsAre("49.325", "45.500", "0.000", "0.000", "", ""));
    EXPECT_EQ(cedar.TeamTotal, " 94.325"); // 49.325 + 45.5 - 0.5

    ncaa->ShowAllNcaaLineups();
    EXPECT_EQ(field(1, layout::ncaa::TeamName), pad("Cedar", 20));
    EXPECT_EQ(field(1, layout::ncaa::Event), "VAULT ");
    EXPECT_EQ(lineupName(1, 2), pad("Last102, First102", 40));
    // With no judge's score the lineup score field is blank rather than showing the stored final.
    EXPECT_EQ(lineupScore(1, 2), spaces(6));
    EXPECT_EQ(lineupScore(1, 6), " 9.900");
    EXPECT_EQ(field(1, layout::ncaa::EventTotal), " 48.500");
    EXPECT_EQ(field(1, layout::ncaa::TeamTotal), " 94.325");
    EXPECT_EQ(row(1), "49.32545.500" + pad("0.000", 6) + pad("0.000", 6) + spaces(12));
    // The other gym, with no member in a squad of this rotation's order list.
    EXPECT_EQ(field(2, layout::ncaa::TeamName), pad("Other", 20));
    // Event score cells are left-justified, so 9.99 becomes "9.990 ".
    EXPECT_EQ(row(2).substr(0, 6), "9.990 ");
}

struct TotalCase {
    const char* name;
    // 0 counts every score; otherwise only the best N count.
    int counted; // NCAAScores
    std::vector<double> scores;
    std::optional<double> teamND;
    const char* eventTotal;
    const char* teamTotal;
};

TEST_F(NcaaTest, EventAndTeamTotalsFollowCountedScoresAndDeduction)
{
    const TotalCase cases[] = {
        {"five count", 5, {9.9, 9.8, 9.7, 9.6, 9.5, 9.0}, std::nullopt, " 48.500", " 48.500"},
        {"all six count", 0, {9.9, 9.8, 9.7, 9.6, 9.5, 9.0}, std::nullopt, " 57.500", " 57.500"},
        {"deduction lowers", 5, {9.9, 9.8, 9.7, 9.6, 9.5, 9.0}, -0.5, " 48.500", " 48.000"},
        {"zero deduction", 5, {9.9, 9.8, 9.7, 9.6, 9.5, 9.0}, 0.0, " 48.500", " 48.500"},
        {"fewer than counted", 5, {9.125, 9.25}, std::nullopt, " 18.375", " 18.375"},
        {"nobody yet", 5, {}, std::nullopt, "  0.000", "  0.000"},
    };
    // Gym ids grow per case because rows from earlier cases stay in the database.
    int gym = 0;
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++gym;
        addGym(gym, QStringLiteral("G%1").arg(gym), c.teamND);
        for (std::size_t i = 0; i < c.scores.size(); ++i)
            addMember({.num = gym * 10 + int(i), .gym = gym, .routines = {{1, int(i) + 1, c.scores[i]}}});
        if (c.scores.empty())
            addMember({.num = gym * 10, .gym = gym});
        dc.generator.EventDisp1.NCAAScores = c.counted;
        dc.generator.rotationItemIndex = 0;
        ncaa->BuildDualTeamLists();
        // BuildDualTeamLists lists every earlier gym too, so all records but this case's gym are
        // cleared before the lineups are built.
        for (int k = 1; k <= 6; ++k)
            if (ncaa->Team(k).GymID != gym)
                ncaa->Team(k) = {};
        ncaa->BuildSquadList();
        ncaa->BuildNcaaLineups();
        const TNCAATeamGridRec* team = nullptr;
        for (const TNCAATeamGridRec& t : ncaa->NcaaTeams)
            if (t.GymID == gym)
                team = &t;
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(team->EventTotal.toStdString(), c.eventTotal);
        EXPECT_EQ(team->TeamTotal.toStdString(), c.teamTotal);
        // With at most six members, the whole team is in the lineup, so the vault event score
        // equals the trimmed event total.
        EXPECT_EQ(team->EventScores[0], QByteArray(c.eventTotal).trimmed());
    }
}

TEST_F(NcaaTest, ATeamOnAByeKeepsItsEventScoresAndTeamTotal)
{
    addGym(1, "Aspen");
    addMember({.num = 101, .gym = 1, .squad = "B", .routines = {{4, 1, 9.4}, {1, 1, 9.2}}});
    // Squad B's text "2340" reads '0' in rotation 4, a bye.
    dc.generator.rotationItemIndex = 3; // squad B rests
    ncaa->Start();
    ncaa->BuildSquadList();
    ncaa->BuildNcaaLineups();
    const TNCAATeamGridRec& t = ncaa->Team(1);
    EXPECT_EQ(t.EventTitle, "BYE");
    EXPECT_EQ(t.LineupCount, 0);
    EXPECT_EQ(t.EventTotal, "");
    EXPECT_THAT(t.EventScores, ElementsAre("9.200", "0.000", "0.000", "9.400", "", ""));
    // On a bye the event total is empty, but the floor 9.4 and vault 9.2 still give a team total
    // of 18.6.
    EXPECT_EQ(t.TeamTotal, " 18.600");
}

TEST_F(NcaaTest, EachSideReadsItsOwnGroupAndRotation)
{
    addGym(1, "Women");
    addGym(2, "Men");
    addMember({.num = 101, .gym = 1, .squad = "A", .routines = {{1, 1, 9.5}}});
    addMember(
        {.num = 201, .gym = 2, .session = "M", .group = Men, .squad = "A", .routines = {{6, 1, 14.2}, {5, 1, 13.0}}});
    dc.generator.chkDual = true;
    dc.generator.rotationItemIndex = 0; // women squad A: vault; men squad A: "6" high bar
    ncaa->Start();
    ASSERT_EQ(teams(), (std::vector<std::string> {"Women/1", "Men/2"}));
    ncaa->BuildSquadList();
    ncaa->BuildNcaaLineups();
    EXPECT_EQ(ncaa->Team(1).EventTitle, "VAULT");
    EXPECT_EQ(ncaa->Team(2).EventTitle, "HIBAR");
    EXPECT_EQ(ncaa->Team(2).EventTotal, " 14.200");
    EXPECT_THAT(ncaa->Team(2).EventScores, ElementsAre("0.000", "0.000", "0.000", "0.000", "13.000", "14.200"));
    // NCAAScores 0 lets both men's scores count: 13.0 + 14.2 = 27.2.
    EXPECT_EQ(ncaa->Team(2).TeamTotal, " 27.200");
}

// ---- The rotation timer ------------------------------------------------------------------

TEST_F(NcaaTest, SingleTeamModeShowsThePresentTeamsInTurnAndBlanksTheRest)
{
    for (int i = 1; i <= 4; ++i) {
        addGym(i, QStringLiteral("Team%1").arg(i));
        addMember({.num = 100 + i, .gym = i});
    }
    dc.generator.rotationItemIndex = 0;
    ncaa->Start();
    // Clearing record 3 shows that the single-team cursor skips empty records.
    ncaa->Team(3) = {}; // records 1, 2 and 4 hold teams
    UdpFrameCapture capture(dc.link);
    std::vector<std::string> shown;
    for (int tick = 0; tick < 6; ++tick) {
        // Stale text is written before every tick so that the checks below show those areas are
        // blanked on each tick.
        PutImageField(dc.image, {layout::NcaaTeamBlock(4), 20}, "stale");
        PutImageField(dc.image, {layout::NcaaEventScoreRow(3), 6}, "stale");
        ncaa->Timer4Timer();
        shown.push_back(
            TrimDisplayText(ImageBytes(dc.image, layout::At(layout::NcaaTeamBlock(1), layout::ncaa::TeamName))).toStdString());
        // 1580 bytes are five blocks of 316, covering blocks 2 to 6.
        EXPECT_EQ(bytes(layout::NcaaBlocks2To6Base, layout::NcaaTeamBlockSize * 5), spaces(1580));
        EXPECT_EQ(bytes(layout::NcaaEventScoreRow(2), 180), spaces(180));
        // Block 1 with its tail, blocks 2 to 6, the rows: seven packets.
        EXPECT_EQ(capture.receive(7).size(), 7);
    }
    EXPECT_THAT(shown, ElementsAre("Team1", "Team2", "Team4", "Team1", "Team2", "Team4"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(NcaaTest, WithoutTeamsSingleModeChangesNothingAndAllModeBlanks)
{
    // The default single-team mode with no teams leaves the image, cursor and link untouched.
    ncaa->Start();
    UdpFrameCapture capture(dc.link);
    PutImageField(dc.image, {layout::NcaaTeamBlock(1), 20}, "kept");
    ncaa->Timer4Timer();
    EXPECT_EQ(bytes(layout::NcaaTeamBlock(1), 4), "kept");
    EXPECT_EQ(ncaa->NcaaTeamIndex, 1);
    EXPECT_TRUE(capture.receiveAll().isEmpty());

    settings.UseSingleNCAA = false;
    ncaa->Timer4Timer();
    // All-teams mode blanks the 362-byte block-1 area even with no teams, and still sends seven
    // packets.
    EXPECT_EQ(bytes(layout::NcaaBlock1Base, layout::NcaaBlock1AreaSize), spaces(362));
    EXPECT_EQ(capture.receive(7).size(), 7);
}

TEST_F(NcaaTest, AllTeamsModeSendsTheLineupsRecordToWhiteWay)
{
    addGym(1, "Cedar");
    addMember({.num = 101, .gym = 1, .routines = {{1, 1, 9.5}}});
    ChooseOutput(dc, OutputType::WhiteWay);
    dc.generator.rotationItemIndex = 0;
    settings.UseSingleNCAA = false;
    ncaa->Start();
    UdpFrameCapture capture(dc.link);
    ncaa->Timer4Timer();
    const QList<QByteArray> records = capture.receive(1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].startsWith("w\\99999\\301\\Cedar")) << records[0].left(40).toStdString();
    // The single record must equal the one built from the current image state.
    EXPECT_EQ(records[0], WhiteWayNcaaLineupsRecord(dc));
}

TEST_F(NcaaTest, AFailingLinkIsReportedAndTheNextTickSendsAgain)
{
    addGym(1, "Cedar");
    addMember({.num = 101, .gym = 1});
    ncaa->Start();
    // No port chosen: every send fails.
    ncaa->Timer4Timer();
    // One message per failed tick, naming the blanking step.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Device Communication Error|Error blanking event score"))
        << messages[0].toStdString();
    // The image is still updated even though the send failed.
    EXPECT_EQ(bytes(layout::NcaaTeamBlock(1), 5), "Cedar");
    ncaa->Timer4Timer();
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(NcaaTest, DatabaseErrorsEndTheTickAndTheNextStartsAfresh)
{
    addGym(1, "Cedar");
    addMember({.num = 101, .gym = 1});
    ncaa->Start();
    // Column index 7 names a team column that does not exist, so the query fails and Timer4Timer
    // throws DatabaseError.
    settings.NCAATeam = 7; // a team column the table does not have
    EXPECT_THROW(ncaa->Timer4Timer(), DatabaseError);
    settings.NCAATeam = 0;
    // After the column choice is restored, the next tick runs from the start and writes the team
    // again.
    EXPECT_NO_THROW(ncaa->Timer4Timer());
    EXPECT_EQ(bytes(layout::NcaaTeamBlock(1), 5), "Cedar");
}

} // namespace
} // namespace orvane::test
