#pragma once
// SQL text built line by line with every outside value bound as a parameter,
// so no value from an operator or a file ever becomes part of the SQL itself.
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

// Prepares `sql` on `query`, binds its values in order and executes it.
// Throws DatabaseError on failure.
void ExecSql(QSqlQuery& query, const SqlText& sql);
void ExecSql(QSqlQuery& query, const QString& text, const QVariantList& binds = {});

// A statement read forward only, prepared once and run as often as needed:
// PrepareSql prepares `text` on `query`, ExecPrepared binds `values` in order
// (values bound beforehand stay when there are none) and executes it, RunSql
// does both. They throw DatabaseError on failure, `what` saying what failed
// (with no `what`, the message is the driver's alone).
void PrepareSql(QSqlQuery& query, const QString& text, const QString& what);
void ExecPrepared(QSqlQuery& query, const QVariantList& values, const QString& what);
void RunSql(QSqlQuery& query, const QString& text, const QVariantList& values, const QString& what);

// Throws the DatabaseError for a failed query (a lost connection carries the
// code the application acts on).
[[noreturn]] void ThrowSqlError(const QSqlQuery& query, const QString& what);

// A field value read as a floating-point value (null reads as 0), as an
// integer (null reads as 0) and as a Boolean (null reads as false).
double FloatValue(const QVariant& v);
int IntValue(const QVariant& v);
bool BoolValue(const QVariant& v);

} // namespace orvane
