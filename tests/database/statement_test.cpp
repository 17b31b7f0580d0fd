// One statement type over every way a statement reaches the server: the
// same rows and the same failures whichever way it goes, run again with new
// values as often as needed.
#include "database/statement.h"
#include "platform/errors.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace orvane::test {
namespace {

// Each PathCase is one instantiation of StatementTest, and its name labels the generated tests.
struct PathCase {
    const char* name;
    RowPath path;
    // Passed to LimitStatements in options(). Only PreparedOnceWithALimit uses a nonzero value.
    int limitSeconds; // for PreparedOnce: bounded through the non-blocking calls
    // The value Statement::BinaryResults is expected to report for this path. It also picks the
    // score value the select test expects.
    bool binary; // the client library's binary results
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// PreparedOnce appears twice, differing only in limitSeconds.
const PathCase Paths[] = {
    {"Fastest", RowPath::Fastest, 0, true},
    {"ThroughQt", RowPath::ThroughQt, 0, false},
    {"PreparedOnce", RowPath::PreparedOnce, 0, true},
    {"PreparedOnceWithALimit", RowPath::PreparedOnce, 30, true},
};

class StatementTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        // Every test gets its own scratch database and a table t created as plain text, whichever
        // path the parameter picks.
        scratch = std::make_unique<ScratchDatabase>(QStringLiteral("st"));
        db = scratch->connect();
        ASSERT_TRUE(db.isOpen());
        // DDL goes as plain text.
        Statement(db, QStringLiteral("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
                                     "score FLOAT, note VARCHAR(5) NULL)"),
            QStringLiteral("create"), RowPath::PlainText)
            .exec();
    }
    void TearDown() override
    {
        // The connection handle is dropped before the scratch database it points at is destroyed.
        db = {};
        scratch.reset();
    }

    StatementOptions options() const
    {
        // Each statement gets its own options from the parameter's path, with a limit from
        // LimitStatements.
        StatementOptions o(GetParam().path);
        o.limit = LimitStatements(db, GetParam().limitSeconds);
        return o;
    }

    std::unique_ptr<ScratchDatabase> scratch;
    QSqlDatabase db;
};

TEST_P(StatementTest, RunsAgainWithNewValuesAndReadsTheSameRowsEveryWay)
{
    EXPECT_EQ(Statement::BinaryResults(db, GetParam().path), GetParam().binary);

    Statement insert(db, QStringLiteral("INSERT INTO t (name, score) VALUES (?, ?)"), QStringLiteral("insert"), options());
    // The umlaut checks that non-ASCII text makes the round trip, and 9.0875 goes into a FLOAT
    // column.
    insert.exec({QStringLiteral("Ärger"), 9.0875});
    EXPECT_EQ(insert.rowsAffected(), 1);
    // Running the same statement again yields the next AUTO_INCREMENT id: 1, then 2.
    EXPECT_EQ(insert.lastInsertId().toLongLong(), 1);
    // An INSERT produces no result rows, so next() is false right away.
    EXPECT_FALSE(insert.next()); // no rows
    insert.exec({QStringLiteral("b"), 8.5});
    EXPECT_EQ(insert.lastInsertId().toLongLong(), 2);

    Statement select(db,
        QStringLiteral("SELECT id, name, score AS Score, note FROM t WHERE id >= ? ORDER BY id"),
        QStringLiteral("select"), options());
    // The same statement runs three times. From 1 it reads ids 1 and 2, from 2 it reads id 2, and
    // from 3 it reads nothing.
    for (int from : {1, 2, 3}) {
        select.exec({from});
        // Column lookup by name ignores case: SCORE finds the alias Score at index 2. An unknown
        // name gives -1.
        EXPECT_EQ(select.column(QStringLiteral("SCORE")), 2);
        EXPECT_EQ(select.column(QStringLiteral("absent")), -1);
        std::vector<qint64> ids;
        while (select.next()) {
            ids.push_back(select.integer(0));
            // Note is never set, so it reads as NULL, and text() gives empty text for it.
            EXPECT_TRUE(select.isNull(3));
            EXPECT_EQ(select.text(3), QString());
            if (select.integer(0) == 1) {
                EXPECT_EQ(select.text(1), QStringLiteral("Ärger"));
                // The stored single with binary results, its six-digit text
                // through Qt's driver.
                EXPECT_EQ(select.real(2), GetParam().binary ? double(9.0875f) : 9.0875);
                // These report whether the value arrived in binary form, which must match the
                // path's binary flag.
                EXPECT_EQ(select.binaryReal(2), GetParam().binary);
                EXPECT_EQ(select.binaryInteger(0), GetParam().binary);
            }
        }
        std::vector<qint64> expected;
        // Expected ids run from the bound up to 2, the last inserted id.
        for (qint64 id = from; id <= 2; ++id)
            expected.push_back(id);
        EXPECT_EQ(ids, expected) << "from " << from;
    }
}

TEST_P(StatementTest, FailuresAreDatabaseErrorsWithTheServersCode)
{
    try {
        // The statement is named absent, so the message starts with that name. code() is 0, while
        // nativeCode() carries the server's error number as text.
        Statement missing(db, QStringLiteral("SELECT x FROM absent WHERE x = ?"), QStringLiteral("absent"), options());
        missing.exec({1});
        FAIL() << "a missing table answered";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), 0);
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1146"));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("absent: "))) << e.message().toStdString();
    }
    Statement insert(db, QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"), QStringLiteral("insert"), options());
    // Id 5 is stored first, so running again with 5 must fail with the server's duplicate-key
    // code.
    insert.exec({5, QStringLiteral("a")});
    try {
        insert.exec({5, QStringLiteral("b")});
        FAIL() << "a duplicate key was stored";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1062"));
    }
    // The statement goes on after its failure.
    insert.exec({6, QStringLiteral("c")});
    EXPECT_EQ(insert.rowsAffected(), 1);
}

// Test names take the case's name, for example
// Paths/StatementTest.FailuresAreDatabaseErrorsWithTheServersCode/Fastest.
INSTANTIATE_TEST_SUITE_P(
    Paths, StatementTest, ::testing::ValuesIn(Paths), [](const auto& info) { return std::string(info.param.name); });

// The local SQLite copy: a statement run once goes through SQLite's own API,
// and runs again with new values like the others.
TEST(StatementOnSqlite, RunsAgainWithNewValuesEitherWay)
{
    // A named connection keeps this test apart from the default connection, and it can be removed
    // by name at the end.
    const QString name = QStringLiteral("statement_test_sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // An in-memory database lives only as long as its connection, so no file is left behind.
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        Statement(db, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL)"), QString(),
            RowPath::PlainText)
            .exec();
        Statement insert(db, QStringLiteral("INSERT INTO t (id, name, score) VALUES (?, ?, ?)"), QString(),
            RowPath::Fastest);
        // Ids are given explicitly, so lastInsertId must equal each id on every run of the one
        // insert.
        for (int id : {1, 2, 3}) {
            insert.exec({id, QStringLiteral("n%1").arg(id), id + 0.5});
            EXPECT_EQ(insert.rowsAffected(), 1);
            EXPECT_EQ(insert.lastInsertId().toLongLong(), id);
        }
        // Each path runs the same select, first from 2, which gives ids 2 and 3, then again from
        // 1, which gives 1, 2 and 3. So the count is 4 - from.
        for (RowPath path : {RowPath::Fastest, RowPath::ThroughQt, RowPath::PreparedOnce}) {
            Statement select(db, QStringLiteral("SELECT id, name, score FROM t WHERE id >= ? ORDER BY id"), QString(),
                path);
            for (int from : {2, 1}) {
                select.exec({from});
                qint64 count = 0;
                while (select.next()) {
                    ++count;
                    EXPECT_EQ(select.text(1), QStringLiteral("n%1").arg(select.integer(0)));
                    // Each score is id + 0.5, which a double holds exactly, so equality is safe on
                    // every path.
                    EXPECT_EQ(select.real(2), double(select.integer(0)) + 0.5);
                }
                EXPECT_EQ(count, 4 - from) << "path " << int(path) << " from " << from;
            }
        }
    }
    // Runs only after the scope has closed, once nothing still uses the connection.
    QSqlDatabase::removeDatabase(name);
}

} // namespace
} // namespace orvane::test
