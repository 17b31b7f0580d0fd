/*
 * Holds a list of QSqlRecords and the index of the current one. First, Next, MoveTo and Locate
 * change it and then call Scrolled, which runs afterScroll. SetRows, DropRows and ClearRows
 * replace or drop rows without that notice. Field lookups by name throw DatabaseError, naming the
 * set when it has a name.
 */
#include "database/record_set.h"

#include "platform/errors.h"

namespace orvane {

namespace {

// A null equals only a null. If either side is text, both compare as strings, so 5 equals "5" but
// not "5.0". Two integers compare exactly. Anything involving a double or float compares as
// doubles.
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

RecordSet::RecordSet(QString name)
    : name_(std::move(name))
{
}

RecordSet::~RecordSet() = default;

void RecordSet::First()
{
    current_ = rows_.isEmpty() ? -1 : 0;
    Scrolled();
}

void RecordSet::Next()
{
    // From the last record Next moves one past it, so Eof() holds. Once past, it stays there, but
    // it still notifies.
    if (current_ >= 0 && current_ < rows_.size())
        ++current_;
    Scrolled();
}

bool RecordSet::MoveTo(int index)
{
    if (index < 0 || index >= rows_.size())
        return false;
    current_ = index;
    Scrolled();
    return true;
}

bool RecordSet::Locate(const QStringList& fields, const QVariantList& values)
{
    for (int row = 0; row < rows_.size(); ++row) {
        const QSqlRecord& record = rows_.at(row);
        bool match = true;
        for (qsizetype i = 0; i < fields.size() && match; ++i)
            match = SameValue(record.value(fieldIndex(record, fields[i])), values.value(i));
        if (match) {
            current_ = row;
            Scrolled();
            return true;
        }
    }
    return false;
}

QVariant RecordSet::FieldByName(const QString& field) const
{
    if (Eof())
        return {};
    return Value(current_, field);
}

QVariant RecordSet::Value(int index, const QString& field) const
{
    const QSqlRecord& record = rows_.at(index);
    return record.value(fieldIndex(record, field));
}

int RecordSet::fieldIndex(const QSqlRecord& record, const QString& field) const
{
    // indexOf returns -1 for an unknown field, and this turns that into a DatabaseError instead of
    // an invalid index.
    const int index = record.indexOf(field);
    if (index >= 0)
        return index;
    if (name_.isEmpty())
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    throw DatabaseError(QStringLiteral("%1: field '%2' not found").arg(name_, field));
}

void RecordSet::SetRows(QList<QSqlRecord> rows)
{
    rows_ = std::move(rows);
    // Stands on the first row, or on none when empty, and marks the set active.
    current_ = rows_.isEmpty() ? -1 : 0;
    active_ = true;
}

void RecordSet::DropRows()
{
    rows_.clear();
    current_ = -1;
}

void RecordSet::ClearRows()
{
    DropRows();
    active_ = false;
}

void RecordSet::Scrolled()
{
    if (afterScroll)
        afterScroll();
}

} // namespace orvane
