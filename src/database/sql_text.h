#pragma once
// SQL text built line by line with every outside value bound as a parameter,
// so no value from an operator or a file ever becomes part of the SQL itself.
#include <QSqlDatabase>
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

// A field value read as a floating-point value (null reads as 0), as an
// integer (null reads as 0) and as a Boolean (null reads as false).
double FloatValue(const QVariant& v);
int IntValue(const QVariant& v);
bool BoolValue(const QVariant& v);

} // namespace orvane
