// The meet database as created on the throwaway MariaDB: every table with its
// fields and indexes, auto-numbering, and what each kind of link does.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/table_builders.h"
#include "support/meet_db.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::RunSql;
using orvane::test::ScalarSql;
using orvane::test::ScratchDatabase;

namespace {

// The fixture tests below use its `db` connection and its `scratch` database, and they read or
// change that database directly through SQL.
class MeetSchemaTest : public orvane::test::MeetDbTest {};

QString expectedDataType(const FieldDesc& f)
{
    switch (f.type) {
    case FieldType::Boolean:
    case FieldType::Int8:
        return "tinyint";
    case FieldType::Int16:
        return "smallint";
    case FieldType::Int32:
    case FieldType::Word32:
    case FieldType::AutoInc:
        return "int";
    case FieldType::Single:
        return "float";
    case FieldType::Currency:
        return "decimal";
    case FieldType::Date:
        return "date";
    case FieldType::Time:
        return "time";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::ShortString:
    case FieldType::NullString:
        return "varchar";
    case FieldType::Blob:
        return "longblob";
    case FieldType::BlobMemo:
        return "longtext";
    }
    return {};
}

} // namespace

// For every table in TableBuilders, walks the server's columns in ordinal order alongside the
// fields of the dictionary that the table's BuildProc returns. The nth column must match the nth
// field in name, type, nullability, text length and collation, unsigned flag and auto-increment.
TEST_F(MeetSchemaTest, EveryTableHasItsFieldsInOrder)
{
    const MeetSchema schema = MeetSchema::standard();
    for (const TableInfo& t : TableBuilders) {
        SCOPED_TRACE(std::string(t.TableName.data()));
        const DataDictionary d = t.BuildProc(nullptr);
        QSqlQuery q(db);
        // The selected positions are read by index below: 0 name, 1 data type, 2 character length,
        // 3 nullability, 4 full column type, 5 extra, 6 collation. Ordering by ORDINAL_POSITION is
        // what lets column n be paired with field n.
        q.prepare("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, COLUMN_TYPE, EXTRA, "
                  "COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                  "ORDER BY ORDINAL_POSITION");
        q.addBindValue(scratch->name());
        q.addBindValue(QString(t.TableName));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        std::size_t n = 0;
        while (q.next()) {
            // Stops the test before d.fields()[n] would read past the end when the server has more
            // columns than the dictionary has fields.
            ASSERT_LT(n, d.fields().size()) << "an extra column " << q.value(0).toString().toStdString();
            const FieldDesc& f = d.fields()[n++];
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_EQ(q.value(0).toString(), f.name);
            EXPECT_EQ(q.value(1).toString(), expectedDataType(f));
            // A column is expected to be NOT NULL when its field is required or is AutoInc, so an
            // AutoInc field with required false must still report IS_NULLABLE as NO.
            EXPECT_EQ(q.value(3).toString() == "NO", f.required || f.type == FieldType::AutoInc);
            // Character length and collation are compared only for text types, and the expected
            // collation is looked up per table and field in the standard schema.
            if (IsTextType(f.type)) {
                EXPECT_EQ(q.value(2).toInt(), f.units);
                EXPECT_EQ(q.value(6).toString(), schema.collation(t.TableName, f.name));
            }
            // The unsigned attribute appears only in COLUMN_TYPE, while DATA_TYPE stays "int".
            if (f.type == FieldType::Word32) {
                EXPECT_TRUE(q.value(4).toString().contains("unsigned"));
            }
            // The equality holds both ways: every AutoInc field must have auto_increment in EXTRA,
            // and no other field may have it.
            EXPECT_EQ(q.value(5).toString().contains("auto_increment"), f.type == FieldType::AutoInc);
        }
        // Catches the opposite mismatch to the check at the top of the loop, which is a server
        // table with fewer columns than the dictionary.
        EXPECT_EQ(n, d.fields().size());
    }
}

// Compares each table's indexes on the server, by name, with the dictionary's indexes after the
// first, checking uniqueness and the ordered column list. It then requires that no server index is
// left over.
TEST_F(MeetSchemaTest, EveryTableHasItsIndexes)
{
    for (const TableInfo& t : TableBuilders) {
        SCOPED_TRACE(std::string(t.TableName.data()));
        const DataDictionary d = t.BuildProc(nullptr);
        QSqlQuery q(db);
        // Returns one row per index. NON_UNIQUE is 0 for a unique index, and the columns come
        // joined with '|' in key order, so key fields A then B give "A|B" and the order of the key
        // fields is part of the comparison.
        q.prepare("SELECT INDEX_NAME, NON_UNIQUE, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR '|') "
                  "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? GROUP BY INDEX_NAME, "
                  "NON_UNIQUE");
        q.addBindValue(scratch->name());
        q.addBindValue(QString(t.TableName));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // Keyed by index name; the pair holds whether the index is unique and its '|'-joined
        // columns.
        QMap<QString, QPair<bool, QString>> actual;
        while (q.next())
            actual.insert(q.value(0).toString(), {q.value(1).toInt() == 0, q.value(2).toString()});
        // Starts at the second dictionary entry, so this loop neither looks up nor removes the
        // first index.
        for (std::size_t i = 1; i < d.indexes().size(); ++i) {
            const IndexDesc& index = d.indexes()[i];
            ASSERT_TRUE(actual.contains(index.name)) << index.name.toStdString();
            QStringList columns;
            for (const KeyField& k : index.keyFields)
                columns << k.field;
            // Any duplicates setting other than AllowDups is expected to give a unique index on
            // the server.
            EXPECT_EQ(actual[index.name].first, index.duplicates != Duplicates::AllowDups) << index.name.toStdString();
            EXPECT_EQ(actual[index.name].second, columns.join('|')) << index.name.toStdString();
            // Removing each matched index leaves in the map only the server indexes that no
            // compared dictionary entry names.
            actual.remove(index.name);
        }
        // The streamed message is built only when the expectation fails, so firstKey() is called
        // only on a non-empty map.
        EXPECT_TRUE(actual.isEmpty()) << "unexpected index " << actual.firstKey().toStdString();
    }
}

// Checks that there is a single version row, then that each auto-numbered table hands out
// consecutive numbers starting from its own first value.
TEST_F(MeetSchemaTest, VersionRowAndAutoNumbering)
{
    EXPECT_EQ(ScalarSql(db, "SELECT `Version` FROM `DBVersion`").toUInt(), DatabaseVersion);
    EXPECT_EQ(ScalarSql(db, "SELECT COUNT(*) FROM `DBVersion`").toInt(), 1);
    // The case inserts below refer to event group 1 and meet 1, so these parent rows are created
    // first.
    ASSERT_EQ(RunSql(db, "INSERT INTO `Events` (`EventID`, `Group`) VALUES (1, 'Women')"), "");
    ASSERT_EQ(RunSql(db, "INSERT INTO `Meets` (`MeetID`, `Name`) VALUES (1, 'Meet')"), "");
    const struct {
        const char* insert;
        const char* table;
        const char* column;
        // The number the server should give the first inserted row is 10 for Rotations and 1 for
        // the others, so two Rotations inserts must yield 10 and 11.
        int first;
    } cases[] = {
        {"INSERT INTO `Rotations` (`EventID`, `Name`) VALUES (1, 'R')", "Rotations", "RotationID", 10},
        {"INSERT INTO `ScoreQueue` (`MeetID`, `EventID`, `Event`, `Session`, `DT`) VALUES (1, 1, 1, '1', NOW())",
            "ScoreQueue", "DataID", 1},
        {"INSERT INTO `ScoreApps` (`AppName`) VALUES ('App')", "ScoreApps", "AppID", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The same insert runs twice, so the second row must get first + 1.
        ASSERT_EQ(RunSql(db, c.insert), "");
        ASSERT_EQ(RunSql(db, c.insert), "");
        QSqlQuery q(db);
        // ORDER BY 1 sorts by the selected number column, so the first row read is the lower
        // number.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT `%1` FROM `%2` ORDER BY 1").arg(c.column, c.table)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.first);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.first + 1);
    }
}

// A small meet: one event group with a level, a meet with a session and its
// rotation, a club attending with a gymnast, age rows, a judge panel, a
// budget, a bonus row, and one score consumed by application 4.
const char* const seed[] = {
    "INSERT INTO `Events` (`EventID`, `Group`, `NumEvents`) VALUES (1, 'Women', 4), (2, 'Men', 6)",
    "INSERT INTO `Levels` (`EventID`, `Level`, `LevelSort`) VALUES (1, 'L4', 'A'), (1, 'L5', 'B'), (2, 'L9', 'A')",
    "INSERT INTO `Meets` (`MeetID`, `Name`, `Def_EventID`) VALUES (1, 'Spring', 1), (3, 'Empty', 1)",
    "INSERT INTO `Rotations` (`RotationID`, `EventID`, `Name`) VALUES (10, 1, 'Olympic')",
    "INSERT INTO `Sessions` (`MeetID`, `Session`, `EventID`, `RotationID`) VALUES (1, 'S1', 1, 10)",
    "INSERT INTO `Gyms` (`GymID`, `Official Name`, `Short Name`) VALUES (7, 'Seven Gym', 'SEV'), (8, 'Spare', 'SPA')",
    "INSERT INTO `Attend` (`MeetID`, `GymID`, `Short_Name`) VALUES (1, 7, 'SEV')",
    "INSERT INTO `Gymnasts` (`MeetID`, `Num`, `First_Name`, `Last_Name`, `Level`, `Gym`, `Events`) VALUES "
    "(1, 101, 'Ann', 'Berg', 'L4', 7, 1)",
    "INSERT INTO `AgeDate` (`EventID`, `Level`, `MeetID`, `LevelSort`) VALUES (1, 'L4', 1, 'a'), (1, 'L5', 1, 'B')",
    "INSERT INTO `AgeGrp` (`EventID`, `Level`, `MeetID`, `AgeID`, `Name`) VALUES (1, 'L5', 1, 1, 'Junior')",
    "INSERT INTO `SessAgeGrp` (`EventID`, `Level`, `MeetID`, `Session`, `AgeID`) VALUES (1, 'L5', 1, 'S1', 1)",
    "INSERT INTO `DBonus` (`EventID`, `Level`) VALUES (1, 'L5')",
    "INSERT INTO `JNBonus` (`EventID`, `Level`) VALUES (1, 'L5')",
    "INSERT INTO `Judges` (`JudgeID`, `LastName`) VALUES (50, 'Judge')",
    "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (1, 'S1', 1, 50)",
    "INSERT INTO `Category` (`Category`) VALUES ('Food'), ('Travel')",
    "INSERT INTO `Budgets` (`MeetID`, `Category`) VALUES (1, 'Food')",
    "INSERT INTO `ScoreApps` (`AppID`, `AppName`) VALUES (4, 'Orvane')",
    "INSERT INTO `ScoreQueue` (`DataID`, `MeetID`, `EventID`, `Event`, `Session`, `DT`, `Num`) VALUES "
    "(1, 1, 1, 1, 'S1', NOW(), 101), (2, 3, 1, 2, 'S1', NOW(), 101)",
    "INSERT INTO `QueueDone` (`AppID`, `DataID`) VALUES (4, 1), (4, 2)",
};

// Loads the seed rows once, then runs each case inside its own transaction that is rolled back, so
// every case starts from the same seeded data. Expected errors are server error numbers: 1452 for
// a row whose referenced parent is missing, 1451 for removing a parent that is still referenced,
// and 1062 for a duplicate key.
TEST_F(MeetSchemaTest, LinksBehaveAsTheirActionsSay)
{
    // `action` is the statement under test, and when `check` is null only the action's error
    // result is compared.
    struct Case {
        const char* what;
        QStringList before; // run first, each must succeed
        const char* action;
        const char* error; // expected server error number, "" for success
        const char* check; // a query whose value is then `expected`
        int expected;
    };
    // Worked totals from the seed: moving meet 1 to 2 carries one row each in ScoreQueue,
    // Sessions, Gymnasts, Attend, AgeGrp, SessAgeGrp, JudgePanels and Budgets, plus two AgeDate
    // rows, for 10 in all. Moving event group 1 to 5 carries two Levels, one Gymnasts, two
    // AgeDate, one DBonus, one Sessions, two Meets (both default to group 1) and one Rotations
    // row, again 10.
    const Case cases[] = {
        {"queue done needs its application", {}, "INSERT INTO `QueueDone` VALUES (5, 1)", "1452", nullptr, 0},
        {"queue done needs its queue row", {}, "INSERT INTO `QueueDone` VALUES (4, 99)", "1452", nullptr, 0},
        {"deleting a queue row deletes its queue done rows", {}, "DELETE FROM `ScoreQueue` WHERE `DataID` = 1", "",
            "SELECT COUNT(*) FROM `QueueDone` WHERE `DataID` = 1", 0},
        {"deleting an application deletes its queue done rows", {}, "DELETE FROM `ScoreApps` WHERE `AppID` = 4", "",
            "SELECT COUNT(*) FROM `QueueDone`", 0},
        {"a changed meet number reaches every referring table", {},
            "UPDATE `Meets` SET `MeetID` = 2 WHERE `MeetID` = 1", "",
            "SELECT (SELECT COUNT(*) FROM `ScoreQueue` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM `Sessions` WHERE "
            "`MeetID` = 2) + (SELECT COUNT(*) FROM `Gymnasts` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM `Attend` "
            "WHERE "
            "`MeetID` = 2) + (SELECT COUNT(*) FROM `AgeDate` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM `AgeGrp` "
            "WHERE "
            "`MeetID` = 2) + (SELECT COUNT(*) FROM `SessAgeGrp` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM "
            "`JudgePanels` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM `Budgets` WHERE `MeetID` = 2)",
            10},
        {"a meet with sessions cannot be deleted", {}, "DELETE FROM `Meets` WHERE `MeetID` = 1", "1451", nullptr, 0},
        {"deleting a meet deletes its queue rows and their queue done rows", {},
            "DELETE FROM `Meets` WHERE `MeetID` = 3", "",
            "SELECT (SELECT COUNT(*) FROM `ScoreQueue` WHERE `MeetID` = 3) + (SELECT COUNT(*) FROM `QueueDone` WHERE "
            "`DataID` = 2)",
            0},
        {"a level with gymnasts cannot be deleted", {}, "DELETE FROM `Levels` WHERE `Level` = 'L4'", "1451", nullptr,
            0},
        {"deleting a level deletes its age and bonus rows", {}, "DELETE FROM `Levels` WHERE `Level` = 'L5'", "",
            "SELECT (SELECT COUNT(*) FROM `AgeDate` WHERE `Level` = 'L5') + (SELECT COUNT(*) FROM `AgeGrp`) + (SELECT "
            "COUNT(*) FROM `SessAgeGrp`) + (SELECT COUNT(*) FROM `DBonus`) + (SELECT COUNT(*) FROM `JNBonus`)",
            0},
        {"a club that attends cannot be deleted", {}, "DELETE FROM `Gyms` WHERE `GymID` = 7", "1451", nullptr, 0},
        {"a club with gymnasts cannot be deleted", {"DELETE FROM `Attend`"}, "DELETE FROM `Gyms` WHERE `GymID` = 7",
            "1451", nullptr, 0},
        {"an unused club can be deleted", {}, "DELETE FROM `Gyms` WHERE `GymID` = 8", "", "SELECT COUNT(*) FROM `Gyms`",
            1},
        {"a category with budgets cannot be deleted", {}, "DELETE FROM `Category` WHERE `Category` = 'Food'", "1451",
            nullptr, 0},
        {"an unused category can be deleted", {}, "DELETE FROM `Category` WHERE `Category` = 'Travel'", "",
            "SELECT COUNT(*) FROM `Category`", 1},
        {"a changed level sort reaches the age dates, ignoring case", {},
            "UPDATE `Levels` SET `LevelSort` = 'C' WHERE `EventID` = 1 AND `Level` = 'L4'", "",
            "SELECT COUNT(*) FROM `AgeDate` WHERE `Level` = 'L4' AND `LevelSort` = 'C'", 1},
        {"the level sort change leaves other sorts alone", {},
            "UPDATE `Levels` SET `LevelSort` = 'C' WHERE `EventID` = 1 AND `Level` = 'L4'", "",
            "SELECT COUNT(*) FROM `AgeDate` WHERE `Level` = 'L5' AND `LevelSort` = 'B'", 1},
        {"a second bonus row for an event group and level is refused", {},
            "INSERT INTO `DBonus` (`EventID`, `Level`) VALUES (1, 'L5')", "1062", nullptr, 0},
        {"a gymnast needs an existing event group", {},
            "INSERT INTO `Gymnasts` (`MeetID`, `Num`, `Gym`, `Events`) VALUES (1, 102, 7, 9)", "1452", nullptr, 0},
        {"a gymnast needs an existing level", {},
            "INSERT INTO `Gymnasts` (`MeetID`, `Num`, `Gym`, `Events`, `Level`) VALUES (1, 102, 7, 1, 'L9')", "1452",
            nullptr, 0},
        {"level names keep their case", {},
            "INSERT INTO `Gymnasts` (`MeetID`, `Num`, `Gym`, `Events`, `Level`) VALUES (1, 102, 7, 1, 'l4')", "1452",
            nullptr, 0},
        {"a changed event group number reaches levels, gymnasts and age rows", {},
            "UPDATE `Events` SET `EventID` = 5 WHERE `EventID` = 1", "",
            "SELECT (SELECT COUNT(*) FROM `Levels` WHERE `EventID` = 5) + (SELECT COUNT(*) FROM `Gymnasts` WHERE "
            "`Events` = "
            "5) + (SELECT COUNT(*) FROM `AgeDate` WHERE `EventID` = 5) + (SELECT COUNT(*) FROM `DBonus` WHERE "
            "`EventID` "
            "= 5) + (SELECT COUNT(*) FROM `Sessions` WHERE `EventID` = 5) + (SELECT COUNT(*) FROM `Meets` WHERE "
            "`Def_EventID` = 5) + (SELECT COUNT(*) FROM `Rotations` WHERE `EventID` = 5)",
            10},
        {"a changed event group number leaves no row behind", {},
            "UPDATE `Events` SET `EventID` = 5 WHERE `EventID` = 1", "",
            "SELECT (SELECT COUNT(*) FROM `Levels` WHERE `EventID` = 1) + (SELECT COUNT(*) FROM `Gymnasts` WHERE "
            "`Events` = 1) + (SELECT COUNT(*) FROM `AgeDate` WHERE `EventID` = 1) + (SELECT COUNT(*) FROM `AgeGrp` "
            "WHERE `EventID` = 1) + (SELECT COUNT(*) FROM `SessAgeGrp` WHERE `EventID` = 1) + (SELECT COUNT(*) FROM "
            "`DBonus` WHERE `EventID` = 1) + (SELECT COUNT(*) FROM `JNBonus` WHERE `EventID` = 1) + (SELECT COUNT(*) "
            "FROM `Sessions` WHERE `EventID` = 1) + (SELECT COUNT(*) FROM `Meets` WHERE `Def_EventID` = 1) + (SELECT "
            "COUNT(*) FROM `Rotations` WHERE `EventID` = 1)",
            0},
        {"an event group in use cannot be deleted", {}, "DELETE FROM `Events` WHERE `EventID` = 1", "1451", nullptr, 0},
        {"deleting an unused event group deletes its levels", {}, "DELETE FROM `Events` WHERE `EventID` = 2", "",
            "SELECT COUNT(*) FROM `Levels` WHERE `EventID` = 2", 0},
        {"a rotation in use cannot be deleted", {}, "DELETE FROM `Rotations` WHERE `RotationID` = 10", "1451", nullptr,
            0},
        {"a judge panel needs its session", {},
            "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (1, 'S2', 1, 50)", "1452",
            nullptr, 0},
        {"judge panel keys ignore the case of the session",
            {"INSERT INTO `Sessions` (`MeetID`, `Session`) VALUES (1, 's1')"},
            "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (1, 's1', 1, 50)", "1062",
            nullptr, 0},
        {"a judge panel may change the case of its own session",
            {"INSERT INTO `Sessions` (`MeetID`, `Session`) VALUES (1, 's1')"},
            "UPDATE `JudgePanels` SET `Session` = 's1'", "",
            "SELECT COUNT(*) FROM `JudgePanels` WHERE `Session` = 's1'", 1},
        {"judge panel sessions differing in case collide on update too",
            {"INSERT INTO `Sessions` (`MeetID`, `Session`) VALUES (1, 's1')",
                "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (1, 's1', 2, 50)"},
            "UPDATE `JudgePanels` SET `EventNum` = 1 WHERE `EventNum` = 2", "1062", nullptr, 0},
        {"names ignore case in their keys", {}, "SELECT 1", "",
            "SELECT COUNT(*) FROM `Gymnasts` WHERE `Last_Name` = 'BERG'", 1},
        {"deleting a judge deletes the judge's panels", {}, "DELETE FROM `Judges` WHERE `JudgeID` = 50", "",
            "SELECT COUNT(*) FROM `JudgePanels`", 0},
    };
    // Every seed statement must succeed. AgeDate's L4 row stores its sort as 'a' while Levels has
    // 'A', and the level sort cases use this to show a change reaching a row that differs only in
    // case.
    for (const char* s : seed)
        ASSERT_EQ(RunSql(db, s), "") << s;
    // The case on names ignoring case runs the no-op SELECT 1, so only its check is tested, which
    // matches 'BERG' against the seeded 'Berg'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's statements run in this transaction, and the rollback after it undoes them,
        // so cascades and updates from one case do not leak into the next.
        ASSERT_EQ(RunSql(db, "START TRANSACTION"), "");
        for (const QString& b : c.before)
            ASSERT_EQ(RunSql(db, b), "") << b.toStdString();
        // RunSql yields an empty string on success and otherwise the server error number as text,
        // which is compared with the case's expected error.
        EXPECT_EQ(RunSql(db, c.action), c.error);
        // A null check means the case tests only the action's result.
        if (c.check) {
            EXPECT_EQ(ScalarSql(db, c.check).toInt(), c.expected);
        }
        ASSERT_EQ(RunSql(db, "ROLLBACK"), "");
    }
}

// With replacing off, creating over the existing scratch database must throw a DatabaseError
// saying it already exists. With replacing on, it must rebuild the database: a row inserted
// beforehand is gone, DBVersion holds the version passed in, and the database has 38 tables.
TEST_F(MeetSchemaTest, CreateMeetDatabaseRefusesAnExistingOneUnlessReplacing)
{
    // Table names below are unqualified, so they resolve in this connection's current database,
    // which is the one DATABASE() reports in the final count.
    QSqlDatabase server = scratch->connect();
    try {
        CreateMeetDatabase(server, scratch->name(), DatabaseVersion, false);
        // Reached only if the call returns instead of throwing.
        FAIL() << "an existing database was not refused";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("already exists")) << e.message().toStdString();
    }
    // This row marks the replace check and must not survive the second call.
    ASSERT_EQ(RunSql(server, "INSERT INTO `Events` (`EventID`) VALUES (1)"), "");
    ASSERT_NO_THROW(CreateMeetDatabase(server, scratch->name(), 0x05090000, true));
    EXPECT_EQ(ScalarSql(server, "SELECT COUNT(*) FROM `Events`").toInt(), 0) << "replaced, not kept";
    EXPECT_EQ(ScalarSql(server, "SELECT `Version` FROM `DBVersion`").toUInt(), 0x05090000u);
    EXPECT_EQ(
        ScalarSql(server, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()").toInt(), 38);
}

// The accepted names use letters, digits, an underscore or a dollar sign. Each refused name is
// empty or contains a backtick and semicolon, a space, a dot or a hyphen. Quoting wraps a name in
// backticks and doubles any backtick inside, so a`b becomes `a``b`.
TEST(MeetSchemaNames, DatabaseNamesAndQuoting)
{
    for (const char* good : {"Tallyra", "meet_2024", "a$b"})
        EXPECT_TRUE(IsValidDatabaseName(good)) << good;
    for (const char* bad : {"", "x`; DROP DATABASE y", "two words", "dot.ted", "a-b"})
        EXPECT_FALSE(IsValidDatabaseName(bad)) << bad;
    // Only the length is refused here: the name is 65 copies of a character that passes on its
    // own.
    EXPECT_FALSE(IsValidDatabaseName(QString(65, 'a')));
    EXPECT_EQ(QuoteIdentifier("Official Name"), "`Official Name`");
    EXPECT_EQ(QuoteIdentifier("a`b"), "`a``b`");
}

// Splits the standard schema's links into those enforced by triggers, written as
// detail.fields->master, and those enforced as foreign keys. Exactly the ten listed links may use
// triggers, and the remaining 35 must be foreign keys, for 45 links in all.
TEST(MeetSchemaLinks, OnlyDoubledPathsAndOneSidedReferencesUseTriggers)
{
    const MeetSchema schema = MeetSchema::standard();
    QStringList byTriggers;
    int foreignKeys = 0;
    for (const MeetSchema::Link& l : schema.links()) {
        if (l.byTriggers)
            byTriggers << QStringLiteral("%1.%2->%3").arg(l.detail, l.detailFields.join(','), l.master);
        else
            ++foreignKeys;
    }
    // Sorting makes the comparison independent of the order links() returns, and the expected list
    // is written in that sorted order.
    byTriggers.sort();
    EXPECT_EQ(byTriggers,
        (QStringList {"AgeDate.EventID,LevelSort->Levels", "AgeDate.EventID->Events", "AgeGrp.EventID->Events",
            "DBonus.EventID->Events", "DefAges.EventID->Events", "Gymnasts.Events->Events", "JNBonus.EventID->Events",
            "JudgePanels.MeetID->Meets", "Roster.Events->Events", "SessAgeGrp.EventID->Events"}));
    EXPECT_EQ(foreignKeys, 35);
}
