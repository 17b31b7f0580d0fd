#pragma once
// Statements prepared once per shape and executed as often as needed, every
// execute reading all its rows forward only, by column number. The pollers
// run theirs on every tick.
//
// On a MariaDB connection, in a build with the server's client library, a
// statement goes through that library on the connection behind Qt's driver,
// with binary results: Qt's driver follows every execute with a reset, a
// round trip of its own, which a statement whose rows are all read does not
// need. Elsewhere it goes through Qt's driver.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <map>
#include <memory>

struct st_mysql;

namespace orvane {

struct StatementLimit;

class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    // Runs it with `values` bound in order (integers and texts). Throws
    // DatabaseError.
    virtual void exec(const QVariantList& values) = 0;
    virtual bool next() = 0;
    virtual bool isNull(int i) const = 0;
    virtual std::int64_t integer(int i) const = 0; // a null reads as 0
    virtual double real(int i) const = 0; // a null reads as 0
    virtual QString text(int i) const = 0; // a null reads as empty
};

// The statements made on one connection, kept by their SQL text.
class PreparedStatements {
public:
    // `limitSeconds`: how long each prepare and execute through the client
    // library waits for the server's answer at most (the connection's own
    // read time-out when that is shorter). A statement still without an
    // answer then is stopped on the server, and fails as an ordinary error
    // (the connection goes on), when the server answers a connection of its
    // own at once; otherwise the connection is closed and counts as lost.
    // 0: the connection's own read time-out alone.
    explicit PreparedStatements(const QSqlDatabase& db, int limitSeconds = 0);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // The statement for `sql`, prepared on first use. Throws DatabaseError,
    // `what` saying what failed.
    PreparedStatement& get(const QString& sql, const QString& what);
    // True while the connection is the one the statements were made on (a
    // connection opened again has let go of them).
    bool current() const;
    // While off, a statement that meets another connection's lock fails at
    // once with the server's lock wait time-out (error 1205) instead of
    // waiting as long as the connection's session lets it (through the
    // client library only).
    void SetLockWaits(bool wait) { lockWaits_ = wait; }

private:
    QSqlDatabase db_;
    std::shared_ptr<const StatementLimit> limit_; // through the client library, when set
    bool lockWaits_ = true;
    st_mysql* mysql_ = nullptr; // the client library's connection, when used
    std::map<QString, std::unique_ptr<PreparedStatement>> cache_;
};

} // namespace orvane
