#pragma once
// The statements made on one connection, prepared once each and kept by
// their SQL text: the name the results code still keeps them by. New code
// keeps its own Statements.
#include <QSqlDatabase>
#include <QString>
#include <map>
#include <memory>
#include <utility>

#include "database/statement.h"

struct st_mysql;

namespace orvane {

using PreparedStatement = Statement;

class PreparedStatements {
public:
    // `limitSeconds`: see LimitStatements; 0: the connection's own read
    // time-out alone.
    explicit PreparedStatements(const QSqlDatabase& db, int limitSeconds = 0);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // The statement for `sql`, prepared on first use. Throws DatabaseError,
    // `what` saying what failed.
    Statement& get(const QString& sql, const QString& what);
    // True while the connection is the one the statements were made on (a
    // connection opened again has let go of them).
    bool current() const;
    // See StatementOptions::lockWaits.
    void SetLockWaits(bool wait) { lockWaits_ = wait; }

private:
    QSqlDatabase db_;
    std::shared_ptr<const StatementLimit> limit_;
    bool lockWaits_ = true;
    st_mysql* mysql_ = nullptr; // the client library's connection, when used
    std::map<std::pair<bool, QString>, std::unique_ptr<Statement>> cache_;
};

} // namespace orvane
