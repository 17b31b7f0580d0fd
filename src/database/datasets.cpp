/*
 * Loads a table, or only the rows that match a master's current record, into the record set by
 * building one SELECT from the chosen fields, the master link and the order fields, with every
 * selecting value bound. Open, Refresh and a master's move all reload through load and then call
 * Scrolled. Scrolled reloads each linked detail before the record set's own notice, so a chain of
 * details follows from the top down. A master and its details hold raw pointers to each other, and
 * the destructor and SetMasterLink unhook them so that neither is left pointing at a destroyed
 * dataset.
 */
#include "database/datasets.h"

#include "database/meet_schema.h"
#include "database/statement.h"
#include "platform/errors.h"
#include "database/meet_client.h"

#include <algorithm>

namespace orvane {

Dataset::Dataset(QString tableName, QStringList orderFields)
    : RecordSet(tableName)
    , tableName_(std::move(tableName))
    , orderFields_(std::move(orderFields))
{
}

// Leaves the master's detail list and clears each detail's master pointer. A former detail that
// loads later reads the whole table, because read adds a WHERE clause only while master_ is set.
Dataset::~Dataset()
{
    if (master_) {
        auto& siblings = master_->details_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (Dataset* detail : details_)
        detail->master_ = nullptr;
}

void Dataset::SetMasterLink(Dataset* master, QStringList detailFields, QStringList masterFields)
{
    // Unhooks from the old master first, so relinking never leaves this dataset in two masters'
    // detail lists. Passing a null master only unlinks.
    if (master_) {
        auto& siblings = master_->details_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    master_ = master;
    detailFields_ = std::move(detailFields);
    masterFields_ = std::move(masterFields);
    if (master_)
        master_->details_.push_back(this);
}

void Dataset::Open()
{
    if (Active())
        return;
    load();
    Scrolled();
}

void Dataset::Close()
{
    if (!Active())
        return;
    ClearRows();
    Scrolled();
}

void Dataset::Refresh()
{
    if (!Active()) {
        Open();
        return;
    }
    // The order-field values of the current record are saved before load replaces every row. With
    // no order fields or no current record, the key stays empty and no Locate is tried.
    QVariantList key;
    if (HasRecord())
        for (const QString& field : orderFields_)
            key << FieldByName(field);
    load();
    if (!key.isEmpty())
        Locate(orderFields_, key); // else (or when it is gone) on the first
    Scrolled();
}

void Dataset::load()
{
    // A failed read leaves no rows behind.
    DropRows();
    SetRows(read());
}

QList<QSqlRecord> Dataset::read() const
{
    QList<QSqlRecord> rows;
    // With no field list set, every column is read.
    QString columns = QStringLiteral("*");
    if (!fields_.isEmpty()) {
        QStringList quoted;
        for (const QString& field : fields_)
            quoted << QuoteIdentifier(field);
        columns = quoted.join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + QuoteIdentifier(tableName_);
    QVariantList values;
    if (master_) {
        // A detail holds nothing while its master has no current record.
        if (!master_->Active() || !master_->HasRecord())
            return rows;
        QStringList conditions;
        for (qsizetype i = 0; i < detailFields_.size(); ++i) {
            conditions << QuoteIdentifier(detailFields_[i]) + QStringLiteral(" = ?");
            // Fields are paired by position. For example, detail fields MeetID and GroupID against
            // master fields ID and Group give WHERE MeetID = ? AND GroupID = ? (names quoted),
            // bound to the master's current ID and Group values.
            values << master_->FieldByName(masterFields_.value(i));
        }
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    if (!orderFields_.isEmpty()) {
        QStringList order;
        for (const QString& field : orderFields_)
            order << QuoteIdentifier(field);
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    // The text names the step in the DatabaseError that a failed statement raises.
    Statement q(db_, SqlText {{sql}, values}, QStringLiteral("Opening %1").arg(tableName_), RowPath::ThroughQt);
    while (q.next())
        rows.append(q.record());
    return rows;
}

void Dataset::followMaster()
{
    // A closed detail stays closed when its master moves; only open details reload.
    if (!Active())
        return;
    load();
    Scrolled();
}

// Each detail reloads and then notifies its own details. By the time this dataset's notice goes
// out, every dataset below it already holds rows that match the new current record.
void Dataset::Scrolled()
{
    for (Dataset* detail : details_)
        detail->followMaster();
    RecordSet::Scrolled();
}

} // namespace orvane
