// The table list as a whole: its order, and that the 38 dictionaries agree
// with each other (every reference finds its table, index and fields).
#include "database/database_version.h"
#include "database/table_builders.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Every builder in the order the table list must hold them. The position matters elsewhere: a
// target-required reference has to name a table that stands earlier here, and ScoreQueue, the 31st
// name, must sit at index 30 for the FindTable check.
const char* const expectedOrder[] = {
    "Category",
    "Countries",
    "DBVersion",
    "EmailTemplates",
    "Events",
    "Gyms",
    "Coaches",
    "Host",
    "JudgeDuties",
    "Judges",
    "Labels",
    "LabelSetup",
    "Levels",
    "JNBonus",
    "DefAges",
    "DBonus",
    "Meets",
    "Gymnasts",
    "CoachAttend",
    "Budgets",
    "Attend",
    "AgeGrp",
    "AgeDate",
    "NextID",
    "PartAwrd",
    "Renumber",
    "ReportQueue",
    "Roster",
    "Rotations",
    "ScoreApps",
    "ScoreQueue",
    "QueueDone",
    "SessAgeGrp",
    "Sessions",
    "JudgePanels",
    "States",
    "Transact",
    "Triggers",
};

// Every dictionary, built once for the checks below.
class AllTables : public ::testing::Test {
protected:
    // Each dictionary is built once per suite with a null probe, so nothing fails on purpose. They
    // are keyed by table name so the tests can follow references by name.
    static void SetUpTestSuite()
    {
        dictionaries = new QHash<QString, DataDictionary>;
        for (const TableInfo& t : TableBuilders)
            dictionaries->insert(t.TableName, t.BuildProc(nullptr));
    }
    static void TearDownTestSuite()
    {
        // Clearing the pointer leaves no dangling map between suites.
        delete dictionaries;
        dictionaries = nullptr;
    }
    // This assumes the name is in the map. Callers check FindTable first wherever the name comes
    // from data.
    static const DataDictionary& table(const QString& name) { return dictionaries->find(name).value(); }
    // This is the entry's index in TableBuilders, worked out from FindTable's pointer. It is only
    // called with names already found, so the null case never reaches the subtraction.
    static int position(const QString& name) { return int(FindTable(name) - TableBuilders.data()); }
    static bool typesMatch(FieldType a, FieldType b)
    {
        // An auto-increment number is referred to by plain 32-bit integers.
        auto norm = [](FieldType t) { return t == FieldType::AutoInc ? FieldType::Int32 : t; };
        // AutoInc against Int32 matches, and so does AutoInc against AutoInc. Any other pair must
        // be the same type.
        return norm(a) == norm(b);
    }
    // The first `count` key fields of `index` are exactly `fields`.
    static bool leadingKeysAre(const IndexDesc& index, const QStringList& fields)
    {
        // An index with fewer keys than names cannot match. An empty name list matches any index.
        if (index.keyFields.size() < std::size_t(fields.size()))
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (index.keyFields[std::size_t(i)].field != fields[i])
                return false;
        }
        return true;
    }
    // This is shared by every test of the fixture. It is null outside the suite's lifetime.
    static QHash<QString, DataDictionary>* dictionaries;
};

QHash<QString, DataDictionary>* AllTables::dictionaries = nullptr;

} // namespace

TEST(TableBuilders, ThirtyEightTablesInOrder)
{
    // The size is asserted first so the loop below never indexes past either array.
    ASSERT_EQ(TableBuilders.size(), std::size(expectedOrder));
    for (std::size_t i = 0; i < TableBuilders.size(); ++i)
        EXPECT_EQ(TableBuilders[i].TableName, QLatin1String(expectedOrder[i])) << "entry " << i + 1;
    // A lowercase name still finds ScoreQueue, so the lookup ignores case.
    EXPECT_EQ(FindTable("scorequeue"), &TableBuilders[30]);
    EXPECT_EQ(FindTable("Nope"), nullptr);
}

TEST(TableBuilders, DatabaseVersion)
{
    // The hex and decimal literals are the same value. Both guard the one constant, and the text
    // check covers how it is formatted.
    EXPECT_EQ(DatabaseVersion, 0x050A0500u);
    EXPECT_EQ(DatabaseVersion, 84542720u);
    EXPECT_EQ(DatabaseVersionText(), "5.10.5.0");
}

TEST_F(AllTables, EveryReferenceFindsItsTableIndexAndFields)
{
    for (const TableInfo& t : TableBuilders) {
        const DataDictionary& d = table(t.TableName);
        for (const ReferenceDesc& r : d.references()) {
            // The trace names the failing reference as source -> table.index.
            SCOPED_TRACE(QStringLiteral("%1 -> %2.%3").arg(t.TableName, r.targetTable, r.targetIndex).toStdString());
            // This must be an ASSERT: table() below would dereference a missing entry.
            ASSERT_NE(FindTable(r.targetTable), nullptr);
            const DataDictionary& target = table(r.targetTable);
            const IndexDesc* index = target.index(r.targetIndex);
            ASSERT_NE(index, nullptr);
            // Sources pair with the index's key fields by position, so the index needs at least as
            // many keys as there are sources. Otherwise keyFields[i] would run past its end.
            ASSERT_GE(index->keyFields.size(), std::size_t(r.sources.size()));
            for (qsizetype i = 0; i < r.sources.size(); ++i) {
                const FieldDesc* source = d.field(r.sources[i]);
                const FieldDesc* key = target.field(index->keyFields[std::size_t(i)].field);
                EXPECT_TRUE(typesMatch(source->type, key->type)) << source->name.toStdString();
                if (IsTextType(source->type)) {
                    // Text fields must also agree in length, because the type alone does not fix
                    // it.
                    EXPECT_EQ(source->units, key->units) << source->name.toStdString();
                }
            }
            // A detail-side reference carries only this action. It covers the target's whole
            // primary key, and its target is built earlier, so a master always exists before its
            // details.
            if (r.has(RefAction::TargetRequired)) {
                EXPECT_EQ(r.actions.size(), 1u);
                EXPECT_EQ(r.targetIndex, PrimaryKeyIndex);
                EXPECT_EQ(index->keyFields.size(), std::size_t(r.sources.size()));
                EXPECT_LT(position(r.targetTable), position(t.TableName)) << "a target comes first";
            }
        }
    }
}

// Each link is held twice: the detail's "target required" reference and the
// master's reference back through the detail's index, with the modify and
// delete actions. The level sort link of Levels is the one master-side
// reference without a detail side.
TEST_F(AllTables, EveryLinkIsHeldOnBothSides)
{
    // This counts the master-side references that found their detail-side partner.
    int links = 0;
    QStringList oneSided;
    for (const TableInfo& master : TableBuilders) {
        for (const ReferenceDesc& r : table(master.TableName).references()) {
            // Detail sides are skipped, so only master-side references are paired here.
            if (r.has(RefAction::TargetRequired))
                continue;
            const DataDictionary& detail = table(r.targetTable);
            const IndexDesc* index = detail.index(r.targetIndex);
            QStringList detailFields;
            // These are the detail index's first N key fields, where N is the number of master
            // sources. They are what the detail's back reference must list as its sources.
            for (qsizetype i = 0; i < r.sources.size(); ++i)
                detailFields << index->keyFields[std::size_t(i)].field;
            bool found = false;
            for (const ReferenceDesc& back : detail.references()) {
                // A partner must be target-required and name this master. Its sources must equal
                // those detail fields, and the master's primary key must begin with the master
                // reference's sources.
                if (back.has(RefAction::TargetRequired) && back.targetTable == QString(master.TableName)
                    && back.sources == detailFields
                    && leadingKeysAre(*table(master.TableName).index(PrimaryKeyIndex), r.sources))
                    found = true;
            }
            if (found)
                ++links;
            else
                oneSided << QStringLiteral("%1 -> %2").arg(master.TableName, r.targetTable);
        }
    }
    EXPECT_EQ(oneSided, QStringList {"Levels -> AgeDate"});
    int required = 0;
    for (const TableInfo& t : TableBuilders) {
        for (const ReferenceDesc& r : table(t.TableName).references())
            required += r.has(RefAction::TargetRequired) ? 1 : 0;
    }
    // Matching counts tie the two sides together: no detail side is left over once every master
    // side has found one.
    EXPECT_EQ(links, required) << "every target-required reference has its master side";
}

TEST_F(AllTables, UnitsFollowTheTypes)
{
    int currency = 0, memo = 0;
    for (const TableInfo& t : TableBuilders) {
        for (const FieldDesc& f : table(t.TableName).fields()) {
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(t.TableName, f.name).toStdString());
            // Text types carry their own positive length. Curve1 of DBonus keeps units of 10, and
            // every other field uses its type's standard units.
            if (IsTextType(f.type)) {
                EXPECT_GT(f.units, 0);
            } else if (QString(t.TableName) == "DBonus" && f.name == "Curve1") {
                EXPECT_EQ(f.units, 10);
            } else {
                EXPECT_EQ(f.units, StandardUnits(f.type));
            }
            // Only Currency has decimals, and it has exactly 4. For example, a Single field must
            // show 0.
            EXPECT_EQ(f.decimals, f.type == FieldType::Currency ? 4 : 0);
            currency += f.type == FieldType::Currency;
            memo += f.type == FieldType::BlobMemo;
            // Every field named Level, in any table, is a 3-character ShortString.
            if (f.name == "Level") {
                EXPECT_EQ(f.type, FieldType::ShortString);
                EXPECT_EQ(f.units, 3);
            }
        }
    }
    // These totals catch a type added or lost anywhere: two Currency fields and one memo in all 38
    // tables.
    EXPECT_EQ(currency, 2);
    EXPECT_EQ(memo, 1);
    EXPECT_EQ(table("EmailTemplates").field("Message")->type, FieldType::BlobMemo);
}

TEST_F(AllTables, GeneratedKeysAndDefaultIndexes)
{
    QStringList withoutDefault;
    for (const TableInfo& t : TableBuilders) {
        const DataDictionary& d = table(t.TableName);
        if (d.defaultIndex().isEmpty())
            withoutDefault << t.TableName;
        for (const IndexDesc& index : d.indexes()) {
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(t.TableName, index.name).toStdString());
            // Every table's primary key is its index number 1. It allows repeated nulls and is
            // marked as SQL-generated.
            if (index.name == PrimaryKeyIndex) {
                EXPECT_EQ(index.duplicates, Duplicates::UniqueIgnoreNulls);
                EXPECT_EQ(index.description, SqlGeneratedKey);
                EXPECT_EQ(d.indexNumber(PrimaryKeyIndex), 1);
            } else if (index.name.startsWith("$SQL$FOREIGNKEY$DETAIL$INDEX#")) {
                EXPECT_EQ(index.duplicates, Duplicates::AllowDups);
                EXPECT_EQ(index.description, SqlGeneratedKey);
            }
        }
    }
    // Only these four tables have no default index.
    EXPECT_EQ(withoutDefault, (QStringList {"DBVersion", "Host", "NextID", "PartAwrd"}));
    EXPECT_EQ(table("DBonus").defaultIndex(), "xEventLevel");
}

// Whatever step of whichever builder fails, the error reaches the caller and
// no dictionary is left behind; without the failure the same builder works.
TEST(TableBuilders, AFailingBuilderLeavesNothingBehind)
{
    for (const TableInfo& t : TableBuilders) {
        SCOPED_TRACE(std::string(t.TableName.data()));
        DictionaryProbe probe;
        // This count comes from a build without injection and is the reference for the injected
        // runs.
        const std::size_t fields = t.BuildProc(nullptr).fields().size();
        int failures = 0;
        // Step n fails on the nth attempt. The first n at which the build completes shows the
        // builder has n-1 steps. The 999 cap bounds the loop.
        for (int n = 1; n < 1000; ++n) {
            probe.failAt(n);
            try {
                const DataDictionary d = t.BuildProc(&probe);
                // Injection is switched off before the result is examined.
                probe.failAt(0);
                EXPECT_EQ(d.fields().size(), fields);
                break;
            } catch (const DictionaryError& e) {
                ++failures;
                EXPECT_STREQ(e.what(), "injected dictionary failure");
            }
            // After each attempt, whether it failed or not, no dictionary object may still be
            // alive.
            EXPECT_EQ(probe.live(), 0);
        }
        // Each field is at least one step and there are more besides. For example, 22 fields must
        // give at least 23 failures.
        EXPECT_GT(failures, int(fields));
        EXPECT_EQ(probe.live(), 0);
    }
}
