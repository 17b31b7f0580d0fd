#include "database/sql_text.h"

#include <QSqlError>

#include "platform/errors.h"
#include "database/meet_client.h"

namespace orvane {

QString Placeholders(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0)
            s += QLatin1String(", ");
        s += QLatin1Char('?');
    }
    return s;
}

void ThrowSqlError(const QSqlQuery& query, const QString& what)
{
    ThrowDatabaseError(query.lastError(), what);
}

void PrepareSql(QSqlQuery& query, const QString& text, const QString& what)
{
    query.setForwardOnly(true);
    if (!query.prepare(text))
        ThrowSqlError(query, what);
}

void ExecPrepared(QSqlQuery& query, const QVariantList& values, const QString& what)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec())
        ThrowSqlError(query, what);
}

void RunSql(QSqlQuery& query, const QString& text, const QVariantList& values, const QString& what)
{
    PrepareSql(query, text, what);
    ExecPrepared(query, values, what);
}

void ExecSql(QSqlQuery& query, const QString& text, const QVariantList& binds)
{
    const QString what = QStringLiteral("Query failed");
    if (!query.prepare(text))
        ThrowSqlError(query, what);
    ExecPrepared(query, binds, what);
}

void ExecSql(QSqlQuery& query, const SqlText& sql)
{
    ExecSql(query, sql.text(), sql.binds);
}

double FloatValue(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

int IntValue(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

bool BoolValue(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1")
            || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toLongLong() != 0;
}

} // namespace orvane
