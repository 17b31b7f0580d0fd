// The judging, scoring-rule, entry and meet office tables on the throwaway
// MariaDB: what their links refuse, carry and delete, their unique keys, and
// the fields whose names are keywords or hold a blank.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "support/meet_db.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using orvane::test::RunSql;
using orvane::test::ScalarSql;
using orvane::test::ScratchDatabase;

// Readable failure messages for server error numbers.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// PrintTo is declared inside Qt's namespace so that googletest finds it by argument-dependent
// lookup next to QString, and prints mismatched values as quoted text instead of its generic
// output.
QT_END_NAMESPACE

namespace {

// Adds nothing to its base; every test here reaches the database through the db member that
// MeetDbTest supplies. The counts the cases expect presume the office tables hold no rows before a
// test inserts its own.
class OfficeTablesDbTest : public orvane::test::MeetDbTest {};

// Two event groups with levels, a meet with two sessions and an empty meet
// with a queued report, two clubs (one with two coaches, one attending),
// categories with a budget and a transaction, judges on both sessions, and
// bonus, award, default age, roster and renumbering rows.
const char* const seed[] = {
    "INSERT INTO `Events` (`EventID`, `Group`) VALUES (1, 'Women'), (2, 'Men')",
    "INSERT INTO `Levels` (`EventID`, `Level`, `LevelSort`) VALUES (1, 'L4', 'A'), (1, 'L5', 'B'), (2, 'L9', 'A')",
    "INSERT INTO `Meets` (`MeetID`, `Name`, `Def_EventID`) VALUES (1, 'Spring', 1), (3, 'Empty', 1)",
    "INSERT INTO `Rotations` (`RotationID`, `EventID`, `Name`) VALUES (10, 1, 'Olympic')",
    "INSERT INTO `Sessions` (`MeetID`, `Session`, `EventID`, `RotationID`) VALUES (1, 'S1', 1, 10), (1, 'S2', 1, 10)",
    "INSERT INTO `Gyms` (`GymID`, `Official Name`) VALUES (7, 'Seven Gym'), (8, 'Spare Gym')",
    "INSERT INTO `Coaches` (`CoachID`, `GymID`, `LastName`) VALUES (20, 7, 'Coach'), (21, 7, 'Other')",
    "INSERT INTO `CoachAttend` (`MeetID`, `CoachID`) VALUES (1, 20)",
    "INSERT INTO `Category` (`Category`, `Type`) VALUES ('Food', 'E'), ('Travel', 'E'), ('Spare', 'I')",
    "INSERT INTO `Budgets` (`MeetID`, `Category`, `Budget`) VALUES (1, 'Food', 250)",
    "INSERT INTO `Transact` (`RecNo`, `MeetID`, `Category`, `Amount`) VALUES (1, 1, 'Travel', 12.5)",
    "INSERT INTO `Judges` (`JudgeID`, `LastName`) VALUES (50, 'Judge'), (51, 'Second')",
    "INSERT INTO `JudgeDuties` (`Duty`) VALUES ('Panel')",
    "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`, `Duty`) VALUES (1, 'S1', 1, 50, "
    "'Panel'), (1, 'S2', 1, 51, 'Panel')",
    "INSERT INTO `ReportQueue` (`MeetID`, `Queue`) VALUES (3, 'Results')",
    "INSERT INTO `DBonus` (`EventID`, `Level`) VALUES (1, 'L5')",
    "INSERT INTO `JNBonus` (`EventID`, `Level`) VALUES (1, 'L5')",
    "INSERT INTO `DefAges` (`EventID`, `Level`, `AgeID`, `Name`) VALUES (1, 'L5', 1, 'Junior'), (2, 'L9', 1, 'Open')",
    "INSERT INTO `PartAwrd` (`EventID`, `EventColor1`) VALUES (1, 'Gold'), (2, 'Gold')",
    "INSERT INTO `Roster` (`First_Name`, `Last_Name`, `Events`, `Level`) VALUES ('Ann', 'Berg', 1, 'L4')",
    "INSERT INTO `Renumber` (`MeetID`, `Num`) VALUES (1, 101)",
    "INSERT INTO `Labels` (`ID`) VALUES ('5160')",
};

} // namespace

// Seeds once, then runs each case inside its own transaction and rolls it back, so every case
// starts from the seeded rows alone and no case sees another's inserts, deletes or cascades. The
// expected error numbers are the server's: 1452 refuses a row whose referenced parent is missing,
// 1451 refuses deleting or changing a parent that still has child rows, and 1062 refuses a
// duplicate unique key.
TEST_F(OfficeTablesDbTest, LinksAndUniqueKeysBehaveAsTheirTablesSay)
{
    // One row of the table below: optional setup, one statement under test, its expected outcome
    // and, for successful statements, a count that shows what the statement did to other tables.
    struct Case {
        const char* what;
        // Setup runs in the same transaction as the action, so these extra rows vanish with the
        // rollback and never reach later cases.
        QStringList before; // run first, each must succeed
        const char* action;
        // Compared as text with what RunSql returns; every case that expects an error leaves check
        // null, since only the refusal matters there.
        const char* error; // expected server error number, "" for success
        // Null skips the check. The query runs before the rollback, so it sees the action's
        // uncommitted effects, including rows changed by cascades.
        const char* check; // a query whose value is then `expected`
        // Compared with the query's value read as an int; every check returns a count or a sum of
        // counts.
        int expected;
    };
    // Expected counts start from the seed. Adding coach 22 gives 3 coaches (20, 21, 22).
    // Renumbering meet 1 to 2 must move 5 rows: one budget, one attendance, one transaction and
    // two panels. Renaming the event-1 levels moves one roster row to XL4 and one row each of
    // default ages, DBonus and JNBonus to XL5, 4 in all. Adding 'FOOD' gives 4 categories because
    // the Category key keeps case, which is also why a budget for 'food' is refused.
    const Case cases[] = {
        // Clubs and coaches.
        {"a coach needs an existing club", {}, "INSERT INTO `Coaches` (`CoachID`, `GymID`) VALUES (22, 9)", "1452",
            nullptr, 0},
        {"a coach without a club is allowed", {}, "INSERT INTO `Coaches` (`CoachID`) VALUES (22)", "",
            "SELECT COUNT(*) FROM `Coaches`", 3},
        {"a club with coaches cannot be deleted", {}, "DELETE FROM `Gyms` WHERE `GymID` = 7", "1451", nullptr, 0},
        {"a club without coaches can be deleted", {}, "DELETE FROM `Gyms` WHERE `GymID` = 8", "",
            "SELECT COUNT(*) FROM `Gyms`", 1},
        {"a changed club number reaches its coaches", {}, "UPDATE `Gyms` SET `GymID` = 9 WHERE `GymID` = 7", "",
            "SELECT COUNT(*) FROM `Coaches` WHERE `GymID` = 9", 2},
        {"a coach with attendance cannot be deleted", {}, "DELETE FROM `Coaches` WHERE `CoachID` = 20", "1451", nullptr,
            0},
        {"a coach without attendance can be deleted", {}, "DELETE FROM `Coaches` WHERE `CoachID` = 21", "",
            "SELECT COUNT(*) FROM `Coaches`", 1},
        {"coach attendance needs its coach", {}, "INSERT INTO `CoachAttend` (`MeetID`, `CoachID`) VALUES (1, 99)",
            "1452", nullptr, 0},
        {"coach attendance needs its meet", {}, "INSERT INTO `CoachAttend` (`MeetID`, `CoachID`) VALUES (9, 21)",
            "1452", nullptr, 0},
        {"a coach attends a meet once", {}, "INSERT INTO `CoachAttend` (`MeetID`, `CoachID`) VALUES (1, 20)", "1062",
            nullptr, 0},
        {"a changed coach number reaches the attendance", {},
            "UPDATE `Coaches` SET `CoachID` = 30 WHERE `CoachID` = 20", "",
            "SELECT COUNT(*) FROM `CoachAttend` WHERE `CoachID` = 30", 1},

        // Categories, budgets and transactions.
        {"a category with budgets cannot be deleted", {}, "DELETE FROM `Category` WHERE `Category` = 'Food'", "1451",
            nullptr, 0},
        {"a category with transactions cannot be deleted", {}, "DELETE FROM `Category` WHERE `Category` = 'Travel'",
            "1451", nullptr, 0},
        {"an unused category can be deleted", {}, "DELETE FROM `Category` WHERE `Category` = 'Spare'", "",
            "SELECT COUNT(*) FROM `Category`", 2},
        {"a changed category name reaches budgets and transactions", {},
            "UPDATE `Category` SET `Category` = CONCAT(`Category`, 'X') WHERE `Category` IN ('Food', 'Travel')", "",
            "SELECT (SELECT COUNT(*) FROM `Budgets` WHERE `Category` = 'FoodX') + (SELECT COUNT(*) FROM `Transact` "
            "WHERE `Category` = 'TravelX')",
            2},
        {"a budget needs its category", {}, "INSERT INTO `Budgets` (`MeetID`, `Category`) VALUES (3, 'Rent')", "1452",
            nullptr, 0},
        {"category names keep their case in budgets", {},
            "INSERT INTO `Budgets` (`MeetID`, `Category`) VALUES (3, 'food')", "1452", nullptr, 0},
        {"categories differing in case are different categories", {},
            "INSERT INTO `Category` (`Category`) VALUES ('FOOD')", "", "SELECT COUNT(*) FROM `Category`", 4},
        {"a budget needs its meet", {}, "INSERT INTO `Budgets` (`MeetID`, `Category`) VALUES (9, 'Food')", "1452",
            nullptr, 0},
        {"a meet has one budget per category", {}, "INSERT INTO `Budgets` (`MeetID`, `Category`) VALUES (1, 'Food')",
            "1062", nullptr, 0},
        {"a transaction needs its meet", {}, "INSERT INTO `Transact` (`RecNo`, `MeetID`) VALUES (2, 9)", "1452",
            nullptr, 0},
        {"a transaction needs its category", {}, "INSERT INTO `Transact` (`RecNo`, `Category`) VALUES (2, 'Rent')",
            "1452", nullptr, 0},
        {"a transaction without meet or category is allowed", {}, "INSERT INTO `Transact` (`RecNo`) VALUES (2)", "",
            "SELECT COUNT(*) FROM `Transact`", 2},

        // Meets.
        {"a meet with budgets cannot be deleted", {"INSERT INTO `Budgets` (`MeetID`, `Category`) VALUES (3, 'Food')"},
            "DELETE FROM `Meets` WHERE `MeetID` = 3", "1451", nullptr, 0},
        {"a meet with coach attendance cannot be deleted",
            {"INSERT INTO `CoachAttend` (`MeetID`, `CoachID`) VALUES (3, 21)"},
            "DELETE FROM `Meets` WHERE `MeetID` = 3", "1451", nullptr, 0},
        {"a meet with transactions cannot be deleted", {"INSERT INTO `Transact` (`RecNo`, `MeetID`) VALUES (5, 3)"},
            "DELETE FROM `Meets` WHERE `MeetID` = 3", "1451", nullptr, 0},
        {"deleting a meet deletes its queued reports", {}, "DELETE FROM `Meets` WHERE `MeetID` = 3", "",
            "SELECT COUNT(*) FROM `ReportQueue`", 0},
        {"a queued report needs its meet", {}, "INSERT INTO `ReportQueue` (`MeetID`) VALUES (9)", "1452", nullptr, 0},
        {"a changed meet number reaches the office and panel rows", {},
            "UPDATE `Meets` SET `MeetID` = 2 WHERE `MeetID` = 1", "",
            "SELECT (SELECT COUNT(*) FROM `Budgets` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM `CoachAttend` WHERE "
            "`MeetID` = 2) + (SELECT COUNT(*) FROM `Transact` WHERE `MeetID` = 2) + (SELECT COUNT(*) FROM "
            "`JudgePanels` WHERE `MeetID` = 2)",
            5},
        {"a changed meet number of a queued report's meet reaches it", {},
            "UPDATE `Meets` SET `MeetID` = 4 WHERE `MeetID` = 3", "",
            "SELECT COUNT(*) FROM `ReportQueue` WHERE `MeetID` = 4", 1},

        // Judges and panels.
        {"a judge panel needs its judge", {},
            "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (1, 'S1', 2, 99)", "1452",
            nullptr, 0},
        {"a judge panel needs its meet", {},
            "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (9, 'S1', 2, 50)", "1452",
            nullptr, 0},
        {"a judge sits once per event of a session", {},
            "INSERT INTO `JudgePanels` (`MeetID`, `Session`, `EventNum`, `JudgeID`) VALUES (1, 'S1', 1, 50)", "1062",
            nullptr, 0},
        {"deleting a session deletes its panels", {}, "DELETE FROM `Sessions` WHERE `Session` = 'S2'", "",
            "SELECT COUNT(*) FROM `JudgePanels`", 1},
        {"a changed session name reaches its panels", {},
            "UPDATE `Sessions` SET `Session` = 'S9' WHERE `Session` = 'S2'", "",
            "SELECT COUNT(*) FROM `JudgePanels` WHERE `Session` = 'S9' AND `JudgeID` = 51", 1},
        {"deleting a judge deletes only that judge's panels", {}, "DELETE FROM `Judges` WHERE `JudgeID` = 51", "",
            "SELECT COUNT(*) FROM `JudgePanels` WHERE `JudgeID` = 50", 1},
        {"a changed judge number reaches the panels", {}, "UPDATE `Judges` SET `JudgeID` = 60 WHERE `JudgeID` = 50", "",
            "SELECT COUNT(*) FROM `JudgePanels` WHERE `JudgeID` = 60", 1},
        {"a duty is listed once", {}, "INSERT INTO `JudgeDuties` (`Duty`) VALUES ('Panel')", "1062", nullptr, 0},

        // Bonus, award, default age and roster rows.
        {"a second execution bonus row for an event group and level is refused", {},
            "INSERT INTO `JNBonus` (`EventID`, `Level`) VALUES (1, 'L5')", "1062", nullptr, 0},
        {"a bonus row needs its level in its own event group", {},
            "INSERT INTO `DBonus` (`EventID`, `Level`) VALUES (1, 'L9')", "1452", nullptr, 0},
        {"a second award row for an event group is refused", {}, "INSERT INTO `PartAwrd` (`EventID`) VALUES (1)",
            "1062", nullptr, 0},
        {"an award row needs its event group", {}, "INSERT INTO `PartAwrd` (`EventID`) VALUES (9)", "1452", nullptr, 0},
        {"a default age row needs its level", {},
            "INSERT INTO `DefAges` (`EventID`, `Level`, `AgeID`) VALUES (1, 'L9', 1)", "1452", nullptr, 0},
        {"deleting an event group deletes its awards, default ages and levels", {},
            "DELETE FROM `Events` WHERE `EventID` = 2", "",
            "SELECT (SELECT COUNT(*) FROM `PartAwrd` WHERE `EventID` = 2) + (SELECT COUNT(*) FROM `DefAges` WHERE "
            "`EventID` = 2) + (SELECT COUNT(*) FROM `Levels` WHERE `EventID` = 2)",
            0},
        {"an event group with roster entries cannot be deleted",
            {"INSERT INTO `Events` (`EventID`) VALUES (4)",
                "INSERT INTO `Levels` (`EventID`, `Level`) VALUES (4, 'R1')",
                "INSERT INTO `Roster` (`Events`, `Level`) VALUES (4, 'R1')"},
            "DELETE FROM `Events` WHERE `EventID` = 4", "1451", nullptr, 0},
        {"a level with roster entries cannot be deleted", {},
            "DELETE FROM `Levels` WHERE `EventID` = 1 AND `Level` = 'L4'", "1451", nullptr, 0},
        {"deleting a level deletes its default ages and bonus rows", {},
            "DELETE FROM `Levels` WHERE `EventID` = 1 AND `Level` = 'L5'", "",
            "SELECT (SELECT COUNT(*) FROM `DefAges` WHERE `EventID` = 1) + (SELECT COUNT(*) FROM `DBonus`) + (SELECT "
            "COUNT(*) FROM `JNBonus`)",
            0},
        {"a changed level name reaches default ages, bonus rows and the roster", {},
            "UPDATE `Levels` SET `Level` = CONCAT('X', `Level`) WHERE `EventID` = 1", "",
            "SELECT (SELECT COUNT(*) FROM `Roster` WHERE `Level` = 'XL4') + (SELECT COUNT(*) FROM `DefAges` WHERE "
            "`Level` = 'XL5') + (SELECT COUNT(*) FROM `DBonus` WHERE `Level` = 'XL5') + (SELECT COUNT(*) FROM "
            "`JNBonus` WHERE `Level` = 'XL5')",
            4},
        {"a changed event group number reaches awards, bonuses, default ages and the roster", {},
            "UPDATE `Events` SET `EventID` = 5 WHERE `EventID` = 1", "",
            "SELECT (SELECT COUNT(*) FROM `PartAwrd` WHERE `EventID` = 5) + (SELECT COUNT(*) FROM `DefAges` WHERE "
            "`EventID` = 5) + (SELECT COUNT(*) FROM `DBonus` WHERE `EventID` = 5) + (SELECT COUNT(*) FROM `JNBonus` "
            "WHERE `EventID` = 5) + (SELECT COUNT(*) FROM `Roster` WHERE `Events` = 5)",
            5},
        {"a roster entry needs its level", {}, "INSERT INTO `Roster` (`Events`, `Level`) VALUES (1, 'L9')", "1452",
            nullptr, 0},
        {"a roster entry needs its event group", {}, "INSERT INTO `Roster` (`Events`) VALUES (9)", "1452", nullptr, 0},
        {"a roster entry without an event group is allowed", {}, "INSERT INTO `Roster` (`Last_Name`) VALUES ('Cole')",
            "", "SELECT COUNT(*) FROM `Roster`", 2},
        {"renumbering rows are unique per meet and number", {},
            "INSERT INTO `Renumber` (`MeetID`, `Num`) VALUES (1, 101)", "1062", nullptr, 0},
        {"renumbering rows refer to no other table", {}, "INSERT INTO `Renumber` (`MeetID`, `Num`) VALUES (9, 1)", "",
            "SELECT COUNT(*) FROM `Renumber`", 2},
        {"a label format is listed once", {}, "INSERT INTO `Labels` (`ID`) VALUES ('5160')", "1062", nullptr, 0},
    };
    // The seed runs outside the per-case transactions and must fully succeed; its statements come
    // parents first (event groups before levels, meets before sessions, clubs before coaches),
    // since each child insert is checked against its parent.
    for (const char* s : seed)
        ASSERT_EQ(RunSql(db, s), "") << s;
    for (const Case& c : cases) {
        // Names the failing case in every message, since all cases share the same few assertions.
        SCOPED_TRACE(c.what);
        // ASSERT rather than EXPECT: without the transaction, the rollback below would undo
        // nothing and every later case would run on the leftovers of this one.
        ASSERT_EQ(RunSql(db, "START TRANSACTION"), "");
        // The setup rows are a premise of the case, so a failing one stops the test instead of
        // letting the action be judged against the wrong data.
        for (const QString& b : c.before)
            ASSERT_EQ(RunSql(db, b), "") << b.toStdString();
        // EXPECT, so a wrong outcome is reported and the loop still reaches the rollback and the
        // remaining cases. A refused statement leaves the transaction open, and the rollback
        // clears it all the same.
        EXPECT_EQ(RunSql(db, c.action), c.error);
        if (c.check) {
            // For a cascade case such as deleting session S2, the panel count must drop from the
            // seeded 2 to 1, the S1 panel of judge 50.
            EXPECT_EQ(ScalarSql(db, c.check).toInt(), c.expected);
        }
        // Undoes the setup, the action and any cascade, returning the tables to the seeded state
        // for the next case.
        ASSERT_EQ(RunSql(db, "ROLLBACK"), "");
    }
}

// Fields named like SQL keywords or holding a blank, the large text, the
// currency amounts and the auto-numbered tables, written and read back with
// bound values.
TEST_F(OfficeTablesDbTest, OddFieldsRoundTrip)
{
    // Parent rows for the tables below that refer to a meet or a category: Budgets and Transact
    // need meet 1 and category Food, ReportQueue needs meet 1. These plain inserts expect both
    // tables to be empty at the start of this test.
    ASSERT_EQ(RunSql(db, "INSERT INTO `Meets` (`MeetID`) VALUES (1)"), "");
    ASSERT_EQ(RunSql(db, "INSERT INTO `Category` (`Category`) VALUES ('Food')"), "");
    // Twelve characters repeated 10000 times gives 120000 characters, well past the 65535-byte
    // limit of a plain TEXT column, so Message must be stored in a larger type to come back whole.
    const QString longText = QString("Dear coach, ").repeated(10000); // beyond 64 KB
    // One row to write: field names and values pair up by position, so both lists must have the
    // same length and order.
    struct Case {
        const char* table;
        QStringList fields;
        QVariantList values;
    };
    // Each table appears once, so each ends up with exactly one row. Desc, Order and Option are
    // SQL keywords and Age Division holds a blank. The currency amounts go in as strings and are
    // compared as strings, so four decimal places must survive exactly; the 1024- and
    // 400-character strings fill ReportQueue's Option and Queue to the lengths the builder test
    // gives them. The quote inside the label description travels as a bound value, not as SQL
    // text.
    const Case cases[] = {
        {"Labels", {"ID", "Desc", "LabelHeight", "Landscape"}, {"5160", "Address 1\"", 1.0, true}},
        {"Renumber", {"MeetID", "Num", "Age Division", "Order"}, {1, 7, "Junior A", 3}},
        {"ReportQueue", {"MeetID", "Option", "Queue"}, {1, QString(1024, 'o'), QString(400, 'q')}},
        {"Triggers", {"MeetID", "TrigerType", "CompNum"}, {1, 2, 101}},
        {"EmailTemplates", {"Name", "Message"}, {"Entry", longText}},
        {"Budgets", {"MeetID", "Category", "Budget"}, {1, "Food", "1234.5678"}},
        {"Transact", {"RecNo", "MeetID", "Category", "Amount", "Memo"}, {1, 1, "Food", "-12.3456", "Pizza"}},
        {"Countries", {"Country", "FullCountry"}, {"USA", "United States"}},
        {"States", {"State", "FullState", "APState"}, {"MN", "Minnesota", "Minn."}},
        {"LabelSetup", {"LabelType", "LabelID", "LabelFont"}, {1, "5160", "Arial"}},
    };
    for (const Case& c : cases) {
        // Failures name the table being written.
        SCOPED_TRACE(c.table);
        // Each field name is quoted before it enters the statement text, since names such as Order
        // or Age Division cannot stand bare in SQL.
        QStringList columns;
        for (const QString& f : c.fields)
            columns << QuoteIdentifier(f);
        QSqlQuery insert(db);
        // One question-mark placeholder per field; for Renumber's four fields the statement ends
        // in VALUES (?, ?, ?, ?).
        ASSERT_TRUE(insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QuoteIdentifier(c.table), columns.join(", "), QStringList(c.fields.size(), "?").join(", "))));
        // Positional binding: the nth value fills the nth placeholder, which is why values must
        // follow the order of fields.
        for (const QVariant& v : c.values)
            insert.addBindValue(v);
        // The server's reason for a refused insert goes into the failure message.
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

        QSqlQuery select(db);
        // Reads the same columns in the same order they were written, so value(i) below lines up
        // with fields[i] and values[i].
        ASSERT_TRUE(
            select.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(", "), QuoteIdentifier(QString(c.table)))))
            << select.lastError().text().toStdString();
        // The insert must have produced a row to read back.
        ASSERT_TRUE(select.next());
        for (int i = 0; i < c.fields.size(); ++i) {
            SCOPED_TRACE(c.fields[i].toStdString());
            const QVariant got = select.value(i);
            // The comparison follows the type of the value written. Booleans and doubles are
            // compared as doubles, so a Landscape of true passes when the server returns 1 and a
            // LabelHeight of 1.0 passes whatever numeric form comes back. Ints are compared as
            // ints; everything else, including the currency strings and the long message, is
            // compared as text, which keeps exact digits and gives readable output.
            if (c.values[i].typeId() == QMetaType::Bool || c.values[i].typeId() == QMetaType::Double)
                EXPECT_EQ(got.toDouble(), c.values[i].toDouble());
            else if (c.values[i].typeId() == QMetaType::Int)
                EXPECT_EQ(got.toInt(), c.values[i].toInt());
            else
                EXPECT_EQ(got.toString().toStdString(), c.values[i].toString().toStdString());
        }
        // Since each table was written once, a second row would mean the insert landed twice or
        // the table was not empty.
        EXPECT_FALSE(select.next()) << "one row";
    }
}

// Two inserts into each auto-numbered table must receive record numbers 1 and 2, matching the
// auto-increment seed of 1 that the builder tests check on every dictionary.
TEST_F(OfficeTablesDbTest, AutoNumberedTablesStartAtOne)
{
    // Meet 1 is the parent that ReportQueue's meet reference needs; the Triggers rows use the same
    // meet number.
    ASSERT_EQ(RunSql(db, "INSERT INTO `Meets` (`MeetID`) VALUES (1)"), "");
    // Each case names an insert that leaves the auto-numbered column to the server, and the table
    // and column to read it back from.
    const struct {
        const char* insert;
        const char* table;
        const char* column;
    } cases[] = {
        {"INSERT INTO `Roster` (`Last_Name`) VALUES ('Berg')", "Roster", "RecID"},
        {"INSERT INTO `ReportQueue` (`MeetID`) VALUES (1)", "ReportQueue", "RecID"},
        {"INSERT INTO `Triggers` (`MeetID`, `TimeStamp`) VALUES (1, NOW(3))", "Triggers", "RecID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The same insert runs twice; no unique key of these tables covers the supplied values, so
        // both rows are accepted and take the next two numbers.
        ASSERT_EQ(RunSql(db, c.insert), "");
        ASSERT_EQ(RunSql(db, c.insert), "");
        // The record numbers come back as one comma-joined string, so only the exact text 1,2
        // passes; a different first number or a gap between the two fails.
        EXPECT_EQ(ScalarSql(db, QStringLiteral("SELECT GROUP_CONCAT(`%1` ORDER BY 1) FROM `%2`").arg(c.column, c.table))
                      .toString(),
            "1,2");
    }
}
