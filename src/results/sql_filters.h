#pragma once
// The filter values of queue items as bound SQL values. Queue items are built
// from operator text, so their values never become part of the SQL itself:
// each list element gets its own placeholder, dates are bound as dates.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "database/sql_text.h"

namespace orvane {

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

// Takes the text before the first comma of `list` into `item` and removes it
// with its comma from `list`; without a comma the whole list is taken. False
// (and `item` empty) when `list` is empty. No trimming.
bool SplitFirstItem(QString& list, QString& item);

// The birthday filter: the line "and (", one line "(<column> between ? and ?)"
// per range (earliest, latest) with an "or" line between ranges, and ")".
// Ranges pair item k of the latest list with item k of the earliest list.
// Nothing is added when `latest` is empty.
void AddBirthdayLines(SqlText& sql, const QString& column, const QString& latest, const QString& earliest);

} // namespace orvane
