// The shape of each table: field, index and reference counts, the default
// index, and a few fields whose spelling or type is easy to get wrong.
#include "database/table_builders.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orvane;

namespace {

// These are the expected counts for one builder. The index count leaves out index 0, so the check
// adds one. An empty defaultIndex means the table has none.
struct Shape {
    const char* table;
    BuildProcType build;
    std::size_t fields;
    std::size_t indexes; // beyond index 0
    std::size_t references;
    QString defaultIndex;
};

// Sixteen builders are checked in detail. The same rows drive the failure-injection test below.
const Shape shapes[] = {
    {"ScoreQueue", BuildScoreQueueDictionary, 24, 4, 2, PrimaryKeyIndex},
    {"QueueDone", BuildQueueDoneDictionary, 2, 3, 2, PrimaryKeyIndex},
    {"ScoreApps", BuildScoreAppsDictionary, 2, 1, 1, PrimaryKeyIndex},
    {"Meets", BuildMeetsDictionary, 43, 2, 13, PrimaryKeyIndex},
    {"Sessions", BuildSessionsDictionary, 11, 5, 4, PrimaryKeyIndex},
    {"Events", BuildEventsDictionary, 56, 2, 13, PrimaryKeyIndex},
    {"Rotations", BuildRotationsDictionary, 14, 3, 2, PrimaryKeyIndex},
    {"Host", BuildHostDictionary, 57, 0, 0, {}},
    {"DBVersion", BuildDBVersionDictionary, 1, 0, 0, {}},
    {"Gymnasts", BuildGymnastsDictionary, 196, 13, 4, PrimaryKeyIndex},
    {"Gyms", BuildGymsDictionary, 22, 3, 3, PrimaryKeyIndex},
    {"Levels", BuildLevelsDictionary, 10, 3, 10, PrimaryKeyIndex},
    {"AgeGrp", BuildAgeGrpDictionary, 10, 7, 3, PrimaryKeyIndex},
    {"SessAgeGrp", BuildSessAgeGrpDictionary, 11, 6, 3, PrimaryKeyIndex},
    {"AgeDate", BuildAgeDateDictionary, 5, 6, 3, PrimaryKeyIndex},
    {"Attend", BuildAttendDictionary, 31, 6, 2, PrimaryKeyIndex},
};

} // namespace

TEST(TableShapes, CountsAndDefaultIndex)
{
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.table);
        // A null probe builds without failure injection.
        const DataDictionary d = s.build(nullptr);
        EXPECT_EQ(d.fields().size(), s.fields);
        EXPECT_EQ(d.indexes().size(), s.indexes + 1);
        EXPECT_EQ(d.references().size(), s.references);
        EXPECT_EQ(d.defaultIndex(), s.defaultIndex);
        // Index 0 of each table must allow sequential access.
        EXPECT_TRUE(d.indexes()[0].sequentialAccess);
        // The finished dictionary must also pass its own consistency check.
        EXPECT_NO_THROW(d.validate());
    }
}

TEST(TableShapes, FieldsThatAreEasyToGetWrong)
{
    // One expected field, found by its position rather than by its name.
    struct Case {
        BuildProcType build;
        int number; // 1-based position
        const char* name;
        FieldType type;
        int units;
        bool required;
    };
    // The names are spelled exactly as each dictionary holds them, spaces included.
    const Case cases[] = {
        {BuildScoreQueueDictionary, 1, "DataID", FieldType::AutoInc, 10, false},
        {BuildScoreQueueDictionary, 6, "DT", FieldType::DateTime, 0, true},
        {BuildScoreQueueDictionary, 24, "EBonus", FieldType::Single, 0, false},
        {BuildScoreAppsDictionary, 2, "AppName", FieldType::NullString, 25, false},
        {BuildMeetsDictionary, 23, "BannerImage", FieldType::Blob, 0, false},
        {BuildMeetsDictionary, 43, "ScoreCatMeetID", FieldType::ShortString, 8, false},
        {BuildSessionsDictionary, 3, "Desc", FieldType::ShortString, 20, false},
        {BuildSessionsDictionary, 10, "NumFlights", FieldType::Int8, 3, false},
        {BuildEventsDictionary, 2, "Group", FieldType::ShortString, 10, false},
        {BuildEventsDictionary, 22, "Ev6KeypadIDs", FieldType::NullString, 1000, false},
        {BuildEventsDictionary, 47, "Ev6Short", FieldType::ShortString, 2, false},
        {BuildEventsDictionary, 56, "Event6Icon", FieldType::Blob, 0, false},
        {BuildRotationsDictionary, 14, "Squad9", FieldType::ShortString, 9, false},
        {BuildHostDictionary, 31, "RenumBreak3Goto", FieldType::Int16, 5, false},
        {BuildHostDictionary, 57, "Team3", FieldType::ShortString, 3, false},
        {BuildDBVersionDictionary, 1, "Version", FieldType::Word32, 10, false},
        {BuildGymnastsDictionary, 18, "Order", FieldType::Int16, 5, false},
        {BuildGymnastsDictionary, 25, "E1S1", FieldType::Single, 0, false},
        {BuildGymnastsDictionary, 78, "E6Final", FieldType::Single, 0, false},
        {BuildGymnastsDictionary, 87, "E7AAFinal", FieldType::Single, 0, false},
        {BuildGymnastsDictionary, 96, "AAFlag", FieldType::Boolean, 0, false},
        {BuildGymnastsDictionary, 133, "E1SelectTime", FieldType::DateTime, 0, false},
        {BuildGymnastsDictionary, 181, "E7Status", FieldType::ShortString, 8, false},
        {BuildGymnastsDictionary, 189, "TwoAttempts", FieldType::Boolean, 0, false},
        {BuildGymnastsDictionary, 196, "E7EBonus", FieldType::Single, 0, false},
        {BuildGymsDictionary, 2, "Official Name", FieldType::ShortString, 40, false},
        {BuildGymsDictionary, 18, "Rythmic", FieldType::Boolean, 0, false},
        {BuildLevelsDictionary, 2, "Level", FieldType::ShortString, 3, true},
        {BuildAttendDictionary, 30, "TeamND", FieldType::Single, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataDictionary d = c.build(nullptr);
        // This is asserted before indexing so a short dictionary cannot be read past its end.
        ASSERT_LE(std::size_t(c.number), d.fields().size());
        // Turning the 1-based number into a vector index: number 24 reads fields()[23].
        const FieldDesc& f = d.fields()[std::size_t(c.number - 1)];
        EXPECT_EQ(f.name, QLatin1String(c.name));
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.units, c.units);
        EXPECT_EQ(f.required, c.required);
    }
}

TEST(TableShapes, TextKeyClassesOfGymnasts)
{
    // The builder is called without a probe argument here.
    const DataDictionary d = BuildGymnastsDictionary();
    // Each check names a key field by its position inside the index, so one index can mix case
    // rules across its keys.
    EXPECT_EQ(d.index("byLastFirst")->keyFields[0].keyCase, KeyCase::IgnoreCasePlain);
    EXPECT_EQ(d.index("xUSAG")->keyFields[0].keyCase, KeyCase::IgnoreCasePlain);
    EXPECT_EQ(d.index("byLast")->keyFields[1].keyCase, KeyCase::IgnoreCase);
    EXPECT_EQ(d.index("xEventLevel")->keyFields[1].keyCase, KeyCase::Standard);
}

TEST(TableShapes, EachCallBuildsAnIndependentDictionary)
{
    DataDictionary a = BuildGymsDictionary();
    const DataDictionary b = BuildGymsDictionary();
    // Changing one built dictionary must not reach another, so the second keeps its 22 fields.
    a.addField("Extra", FieldType::Boolean, 0);
    EXPECT_EQ(b.fields().size(), 22u);
}

TEST(TableShapes, BlockSizeAndAutoIncrement)
{
    // Block size differs per table. Events uses four times the block size of Meets.
    EXPECT_EQ(BuildEventsDictionary().blockSize(), 16384u);
    EXPECT_EQ(BuildMeetsDictionary().blockSize(), 4096u);
    const DataDictionary rotations = BuildRotationsDictionary();
    // Rotations starts numbering at 10 with step 1 and uses the advanced auto-increment, while
    // ScoreQueue starts at 1.
    EXPECT_EQ(rotations.autoIncSeed(), 10u);
    EXPECT_EQ(rotations.autoIncStep(), 1u);
    EXPECT_TRUE(rotations.hasAdvancedAutoInc());
    EXPECT_EQ(BuildScoreQueueDictionary().autoIncSeed(), 1u);
}

TEST(TableShapes, OnlyTheTwoBonusModifyActionsAreUnmarked)
{
    for (BuildProcType build : {BuildEventsDictionary, BuildLevelsDictionary}) {
        int unmarked = 0;
        const DataDictionary d = build(nullptr);
        for (const ReferenceDesc& r : d.references()) {
            // Every reference must have its sources marked.
            EXPECT_TRUE(r.sourcesMarked);
            for (const ActionDesc& a : r.actions) {
                // An action that is not marked may only be the cascade-modify toward DBonus.
                // Exactly one of these exists in each of the two dictionaries.
                if (!a.marked) {
                    ++unmarked;
                    EXPECT_EQ(r.targetTable, "DBonus");
                    EXPECT_EQ(a.action, RefAction::CascadeModify);
                }
            }
        }
        EXPECT_EQ(unmarked, 1);
    }
}

// A builder that fails at any step passes the error on and leaves no
// dictionary behind; once injection is off it builds the whole table again.
TEST(TableShapes, AFailingBuilderLeavesNothing)
{
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.table);
        DictionaryProbe probe;
        // The loop has no bound. It ends only when a build completes once its failure step lies
        // past the builder's last step.
        for (int n = 1;; ++n) {
            probe.failAt(n);
            // The optional lets a dictionary built inside the try be used after it.
            std::optional<DataDictionary> built;
            try {
                built.emplace(s.build(&probe));
            } catch (const DictionaryError& e) {
                EXPECT_STREQ(e.what(), "injected dictionary failure");
                // Even a failure part way through must leave no dictionary alive.
                EXPECT_EQ(probe.live(), 0);
                continue;
            }
            // Injection is turned off before the finished result is checked.
            probe.failAt(0);
            // Success at step n means n-1 steps failed first. Each field is one of them, so n must
            // exceed the field count.
            EXPECT_GT(n, int(s.fields)) << "every field is a step";
            EXPECT_EQ(built->fields().size(), s.fields);
            break;
        }
        EXPECT_EQ(probe.live(), 0);
    }
}
