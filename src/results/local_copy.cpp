#include "results/local_copy.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "database/table_builders.h"
#include "platform/errors.h"
#include "results/sql_text.h"

namespace orvane {

namespace {

CopyColumn::Kind KindOf(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return CopyColumn::Boolean;
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Word32:
    case FieldType::AutoInc:
        return CopyColumn::Integer;
    case FieldType::Single:
    case FieldType::Currency:
        return CopyColumn::Float;
    case FieldType::Date:
        return CopyColumn::Date;
    case FieldType::Time:
        return CopyColumn::Time;
    case FieldType::DateTime:
        return CopyColumn::DateTime;
    case FieldType::Blob:
        return CopyColumn::Blob;
    case FieldType::ShortString:
    case FieldType::NullString:
    case FieldType::BlobMemo:
        return CopyColumn::Text;
    }
    return CopyColumn::Text;
}

std::vector<CopyColumn> BuildColumns()
{
    std::vector<CopyColumn> columns;
    const DataDictionary gymnasts = BuildGymnastsDictionary();
    for (const FieldDesc& f : gymnasts.fields())
        columns.push_back({f.name, KindOf(f.type)});
    return columns;
}

const char* SqliteType(CopyColumn::Kind kind)
{
    switch (kind) {
    case CopyColumn::Integer:
    case CopyColumn::Boolean:
        return "INTEGER";
    case CopyColumn::Float:
        return "REAL";
    case CopyColumn::Blob:
        return "BLOB";
    default:
        return "TEXT";
    }
}

// A meet database value as the copy stores it: numbers as numbers, dates as
// ISO text (so date ranges compare as text), Booleans as 0 and 1.
QVariant CopyValue(const QVariant& v, CopyColumn::Kind kind)
{
    if (v.isNull())
        return QVariant();
    switch (kind) {
    case CopyColumn::Integer:
        return v.toLongLong();
    case CopyColumn::Boolean:
        return BoolValue(v) ? 1 : 0;
    case CopyColumn::Float:
        return v.toDouble();
    case CopyColumn::Date:
        return v.toDate().toString(Qt::ISODate);
    case CopyColumn::DateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case CopyColumn::Time:
        return v.toTime().toString(Qt::ISODateWithMs);
    case CopyColumn::Blob:
        return v.toByteArray();
    case CopyColumn::Text:
        return v.toString();
    }
    return v;
}

QString Quoted(const QSqlDatabase& db, const QString& name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

} // namespace

const std::vector<CopyColumn>& GymnastsCopyColumns()
{
    static const std::vector<CopyColumn> columns = BuildColumns();
    return columns;
}

QString LocalCopyDdl(const QString& table)
{
    QStringList cols;
    for (const CopyColumn& c : GymnastsCopyColumns())
        cols << QStringLiteral("\"%1\" %2").arg(c.name, QLatin1String(SqliteType(c.kind)));
    return QStringLiteral("create table \"%1\" (%2)").arg(table, cols.join(QStringLiteral(", ")));
}

LocalGymnastsCopy::LocalGymnastsCopy(const QSqlDatabase& meet, const QSqlDatabase& local, int meetId)
    : local_(local)
{
    const QString table = QString::fromLatin1(TableName);
    const auto& columns = GymnastsCopyColumns();
    try {
        // A copy left behind by a crashed build would block the new one.
        drop();
        QSqlQuery ddl(local_);
        ExecSql(ddl, LocalCopyDdl(table));
        ExecSql(ddl, QStringLiteral("create unique index \"%1_MeetNum\" on \"%1\" (MeetID, Num)").arg(table));

        QStringList select;
        for (const CopyColumn& c : columns)
            select << Quoted(meet, c.name);
        QSqlQuery source(meet);
        source.setForwardOnly(true);
        ExecSql(source,
            QStringLiteral("select %1 from %2 where %3 = ?")
                .arg(select.join(QStringLiteral(", ")),
                    meet.driver()->escapeIdentifier(QStringLiteral("Gymnasts"), QSqlDriver::TableName),
                    Quoted(meet, QStringLiteral("MeetID"))),
            {meetId});

        if (!local_.transaction())
            throw DatabaseError(QStringLiteral("Cannot start the local copy"));
        QSqlQuery insert(local_);
        if (!insert.prepare(
                QStringLiteral("insert into \"%1\" values (%2)").arg(table, Placeholders(qsizetype(columns.size())))))
            ThrowSqlError(insert, QStringLiteral("Local copy failed"));
        const int n = int(columns.size());
        while (source.next()) {
            for (int i = 0; i < n; ++i)
                insert.bindValue(i, CopyValue(source.value(i), columns[std::size_t(i)].kind));
            if (!insert.exec())
                ThrowSqlError(insert, QStringLiteral("Local copy failed"));
            ++rows_;
        }
        if (source.lastError().isValid())
            ThrowSqlError(source, QStringLiteral("Reading the meet's gymnasts failed"));
        insert.finish();
        if (!local_.commit())
            throw DatabaseError(QStringLiteral("Cannot commit the local copy"));
    } catch (...) {
        local_.rollback();
        drop();
        throw;
    }
}

LocalGymnastsCopy::~LocalGymnastsCopy()
{
    drop();
}

void LocalGymnastsCopy::drop()
{
    QSqlQuery q(local_);
    q.exec(QStringLiteral("drop table if exists \"%1\"").arg(QString::fromLatin1(TableName)));
}

} // namespace orvane
