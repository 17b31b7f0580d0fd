#include "database/datasets.h"

#include "database/meet_schema.h"
#include "platform/errors.h"
#include "platform/meet_client.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvane {

namespace {

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto isText
        = [](const QVariant& v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray; };
    if (isText(a) || isText(b))
        return a.toString() == b.toString();
    bool okA = false;
    bool okB = false;
    const qlonglong ia = a.toLongLong(&okA);
    const qlonglong ib = b.toLongLong(&okB);
    if (okA && okB && a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double
        && a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float)
        return ia == ib;
    return a.toDouble() == b.toDouble();
}

} // namespace

Dataset::Dataset(QString tableName, QStringList orderFields)
    : tableName_(std::move(tableName))
    , orderFields_(std::move(orderFields))
{
}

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
    if (active_)
        return;
    load();
    active_ = true;
    current_ = rows_.isEmpty() ? -1 : 0;
    scrolled();
}

void Dataset::Close()
{
    if (!active_)
        return;
    active_ = false;
    rows_.clear();
    current_ = -1;
    scrolled();
}

void Dataset::Refresh()
{
    if (!active_) {
        Open();
        return;
    }
    QVariantList key;
    if (HasRecord())
        for (const QString& field : orderFields_)
            key << FieldByName(field);
    load();
    current_ = rows_.isEmpty() ? -1 : 0;
    if (!key.isEmpty() && !Locate(orderFields_, key))
        current_ = rows_.isEmpty() ? -1 : 0;
    scrolled();
}

void Dataset::load()
{
    rows_.clear();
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
            return;
        QStringList conditions;
        for (qsizetype i = 0; i < detailFields_.size(); ++i) {
            conditions << QuoteIdentifier(detailFields_[i]) + QStringLiteral(" = ?");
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
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError(), QStringLiteral("Opening %1").arg(tableName_));
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (!q.exec())
        ThrowDatabaseError(q.lastError(), QStringLiteral("Opening %1").arg(tableName_));
    while (q.next())
        rows_.append(q.record());
}

void Dataset::First()
{
    current_ = rows_.isEmpty() ? -1 : 0;
    scrolled();
}

void Dataset::Next()
{
    if (current_ >= 0 && current_ < rows_.size())
        ++current_;
    scrolled();
}

bool Dataset::MoveTo(int index)
{
    if (index < 0 || index >= rows_.size())
        return false;
    current_ = index;
    scrolled();
    return true;
}

bool Dataset::Locate(const QStringList& fields, const QVariantList& values)
{
    for (int row = 0; row < rows_.size(); ++row) {
        const QSqlRecord& record = rows_.at(row);
        bool match = true;
        for (qsizetype i = 0; i < fields.size() && match; ++i) {
            const int index = record.indexOf(fields[i]);
            if (index < 0)
                throw DatabaseError(QStringLiteral("%1: field '%2' not found").arg(tableName_, fields[i]));
            match = SameValue(record.value(index), values.value(i));
        }
        if (match) {
            current_ = row;
            scrolled();
            return true;
        }
    }
    return false;
}

QVariant Dataset::FieldByName(const QString& field) const
{
    if (Eof())
        return {};
    const QSqlRecord& record = rows_.at(current_);
    const int index = record.indexOf(field);
    if (index < 0)
        throw DatabaseError(QStringLiteral("%1: field '%2' not found").arg(tableName_, field));
    return record.value(index);
}

void Dataset::followMaster()
{
    if (!active_)
        return;
    load();
    current_ = rows_.isEmpty() ? -1 : 0;
    scrolled();
}

void Dataset::scrolled()
{
    for (Dataset* detail : details_)
        detail->followMaster();
    if (afterScroll)
        afterScroll();
}

} // namespace orvane
