#pragma once
// Number and text formatting shared by the writers of the display image and
// the outputs that read it back.
#include <QByteArray>

namespace orvane {

// A double as text with at least one integer digit and exactly `decimals`
// decimals ("#0.0", "#0.00", "#0.000"), rounded half away from zero on the
// value's 15 significant decimal digits, so that 9.4995 gives "9.500" as a
// person reading the score expects. The decimal separator is ".". A value
// that rounds to zero has no minus sign.
QByteArray FormatFixed(double value, int decimals);

// `text` right-aligned in `width` characters and cut to its first `width`
// characters (the C format "%W.Ws").
QByteArray RightAligned(const QByteArray& text, int width);

// `text` without leading and trailing characters with codes 0 to 32; nothing
// else is changed.
QByteArray TrimDisplayText(const QByteArray& text);

} // namespace orvane
