#include "database/sql_text.h"

#include <QSqlError>

#include "platform/errors.h"
#include "platform/meet_client.h"
#include "results/tie_break.h"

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

QStringList ParseQuotedList(const QString& list)
{
    QStringList values;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (inQuote) {
            if (c == QLatin1Char('\'')) {
                if (i + 1 < list.size() && list.at(i + 1) == QLatin1Char('\'')) {
                    current += c;
                    ++i;
                } else {
                    inQuote = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('\'')) {
            inQuote = true;
        } else if (c == QLatin1Char(',')) {
            values.append(current);
            current.clear();
        } else if (!c.isSpace()) {
            // Blanks between the elements are no part of a value, as in an
            // SQL in-list.
            current += c;
        }
    }
    values.append(current);
    return values;
}

QVariantList ParseIntList(const QString& list)
{
    QVariantList values;
    for (const QString& item : list.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = item.toInt(&ok);
        values.append(ok ? QVariant(v) : QVariant(QMetaType::fromType<int>()));
    }
    return values;
}

QVariant DateValue(const QString& text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QDate>());
    return d;
}

void AddBirthdayLines(SqlText& sql, const QString& column, const QString& latest, const QString& earliest)
{
    if (latest.isEmpty())
        return;
    QString latestList = latest;
    QString earliestList = earliest;
    QString latestItem;
    QString earliestItem;
    sql.add(QStringLiteral("and ("));
    while (SplitFirstItem(latestList, latestItem)) {
        SplitFirstItem(earliestList, earliestItem);
        sql.add(QStringLiteral("(%1 between ? and ?)").arg(column), {DateValue(earliestItem), DateValue(latestItem)});
        if (!latestList.isEmpty())
            sql.add(QStringLiteral("or"));
    }
    sql.add(QStringLiteral(")"));
}

void ThrowSqlError(const QSqlQuery& query, const QString& what)
{
    ThrowDatabaseError(query.lastError(), what);
}

void ExecSql(QSqlQuery& query, const QString& text, const QVariantList& binds)
{
    if (!query.prepare(text))
        ThrowSqlError(query, QStringLiteral("Query failed"));
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), binds.at(i));
    if (!query.exec())
        ThrowSqlError(query, QStringLiteral("Query failed"));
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
