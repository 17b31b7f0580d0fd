#pragma once
// A read-only data set over a query: the rows of one SELECT with its values
// bound, held as a record set with a notice after every move. The results
// window's level, team id and age-group lists are such queries.
#include <QSqlDatabase>

#include "database/record_set.h"
#include "database/sql_text.h"
#include "results/checked_combo.h"

namespace orvane {

class QueryDataset : public RecordSet, public ComboRecords {
public:
    void SetConnection(const QSqlDatabase& db) { db_ = db; }
    // The statement, used by the next Open().
    void SetSql(const SqlText& sql) { sql_ = sql; }
    const SqlText& Sql() const { return sql_; }

    // Runs the statement and stands on the first row. Raises DatabaseError.
    void Open();
    void Close();

    // The records of the checked combos.
    bool Active() const override { return RecordSet::Active(); }
    int RecordCount() const override { return RecordSet::RecordCount(); }
    // No notice when `index` is out of range or already the current record.
    void MoveTo(int index) override;
    QVariant Value(int index, const QString& field) const override { return RecordSet::Value(index, field); }

private:
    QSqlDatabase db_;
    SqlText sql_;
};

} // namespace orvane
