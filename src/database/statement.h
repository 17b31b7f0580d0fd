#pragma once
// One statement on one connection: prepared once, its values bound in order
// on every run, its rows read forward only, by column number. Every failure
// is a DatabaseError (a lost connection carries the code the program acts
// on), whichever way the statement goes to the server.
//
// On a MariaDB connection, in a build with the server's client library, the
// statement goes through that library on the connection behind Qt's driver,
// with binary results: Qt's driver costs three round trips per statement
// (prepare, reset, execute), which a slow link to the meet server turns into
// seconds per screen, and hands numbers over as text: a FLOAT column comes as
// its six-digit text (9.0875 for a stored 9.08749962), so it needs a cast on
// the server, while binary results carry the stored single itself.
//
// On the local SQLite database, in a build with SQLite's headers, a statement
// run once goes through SQLite's own API on the connection behind Qt's
// driver: the rankings read thousands of values per screen, and Qt wraps
// every one of them in a QVariant.
//
// Elsewhere the statement goes through Qt's driver, and StoredFloat() adds
// the cast.
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <map>
#include <memory>
#include <utility>

#include "database/sql_text.h"

namespace orvane {

// How a statement goes to the server and how its rows come back. Changing a
// statement's path changes what the server sees and may change the values
// read (a FLOAT through Qt's driver is its rounded text, through the client
// library the stored single).
enum class RowPath {
    // Run once, the fastest way the build has: through the client library
    // prepared and executed in one round trip with no reset before it, rows
    // read as they come; through SQLite's own API; else as ThroughQt.
    Fastest,
    // Through Qt's driver, prepared (for statements that keep the driver's
    // way with the server, and so tests can compare the two).
    ThroughQt,
    // Prepared once and executed as often as needed: through the client
    // library every execute stores all its rows at once (the next statement
    // may then run at any time) with no reset after it; else as ThroughQt.
    // The pollers run theirs on every tick.
    PreparedOnce,
    // Sent as plain text through Qt's driver, not prepared, with no values
    // (statements the server does not prepare, such as DDL).
    PlainText,
};

// How long a statement through the client library waits for the server's
// answer at most (the connection's own read time-out when that is shorter).
// A statement still without an answer then is stopped on the server, and
// fails as an ordinary error (the connection goes on), when the server
// answers a connection of its own at once; otherwise the connection is
// closed and counts as lost.
struct StatementLimit;
// The limit of `seconds` for statements on `db`, or null when the
// connection cannot bound its statements (not the client library's, or
// without its non-blocking calls): its own read time-out then holds.
std::shared_ptr<const StatementLimit> LimitStatements(const QSqlDatabase& db, int seconds);

// Which of the session's lock waits a statement keeps (through the client
// library only; elsewhere every statement waits as the session lets it).
enum class LockWaits {
    // As long as the connection's session lets it.
    All,
    // For another connection's row locks as the session lets it; another
    // connection's table or server lock (LOCK TABLES, a backup's FLUSH TABLES
    // WITH READ LOCK) fails it at once with the server's lock wait time-out
    // (error 1205).
    RowsOnly,
    // Any lock fails it at once with error 1205.
    None,
};

struct StatementOptions {
    // A path alone: no limit, lock waits as the session has them.
    StatementOptions(RowPath path = RowPath::Fastest)
        : path(path)
    {
    }

    RowPath path;
    // Null: the connection's own read time-out alone. Applies to each
    // prepare and execute of PreparedOnce through the client library.
    std::shared_ptr<const StatementLimit> limit;
    LockWaits lockWaits = LockWaits::All;
};

class Statement {
public:
    // Prepares `sql` on `db` (Fastest through the client library prepares
    // with the first exec, in the same round trip). Throws DatabaseError,
    // `what` saying what failed.
    Statement(const QSqlDatabase& db, const QString& sql, const QString& what, const StatementOptions& options = {});
    // Prepares and runs `sql` with its values once.
    Statement(const QSqlDatabase& db, const SqlText& sql, const QString& what, RowPath path = RowPath::Fastest);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs it with `values` bound in order; the rows of a run before are
    // let go. Throws DatabaseError.
    void exec(const QVariantList& values = {});

    // True when statements on `db` read by `path` go through the client
    // library.
    static bool BinaryResults(const QSqlDatabase& db, RowPath path = RowPath::Fastest);
    // `column` (a FLOAT column or expression) read as the value the server
    // stores: as it is with binary results, else cast to DOUBLE.
    static QString StoredFloat(const QSqlDatabase& db, const QString& column, RowPath path = RowPath::Fastest);

    bool next();
    bool isNull(int i) const;
    // Null reads as 0, false and an empty text.
    double real(int i) const;
    qint64 integer(int i) const;
    bool boolean(int i) const;
    QString text(int i) const;
    // As Qt's driver gives values: integers, doubles, texts.
    QVariant value(int i) const;
    // The number of the column named `name` (in any case), or -1.
    int column(const QString& name) const;
    // The current row by column name, its values as value() gives them.
    QSqlRecord record() const;

    // A text column's value as UTF-8 bytes, valid until next(); false for a
    // null or for a value that is not such a text (a number, or the values
    // of Qt's driver).
    bool utf8(int i, const char*& data, qsizetype& size) const;
    // The column's value is a number that the client library gave as such.
    bool binaryInteger(int i) const;
    bool binaryReal(int i) const;

    // After exec of a statement that writes: the rows it changed, and the
    // value of an auto-increment column it set (-1 and null when unknown).
    qint64 rowsAffected() const;
    QVariant lastInsertId() const;

    class Core;

private:
    std::unique_ptr<Core> core_;
};

// The statements a poller runs on every tick, prepared once each on one
// connection (RowPath::PreparedOnce) and kept by their SQL text.
class StatementCache {
public:
    // `limitSeconds`: see LimitStatements; 0: the connection's own read
    // time-out alone.
    explicit StatementCache(const QSqlDatabase& db, int limitSeconds = 0);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement for `sql`, prepared on first use. Throws DatabaseError,
    // `what` saying what failed.
    Statement& get(const QString& sql, const QString& what);
    // True while the connection is the one the statements were made on (a
    // connection opened again has let go of them).
    bool current() const;
    // See LockWaits; for the statements got from now on.
    void SetLockWaits(LockWaits waits) { lockWaits_ = waits; }

private:
    QSqlDatabase db_;
    std::shared_ptr<const StatementLimit> limit_;
    LockWaits lockWaits_ = LockWaits::All;
    void* handle_ = nullptr; // the client library's connection, when used
    std::map<std::pair<LockWaits, QString>, std::unique_ptr<Statement>> cache_;
};

} // namespace orvane
