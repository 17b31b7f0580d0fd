// The shape of each table: field, index and reference counts, the default
// index, and a few fields whose spelling or type is easy to get wrong.
#include "database/table_builders.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct Shape {
    const char* table;
    BuildProcType build;
    std::size_t fields;
    std::size_t indexes; // beyond index 0
    std::size_t references;
    QString defaultIndex;
};

const Shape shapes[] = {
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
        const DataDictionary d = s.build();
        EXPECT_EQ(d.fields().size(), s.fields);
        EXPECT_EQ(d.indexes().size(), s.indexes + 1);
        EXPECT_EQ(d.references().size(), s.references);
        EXPECT_EQ(d.defaultIndex(), s.defaultIndex);
        EXPECT_TRUE(d.indexes()[0].sequentialAccess);
        EXPECT_NO_THROW(d.validate());
    }
}

TEST(TableShapes, FieldsThatAreEasyToGetWrong)
{
    struct Case {
        BuildProcType build;
        int number; // 1-based position
        const char* name;
        FieldType type;
        int units;
        bool required;
    };
    const Case cases[] = {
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
        const DataDictionary d = c.build();
        ASSERT_LE(std::size_t(c.number), d.fields().size());
        const FieldDesc& f = d.fields()[std::size_t(c.number - 1)];
        EXPECT_EQ(f.name, QLatin1String(c.name));
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.units, c.units);
        EXPECT_EQ(f.required, c.required);
    }
}

TEST(TableShapes, TextKeyClassesOfGymnasts)
{
    const DataDictionary d = BuildGymnastsDictionary();
    EXPECT_EQ(d.index("byLastFirst")->keyFields[0].keyCase, KeyCase::IgnoreCasePlain);
    EXPECT_EQ(d.index("xUSAG")->keyFields[0].keyCase, KeyCase::IgnoreCasePlain);
    EXPECT_EQ(d.index("byLast")->keyFields[1].keyCase, KeyCase::IgnoreCase);
    EXPECT_EQ(d.index("xEventLevel")->keyFields[1].keyCase, KeyCase::Standard);
}

TEST(TableShapes, EachCallBuildsAnIndependentDictionary)
{
    DataDictionary a = BuildGymsDictionary();
    const DataDictionary b = BuildGymsDictionary();
    a.addField("Extra", FieldType::Boolean, 0);
    EXPECT_EQ(b.fields().size(), 22u);
}
