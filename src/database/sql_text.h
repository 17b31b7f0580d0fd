#pragma once
// SQL text built line by line with every outside value bound as a parameter.
// Filter values come from queue items, which are built from operator text, so
// they never become part of the SQL itself: each list element gets its own
// placeholder, dates are bound as dates and weights as numbers.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace orvane {

struct SqlText {
    QStringList lines;
    QVariantList binds;

    void add(const QString& line) { lines.append(line); }
    void add(const QString& line, const QVariantList& values)
    {
        lines.append(line);
        binds.append(values);
    }
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// "?, ?, ?" for n values.
QString Placeholders(qsizetype n);

// The values of a list of SQL string literals joined by commas ('4','5' or
// 'O''Brien'): quotes open and close a value, a doubled quote inside stands
// for one, a comma outside quotes ends a value. Blanks outside quotes are
// dropped ('4', '5' gives 4 and 5, as an SQL in-list does); other text outside
// quotes is kept as it is, so any text gives a list of plain values.
QStringList ParseQuotedList(const QString& list);

// The values of a plain comma list of integers (12,17,30). An element that is
// not an integer becomes a null value, which matches nothing.
QVariantList ParseIntList(const QString& list);

// A date "yyyy-mm-dd" as a bound value; anything else is a null value, which
// matches nothing.
QVariant DateValue(const QString& text);

// The birthday filter: the line "and (", one line "(<column> between ? and ?)"
// per range (earliest, latest) with an "or" line between ranges, and ")".
// Ranges pair item k of the latest list with item k of the earliest list.
// Nothing is added when `latest` is empty.
void AddBirthdayLines(SqlText& sql, const QString& column, const QString& latest, const QString& earliest);

// Prepares `sql` on `query`, binds its values in order and executes it.
// Throws DatabaseError on failure.
void ExecSql(QSqlQuery& query, const SqlText& sql);
void ExecSql(QSqlQuery& query, const QString& text, const QVariantList& binds = {});

// Throws the DatabaseError for a failed query (a lost connection carries the
// code the application acts on).
[[noreturn]] void ThrowSqlError(const QSqlQuery& query, const QString& what);

// A field value read as a floating-point value (null reads as 0), as an
// integer (null reads as 0) and as a Boolean (null reads as false).
double FloatValue(const QVariant& v);
int IntValue(const QVariant& v);
bool BoolValue(const QVariant& v);

} // namespace orvane
