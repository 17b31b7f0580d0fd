// A statement on a connection of its own that does not hold its caller, on
// the throwaway MariaDB.
#include "database/background_statement.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace orvane::test {
namespace {

// Milliseconds to wait for an answer that must come, however busy the
// machine.
constexpr int Generous = 60000;

using Rows = std::vector<std::vector<std::int64_t>>;

// Each case gets a fresh scratch database with table t holding rows (1, 'Ärger'), (2, 'b') and (3,
// 'c'); db is the caller's connection, and other is a second one that only lockTable opens.
class BackgroundStatementTest : public ::testing::Test {
public: // the cases' steps reach them
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        scratch = std::make_unique<ScratchDatabase>(QStringLiteral("bg"));
        db = scratch->connect();
        ASSERT_TRUE(db.isOpen());
        exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB"));
        // Row 1's name is bound rather than written into the text, so the non-ASCII value reaches
        // the server as a value; the first case's second query looks it up again.
        exec(QStringLiteral("INSERT INTO t VALUES (1, ?), (2, 'b'), (3, 'c')"), {QStringLiteral("Ärger")});
        // Checked last, once the table exists, so every case can start a statement right away.
        ASSERT_TRUE(BackgroundStatement::Available(db));
    }
    void TearDown() override
    {
        // The connection handles are dropped before the scratch is reset, so none still refers to
        // it when it goes.
        other = {};
        db = {};
        scratch.reset();
    }

    // Runs sql prepared, with values bound in order, on `on` when that is valid and on db
    // otherwise. Failures are EXPECTs, not ASSERTs, so the query is returned either way and the
    // case goes on.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}, QSqlDatabase on = {})
    {
        QSqlQuery q(on.isValid() ? on : db);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }
    std::int64_t scalar(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = exec(sql, values);
        // Gives -1 when the query returned no row, a value no COUNT(*) can give.
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    // Another program's connection holding `LOCK TABLES t WRITE`.
    void lockTable()
    {
        other = scratch->connect();
        // A WRITE lock held by another session makes any background statement on t wait for it.
        exec(QStringLiteral("LOCK TABLES t WRITE"), {}, other);
    }
    void unlockTable() { exec(QStringLiteral("UNLOCK TABLES"), {}, other); }
    // Whether the server still has connection `id`, waiting up to Generous
    // for it to go.
    bool connectionGoes(std::int64_t id)
    {
        QElapsedTimer waited;
        waited.start();
        // Polls the process list with no pause until the id is absent, then returns true; returns
        // false once Generous milliseconds pass with it still there.
        while (waited.elapsed() < Generous) {
            if (scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE id = ?"), {qint64(id)}) == 0)
                return true;
        }
        return false;
    }

    std::unique_ptr<ScratchDatabase> scratch;
    QSqlDatabase db;
    QSqlDatabase other;
};

TEST_F(BackgroundStatementTest, RunsWithBoundValuesOnAConnectionOfItsOwnInTheSameDatabase)
{
    BackgroundStatement st(db, 1);
    const QString hostile = QStringLiteral("b'; DROP TABLE t; --");
    // The hostile text is a bound value: id >= 2 gives ids 2 and 3, neither name equals that text,
    // so both rows come back, and the count of 3 at the end shows t was not dropped.
    st.start(QStringLiteral("SELECT id, CONNECTION_ID() FROM t WHERE id >= ? AND name <> ? ORDER BY id"),
        {2, hostile});
    ASSERT_TRUE(st.finish(Generous));
    EXPECT_EQ(st.failure().toStdString(), "");
    ASSERT_EQ(st.rows().size(), 2u);
    const std::int64_t own = st.rows()[0][1];
    // The statement's connection id differs from the caller's, so it ran on a connection of its
    // own.
    EXPECT_NE(own, scalar(QStringLiteral("SELECT CONNECTION_ID()")));
    EXPECT_EQ(st.rows(), (Rows {{2, own}, {3, own}}));

    // Again, on the same connection: a text beyond ASCII goes as the server
    // stores it, and a null reads as 0.
    st.start(QStringLiteral("SELECT COUNT(*), NULL, CONNECTION_ID() FROM t WHERE name = ?"), {QStringLiteral("Ärger")});
    ASSERT_TRUE(st.finish(Generous));
    EXPECT_EQ(st.failure().toStdString(), "");
    // COUNT(*) finds the one row named Ärger, NULL reads as 0, and `own` again shows the second
    // start reused the same connection.
    EXPECT_EQ(st.rows(), (Rows {{1, 0, own}}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")), 3);
}

TEST_F(BackgroundStatementTest, TheCallerGoesOnWhileTheServerIsHeldAndTakesTheRowsAfter)
{
    lockTable();
    // With 3600 as the second argument the statement waits out the lock; with 1, as in the failure
    // cases, a held lock ends in error 1205.
    BackgroundStatement st(db, 3600);
    st.start(QStringLiteral("SELECT COUNT(*) FROM t WHERE id > ?"), {0});
    // start() has returned while the server cannot have answered, and the
    // statement is on the server, waiting for the lock, without the caller
    // driving it.
    EXPECT_TRUE(st.running());
    QElapsedTimer waited;
    waited.start();
    bool onServer = false;
    // The LIKE pattern ends in %, so whatever the process list shows after "id > " matches;
    // exactly one such entry is expected.
    while (!onServer && waited.elapsed() < Generous)
        onServer = scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist"
                                         " WHERE db = DATABASE() AND info LIKE 'SELECT COUNT(*) FROM t WHERE id > %'"))
            == 1;
    EXPECT_TRUE(onServer);
    // A zero wait returns false at once while the lock still holds, and the statement keeps
    // running.
    EXPECT_FALSE(st.finish(0));
    EXPECT_TRUE(st.running());
    // The caller's own connection is free meanwhile.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 40 + 2")), 42);
    unlockTable();
    ASSERT_TRUE(st.finish(Generous));
    EXPECT_FALSE(st.running());
    EXPECT_EQ(st.failure().toStdString(), "");
    EXPECT_EQ(st.rows(), (Rows {{3}}));
}

TEST_F(BackgroundStatementTest, FailuresAreSaidAndTheNextStartConnectsAgain)
{
    struct Case {
        const char* name;
        std::function<void(BackgroundStatementTest&, std::int64_t connection)> meanwhile;
        QString sql;
        const char* said; // part of the failure
    };
    // Each case first runs a statement to learn its connection id, lets the fault act, then
    // expects the failure text, no rows, that connection gone, and a working new connection on the
    // next start.
    const Case cases[] = {
        {"another program's lock outlasts the lock wait", [](BackgroundStatementTest& t, std::int64_t) { t.lockTable(); },
            QStringLiteral("SELECT COUNT(*) FROM t WHERE id > ?"), "(1205)"},
        {"the connection is killed",
            [](BackgroundStatementTest& t, std::int64_t id) {
                // Killed from the caller's connection; only the "(20" prefix is checked below, so
                // any client code beginning with 20 passes.
                t.exec(QStringLiteral("KILL %1").arg(id));
                ASSERT_TRUE(t.connectionGoes(id));
            },
            QStringLiteral("SELECT COUNT(*) FROM t WHERE id > ?"), "(20"},
        {"a statement the server refuses", [](BackgroundStatementTest&, std::int64_t) {},
            QStringLiteral("SELEC COUNT(*) FROM t WHERE id > ?"), "(1064)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Second argument 1, so the lock case fails after a short lock wait instead of hanging.
        BackgroundStatement st(db, 1);
        st.start(QStringLiteral("SELECT CONNECTION_ID()"), {});
        ASSERT_TRUE(st.finish(Generous));
        ASSERT_EQ(st.rows().size(), 1u);
        const std::int64_t first = st.rows()[0][0];

        c.meanwhile(*this, first);
        st.start(c.sql, {0});
        ASSERT_TRUE(st.finish(Generous));
        EXPECT_NE(st.failure().indexOf(QLatin1String(c.said)), -1) << st.failure().toStdString();
        EXPECT_TRUE(st.rows().empty());
        // The failed connection is closed, not left on the server.
        EXPECT_TRUE(connectionGoes(first));
        // Only the lock case opened other; it is reset at the end of each round, so the next case
        // finds it invalid.
        if (other.isValid())
            unlockTable();

        // id > 1 counts rows 2 and 3, hence 2, and it must run on a connection id other than the
        // failed one.
        st.start(QStringLiteral("SELECT COUNT(*), CONNECTION_ID() FROM t WHERE id > ?"), {1});
        ASSERT_TRUE(st.finish(Generous));
        EXPECT_EQ(st.failure().toStdString(), "");
        ASSERT_EQ(st.rows().size(), 1u);
        EXPECT_EQ(st.rows()[0][0], 2);
        EXPECT_NE(st.rows()[0][1], first);
        other = {};
    }
}

TEST_F(BackgroundStatementTest, AbandoningARunningStatementClosesItsConnection)
{
    BackgroundStatement st(db, 3600);
    st.start(QStringLiteral("SELECT CONNECTION_ID()"), {});
    ASSERT_TRUE(st.finish(Generous));
    ASSERT_EQ(st.rows().size(), 1u);
    const std::int64_t first = st.rows()[0][0];
    lockTable();
    st.start(QStringLiteral("SELECT COUNT(*) FROM t WHERE id > ?"), {0});
    EXPECT_TRUE(st.running());
    // Abandoning must end running() at once and, checked next, drop the connection held up by the
    // lock.
    st.abandon();
    EXPECT_FALSE(st.running());
    EXPECT_TRUE(connectionGoes(first));
    unlockTable();

    // The same object, started again after abandon, connects anew and reads all three rows.
    st.start(QStringLiteral("SELECT COUNT(*) FROM t WHERE id > ?"), {0});
    ASSERT_TRUE(st.finish(Generous));
    EXPECT_EQ(st.failure().toStdString(), "");
    EXPECT_EQ(st.rows(), (Rows {{3}}));
}

} // namespace
} // namespace orvane::test
