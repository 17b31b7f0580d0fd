/*
 * Decodes now-up datagrams into a NowUpDecision: send a command, ignore the datagram, or drop it
 * with a reason. The XML path loads the bytes with a chosen encoding, scans the whole document
 * with ReadRoot (refusing any DTD or entity reference), and then picks NewScore or NowUp from the
 * root element's name. The text path checks the QUORVANE tag, splits the line with SplitCommaText
 * and reads the event with ParseStrictInt. Names are built from first and last name according to
 * the NameFormat value.
 */
#include "display/now_up_messages.h"

#include "platform/codepage.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <limits>

namespace orvane {

// Accepts an optional sign and then decimal digits only, with no blanks: "+7" gives 7,
// "-2147483648" gives the int32 minimum, and "", "-", "1 " or "2147483648" give nullopt.
std::optional<std::int32_t> ParseStrictInt(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A lone sign has no digits and is rejected.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is max + 1, so the magnitude of the minimum value can still be read; the range
        // is checked once the sign is applied.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Here only "+2147483648" or "2147483648" can still be out of range.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Formats 0 to 2 need the first name and 0 to 3 the last name; any other value needs neither and
// gives an empty name.
bool NameFormatUsesFirstName(std::int32_t nameFormat)
{
    return nameFormat >= 0 && nameFormat <= 2;
}
bool NameFormatUsesLastName(std::int32_t nameFormat)
{
    return nameFormat >= 0 && nameFormat <= 3;
}

// With first name "Ann" and last name "Lee": 0 gives "Ann Lee", 1 "Lee, Ann", 2 "A Lee", 3 "Lee",
// and any other value gives an empty name.
QByteArray FormatNowUpName(std::int32_t nameFormat, const QByteArray& firstName, const QByteArray& lastName)
{
    switch (nameFormat) {
    case 0:
        return firstName + ' ' + lastName;
    case 1:
        return lastName + ", " + firstName;
    case 2:
        return firstName.left(1) + ' ' + lastName;
    case 3:
        return lastName;
    default:
        return {};
    }
}

namespace {

bool HasByteOrderMark(const QByteArray& d)
{
    return d.startsWith("\xEF\xBB\xBF") || d.startsWith("\xFE\xFF") || d.startsWith("\xFF\xFE")
        || d.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
}

// Whether the document opens with an XML declaration that names an encoding.
bool DeclaresEncoding(const QByteArray& d)
{
    // The declaration must be at the very start of the data; a blank before it means the encoding
    // is not declared here.
    if (!d.startsWith("<?xml"))
        return false;
    // Only the text up to the first "?>" is searched, or all of the data when there is none.
    const qsizetype end = d.indexOf("?>");
    return d.left(end < 0 ? d.size() : end).contains("encoding");
}

// Feeds the reader the datagram. A document that says how it is encoded (a
// byte-order mark, an encoding declaration, or zero bytes of UTF-16/32) is
// left to the reader; otherwise XML's default UTF-8 applies, except that
// bytes which are not UTF-8 are read as the stations' Windows-1252.
void LoadDocument(QXmlStreamReader& reader, const QByteArray& d)
{
    // A zero byte counts as a sign of UTF-16 or UTF-32, so the reader detects the encoding itself.
    if (HasByteOrderMark(d) || DeclaresEncoding(d) || d.contains('\0')) {
        reader.addData(d);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(d);
    // Any UTF-8 error makes the whole datagram be read as Windows-1252, not just the invalid
    // bytes.
    reader.addData(utf8.hasError() ? FromWin1252(d) : text);
}

QString Position(const QXmlStreamReader& r)
{
    return QStringLiteral(" (line %1, column %2)").arg(r.lineNumber()).arg(r.columnNumber());
}

struct RootElement {
    QString name;
    QXmlStreamAttributes attributes;
    bool hasGym = false;
    QString gymText;
};

// Reads the whole document (it must be well-formed) and keeps the root
// element's name, its attributes and the text of its first child `Gym`.
std::optional<RootElement> ReadRoot(const QByteArray& datagram, QString& failure)
{
    QXmlStreamReader reader;
    LoadDocument(reader, datagram);
    RootElement root;
    // The root element is depth 1 and its children are depth 2; Gym is only looked for at depth 2.
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entity declarations are the door to external fetches and to
            // exponential expansion; a now-up message never needs one.
            failure = QStringLiteral("document type declaration refused") + Position(reader);
            return std::nullopt;
        case QXmlStreamReader::EntityReference:
            failure = QStringLiteral("unresolved entity reference refused") + Position(reader);
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            ++depth;
            // For a well-formed document only one element reaches depth 1, so the root's name and
            // attributes are set once.
            if (depth == 1) {
                root.name = reader.qualifiedName().toString();
                root.attributes = reader.attributes();
            } else if (depth == 2 && !root.hasGym && reader.qualifiedName() == QLatin1String("Gym")) {
                root.hasGym = true;
                // An element with elements inside has no single text: that
                // fails the document like any other malformed content.
                root.gymText = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                --depth; // readElementText consumed the end tag
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop always runs to the end, so any error met after the root or Gym was read still drops
    // the whole document.
    if (reader.hasError()) {
        failure = QStringLiteral("not well-formed XML: ") + reader.errorString() + Position(reader);
        return std::nullopt;
    }
    return root;
}

// A required attribute as Windows-1252 bytes; absent gives nullopt.
std::optional<QByteArray> Attribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    // Matching uses the qualified name, so a prefixed attribute does not count, and the first
    // match wins.
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.qualifiedName() == name)
            return ToWin1252(a.value().toString());
    }
    return std::nullopt;
}

std::optional<std::int32_t> EventNumber(const RootElement& root, QString& failure)
{
    const auto text = Attribute(root.attributes, QLatin1String("Ev_Num"));
    if (!text) {
        failure = root.name + QStringLiteral(": attribute Ev_Num missing");
        return std::nullopt;
    }
    // Any text that is not a strict integer gives a failure that quotes it.
    const auto e = ParseStrictInt(*text);
    if (!e)
        failure = root.name + QStringLiteral(": Ev_Num \"%1\" is not an integer").arg(FromWin1252(*text));
    return e;
}

} // namespace

NowUpDecision DecodeNowUpXml(const QByteArray& datagram, std::int32_t nameFormat)
{
    QString failure;
    const auto root = ReadRoot(datagram, failure);
    if (!root)
        return NowUpDecision::drop(failure);

    // A NewScore only needs its event number; number, name and team stay empty, as in the command
    // QUORVANE-LAST produces.
    if (root->name == QLatin1String("NewScore")) {
        const auto e = EventNumber(*root, failure);
        if (!e)
            return NowUpDecision::drop(failure);
        return NowUpDecision::send({*e, {}, {}, {}});
    }
    if (root->name == QLatin1String("NowUp")) {
        // Everything is read before anything is sent, so a message that fails
        // anywhere changes nothing.
        const auto e = EventNumber(*root, failure);
        if (!e)
            return NowUpDecision::drop(failure);
        QByteArray first, last;
        // An attribute is required only when the name format uses it, so with format 3 a missing
        // FName is accepted.
        if (NameFormatUsesFirstName(nameFormat)) {
            const auto a = Attribute(root->attributes, QLatin1String("FName"));
            if (!a)
                return NowUpDecision::drop(QStringLiteral("NowUp: attribute FName missing"));
            first = *a;
        }
        if (NameFormatUsesLastName(nameFormat)) {
            const auto a = Attribute(root->attributes, QLatin1String("LName"));
            if (!a)
                return NowUpDecision::drop(QStringLiteral("NowUp: attribute LName missing"));
            last = *a;
        }
        const QByteArray name = FormatNowUpName(nameFormat, first, last);
        // Gym is optional; without it the team is empty.
        const QByteArray team = root->hasGym ? ToWin1252(root->gymText) : QByteArray();
        // Num is checked after the names, so a message missing both FName and Num reports the
        // FName.
        const auto number = Attribute(root->attributes, QLatin1String("Num"));
        if (!number)
            return NowUpDecision::drop(QStringLiteral("NowUp: attribute Num missing"));
        return NowUpDecision::send({*e, *number, name, team});
    }
    // Any other well-formed root is ignored rather than dropped.
    return NowUpDecision::ignore(QStringLiteral("root element %1 is not a now-up message").arg(root->name));
}

namespace {
bool IsSkippable(char c)
{
    // Zero is not skippable here; SplitCommaText has already cut the line at its first zero byte.
    return c >= 1 && c <= 32;
}
bool EndsUnquotedItem(char c)
{
    return (c >= 0 && c <= 32) || c == ',';
}
} // namespace

// Splits a comma list into items: blanks around items are skipped, a quoted item keeps its blanks
// and commas, and a doubled quote inside it stands for one quote. For example, 'A, "b ""c""",d'
// gives A, b "c" and d, and "a," ends with an empty item.
QList<QByteArray> SplitCommaText(const QByteArray& line)
{
    const qsizetype zero = line.indexOf('\0');
    const QByteArrayView s = zero < 0 ? QByteArrayView(line) : QByteArrayView(line).first(zero);
    const qsizetype n = s.size();
    QList<QByteArray> items;
    qsizetype p = 0;
    while (p < n && IsSkippable(s[p]))
        ++p;
    while (p < n) {
        QByteArray item;
        // A quoted item with no closing quote takes the rest of the line.
        if (s[p] == '"') {
            ++p;
            while (p < n) {
                if (s[p] == '"') {
                    if (p + 1 < n && s[p + 1] == '"') {
                        item.append('"');
                        p += 2;
                        continue;
                    }
                    ++p; // the closing quote
                    break;
                }
                item.append(s[p++]);
            }
        } else {
            const qsizetype start = p;
            // A blank or control byte ends an unquoted item just as a comma does, so the
            // blank-separated words of an unquoted text become separate items.
            while (p < n && !EndsUnquotedItem(s[p]))
                ++p;
            item = s.sliced(start, p - start).toByteArray();
        }
        items.append(item);
        while (p < n && IsSkippable(s[p]))
            ++p;
        // A comma that is the very last byte adds an empty final item, so "x," has two items.
        if (p < n && s[p] == ',') {
            if (p + 1 == n)
                items.append(QByteArray());
            ++p;
            while (p < n && IsSkippable(s[p]))
                ++p;
        }
    }
    return items;
}

QByteArray TrimControlAndBlank(const QByteArray& text)
{
    // Bytes 0 to 32 are trimmed from both ends; text made only of such bytes becomes empty.
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    qsizetype b = 0, e = text.size();
    while (b < e && isTrimmed(text[b]))
        ++b;
    while (e > b && isTrimmed(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

NowUpDecision DecodeNowUpText(const QByteArray& datagram)
{
    // The tag is checked on the raw datagram, so a leading blank means there is no tag and the
    // datagram is ignored.
    const bool fill = datagram.startsWith("QUORVANE,");
    const bool blank = datagram.startsWith("QUORVANE-LAST,");
    if (!fill && !blank)
        return NowUpDecision::ignore(QStringLiteral("line without a QUORVANE tag"));

    const QList<QByteArray> items = SplitCommaText(datagram);
    if (items.size() < 3)
        return NowUpDecision::drop(QStringLiteral("%1 items, the event is item 3").arg(items.size()));
    // Item 3 holds the event; anything that is not a strict integer becomes 0 and, like 0 or a
    // negative number, is ignored rather than dropped.
    const std::int32_t e = ParseStrictInt(items[2]).value_or(0);
    if (e <= 0)
        return NowUpDecision::ignore(
            QStringLiteral("event item \"%1\" is not a positive integer").arg(FromWin1252(items[2])));
    // QUORVANE-LAST needs only three items and sends empty number, name and team.
    if (blank)
        return NowUpDecision::send({e, {}, {}, {}});
    if (items.size() < 5)
        return NowUpDecision::drop(QStringLiteral("%1 items, the name is item 5").arg(items.size()));
    // For example, 'QUORVANE,x,4,117,"Ann Lee"' gives event 4, number "117" and name "Ann Lee";
    // item 2 is not read, and the team stays empty.
    return NowUpDecision::send({e, items[3], TrimControlAndBlank(items[4]), {}});
}

} // namespace orvane
