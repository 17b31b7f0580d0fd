#pragma once
// Access to the throwaway MariaDB server that CTest starts for the tests
// (tools/testdb/testdb.sh). Tests that need it call ORVANE_REQUIRE_TESTDB()
// first: without a server they are skipped with the reason.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orvane::test {

struct TestDbInfo {
    QString dir;        // the server's folder
    QString optionFile; // MySQL option file, group [client]
    QString host;       // always 127.0.0.1
    int port = 0;
    QString user;
    QString password;
};

// True when the server is up; otherwise `why` says what is missing.
bool testDbAvailable(QString* why = nullptr);
// The server's coordinates (valid only when testDbAvailable()).
const TestDbInfo& testDb();

// Opens a QMYSQL connection named `connectionName` to `database` (empty: no
// default database). Fails the calling test (ADD_FAILURE) when it cannot.
QSqlDatabase openTestConnection(const QString& connectionName, const QString& database = {});

// A database of its own for one test, with a unique name, dropped (with
// everything in it) when the object goes.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& prefix = QStringLiteral("t"));
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const QString& name() const { return name_; }
    // A connection to this database under a unique connection name.
    QSqlDatabase connect();

private:
    QString name_;
    QStringList connections_;
};

} // namespace orvane::test

#define ORVANE_REQUIRE_TESTDB()                                                      \
    do {                                                                             \
        QString orvaneWhy_;                                                          \
        if (!::orvane::test::testDbAvailable(&orvaneWhy_))                           \
            GTEST_SKIP() << "throwaway MariaDB unavailable: " << orvaneWhy_.toStdString(); \
    } while (0)
