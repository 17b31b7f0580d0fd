// The judging, scoring-rule, entry and meet office tables: each builder gives
// a valid dictionary of its table with the fields, indexes and references the
// scoring system's database holds, and nothing partial when a step fails.
#include "database/table_builders.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvane;

// Readable failure messages for names and name lists.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// As in the database test, PrintTo sits in Qt's namespace so googletest finds it for QString;
// QStringList comparisons, such as the index names, print element by element through it.
QT_END_NAMESPACE

namespace {

// Short name for the primary-key index used throughout the case tables, both as an index name and
// as the target index of references to a master's key.
const QString Pk = PrimaryKeyIndex;

// Expected shape of one table's dictionary. Each builder takes a probe pointer: the tests pass
// nullptr for a normal build and a DictionaryProbe to make a chosen step fail.
struct TableCase {
    const char* table;
    BuildProcType build;
    int fields;
    // Index 0 of every dictionary is the sequential access index, checked separately, so a table
    // with only that index, such as NextID, lists none here.
    QStringList indexes; // the listed indexes, after the sequential access index
    // Number of references the table declares; summed over all cases it must match the reference
    // list in EveryReference.
    int references;
    QString defaultIndex; // empty: none set
    // Only the first and last field names are pinned here; FieldSpotChecks covers positions in
    // between.
    const char* firstField;
    const char* lastField;
};

// Built once on first use and returned by reference, so every test walks the same 22 entries.
const std::vector<TableCase>& tableCases()
{
    // JudgePanels lists five indexes, so its dictionary holds six with the sequential one, and its
    // three references all point at masters. PartAwrd and NextID leave the default index empty,
    // while DBonus and JNBonus have no primary key and use their xEventLevel index as default.
    static const std::vector<TableCase> cases = {
        {"Judges", BuildJudgesDictionary, 26, {Pk, "byLastName", "byFirstName"}, 1, Pk, "JudgeID", "U100"},
        {"JudgeDuties", BuildJudgeDutiesDictionary, 1, {Pk}, 0, Pk, "Duty", "Duty"},
        {"JudgePanels", BuildJudgePanelsDictionary, 6, {Pk, "xMeets", "xSessions", "xJudges", "byDuty"}, 3, Pk,
            "MeetID", "USAGVerified"},
        {"DBonus", BuildDBonusDictionary, 21, {"xEventLevel", "xLevelSort", "xEventID"}, 2, "xEventLevel", "EventID",
            "Curve6"},
        {"JNBonus", BuildJNBonusDictionary, 59, {"xEventLevel", "xLevelSort", "xEventID"}, 2, "xEventLevel", "EventID",
            "E6D4"},
        {"DefAges", BuildDefAgesDictionary, 9, {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", "EventID", "xEventLevel"},
            2, Pk, "EventID", "Use_Dates"},
        {"PartAwrd", BuildPartAwrdDictionary, 37, {"xEventID"}, 1, {}, "EventID", "AAHigh6"},
        {"Roster", BuildRosterDictionary, 21,
            {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", "byFirst", "byLast", "Events", "xEventLevel"}, 2, Pk, "RecID",
            "AAFlag"},
        {"Renumber", BuildRenumberDictionary, 18, {Pk}, 0, Pk, "MeetID", "Order"},
        {"NextID", BuildNextIDDictionary, 7, {}, 0, {}, "MeetID", "CoachID"},
        {"Triggers", BuildTriggersDictionary, 7, {Pk, "xStamp"}, 0, Pk, "RecID", "Rotation"},
        {"Coaches", BuildCoachesDictionary, 16,
            {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", "byLastName", "byFirstName", "byGymLastFirst", "GymID"}, 2, Pk,
            "CoachID", "U100"},
        {"CoachAttend", BuildCoachAttendDictionary, 3,
            {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Coaches", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", "CoachID"}, 2, Pk,
            "MeetID", "USAGVerified"},
        {"Budgets", BuildBudgetsDictionary, 3,
            {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", "Category"}, 2, Pk,
            "MeetID", "Budget"},
        {"Category", BuildCategoryDictionary, 3, {Pk, "byCategory"}, 2, Pk, "Category", "Include"},
        {"Transact", BuildTransactDictionary, 9,
            {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", "byMeetDateRecno",
                "Category", "MeetID"},
            2, Pk, "RecNo", "RefRecNo"},
        {"Countries", BuildCountriesDictionary, 2, {Pk}, 0, Pk, "Country", "FullCountry"},
        {"States", BuildStatesDictionary, 3, {Pk}, 0, Pk, "State", "APState"},
        {"EmailTemplates", BuildEmailTemplatesDictionary, 2, {Pk}, 0, Pk, "Name", "Message"},
        {"Labels", BuildLabelsDictionary, 29, {Pk}, 0, Pk, "ID", "Landscape"},
        {"LabelSetup", BuildLabelSetupDictionary, 7, {Pk}, 0, Pk, "LabelType", "LabelHAdj"},
        {"ReportQueue", BuildReportQueueDictionary, 8,
            {Pk, "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Meets", "Queue", "QueueOrder"}, 1, Pk, "RecID", "RptOrder"},
    };
    return cases;
}

// Looks a table up by exact, case-sensitive name and builds it without a probe. An unknown name
// records a failure and yields an empty dictionary, so the caller's next size or lookup assertion
// fails instead of reading fields that do not exist.
DataDictionary build(const char* table)
{
    for (const TableCase& c : tableCases()) {
        if (QLatin1String(c.table) == QLatin1String(table))
            return c.build(nullptr);
    }
    ADD_FAILURE() << "no case for " << table;
    return {};
}

} // namespace

// Guards the size of the case list: dropping or duplicating an entry changes this count of 22.
TEST(OfficeTables, CoverTwentyTwoTables)
{
    EXPECT_EQ(tableCases().size(), 22u);
}

// Checks every builder's dictionary against its TableCase and against rules shared by all these
// tables: default block size and auto-increment, empty field descriptions, four decimals only on
// currency, standard units on non-text fields, generated primary keys and fully marked references.
TEST(OfficeTables, ShapeOfEveryTable)
{
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.table);
        const DataDictionary d = c.build(nullptr);
        // validate must pass first; the remaining checks assume a well-formed dictionary.
        EXPECT_NO_THROW(d.validate());
        // ASSERT, because front() and back() below are only meaningful once the field count is
        // right; with zero fields they would read past an empty list.
        ASSERT_EQ(int(d.fields().size()), c.fields);
        EXPECT_EQ(d.fields().front().name, c.firstField);
        EXPECT_EQ(d.fields().back().name, c.lastField);
        QStringList names;
        // Starts at 1 to skip the sequential access index at position 0, which is checked by its
        // flag rather than its name.
        for (std::size_t i = 1; i < d.indexes().size(); ++i)
            names << d.indexes()[i].name;
        EXPECT_EQ(names, c.indexes);
        EXPECT_TRUE(d.indexes().front().sequentialAccess);
        EXPECT_EQ(int(d.references().size()), c.references);
        EXPECT_EQ(d.defaultIndex(), c.defaultIndex);
        // Only Events and Rotations differ from the engine's defaults.
        EXPECT_EQ(d.blockSize(), DefaultBlockSize);
        // Auto-numbering starts at 1, the value the database test observes as the first RecID in
        // Roster, ReportQueue and Triggers.
        EXPECT_EQ(d.autoIncSeed(), 1u);
        EXPECT_FALSE(d.hasAdvancedAutoInc());
        for (const FieldDesc& f : d.fields()) {
            EXPECT_TRUE(f.description.isEmpty()) << f.name.toStdString();
            // Currency fields carry four decimals and all others none; Budgets.Budget and
            // Transact.Amount are the currency fields FieldSpotChecks pins, each with 16 units.
            EXPECT_EQ(f.decimals, f.type == FieldType::Currency ? 4 : 0) << f.name.toStdString();
            // Text fields are skipped because their units are their own lengths, such as Email 255
            // or Queue 400. Curve1 is the one exception among the rest: FieldSpotChecks gives
            // DBonus.Curve1 10 units while Curve2, also Single, has 0.
            if (!IsTextType(f.type) && f.name != "Curve1") {
                EXPECT_EQ(f.units, StandardUnits(f.type)) << f.name.toStdString();
            }
        }
        // Every primary key is the engine's generated one; every reference is
        // marked, since none of these tables carries an unmarked action.
        if (const IndexDesc* pk = d.index(Pk)) {
            // Only tables with the primary-key index enter this block; DBonus, JNBonus, PartAwrd
            // and NextID list none.
            EXPECT_EQ(pk->duplicates, Duplicates::UniqueIgnoreNulls);
            EXPECT_EQ(pk->description, SqlGeneratedKey);
        }
        for (const ReferenceDesc& r : d.references()) {
            EXPECT_TRUE(r.sourcesMarked);
            for (const ActionDesc& a : r.actions)
                EXPECT_TRUE(a.marked);
        }
    }
}

// Changing one built dictionary must leave the next build untouched, so a builder cannot hand out
// a shared or cached dictionary.
TEST(OfficeTables, EachCallBuildsAnIndependentDictionary)
{
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.table);
        DataDictionary first = c.build(nullptr);
        // Adds a field and an index to the first copy only.
        first.addField("ScratchExtra", FieldType::Boolean, 0);
        first.addIndex("byScratchExtra", {"ScratchExtra"}, Duplicates::AllowDups);
        const DataDictionary second = c.build(nullptr);
        EXPECT_EQ(int(second.fields().size()), c.fields);
        // The +1 is the sequential access index left out of c.indexes; for Judges, 3 listed plus 1
        // gives 4.
        EXPECT_EQ(int(second.indexes().size()), int(c.indexes.size()) + 1);
        // field() yields null for a missing name, so the added field must not appear in the second
        // copy.
        EXPECT_EQ(second.field("ScratchExtra"), nullptr);
    }
}

// Makes each builder fail at step 1, then 2, and so on, until one build completes, and checks
// after every failure that the probe sees no live objects left over from the half-built
// dictionary.
TEST(OfficeTables, FailingBuilderLeavesNothingBehind)
{
    // One probe serves all tables; its live count must return to 0 after each attempt, so
    // leftovers from any table show up at once.
    DictionaryProbe probe;
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.table);
        int failures = 0;
        for (int n = 1;; ++n) {
            // The nth step of this build throws.
            probe.failAt(n);
            try {
                c.build(&probe);
                // Reached only when n has passed the last step: the build completed, so the
                // probe's failure point is reset and the search for this table ends.
                probe.failAt(0);
                break;
            } catch (const DictionaryError& e) {
                ++failures;
                // Only the injected error is expected; any other DictionaryError text would mean
                // the builder failed for its own reasons.
                EXPECT_STREQ(e.what(), "injected dictionary failure");
            }
            // Checked after each failure only; a successful build breaks out before this line.
            ASSERT_EQ(probe.live(), 0) << "after failing step " << n;
        }
        // Every field, index, key field, reference, source and action is a step.
        EXPECT_GT(failures, c.fields);
    }
    // The dictionaries from the successful builds are temporaries dropped at once, so the count
    // must also be 0 at the end.
    EXPECT_EQ(probe.live(), 0);
}

namespace {

// Expected type, units and required flag of one field at a fixed position.
struct FieldCase {
    const char* table;
    int number; // 1-based position
    const char* name;
    FieldType type;
    int units;
    bool required;
};

// Entries need not follow field order, as PartAwrd checks position 20 before 19. Here Int32 fields
// carry 10 units, Int16 5, Int8 3, Currency 16 and dates 0, while text fields carry their length,
// for example ReportQueue.Queue 400 and Option 1024, the lengths OddFieldsRoundTrip writes in
// full.
const FieldCase fieldCases[] = {
    {"Judges", 1, "JudgeID", FieldType::Int32, 10, true},
    {"Judges", 12, "Rythmic", FieldType::Boolean, 0, false},
    {"Judges", 23, "Email", FieldType::ShortString, 255, false},
    {"Judges", 25, "BackExpire", FieldType::Date, 0, false},
    {"JudgeDuties", 1, "Duty", FieldType::ShortString, 20, true},
    {"JudgePanels", 3, "EventNum", FieldType::Int8, 3, true},
    {"JudgePanels", 5, "Duty", FieldType::ShortString, 20, false},
    {"DBonus", 15, "LevelSort", FieldType::ShortString, 9, false},
    {"DBonus", 16, "Curve1", FieldType::Single, 10, false},
    {"DBonus", 17, "Curve2", FieldType::Single, 0, false},
    {"JNBonus", 3, "LevelSort", FieldType::ShortString, 9, false},
    {"JNBonus", 12, "E1R1", FieldType::Single, 0, false},
    {"JNBonus", 35, "E3D4", FieldType::Single, 0, false},
    {"DefAges", 3, "AgeID", FieldType::Int32, 10, true},
    {"DefAges", 7, "Start_Date", FieldType::Date, 0, false},
    {"PartAwrd", 20, "AAColor1", FieldType::ShortString, 10, false},
    {"PartAwrd", 19, "EventHigh6", FieldType::Single, 0, false},
    {"Roster", 1, "RecID", FieldType::AutoInc, 10, false},
    {"Roster", 6, "USAG", FieldType::ShortString, 8, false},
    {"Roster", 8, "Events", FieldType::Int32, 10, false},
    {"Renumber", 7, "USAG", FieldType::ShortString, 7, false},
    {"Renumber", 17, "Age Division", FieldType::ShortString, 10, false},
    {"Renumber", 18, "Order", FieldType::Int16, 5, false},
    {"NextID", 6, "TransID", FieldType::Int32, 10, false},
    {"Triggers", 3, "TimeStamp", FieldType::DateTime, 0, false},
    {"Triggers", 4, "TrigerType", FieldType::Int16, 5, false},
    {"Coaches", 2, "GymID", FieldType::Int32, 10, false},
    {"CoachAttend", 2, "CoachID", FieldType::Int32, 10, true},
    {"Budgets", 2, "Category", FieldType::ShortString, 30, true},
    {"Budgets", 3, "Budget", FieldType::Currency, 16, false},
    {"Category", 2, "Type", FieldType::ShortString, 1, false},
    {"Transact", 3, "Date", FieldType::Date, 0, false},
    {"Transact", 6, "Amount", FieldType::Currency, 16, false},
    {"Countries", 1, "Country", FieldType::ShortString, 3, true},
    {"States", 3, "APState", FieldType::ShortString, 20, false},
    {"EmailTemplates", 2, "Message", FieldType::BlobMemo, 0, false},
    {"Labels", 2, "Desc", FieldType::ShortString, 20, false},
    {"Labels", 24, "HorizontalDenominator", FieldType::Int16, 5, false},
    {"Labels", 25, "VerticalPitch", FieldType::Single, 0, false},
    {"LabelSetup", 1, "LabelType", FieldType::Int16, 5, true},
    {"LabelSetup", 3, "LabelFont", FieldType::ShortString, 32, false},
    {"ReportQueue", 3, "Queue", FieldType::NullString, 400, false},
    {"ReportQueue", 6, "Option", FieldType::NullString, 1024, false},
};

} // namespace

TEST(OfficeTables, FieldSpotChecks)
{
    for (const FieldCase& c : fieldCases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.name);
        const DataDictionary d = build(c.table);
        // Guards the position before it is used; an empty dictionary from an unknown table fails
        // here.
        ASSERT_LT(c.number - 1, int(d.fields().size()));
        // Positions are 1-based in the cases and 0-based in the field list.
        const FieldDesc& f = d.fields()[std::size_t(c.number - 1)];
        EXPECT_EQ(f.name, c.name); // exactly, case and blanks included
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.units, c.units);
        EXPECT_EQ(f.required, c.required);
    }
}

// For each listed table the required fields, in field order, must be exactly these; an empty list
// means none is required, as in Roster, whose auto-numbered RecID is not required. Tables left out
// here, such as JudgeDuties, Countries and LabelSetup, have their required key fields pinned by
// FieldSpotChecks instead.
TEST(OfficeTables, RequiredFieldsAreExactlyTheListedOnes)
{
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"Judges", {"JudgeID"}},
        {"JudgePanels", {"MeetID", "Session", "EventNum", "JudgeID"}},
        {"DBonus", {"EventID", "Level"}},
        {"JNBonus", {"EventID", "Level"}},
        {"DefAges", {"EventID", "Level", "AgeID"}},
        {"PartAwrd", {"EventID"}},
        {"Roster", {}},
        {"Renumber", {"MeetID", "Num"}},
        {"NextID", {}},
        {"Triggers", {}},
        {"Coaches", {"CoachID"}},
        {"CoachAttend", {"MeetID", "CoachID"}},
        {"Budgets", {"MeetID", "Category"}},
        {"Transact", {"RecNo"}},
        {"Labels", {"ID"}},
        {"ReportQueue", {}},
    };
    for (const auto& [table, required] : cases) {
        SCOPED_TRACE(table);
        const DataDictionary d = build(table);
        QStringList got;
        for (const FieldDesc& f : d.fields()) {
            if (f.required)
                got << f.name;
        }
        // QStringList equality also compares order, so a required field moved within the table
        // fails too.
        EXPECT_EQ(got, required);
    }
}

namespace {

// Expected duplicate rule, description and key fields of one named index.
struct IndexCase {
    const char* table;
    const char* index;
    Duplicates duplicates;
    QString description;
    // A bare name gives a KeyField from the field name alone; a braced pair also sets its KeyCase.
    std::vector<KeyField> keys;
};

} // namespace

// Spot checks of indexes by name. The Budgets and Transact Category indexes keep case, in line
// with the database test where a budget for 'food' is refused beside category 'Food'.
TEST(OfficeTables, IndexSpotChecks)
{
    using enum KeyCase;
    // JudgePanels keys Session with IgnoreCasePlain in its primary key but IgnoreCase in byDuty,
    // and DBonus and JNBonus key xEventLevel as Unique rather than UniqueIgnoreNulls like the
    // generated primary keys.
    const std::vector<IndexCase> cases = {
        {"Judges", "byFirstName", Duplicates::AllowDups, {}, {{"FirstName", IgnoreCase}, {"LastName", IgnoreCase}}},
        {"JudgePanels", "$SQL$PRIMARYKEY$INDEX#0", Duplicates::UniqueIgnoreNulls, SqlGeneratedKey,
            {"MeetID", {"Session", IgnoreCasePlain}, "EventNum", "JudgeID"}},
        {"JudgePanels", "xSessions", Duplicates::AllowDups, SqlGeneratedKey, {"MeetID", "Session"}},
        {"JudgePanels", "xJudges", Duplicates::AllowDups, SqlGeneratedKey, {"JudgeID"}},
        {"JudgePanels", "byDuty", Duplicates::AllowDups, {},
            {"MeetID", {"Session", IgnoreCase}, "EventNum", {"Duty", IgnoreCase}}},
        {"DBonus", "xEventLevel", Duplicates::Unique, {}, {"EventID", "Level"}},
        {"DBonus", "xLevelSort", Duplicates::AllowDups, {}, {"EventID", {"LevelSort", IgnoreCasePlain}}},
        {"JNBonus", "xEventLevel", Duplicates::Unique, {}, {"EventID", "Level"}},
        {"JNBonus", "xEventID", Duplicates::AllowDups, {}, {"EventID"}},
        {"DefAges", "$SQL$PRIMARYKEY$INDEX#0", Duplicates::UniqueIgnoreNulls, SqlGeneratedKey,
            {"EventID", "Level", "AgeID"}},
        {"DefAges", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", Duplicates::AllowDups, SqlGeneratedKey, {"EventID"}},
        {"DefAges", "xEventLevel", Duplicates::AllowDups, {}, {"EventID", "Level"}},
        {"PartAwrd", "xEventID", Duplicates::Unique, {}, {"EventID"}},
        {"Roster", "byLast", Duplicates::AllowDups, {}, {{"Last_Name", IgnoreCase}}},
        {"Roster", "xEventLevel", Duplicates::AllowDups, {}, {"Events", "Level"}},
        {"Renumber", "$SQL$PRIMARYKEY$INDEX#0", Duplicates::UniqueIgnoreNulls, SqlGeneratedKey, {"MeetID", "Num"}},
        {"Triggers", "xStamp", Duplicates::AllowDups, {}, {"MeetID", "TimeStamp"}},
        {"Coaches", "byGymLastFirst", Duplicates::AllowDups, {},
            {"GymID", {"LastName", IgnoreCase}, {"FirstName", IgnoreCase}}},
        {"CoachAttend", "$SQL$PRIMARYKEY$INDEX#0", Duplicates::UniqueIgnoreNulls, SqlGeneratedKey,
            {"MeetID", "CoachID"}},
        {"Budgets", "Category", Duplicates::AllowDups, {}, {{"Category", CaseKept}}},
        {"Budgets", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category", Duplicates::AllowDups, SqlGeneratedKey, {"Category"}},
        {"Category", "$SQL$PRIMARYKEY$INDEX#0", Duplicates::UniqueIgnoreNulls, SqlGeneratedKey, {"Category"}},
        {"Category", "byCategory", Duplicates::AllowDups, {}, {{"Category", IgnoreCase}}},
        {"Transact", "byMeetDateRecno", Duplicates::AllowDups, {}, {"MeetID", "Date", "RecNo"}},
        {"Transact", "Category", Duplicates::AllowDups, {}, {{"Category", CaseKept}}},
        {"Labels", "$SQL$PRIMARYKEY$INDEX#0", Duplicates::UniqueIgnoreNulls, SqlGeneratedKey, {"ID"}},
        {"ReportQueue", "Queue", Duplicates::AllowDups, {}, {"MeetID", {"Queue", IgnoreCase}}},
        {"ReportQueue", "QueueOrder", Duplicates::AllowDups, {}, {"MeetID", "RptOrder"}},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.index);
        const DataDictionary d = build(c.table);
        // index() gives null for an unknown name, so the pointer is asserted before use.
        const IndexDesc* i = d.index(c.index);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->name, c.index);
        EXPECT_EQ(i->duplicates, c.duplicates);
        EXPECT_EQ(i->description, c.description);
        // KeyField lists compare in order, so a key with the right fields in a different order
        // fails.
        EXPECT_EQ(i->keyFields, c.keys);
    }
}

// Descriptions mark generated keys: an index whose name starts with $SQL$, and the xMeets,
// xSessions and xJudges indexes of JudgePanels, must carry SqlGeneratedKey, and every other index
// must have none.
TEST(OfficeTables, OnlyGeneratedKeysAndThreePanelIndexesCarryADescription)
{
    for (const TableCase& c : tableCases()) {
        const DataDictionary d = c.build(nullptr);
        for (const IndexDesc& i : d.indexes()) {
            const bool panelKey = QString(c.table) == "JudgePanels"
                && (i.name == "xMeets" || i.name == "xSessions" || i.name == "xJudges");
            const bool generated = i.name.startsWith("$SQL$") || panelKey;
            EXPECT_EQ(i.description, generated ? SqlGeneratedKey : QString()) << c.table << " " << i.name.toStdString();
        }
    }
}

namespace {

// Expected source fields, target table and index, and ordered actions of one reference.
struct ReferenceCase {
    const char* table;
    int number; // 0-based position in the table's reference list
    QStringList sources;
    const char* target;
    QString targetIndex;
    std::vector<RefAction> actions;
};

} // namespace

// Detail tables point at their master's primary key with TargetRequired alone; master tables point
// at the detail's index with CascadeModify plus CascadeDelete (Judges to panels) or BlockDelete
// (Coaches to attendance, Category to budgets and transactions), which the database test sees as
// panels deleted with their judge and refused deletes of a coach or category still in use.
TEST(OfficeTables, EveryReference)
{
    using enum RefAction;
    const std::vector<ReferenceCase> cases = {
        {"Judges", 0, {"JudgeID"}, "JudgePanels", "xJudges", {CascadeModify, CascadeDelete}},
        {"JudgePanels", 0, {"MeetID"}, "Meets", Pk, {TargetRequired}},
        {"JudgePanels", 1, {"JudgeID"}, "Judges", Pk, {TargetRequired}},
        {"JudgePanels", 2, {"MeetID", "Session"}, "Sessions", Pk, {TargetRequired}},
        {"DBonus", 0, {"EventID"}, "Events", Pk, {TargetRequired}},
        {"DBonus", 1, {"EventID", "Level"}, "Levels", Pk, {TargetRequired}},
        {"JNBonus", 0, {"EventID"}, "Events", Pk, {TargetRequired}},
        {"JNBonus", 1, {"EventID", "Level"}, "Levels", Pk, {TargetRequired}},
        {"DefAges", 0, {"EventID"}, "Events", Pk, {TargetRequired}},
        {"DefAges", 1, {"EventID", "Level"}, "Levels", Pk, {TargetRequired}},
        {"PartAwrd", 0, {"EventID"}, "Events", Pk, {TargetRequired}},
        {"Roster", 0, {"Events"}, "Events", Pk, {TargetRequired}},
        {"Roster", 1, {"Events", "Level"}, "Levels", Pk, {TargetRequired}},
        {"Coaches", 0, {"GymID"}, "Gyms", Pk, {TargetRequired}},
        {"Coaches", 1, {"CoachID"}, "CoachAttend", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Coaches",
            {CascadeModify, BlockDelete}},
        {"CoachAttend", 0, {"CoachID"}, "Coaches", Pk, {TargetRequired}},
        {"CoachAttend", 1, {"MeetID"}, "Meets", Pk, {TargetRequired}},
        {"Budgets", 0, {"Category"}, "Category", Pk, {TargetRequired}},
        {"Budgets", 1, {"MeetID"}, "Meets", Pk, {TargetRequired}},
        {"Category", 0, {"Category"}, "Budgets", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category",
            {CascadeModify, BlockDelete}},
        {"Category", 1, {"Category"}, "Transact", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category",
            {CascadeModify, BlockDelete}},
        {"Transact", 0, {"Category"}, "Category", Pk, {TargetRequired}},
        {"Transact", 1, {"MeetID"}, "Meets", Pk, {TargetRequired}},
        {"ReportQueue", 0, {"MeetID"}, "Meets", Pk, {TargetRequired}},
    };
    // The reference counts of all 22 cases add up to 24; the list must have as many entries, so no
    // table's reference goes unchecked.
    int total = 0;
    for (const TableCase& c : tableCases())
        total += c.references;
    EXPECT_EQ(int(cases.size()), total) << "every reference of these tables is listed here";
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " -> " + c.target);
        const DataDictionary d = build(c.table);
        // Guards the 0-based position before the reference is read.
        ASSERT_LT(c.number, int(d.references().size()));
        const ReferenceDesc& r = d.references()[std::size_t(c.number)];
        EXPECT_EQ(r.sources, c.sources);
        EXPECT_EQ(r.targetTable, c.target);
        EXPECT_EQ(r.targetIndex, c.targetIndex);
        // Only the action kinds are compared, in order; their marked flags are checked in
        // ShapeOfEveryTable.
        std::vector<RefAction> actions;
        for (const ActionDesc& a : r.actions)
            actions.push_back(a.action);
        EXPECT_EQ(actions, c.actions);
    }
}
