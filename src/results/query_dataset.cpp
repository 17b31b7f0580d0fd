/*
 * Open first clears the rows, then reads every row of the statement through Qt into a list, hands
 * them over and announces the move. Close does nothing unless active.
 */
#include "results/query_dataset.h"

#include "database/statement.h"

namespace orvane {

void QueryDataset::Open()
{
    ClearRows();
    QList<QSqlRecord> rows;
    Statement q(db_, sql_, QStringLiteral("Query failed"), RowPath::ThroughQt);
    while (q.next())
        rows.append(q.record());
    SetRows(std::move(rows));
    Scrolled();
}

void QueryDataset::Close()
{
    if (!Active())
        return;
    ClearRows();
    Scrolled();
}

void QueryDataset::MoveTo(int index)
{
    if (index == RecNo())
        return;
    RecordSet::MoveTo(index);
}

} // namespace orvane
