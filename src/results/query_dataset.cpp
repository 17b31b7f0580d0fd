#include "results/query_dataset.h"

#include <QSqlQuery>

namespace orvane {

void QueryDataset::Open()
{
    ClearRows();
    QList<QSqlRecord> rows;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    ExecSql(q, sql_);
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
