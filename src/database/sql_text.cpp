/*
 * Helpers for building and reading statements: Placeholders returns n question marks separated by
 * commas, and the value readers turn null into 0 or false.
 */
#include "database/sql_text.h"

#include "platform/errors.h"

namespace orvane {

QString Placeholders(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0)
            s += QLatin1String(", ");
        s += QLatin1Char('?');
    }
    // Placeholders(3) gives "?, ?, ?"; Placeholders(0) gives an empty string.
    return s;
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
    // A string value counts as true only for "1" or "true" in any case, so "yes" reads as false.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1")
            || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toLongLong() != 0;
}

} // namespace orvane
