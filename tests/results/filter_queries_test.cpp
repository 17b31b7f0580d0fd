// The statements behind the results window's filter lists. The expected
// texts are the ones the window sent for these filter values when it built
// them itself (the case of several values per list follows its pattern).
#include "results/filter_queries.h"

#include <functional>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// The shared start of every levels query: placeholders for meet and events, then the join of
// Gymnasts to Levels; each case adds its own tail.
const char* const LevelsHead = "select distinct Gymnasts.Events, Gymnasts.`Level`, Levels.LevelSort from Gymnasts, Levels\n"
                               "where Gymnasts.MeetID = ?\n"
                               "and Gymnasts.Events = ?\n"
                               "and Gymnasts.`Level` = Levels.`Level` and Gymnasts.Events = Levels.EventID\n";

// One statement to build, with the text and the bound values it must come out with.
struct Case {
    const char* name;
    std::function<SqlText()> build;
    QString text;
    QVariantList binds;
};

TEST(FilterQueries, TextAndValuesForFilterChoices)
{
    // Meet and group are ints, none is an invalid QVariant, and the level and session are byte
    // arrays; the bind checks keep these types apart.
    const QVariant meet(1);
    const QVariant group(2);
    const QVariant none;
    const QVariant level4(QByteArray("4"));
    const QVariant session1(QByteArray("1"));
    // Sessions come before levels, each checked value adds one placeholder, and filter values
    // never go into the text. The age-group query reads SessAgeGrp and adds a session clause only
    // when its first argument is true; with false, the session passed is left out and invalid
    // values are bound as they are.
    const QList<Case> cases = {
        {"levels, every session", [&] { return LevelsFilterQuery(meet, group, {}); },
            QString::fromLatin1(LevelsHead) + "order by Levels.LevelSort", {meet, group}},
        {"levels, one session", [&] { return LevelsFilterQuery(meet, group, {QStringLiteral("1")}); },
            QString::fromLatin1(LevelsHead) + "and Gymnasts.Session in (?)\norder by Levels.LevelSort",
            {meet, group, QStringLiteral("1")}},
        {"levels, a session value with a bracket",
            [&] { return LevelsFilterQuery(meet, group, {QStringLiteral("1]")}); },
            QString::fromLatin1(LevelsHead) + "and Gymnasts.Session in (?)\norder by Levels.LevelSort",
            {meet, group, QStringLiteral("1]")}},
        {"team ids, every session and level",
            [&] { return TeamIdsFilterQuery(TeamIdColumn(0), meet, group, {}, {}); },
            "select distinct `Team1` from Gymnasts\nwhere MeetID = ?\nand Events = ?\n"
            "and `Team1` is not null\norder by `Team1`",
            {meet, group}},
        {"team ids, one session",
            [&] { return TeamIdsFilterQuery(TeamIdColumn(0), meet, group, {QStringLiteral("1")}, {}); },
            "select distinct `Team1` from Gymnasts\nwhere MeetID = ?\nand Events = ?\nand Session in (?)\n"
            "and `Team1` is not null\norder by `Team1`",
            {meet, group, QStringLiteral("1")}},
        {"team ids, one level",
            [&] { return TeamIdsFilterQuery(TeamIdColumn(0), meet, group, {}, {QStringLiteral("7")}); },
            "select distinct `Team1` from Gymnasts\nwhere MeetID = ?\nand Events = ?\nand Gymnasts.`Level` in (?)\n"
            "and `Team1` is not null\norder by `Team1`",
            {meet, group, QStringLiteral("7")}},
        {"team ids, one session and one level",
            [&] {
                // With one session and one level, the session clause comes first, then the level
                // clause qualified by Gymnasts, and the binds follow the same order.
                return TeamIdsFilterQuery(
                    TeamIdColumn(0), meet, group, {QStringLiteral("1")}, {QStringLiteral("4")});
            },
            "select distinct `Team1` from Gymnasts\nwhere MeetID = ?\nand Events = ?\nand Session in (?)\n"
            "and Gymnasts.`Level` in (?)\nand `Team1` is not null\norder by `Team1`",
            {meet, group, QStringLiteral("1"), QStringLiteral("4")}},
        {"team ids of the third team column, one session",
            [&] { return TeamIdsFilterQuery(TeamIdColumn(2), meet, group, {QStringLiteral("2")}, {}); },
            "select distinct `Team3` from Gymnasts\nwhere MeetID = ?\nand Events = ?\nand Session in (?)\n"
            "and `Team3` is not null\norder by `Team3`",
            {meet, group, QStringLiteral("2")}},
        // Several checked values: one placeholder each, in their order.
        {"team ids, two sessions and three levels",
            [&] {
                // Two sessions and three levels give "(?, ?)" and "(?, ?, ?)"; O'Brien goes in as
                // a bound value, so its quote needs no doubling.
                return TeamIdsFilterQuery(TeamIdColumn(1), meet, group,
                    {QStringLiteral("1"), QStringLiteral("2")},
                    {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("O'Brien")});
            },
            "select distinct `Team2` from Gymnasts\nwhere MeetID = ?\nand Events = ?\nand Session in (?, ?)\n"
            "and Gymnasts.`Level` in (?, ?, ?)\nand `Team2` is not null\norder by `Team2`",
            {meet, group, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
                QStringLiteral("O'Brien")}},
        {"age groups of the meet", [&] { return AgeGroupsFilterQuery(false, group, level4, meet); },
            "select * from AgeGrp\nwhere EventID = ? and `Level` = ? and MeetID = ?\n"
            "order by EventID, `Level`, Low_Age",
            {group, level4, meet}},
        {"age groups of the meet, no current level",
            [&] { return AgeGroupsFilterQuery(false, none, none, meet, session1); },
            "select * from AgeGrp\nwhere EventID = ? and `Level` = ? and MeetID = ?\n"
            "order by EventID, `Level`, Low_Age",
            {none, none, meet}},
        {"age groups of a session", [&] { return AgeGroupsFilterQuery(true, group, level4, meet, session1); },
            "select * from SessAgeGrp\nwhere EventID = ? and `Level` = ? and MeetID = ?\nand Session = ?\n"
            "order by EventID, `Level`, Low_Age",
            {group, level4, meet, session1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is built fresh inside the loop.
        const SqlText sql = c.build();
        EXPECT_EQ(sql.text(), c.text);
        // The counts are asserted first so the element checks below never index past either list.
        ASSERT_EQ(sql.binds.size(), c.binds.size());
        for (qsizetype i = 0; i < c.binds.size(); ++i) {
            // The same value of the same type: a level stays the bytes the
            // data set holds, a session the checked text.
            EXPECT_EQ(sql.binds[i].typeId(), c.binds[i].typeId()) << "value " << i;
            EXPECT_EQ(sql.binds[i], c.binds[i]) << "value " << i;
        }
    }
}

TEST(FilterQueries, TeamIdColumnsFollowTheTeamChoice)
{
    // The column name is Team followed by the index plus one: 0 gives Team1 and 2 gives Team3.
    EXPECT_EQ(TeamIdColumn(0), "Team1");
    EXPECT_EQ(TeamIdColumn(2), "Team3");
}

} // namespace
} // namespace orvane
