// Queue items built from the results window's controls, and the window's
// "Custom" settings.
#include "platform/registry_ini.h"
#include "results/item_builders.h"
#include "results/results_settings.h"
#include "support/temp_env.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace orvane {
namespace {

// An age-date lookup that records each request as "event/level/meet" and returns `date`. A case
// sets `date` to nullopt when the lookup should find nothing.
class FixedAgeDates : public AgeDateLookup {
public:
    std::optional<QDate> AgeDate(int eventId, const QString& level, int meetId) override
    {
        asked << QStringLiteral("%1/%2/%3").arg(eventId).arg(level).arg(meetId);
        return date;
    }
    std::optional<QDate> date = QDate(2014, 6, 1);
    QStringList asked;
};

// Keeps each error as "caption: text" instead of showing it, so tests can count and compare the
// messages.
class RecordingReporter : public MessageReporter {
public:
    void ShowError(const QString& caption, const QString& text) override { shown << caption + ": " + text; }
    QStringList shown;
};

// Women's group 3, events Vault..Floor, the main meet 7, every filter open.
ItemControls Open()
{
    // Each selection is a state and a list of values. In the cases below, state 3 (levels, gyms,
    // team ids) and state 0 (sessions) write an empty filter, while states 1 and 2 write the
    // listed values.
    ItemControls c;
    c.LeaderBoard = 2;
    c.EventText = QStringLiteral("Vault");
    c.EventIndex = 0;
    c.EventID = QStringLiteral("3");
    c.TwoScore = 4;
    c.NumEvents = 4;
    c.Levels = {3, {"4", "5", "6"}};
    c.Gyms = {3, {"12", "17"}};
    c.Sessions = {0, {}};
    c.TeamIDs = {3, {"A", "B"}};
    // All four meet ids are 7. Only the first one reaches the item unless MeetChecked marks
    // others, as the weighted case shows.
    c.MeetIDs = {QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")};
    c.ScoreMethod = 1;
    c.AgeLevel = QStringLiteral("4");
    return c;
}

// A named change applied to the Open() controls, and the exact queue item text it must produce.
struct Case {
    const char* name;
    std::function<void(ItemControls&)> change;
    const char* item;
};

TEST(ItemBuilders, ItemTextForControlStates)
{
    const Case cases[] = {
        {"all-around, two levels",
            [](ItemControls& c) {
                c.EventText = "AA";
                // Field 5 is the event number, which is EventIndex + 1 (Vault 0 gives 1, Floor 3
                // gives 4). All-around, at index 4, gives -1.
                c.EventIndex = 4;
                c.Levels = {2, {"4", "5"}};
            },
            "[2][][Events][AA][-1][3]['4','5'][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][0][4][1][0][1]"},
        {"event with every filter",
            [](ItemControls& c) {
                c.Title = "Finals";
                c.LeaderBoard = 1;
                c.EventText = "Bars";
                c.EventIndex = 1;
                // Levels and sessions are written as quoted strings with any apostrophe doubled,
                // so O'K becomes 'O''K'. Gyms are written bare, as 12,17.
                c.Levels = {1, {"O'K"}};
                c.Gyms = {2, {"12", "17"}};
                c.Sessions = {2, {"1", "2"}};
                c.Places = "10";
                c.FACannot = true;
                c.NCAA = true;
                c.IncExhib = false;
                c.ScoreMethod = 0;
                c.InternationalStyle = true;
            },
            "[1][Finals][Events][Bars][2][3]['O''K'][12,17]['1','2'][][][10][1][1][7][-1][-1][-1][1.00][0.00][0.00][0."
            "00][0][4][0][1][0]"},
        {"meets 2 and 3 with weights; meet 4 off ignores its box",
            [](ItemControls& c) {
                c.LeaderBoard = 3;
                c.MeetIDs = {"7", "8", "9", "10"};
                c.MeetChecked = {true, true, true, false};
                // Pct becomes a weight with two decimals: 100 gives 1.00, 33 gives 0.33 and 1
                // gives 0.01. The unchecked fourth meet writes -1 and 0.00, even with id 10 and 50
                // percent.
                c.Pct = {100, 33, 1, 50};
            },
            "[3][][Events][Vault][1][3][][][][][][0][0][0][7][8][9][-1][1.00][0.33][0.01][0.00][0][4][1][0][1]"},
        {"two attempts only on the two-score event",
            [](ItemControls& c) {
                c.TwoAttempt = true;
                c.EventText = "Floor";
                // Field 23 is 1 only when the event number (3 + 1 = 4) equals TwoScore 4. On
                // Vault, event 1, the next case writes 0.
                c.EventIndex = 3;
            },
            "[2][][Events][Floor][4][3][][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][1][4][1][0][1]"},
        {"two attempts checked on another event", [](ItemControls& c) { c.TwoAttempt = true; },
            "[2][][Events][Vault][1][3][][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][0][4][1][0][1]"},
        {"event item never goes to board 4",
            [](ItemControls& c) {
                c.NCAA = true;
                // NCAA lands in field 14, but the event item stays on board 2.
                c.NCAAGrid = true;
            },
            "[2][][Events][Vault][1][3][][][][][][0][0][1][7][-1][-1][-1][1.00][0.00][0.00][0.00][0][4][1][0][1]"},
        {"team, none as team id ignores the checked ids",
            [](ItemControls& c) {
                c.EventText = "Team";
                c.EventIndex = 5;
                c.TeamIDs = {2, {"A"}};
                // Team items have their own layout: Count goes to field 9, and without a TeamIndex
                // field 10 is -1 and the team-id list stays empty.
                c.Count = "3";
            },
            "[2][][Team][3][][][][][3][-1][][0][0][0][][0][0][0][7][4][4][1][0]"},
        {"team by id with chosen ids",
            [](ItemControls& c) {
                c.EventText = "Team";
                c.TeamIndex = 1;
                c.TeamIDs = {2, {"A", "B'C"}};
                // TeamIndex 1 writes 2 in field 10, and DesignateIndex 1 writes 1 in field 16. The
                // ids are quoted with the apostrophe doubled, as levels are.
                c.DesignateIndex = 1;
                c.Levels = {1, {"4"}};
                c.Sessions = {1, {"1"}};
                c.Places = "5";
            },
            "[2][][Team][3]['4']['1'][][][0][2][][0][5][0]['A','B''C'][1][0][0][7][4][4][1][0]"},
        {"team with every team id checked",
            [](ItemControls& c) {
                c.EventText = "Team";
                // Index 0 writes 1 in field 10. The team-id state 3 from Open() leaves the id list
                // empty.
                c.TeamIndex = 0;
            },
            "[2][][Team][3][][][][][0][1][][0][0][0][][0][0][0][7][4][4][1][0]"},
        {"NCAA grid team goes to board 4",
            [](ItemControls& c) {
                c.EventText = "Team";
                c.NCAA = true;
                c.NCAAGrid = true;
                c.DesignateIndex = 2;
                c.AA = "3";
                // The NCAA grid is what moves a team item to board 4. DesignateIndex 2, AA "3" and
                // the grid flag fill fields 16 to 18.
                c.Title = "NCAA";
            },
            "[4][NCAA][Team][3][][][][][0][-1][][0][0][1][][2][3][1][7][4][4][1][0]"},
        {"NCAA mode without the grid stays on its board",
            [](ItemControls& c) {
                c.EventText = "Team";
                c.NCAA = true;
            },
            "[2][][Team][3][][][][][0][-1][][0][0][1][][0][0][0][7][4][4][1][0]"},
        {"a bracket in a title goes in doubled", [](ItemControls& c) { c.Title = "A]B"; },
            "[2][A]]B][Events][Vault][1][3][][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][0][4][1][0][1]"},
    };
    for (const Case& c : cases) {
        // Every case starts from Open() with a fresh lookup and reporter. None of these cases
        // needs an age date, so no message may appear.
        ItemControls controls = Open();
        c.change(controls);
        FixedAgeDates dates;
        RecordingReporter reporter;
        EXPECT_EQ(BuildQueueItem(controls, dates, reporter).toStdString(), c.item) << c.name;
        EXPECT_TRUE(reporter.shown.isEmpty()) << c.name;
    }
}

TEST(ItemBuilders, BuiltItemsReadBackField)
{
    ItemControls c = Open();
    c.Title = "A]B";
    FixedAgeDates dates;
    RecordingReporter reporter;
    const QString item = BuildQueueItem(c, dates, reporter);
    // GetItemField counts fields from 1 and undoes the doubled bracket that BuildQueueItem wrote
    // for "A]B".
    EXPECT_EQ(GetItemField(item, 2), "A]B");
    EXPECT_EQ(GetItemField(item, 3), "Events");
    EXPECT_EQ(ParseEventItem(item).TwoScoreEvent, 4);
    c.EventText = "Team";
    EXPECT_EQ(ParseTeamItem(BuildQueueItem(c, dates, reporter)).NumEvents, 4);
}

TEST(ItemBuilders, BracketsInAnyValueReadBackAsTheyWere)
{
    ItemControls c = Open();
    c.Title = "[T]";
    c.EventText = "Beam [am]";
    c.Levels = {2, {"4[a]", "]5"}};
    c.Gyms = {1, {"[12]"}};
    c.Sessions = {1, {"S]1["}};
    c.TeamIDs = {2, {"[A", "B]"}};
    // With TeamIndex 0 and state 2, the two ids are written into the team item, so their brackets
    // are covered as well.
    c.TeamIndex = 0;
    FixedAgeDates dates;
    RecordingReporter reporter;
    const EventItem e = ParseEventItem(BuildQueueItem(c, dates, reporter));
    EXPECT_EQ(e.Board, 2);
    EXPECT_EQ(e.Title, "[T]");
    EXPECT_EQ(e.Label, "Beam [am]");
    EXPECT_EQ(e.Event, 1);
    // Levels and sessions read back with their quotes, and gyms without them, as the builder wrote
    // them.
    EXPECT_EQ(e.Levels, "'4[a]',']5'");
    EXPECT_EQ(e.Gyms, "[12]");
    EXPECT_EQ(e.Sessions, "'S]1['");
    EXPECT_EQ(e.MeetIDs[0], "7");
    EXPECT_EQ(e.TwoScoreEvent, 4);
    EXPECT_TRUE(e.IncludeExhibition);

    c.EventText = "Team";
    const TeamItem t = ParseTeamItem(BuildQueueItem(c, dates, reporter));
    EXPECT_EQ(t.Title, "[T]");
    EXPECT_EQ(t.Levels, "'4[a]',']5'");
    EXPECT_EQ(t.Sessions, "'S]1['");
    EXPECT_EQ(t.TeamIDs, "'[A','B]'");
    EXPECT_EQ(t.MeetID, 7);
    EXPECT_EQ(t.NumEvents, 4);
    EXPECT_TRUE(reporter.shown.isEmpty());

    // Without a bracket the item is the values in brackets, as always.
    EXPECT_EQ(BuildQueueItem(Open(), dates, reporter),
        "[2][][Events][Vault][1][3][][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][0][4][1][0][1]");
}

TEST(ItemBuilders, BirthdayListsOfTheCheckedAgeGroups)
{
    struct AgeCase {
        const char* name;
        int selState;
        QList<AgeGroupRow> groups;
        std::optional<QDate> ageDate;
        const char* fields;
        int messages;
    };
    // By-age groups carry no dates, only an age range: 8 to 9 and 10 to 99. The by-dates group
    // spans 2010-01-01 to 2011-12-31 and has no ages.
    const AgeGroupRow byAge {false, {}, {}, 8, 9};
    const AgeGroupRow byAge99 {false, {}, {}, 10, 99};
    const AgeGroupRow byDates {true, QDate(2010, 1, 1), QDate(2011, 12, 31), 0, 0};
    // The lists are worked from the age date 2014-06-01. Ages 8 to 9 allow births up to 2014 - 8 =
    // 2006-06-01 and from the day after 2014 - 9 - 1 = 2004-06-01, which is 2004-06-02. Ages 10 to
    // 99 give 2004-06-01 and 1915-06-02. Without an age date, the by-age group drops out with one
    // message, while the by-dates group still writes its two dates, latest first.
    const AgeCase cases[] = {
        {"one group by age", 1, {byAge}, QDate(2014, 6, 1), "[2006-06-01][2004-06-02]", 0},
        {"by dates needs no age date", 2, {byDates, byAge}, std::nullopt, "[2011-12-31][2010-01-01]", 1},
        {"two groups", 2, {byAge, byAge99}, QDate(2014, 6, 1), "[2006-06-01,2004-06-01][2004-06-02,1915-06-02]", 0},
        {"all checked: no filter", 3, {byAge}, QDate(2014, 6, 1), "[][]", 0},
        {"none checked: no filter", 0, {}, QDate(2014, 6, 1), "[][]", 0},
        {"no age date at all", 1, {byAge}, std::nullopt, "[][]", 1},
    };
    for (const AgeCase& a : cases) {
        ItemControls c = Open();
        c.AgesSelState = a.selState;
        c.CheckedAgeGroups = a.groups;
        FixedAgeDates dates;
        dates.date = a.ageDate;
        RecordingReporter reporter;
        EXPECT_EQ(BirthdayFields(c, dates, reporter).toStdString(), a.fields) << a.name;
        EXPECT_EQ(reporter.shown.size(), a.messages) << a.name;
        if (a.messages) {
            EXPECT_EQ(reporter.shown.first(),
                "Record Not Found: Unable to find an Age Determination record for this "
                "event group and level");
        }
        // The lookup is asked with event group 3, AgeLevel "4" and the first meet, 7.
        if (!dates.asked.isEmpty()) {
            EXPECT_EQ(dates.asked.first(), "3/4/7") << a.name;
        }
        // The lists go into fields 10 and 11 (event) and 7 and 8 (team).
        const QString event = BuildQueueItem(c, dates, reporter);
        // The reporter is not checked again here, because building each item can repeat the lookup
        // and its message.
        EXPECT_EQ(("[" + GetItemField(event, 10) + "][" + GetItemField(event, 11) + "]").toStdString(), a.fields);
        c.EventText = "Team";
        const QString team = BuildQueueItem(c, dates, reporter);
        EXPECT_EQ(("[" + GetItemField(team, 7) + "][" + GetItemField(team, 8) + "]").toStdString(), a.fields);
    }
}

TEST(ResultsCustom, SettingsRoundTripThroughTheFamilyKey)
{
    // Each RegistryIniFile opened on FamilyKey reads and writes the same file under the scoped
    // home.
    test::ScopedConfigHome home;
    {
        RegistryIniFile registry(FamilyKey);
        const ResultsCustomSettings defaults = ResultsCustomSettings::Load(registry);
        EXPECT_EQ(defaults.TeamScoresCount, 0);
        EXPECT_EQ(defaults.TeamScoresAA, 0);
        EXPECT_EQ(defaults.TeamDesignate, 0);
        // With nothing stored, TeamID loads as 3 and the other three settings load as 0.
        EXPECT_EQ(defaults.TeamID, 3);
        ResultsCustomSettings::WriteTeamScoresCount(registry, "5");
        ResultsCustomSettings::WriteTeamScoresAA(registry, "12");
        ResultsCustomSettings::WriteTeamDesignate(registry, 2);
        ResultsCustomSettings::WriteTeamID(registry, 1);
    }
    RegistryIniFile registry(FamilyKey);
    ResultsCustomSettings s = ResultsCustomSettings::Load(registry);
    EXPECT_EQ(s.TeamScoresCount, 5);
    EXPECT_EQ(s.TeamScoresAA, 12);
    EXPECT_EQ(s.TeamDesignate, 2);
    EXPECT_EQ(s.TeamID, 1);
    // The value is read back with an all-lower-case key, so the "Custom" keys are matched without
    // regard to case.
    EXPECT_EQ(IniFile::FromFile(registry.FileName()).ReadString("Custom", "teamscorescount"), "5");

    ResultsCustomSettings::WriteTeamScoresCount(registry, ""); // an empty edit is 0
    EXPECT_EQ(IniFile::FromFile(registry.FileName()).ReadString("Custom", "TeamScoresCount"), "0");

    // Values another program left out of range read as the defaults.
    IniFile::FromFile(registry.FileName()).WriteString("Custom", "TeamID", "9");
    IniFile::FromFile(registry.FileName()).WriteString("Custom", "TeamDesignate", "-1");
    IniFile::FromFile(registry.FileName()).WriteString("Custom", "TeamScoresAA", "abc");
    s = ResultsCustomSettings::Load(registry);
    EXPECT_EQ(s.TeamID, 3);
    EXPECT_EQ(s.TeamDesignate, 0);
    EXPECT_EQ(s.TeamScoresAA, 0);
}

} // namespace
} // namespace orvane
