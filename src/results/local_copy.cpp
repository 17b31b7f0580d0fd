#include "results/local_copy.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/errors.h"
#include "results/sql_text.h"

namespace orvane {

namespace {

std::vector<CopyColumn> BuildColumns()
{
    using K = CopyColumn::Kind;
    std::vector<CopyColumn> c;
    const auto add = [&c](const QString& name, K kind) { c.push_back({name, kind}); };
    add(QStringLiteral("MeetID"), K::Integer);
    add(QStringLiteral("Num"), K::Integer);
    add(QStringLiteral("First_Name"), K::Text);
    add(QStringLiteral("Last_Name"), K::Text);
    add(QStringLiteral("Level"), K::Text);
    add(QStringLiteral("Birthday"), K::Date);
    add(QStringLiteral("USAG"), K::Text);
    add(QStringLiteral("Session"), K::Text);
    add(QStringLiteral("Gym"), K::Integer);
    add(QStringLiteral("Team1"), K::Text);
    add(QStringLiteral("Team2"), K::Text);
    add(QStringLiteral("Team3"), K::Text);
    add(QStringLiteral("TSize"), K::Text);
    add(QStringLiteral("Scratched"), K::Boolean);
    add(QStringLiteral("Events"), K::Integer);
    add(QStringLiteral("USCitizen"), K::Boolean);
    add(QStringLiteral("Squad"), K::Text);
    add(QStringLiteral("Order"), K::Integer);
    for (const char* t : {"Hometown", "Country", "State", "Flight", "AltID", "Phonetic"})
        add(QString::fromLatin1(t), K::Text);
    for (int n = 1; n <= 6; ++n) {
        for (int s = 1; s <= 7; ++s)
            add(QStringLiteral("E%1S%2").arg(n).arg(s), K::Float);
        add(QStringLiteral("E%1Adj").arg(n), K::Float);
        add(QStringLiteral("E%1Final").arg(n), K::Float);
    }
    for (int s = 1; s <= 7; ++s)
        add(QStringLiteral("E7S%1").arg(s), K::Float);
    add(QStringLiteral("E7Adj"), K::Float);
    add(QStringLiteral("E7AAFinal"), K::Float);
    add(QStringLiteral("AAAdj"), K::Float);
    add(QStringLiteral("AA"), K::Float);
    for (int n = 1; n <= 6; ++n)
        add(QStringLiteral("E%1Flag").arg(n), K::Boolean);
    add(QStringLiteral("AAFlag"), K::Boolean);
    for (int n = 1; n <= 6; ++n)
        add(QStringLiteral("E%1Order").arg(n), K::Integer);
    for (int n = 1; n <= 7; ++n)
        add(QStringLiteral("E%1Start").arg(n), K::Float);
    add(QStringLiteral("MSOUpdate"), K::Boolean);
    for (int n = 1; n <= 7; ++n)
        add(QStringLiteral("E%1BScore").arg(n), K::Float);
    add(QStringLiteral("USAGVerified"), K::Boolean);
    for (const char* t : {"Hold", "Cover"}) {
        for (int n = 1; n <= 7; ++n)
            add(QStringLiteral("E%1%2").arg(n).arg(QLatin1String(t)), K::Integer);
    }
    for (const char* t : {"SelectTime", "HoldTime", "ReadyTime", "StartTime", "StopTime", "SaveTime"}) {
        for (int n = 1; n <= 7; ++n)
            add(QStringLiteral("E%1%2").arg(n).arg(QLatin1String(t)), K::DateTime);
    }
    for (int n = 1; n <= 7; ++n)
        add(QStringLiteral("E%1Status").arg(n), K::Text);
    for (int n = 1; n <= 7; ++n)
        add(QStringLiteral("E%1DBonus").arg(n), K::Float);
    add(QStringLiteral("TwoAttempts"), K::Boolean);
    for (int n = 1; n <= 7; ++n)
        add(QStringLiteral("E%1EBonus").arg(n), K::Float);
    return c;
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
