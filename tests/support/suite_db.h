#pragma once
// A scratch database shared by every test of one suite, for suites whose
// set-up is too slow to repeat per test (creating every meet table takes a
// while): the suite's first test makes it, each test resets what it needs,
// and it is dropped when the suite ends. Skipped, like every database test,
// without the throwaway server.
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvane::test {

// `Suite` is the fixture itself (class MyTest : public SuiteDbTest<MyTest>),
// so each suite has a database of its own.
template<typename Suite> class SuiteDbTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        suiteDb = QSqlDatabase();
        scratch.reset();
    }

    // The suite's database: made under `prefix` and handed to `prepare` by
    // the first call, the same one afterwards. Call it from SetUp and return
    // when it failed (HasFatalFailure()).
    static void OpenSuiteDb(const QString& prefix, const std::function<void(QSqlDatabase&)>& prepare)
    {
        if (scratch)
            return;
        scratch = std::make_unique<ScratchDatabase>(prefix);
        suiteDb = scratch->connect();
        ASSERT_TRUE(suiteDb.isOpen());
        prepare(suiteDb);
    }

    // Closes a connection of the test's own and forgets its name.
    static void CloseConnection(QSqlDatabase& db)
    {
        if (!db.isValid())
            return;
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    static inline std::unique_ptr<ScratchDatabase> scratch;
    static inline QSqlDatabase suiteDb;
};

} // namespace orvane::test
