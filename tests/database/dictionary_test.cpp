/*
 * Builds DataDictionary values through addField, addIndex, setDefaultIndex and addReference, then
 * checks what they hold, the text names of the vocabulary, the DictionaryError a faulty step
 * throws, copies, and the DictionaryProbe that injects failures and counts live dictionaries.
 * sample() is the valid base: the fault and describe cases each start from a fresh one, so a
 * single bad step is all that differs.
 */
#include "database/dictionary.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A small valid dictionary to start the fault cases from.
DataDictionary sample(DictionaryProbe* probe = nullptr)
{
    // The probe, when given, counts this dictionary and can make a chosen later step fail.
    DataDictionary d(probe);
    d.addField("ID", FieldType::AutoInc, 10);
    d.addField("Owner", FieldType::Int32, 10, Required);
    d.addField("Name", FieldType::ShortString, 20);
    d.addField("Amount", FieldType::Currency, 16);
    d.addIndex(PrimaryKeyIndex, {"ID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("byName", {"Owner", {"Name", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.addReference({"Owner"}, "Owners", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

} // namespace

TEST(Dictionary, NewDictionaryHasOnlyTheSequentialAccessIndex)
{
    const DataDictionary d;
    // A new dictionary already has the sequential access index, so added indexes come after it: in
    // sample the primary key lands at 1 and byName at 2.
    ASSERT_EQ(d.indexes().size(), 1u);
    EXPECT_TRUE(d.indexes()[0].sequentialAccess);
    EXPECT_EQ(d.indexes()[0].name, SequentialAccessIndex);
    EXPECT_EQ(d.blockSize(), 4096u);
    EXPECT_EQ(d.autoIncSeed(), 1u);
    EXPECT_EQ(d.autoIncStep(), 1u);
    EXPECT_TRUE(d.defaultIndex().isEmpty());
}

TEST(Dictionary, BuildsFieldsIndexesAndReferencesInOrder)
{
    const DataDictionary d = sample();
    ASSERT_EQ(d.fields().size(), 4u);
    EXPECT_EQ(d.fields()[3].name, "Amount");
    // Currency gets 4 decimals; short text gets none.
    EXPECT_EQ(d.fields()[3].decimals, 4);
    EXPECT_EQ(d.fields()[2].decimals, 0);
    EXPECT_TRUE(d.fields()[1].required);
    EXPECT_FALSE(d.fields()[0].required);
    ASSERT_EQ(d.indexes().size(), 3u);
    EXPECT_EQ(d.indexes()[1].name, PrimaryKeyIndex);
    EXPECT_EQ(d.indexes()[1].description, SqlGeneratedKey);
    EXPECT_EQ(d.indexes()[2].keyFields[1].keyCase, KeyCase::IgnoreCase);
    EXPECT_TRUE(d.indexes()[2].keyFields[1].ignoresCase());
    // Index names are found regardless of case: "BYNAME" finds byName at 2.
    EXPECT_EQ(d.indexNumber("BYNAME"), 2);
    EXPECT_EQ(d.defaultIndex(), PrimaryKeyIndex);
    ASSERT_EQ(d.references().size(), 1u);
    EXPECT_TRUE(d.references()[0].has(RefAction::TargetRequired));
    EXPECT_FALSE(d.references()[0].has(RefAction::CascadeDelete));
}

TEST(Dictionary, TextNamesOfTheVocabulary)
{
    EXPECT_EQ(DuplicatesText(Duplicates::Unique), "Unique");
    EXPECT_EQ(DuplicatesText(Duplicates::UniqueIgnoreNulls), "Unique (ignore nulls)");
    EXPECT_EQ(DuplicatesText(Duplicates::AllowDups), "Allow Dups");
    EXPECT_EQ(StandardUnits(FieldType::Int8), 3);
    EXPECT_EQ(StandardUnits(FieldType::Int16), 5);
    EXPECT_EQ(StandardUnits(FieldType::Word32), 10);
    EXPECT_EQ(StandardUnits(FieldType::Currency), 16);
    EXPECT_EQ(StandardUnits(FieldType::DateTime), 0);
}

// Every faulty step throws DictionaryError.
TEST(Dictionary, FaultyStepsThrow)
{
    // Names compare regardless of case, so "name" repeats Name, and "ID" with "id" is one field
    // twice. Short text of length 256 and a block size of 5000 are refused, while sample's 20 and
    // the default 4096 are taken. The last three cases also call validate(), so their throw may
    // come from either step.
    const std::vector<std::pair<const char*, std::function<void(DataDictionary&)>>> cases = {
        {"repeated field", [](DataDictionary& d) { d.addField("name", FieldType::Int16, 5); }},
        {"empty field name", [](DataDictionary& d) { d.addField("", FieldType::Int16, 5); }},
        {"text without length", [](DataDictionary& d) { d.addField("T", FieldType::ShortString, 0); }},
        {"short text too long", [](DataDictionary& d) { d.addField("T", FieldType::ShortString, 256); }},
        {"repeated index", [](DataDictionary& d) { d.addIndex("BYNAME", {"ID"}, Duplicates::AllowDups); }},
        {"key field no field", [](DataDictionary& d) { d.addIndex("x", {"Nope"}, Duplicates::AllowDups); }},
        {"key field twice",
            [](DataDictionary& d) {
                d.addIndex("x", {"ID", "id"}, Duplicates::AllowDups);
            }},
        {"index without keys", [](DataDictionary& d) { d.addIndex("x", {}, Duplicates::AllowDups); }},
        {"case on a number",
            [](DataDictionary& d) {
                d.addIndex("x", {{"Owner", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
            }},
        {"default index missing", [](DataDictionary& d) { d.setDefaultIndex("Nope"); }},
        {"source no field",
            [](DataDictionary& d) {
                d.addReference({"Nope"}, "Owners", PrimaryKeyIndex, {RefAction::TargetRequired});
            }},
        {"repeated action",
            [](DataDictionary& d) {
                d.addReference(
                    {"Owner"}, "Owners", PrimaryKeyIndex, {RefAction::CascadeDelete, RefAction::CascadeDelete});
            }},
        {"bad block size", [](DataDictionary& d) { d.setBlockSize(5000); }},
        {"second auto-increment",
            [](DataDictionary& d) {
                d.addField("Other", FieldType::AutoInc, 10);
                d.validate();
            }},
        {"reference without actions",
            [](DataDictionary& d) {
                d.addReference({"Owner"}, "Owners", PrimaryKeyIndex, {});
                d.validate();
            }},
        {"blocks and cascades deletes",
            [](DataDictionary& d) {
                d.addReference({"ID"}, "Kids", "byParent", {RefAction::BlockDelete, RefAction::CascadeDelete});
                d.validate();
            }},
    };
    // A fresh sample per case, so no fault sees another case's changes.
    for (const auto& [what, fault] : cases) {
        SCOPED_TRACE(what);
        DataDictionary d = sample();
        EXPECT_THROW(fault(d), DictionaryError);
    }
    // validate() of a dictionary with no fields throws as well.
    EXPECT_THROW(DataDictionary().validate(), DictionaryError) << "a dictionary without fields";
}

TEST(Dictionary, CopiesAreIndependent)
{
    DataDictionary a = sample();
    DataDictionary b = a;
    b.addField("Extra", FieldType::Boolean, 0);
    EXPECT_EQ(a.fields().size(), 4u);
    EXPECT_EQ(b.fields().size(), 5u);
}

TEST(Dictionary, InjectedFailureStopsAtThatStepAndLeavesNothingBehind)
{
    DictionaryProbe probe;
    int failures = 0;
    // failAt(n) makes the nth step throw. n grows until sample runs through, and failAt(0) turns
    // injection off before leaving. After each throw live() must be 0, so no half-built dictionary
    // survives. More than 10 failures means sample passed at least 11 steps.
    for (int n = 1;; ++n) {
        probe.failAt(n);
        try {
            sample(&probe);
            probe.failAt(0);
            break; // n is past the last step
        } catch (const DictionaryError& e) {
            ++failures;
            EXPECT_STREQ(e.what(), "injected dictionary failure");
        }
        EXPECT_EQ(probe.live(), 0);
    }
    EXPECT_GT(failures, 10);
    EXPECT_EQ(probe.live(), 0);
}

TEST(Dictionary, ProbeCountsItsDictionariesAndTheirCopiesWhileTheyLive)
{
    DictionaryProbe probe;
    DictionaryProbe other;
    {
        const DataDictionary a = sample(&probe);
        DataDictionary b = a;
        EXPECT_EQ(probe.live(), 2);
        DataDictionary c(&other);
        EXPECT_EQ(other.live(), 1);
        // Trace: a and b count 2 for probe, and c counts 1 for other. Assigning a to c moves c to
        // probe, giving probe 3 and other 0. Assigning an unwatched dictionary to b drops probe to
        // 2, and an unwatched one adds to neither.
        c = a;
        EXPECT_EQ(probe.live(), 3);
        EXPECT_EQ(other.live(), 0);
        b = DataDictionary();
        EXPECT_EQ(probe.live(), 2);
        const DataDictionary unwatched;
        EXPECT_EQ(probe.live() + other.live(), 2);
    }
    // Once the scope ends, none of the counted dictionaries is left.
    EXPECT_EQ(probe.live(), 0);
    EXPECT_EQ(other.live(), 0);
}

TEST(Dictionary, DescribesItselfLineByLine)
{
    DataDictionary d = sample();
    // Unmarked(...) shows as "(unmarked)" in the reference line; the Kids byParent target is only
    // written out, not checked.
    d.addReference({"ID"}, "Kids", "byParent", {Unmarked(RefAction::CascadeModify), RefAction::BlockDelete});
    const QStringList expected = {
        "D|block 4096|autoinc 1/1|default $SQL$PRIMARYKEY$INDEX#0",
        "F|ID|AutoInc|10|",
        "F|Owner|Int32|10|R",
        "F|Name|ShortString|20|",
        "F|Amount|Currency|16|",
        "I|$SQL$PRIMARYKEY$INDEX#0|ID|Unique (ignore nulls)|SQL generated key",
        "I|byName|Owner,Name~ic|Allow Dups|",
        "R|Owner|Owners|$SQL$PRIMARYKEY$INDEX#0|target required",
        "R|ID|Kids|byParent|cascade modify (unmarked), block delete",
    };
    EXPECT_EQ(DescribeDictionary(d), expected);
}
