/*
 * The server's coordinates are read once, on first use, from the folder named by ORVANE_TESTDB_DIR
 * or the built-in default. The outcome, whether good or with a reason, is kept for the rest of the
 * program. ScratchDatabase creates a uniquely named database through a short-lived admin
 * connection and hands out numbered connections to it. On destruction it closes those connections,
 * then drops the database through another admin connection.
 */
#include "support/testdb.h"

#include "database/meet_schema.h"
#include "platform/errors.h"
#include "platform/mysql_option_file.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace orvane::test {

namespace {

QString serverDir()
{
    const QString fromEnv = qEnvironmentVariable("ORVANE_TESTDB_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(ORVANE_TESTDB_DIR) : fromEnv;
}

struct Loaded {
    TestDbInfo info;
    bool ok = false;
    QString why;
};

Loaded load()
{
    Loaded l;
    l.info.dir = serverDir();
    // An `unavailable` file in the folder makes the server count as absent, with its trimmed text
    // as the reason. It is checked before the option file.
    QFile unavailable(l.info.dir + QStringLiteral("/unavailable"));
    if (unavailable.open(QIODevice::ReadOnly)) {
        l.why = QString::fromLocal8Bit(unavailable.readAll()).trimmed();
        return l;
    }
    l.info.optionFile = l.info.dir + QStringLiteral("/client.cnf");
    if (!QFile::exists(l.info.optionFile)) {
        l.why = QStringLiteral("no server in %1 (run the tests through ctest, which starts it)").arg(l.info.dir);
        return l;
    }
    // ReadClientOptions reports a bad file by throwing AppError, whose message becomes the reason.
    try {
        const ClientOptions o = ReadClientOptions(l.info.optionFile);
        l.info.host = o.host;
        l.info.port = o.port;
        l.info.user = o.user;
        l.info.password = o.password;
    } catch (const AppError& e) {
        l.why = e.message();
        return l;
    }
    // A port of 0 or below, or an empty user, counts as unavailable even when the file parsed.
    if (l.info.port <= 0 || l.info.user.isEmpty()) {
        l.why = QStringLiteral("incomplete option file %1").arg(l.info.optionFile);
        return l;
    }
    l.ok = true;
    return l;
}

const Loaded& loaded()
{
    // The function-local static makes load run once per program, and thread-safely, however many
    // tests ask.
    static const Loaded l = load();
    return l;
}

// The pid, a counter within this process and a random number together keep names apart across test
// programs running at once and within one program. For example, pid 4021, count 3 and 517 give
// 4021_3_517.
QString uniqueSuffix()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->bounded(1000000));
}

} // namespace

bool testDbAvailable(QString* why)
{
    if (!loaded().ok && why)
        *why = loaded().why;
    return loaded().ok;
}

const TestDbInfo& testDb()
{
    return loaded().info;
}

QSqlDatabase openTestConnection(const QString& connectionName, const QString& database)
{
    const TestDbInfo& info = testDb();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(info.host);
    db.setPort(info.port);
    db.setUserName(info.user);
    db.setPassword(info.password);
    if (!database.isEmpty())
        db.setDatabaseName(database);
    // A failed open still returns the connection, registered under its name, so callers check
    // isOpen themselves.
    if (!db.open())
        ADD_FAILURE() << "cannot connect to the throwaway MariaDB: " << db.lastError().text().toStdString();
    return db;
}

ScratchDatabase::ScratchDatabase(const QString& prefix)
    : name_(prefix + QLatin1Char('_') + uniqueSuffix())
{
    // The admin connection lives in its own block, so every QSqlDatabase copy of it is gone before
    // removeDatabase is called.
    const QString conn = QStringLiteral("scratch_admin_") + name_;
    {
        QSqlDatabase db = openTestConnection(conn);
        QSqlQuery q(db);
        // Nothing is thrown: a failed CREATE only fails the test, and the object keeps the name
        // anyway.
        if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(name_)))
            ADD_FAILURE() << "cannot create " << name_.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(conn);
}

ScratchDatabase::~ScratchDatabase()
{
    // The test's own connections are closed first so they do not hold up the drop. database(c,
    // false) looks each one up without opening it again.
    for (const QString& c : std::as_const(connections_)) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    const QString conn = QStringLiteral("scratch_drop_") + name_;
    {
        QSqlDatabase db = openTestConnection(conn);
        try {
            DropDatabaseIfExists(db, name_);
        } catch (const DatabaseError&) {
            // The server may leave a stray trigger backup file in the
            // database's folder when another process creates or drops
            // triggers at the same moment ("Directory not empty"). The tables
            // are gone by then: clear what is left and drop again.
            QDir folder(testDb().dir + QStringLiteral("/data/") + name_);
            for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden))
                folder.remove(file);
            try {
                DropDatabaseIfExists(db, name_);
            } catch (const DatabaseError& e) {
                ADD_FAILURE() << "cannot drop " << name_.toStdString() << ": " << e.message().toStdString();
            }
        }
    }
    QSqlDatabase::removeDatabase(conn);
}

QSqlDatabase ScratchDatabase::connect()
{
    // Names are the database name plus _c and the count so far, for example t_4021_3_517_c0 and
    // then _c1. They are unique because the database name is.
    const QString conn = name_ + QStringLiteral("_c") + QString::number(connections_.size());
    connections_.append(conn);
    return openTestConnection(conn, name_);
}

} // namespace orvane::test
