// The meetdb tool as a user runs it, against the throwaway MariaDB.
#include "support/testdb.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using orvane::test::ScratchDatabase;
using orvane::test::testDb;

namespace {

// Outcome of one meetdb run; code stays -1 when the run timed out or did not end normally, and out
// and err then hold only what could be read.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built tool at MEETDB_PATH and waits up to 60 seconds. A timeout records a non-fatal
// failure and returns the default Result; a crash yields code -1 rather than a meaningless exit
// code.
Result meetdb(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(MEETDB_PATH), arguments);
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "meetdb did not finish";
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError())};
}

// Points meetdb at the option file of the test server, so every connection detail comes from that
// file.
QString defaults()
{
    return QStringLiteral("--defaults-file=") + testDb().optionFile;
}

} // namespace

TEST(Meetdb, HelpDocumentsTheCommands)
{
    // Help needs no server, so this test runs without ORVANE_REQUIRE_TESTDB.
    const Result r = meetdb({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"create", "sample", "score", "--defaults-file", "--replace", "--version"})
        EXPECT_TRUE(r.out.contains(word)) << word;
}

TEST(Meetdb, CreatesFillsAndQueues)
{
    ORVANE_REQUIRE_TESTDB();
    ScratchDatabase scratch("mdb");
    const QString database = QStringLiteral("--database=") + scratch.name();

    // ScratchDatabase has already created the database, so a plain create must refuse with exit
    // code 1.
    Result r = meetdb({defaults(), database, "create"});
    EXPECT_EQ(r.code, 1) << "the scratch database exists already";
    EXPECT_TRUE(r.err.contains("already exists")) << r.err.toStdString();

    // The version is given in hex and printed as dotted bytes: 0x05, 0x0A, 0x04, 0x00 become
    // 5.10.4.0.
    r = meetdb({defaults(), database, "create", "--replace", "--version=0x050A0400"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("5.10.4.0"));

    r = meetdb({defaults(), database, "sample"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    r = meetdb({defaults(), database, "score", "--meet=1", "--group=1", "--event=2", "--session=1", "--num=101",
        "--first=Emma", "--last=Lopez", "--level=4", "--score=9.35", "--judges=9.3,9.4", "--start=10", "--bscore=8.85",
        "--dbonus=-99", "--ebonus=0", "--time=2024-03-16T10:20:00"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "1");

    QSqlDatabase db = scratch.connect();
    QSqlQuery q(db);
    // One row checks three things: the stored version, that sample added at least 40 gymnasts, and
    // the queued score, where Judge2 is the second value of --judges and DT comes back with
    // milliseconds.
    ASSERT_TRUE(q.exec("SELECT (SELECT Version FROM DBVersion), (SELECT COUNT(*) FROM Gymnasts), "
                       "(SELECT CONCAT(Num, ' ', LName, ' ', Score, ' ', Judge2, ' ', DT) FROM ScoreQueue)"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toUInt(), 0x050A0400u);
    EXPECT_GE(q.value(1).toInt(), 40);
    EXPECT_EQ(q.value(2).toString(), "101 Lopez 9.35 9.4 2024-03-16 10:20:00.000");
}

TEST(Meetdb, ListsTablesAndPrintsTheSchemaWithoutAServer)
{
    // Neither tables nor schema gets a --defaults-file, so both must work without connecting; the
    // schema holds one CREATE TABLE per listed table.
    Result r = meetdb({"tables"});
    EXPECT_EQ(r.code, 0);
    const QStringList tables = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(tables.size(), 38);
    EXPECT_EQ(tables.first(), "Category");
    EXPECT_EQ(tables.last(), "Triggers");
    r = meetdb({"schema"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.count("CREATE TABLE"), 38);
    EXPECT_TRUE(r.out.contains("CREATE TRIGGER `Levels$AfterUpdate`"));
}

// Every failure is one line on stderr and a non-zero exit code.
TEST(Meetdb, FailuresAreOneClearLine)
{
    ORVANE_REQUIRE_TESTDB();
    // The option file aims at port 1 of localhost, where nothing listens, and carries a password
    // that must never appear in the error text.
    QTemporaryDir dir;
    const QString badPort = dir.filePath("bad.cnf");
    {
        QFile f(badPort);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[client]\nhost=127.0.0.1\nport=1\nuser=nobody\npassword=Hidden123\n");
    }
    // Exit code 2 is expected for mistakes in the arguments and 1 for a file, server or database
    // that fails.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{}, 2, "no command"},
        {{"frobnicate", defaults()}, 2, "unknown command"},
        {{"create"}, 2, "--defaults-file"},
        {{"create", "--defaults-file=/nonexistent/my.cnf"}, 1, "cannot read the option file"},
        {{"create", "--defaults-file=" + badPort}, 1, "cannot connect to the server"},
        {{"sample", defaults(), "--database=no_such_meet_db"}, 1, "Unknown database"},
        {{"create", defaults(), "--database=bad name"}, 2, "not a valid database name"},
        {{"create", defaults(), "--version=zz"}, 2, "not a version"},
        {{"sample", defaults(), "--replace"}, 2, "does not belong"},
        {{"score", defaults(), "--meet=1"}, 2, "--group"},
        {{"score", defaults(), "--meet=one", "--group=1", "--event=1", "--session=1"}, 2, "whole number"},
        {{"score", defaults(), "--meet=1", "--group=1", "--event=1", "--session=1", "--judges=1,2,3,4,5,6,7,8"}, 2,
            "at most 7"},
        {{"--bogus"}, 2, "bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = meetdb(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.startsWith("meetdb: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // Exactly one newline means the error is a single line.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Hidden123"));
    }
}

TEST(Meetdb, MeetDatabasesCreatedAtOnceCanAllBeDropped)
{
    // Several creators at once on one server (tests, demos) must leave no
    // stray files that keep a database from being dropped. Four are enough
    // to overlap; each creation takes its turn at the triggers.
    ORVANE_REQUIRE_TESTDB();
    // The vectors keep every scratch database alive until the test ends, after all creators have
    // finished.
    std::vector<std::unique_ptr<ScratchDatabase>> scratches;
    std::vector<std::unique_ptr<QProcess>> creators;
    // All four processes start before any is waited on, so their creations overlap.
    for (int i = 0; i < 4; ++i) {
        scratches.push_back(std::make_unique<ScratchDatabase>("par"));
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(MEETDB_PATH),
            {defaults(), QStringLiteral("--database=") + scratches.back()->name(), "create", "--replace"});
        creators.push_back(std::move(p));
    }
    for (auto& p : creators) {
        // Each creator gets up to 100 seconds, since they contend for the same server.
        ASSERT_TRUE(p->waitForFinished(100000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    // Each scratch database is dropped (and checked) as it goes.
}
