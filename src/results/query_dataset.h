#pragma once
// A read-only data set over a query: the rows of one SELECT with its values
// bound, a current record, and a notice after every move. The results
// window's level, team id and age-group lists are such queries.
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <functional>

#include "results/checked_combo.h"
#include "database/sql_text.h"

namespace orvane {

class QueryDataset : public ComboRecords {
public:
    void SetConnection(const QSqlDatabase& db) { db_ = db; }
    // The statement, used by the next Open().
    void SetSql(const SqlText& sql) { sql_ = sql; }
    const SqlText& Sql() const { return sql_; }

    // Runs the statement and stands on the first row. Raises DatabaseError.
    void Open();
    void Close();
    bool Active() const override { return active_; }
    int RecordCount() const override { return int(rows_.size()); }
    bool IsEmpty() const { return rows_.isEmpty(); }
    void MoveTo(int index) override;
    QVariant Value(int index, const QString& field) const override;
    int RecNo() const { return current_; }
    bool HasRecord() const { return current_ >= 0 && current_ < rows_.size(); }
    // The current record's field; null without a current record.
    QVariant FieldByName(const QString& field) const;

    // Called after the current record changed (also on open and close).
    std::function<void()> afterScroll;

private:
    void scrolled();

    QSqlDatabase db_;
    SqlText sql_;
    QList<QSqlRecord> rows_;
    int current_ = -1;
    bool active_ = false;
};

} // namespace orvane
