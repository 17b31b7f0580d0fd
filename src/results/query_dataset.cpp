#include "results/query_dataset.h"

#include <QSqlQuery>

namespace orvane {

void QueryDataset::Open()
{
    rows_.clear();
    current_ = -1;
    active_ = false;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    ExecSql(q, sql_);
    while (q.next())
        rows_.append(q.record());
    active_ = true;
    current_ = rows_.isEmpty() ? -1 : 0;
    scrolled();
}

void QueryDataset::Close()
{
    if (!active_)
        return;
    rows_.clear();
    current_ = -1;
    active_ = false;
    scrolled();
}

void QueryDataset::MoveTo(int index)
{
    if (index < 0 || index >= rows_.size() || index == current_)
        return;
    current_ = index;
    scrolled();
}

QVariant QueryDataset::Value(int index, const QString& field) const
{
    return RecordValue(rows_.at(index), field);
}

QVariant QueryDataset::FieldByName(const QString& field) const
{
    if (!HasRecord())
        return {};
    return RecordValue(rows_.at(current_), field);
}

void QueryDataset::scrolled()
{
    if (afterScroll)
        afterScroll();
}

} // namespace orvane
