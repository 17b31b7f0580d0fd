#pragma once
// A statement run once: the name the results code still reads rows by. New
// code uses Statement itself.
#include "database/statement.h"

namespace orvane {

class QueryRows : public Statement {
public:
    // Runs `sql` on `db` (its values bound in order). Throws DatabaseError,
    // `what` saying what failed.
    QueryRows(const QSqlDatabase& db, const SqlText& sql, const QString& what, RowPath path = RowPath::Fastest)
        : Statement(db, sql, what, path)
    {
    }
};

} // namespace orvane
