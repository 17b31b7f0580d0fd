#include "database/prepared_statements.h"

#ifdef ORVANE_HAVE_MARIADB
#include "database/mariadb_rows.h"
#endif

namespace orvane {

PreparedStatements::PreparedStatements(const QSqlDatabase& db, int limitSeconds)
    : db_(db)
    , limit_(LimitStatements(db, limitSeconds))
#ifdef ORVANE_HAVE_MARIADB
    , mysql_(MariaDbHandle(db))
#endif
{
}

PreparedStatements::~PreparedStatements() = default;

Statement& PreparedStatements::get(const QString& sql, const QString& what)
{
    auto key = std::make_pair(lockWaits_, sql);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        auto st = std::make_unique<Statement>(db_, sql, what, StatementOptions {RowPath::PreparedOnce, limit_, lockWaits_});
        it = cache_.emplace(std::move(key), std::move(st)).first;
    }
    return *it->second;
}

bool PreparedStatements::current() const
{
#ifdef ORVANE_HAVE_MARIADB
    return MariaDbHandle(db_) == mysql_;
#else
    return true;
#endif
}

} // namespace orvane
