#pragma once
// A scratch database on the throwaway MariaDB holding the whole meet format,
// and two small SQL helpers for tests that check what the server accepts.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace orvane::test {

// Runs `sql`; returns the server's error number (or the driver's text when it
// has none), or an empty string when it succeeded.
inline QString RunSql(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return {};
    return q.lastError().nativeErrorCode().isEmpty() ? q.lastError().text() : q.lastError().nativeErrorCode();
}

// The first column of the first row of `sql`; fails the test when there is none.
inline QVariant ScalarSql(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}

// Makes `scratch`, a database of its own named after `prefix`, with every
// meet table and one DBVersion row, and connects `db` to it. For a test's
// SetUp after ORVANE_REQUIRE_TESTDB(); return when it failed
// (HasFatalFailure()).
inline void OpenMeetScratch(const QString& prefix, std::unique_ptr<ScratchDatabase>& scratch, QSqlDatabase& db)
{
    scratch = std::make_unique<ScratchDatabase>(prefix);
    db = scratch->connect();
    ASSERT_TRUE(db.isOpen());
    ASSERT_NO_THROW(CreateMeetTables(db, DatabaseVersion));
}

// A test with an empty meet database of its own (all tables, one DBVersion
// row); skipped when the throwaway server is not there.
class MeetDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        OpenMeetScratch(QStringLiteral("meet"), scratch, db);
    }
    std::unique_ptr<ScratchDatabase> scratch;
    QSqlDatabase db;
};

} // namespace orvane::test
