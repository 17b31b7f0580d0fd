/*
 * Formats scores and text for display fields: FormatFixed rounds on the 15 decimal digits printed
 * in scientific form rather than on the binary double, RightAligned pads or cuts to a width, and
 * TrimDisplayText strips bytes 0 to 32 at both ends.
 */
#include "display/field_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvane {

QByteArray FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // NaN and infinities go straight to QByteArray's own formatting.
    if (!std::isfinite(value))
        return QByteArray::number(value, 'f', decimals);

    // The value's 15 significant digits d1..d15 and its decimal exponent:
    // value = d1.d2...d15 x 10^exponent.
    char buffer[64];
    // For 9.4995 this prints 9.49950000000000e+00, so digits is "949950000000000" and exponent is
    // 0.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Keep the digits down to the last decimal wanted, then round on the
    // first digit dropped.
    const int keep = exponent + 1 + decimals;
    std::string kept;
    bool roundUp = false;
    // At 3 decimals keep is 4: "9499" is kept and the dropped 5 rounds it up. A negative keep
    // leaves kept empty, so the result is zero.
    if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    } else if (keep >= 0) {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
    }
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        // Trailing 9s carry into the digit before; if all are 9s a leading 1 is added, so 9.9996
        // at 3 decimals gives "10000", that is 10.000.
        for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
            kept[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++kept[static_cast<std::size_t>(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    // Scaled integer of the result, at least one integer digit.
    std::size_t firstNonZero = kept.find_first_not_of('0');
    kept = firstNonZero == std::string::npos ? std::string() : kept.substr(firstNonZero);
    const bool zero = kept.empty();
    // Pads to decimals + 1 digits: an empty result at 2 decimals becomes "000", printed as 0.00.
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');

    QByteArray text;
    if (value < 0 && !zero)
        text.append('-');
    text.append(kept.data(), static_cast<qsizetype>(kept.size() - static_cast<std::size_t>(decimals)));
    if (decimals > 0) {
        text.append('.');
        text.append(kept.data() + kept.size() - static_cast<std::size_t>(decimals), decimals);
    }
    return text;
}

QByteArray RightAligned(const QByteArray& text, int width)
{
    if (width <= 0)
        return {};
    const QByteArray cut = text.left(width);
    return QByteArray(width - cut.size(), ' ') + cut;
}

QByteArray TrimDisplayText(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace orvane
