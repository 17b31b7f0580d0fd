/*
 * Turns filter text typed by the operator into bound values for the SQL builders. It handles
 * quoted lists for text columns, comma lists for integer columns, yyyy-MM-dd dates and paired
 * birthday ranges. Each value ends up as a placeholder argument, so text from a list never enters
 * the statement itself.
 */
#include "results/sql_filters.h"

#include <QDate>

namespace orvane {

QStringList ParseQuotedList(const QString& list)
{
    QStringList values;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (inQuote) {
            if (c == QLatin1Char('\'')) {
                // A doubled quote inside quotes keeps one quote and skips the second: 'O''Brien'
                // gives O'Brien.
                if (i + 1 < list.size() && list.at(i + 1) == QLatin1Char('\'')) {
                    current += c;
                    ++i;
                } else {
                    // After a closing quote, text up to the next comma is still appended: 'a'b
                    // gives ab.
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
    // The last value is appended even when it is empty. An empty list therefore gives one empty
    // value, and "'4'," gives 4 and an empty value.
    values.append(current);
    return values;
}

QVariantList ParseIntList(const QString& list)
{
    QVariantList values;
    for (const QString& item : list.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = item.toInt(&ok);
        // A failed element becomes a typed null int rather than being dropped, so the placeholder
        // count still equals the element count.
        values.append(ok ? QVariant(v) : QVariant(QMetaType::fromType<int>()));
    }
    return values;
}

bool SplitFirstItem(QString& list, QString& item)
{
    item.clear();
    if (list.isEmpty())
        return false;
    const qsizetype comma = list.indexOf(QLatin1Char(','));
    if (comma < 0) {
        item = list;
        list.clear();
    } else {
        item = list.left(comma);
        // The comma goes with the item: "1,2" leaves item "1" and list "2".
        list.remove(0, comma + 1);
    }
    return true;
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
        // Its result is ignored. When the earliest list runs out first, the item is empty,
        // DateValue gives a null and that range matches nothing.
        SplitFirstItem(earliestList, earliestItem);
        sql.add(QStringLiteral("(%1 between ? and ?)").arg(column), {DateValue(earliestItem), DateValue(latestItem)});
        // "or" is added only while latest items remain. A trailing comma in the latest list leaves
        // it empty, so no empty range follows.
        if (!latestList.isEmpty())
            sql.add(QStringLiteral("or"));
    }
    sql.add(QStringLiteral(")"));
}

} // namespace orvane
