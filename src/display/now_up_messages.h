#pragma once
// The two now-up message formats that other stations at the meet send:
//
//  - feed 1: one XML document per datagram whose root element is `NowUp`
//    (fill the now-up slot of an event) or `NewScore` (blank it);
//  - feed 2: one comma-separated text line per datagram, "QUORVANE,..." (fill)
//    or "QUORVANE-LAST,..." (blank).
//
// Decoding is pure: a datagram goes in, a decision comes out. Both feeds
// always address generator side 1. The texts of a decision are Windows-1252
// bytes, ready for the display image.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace orvane {

// The generator side every now-up feed addresses.
inline constexpr std::int32_t NowUpFeedSide = 1;

// The arguments of one now-up operation on side 1. Three empty texts blank
// the slot (its event title stays).
struct NowUpCommand {
    std::int32_t event = 0;
    QByteArray number;
    QByteArray name;
    QByteArray team;

    bool blanks() const { return number.isEmpty() && name.isEmpty() && team.isEmpty(); }
    friend bool operator==(const NowUpCommand&, const NowUpCommand&) = default;
};

// What to do with one datagram.
struct NowUpDecision {
    enum Kind {
        Send, // run the now-up operation with `command`
        Ignore, // not addressed to us (other root element, untagged line,
                // event item that is not a positive integer): nothing to do
        Drop, // malformed: nothing is written or sent; `reason` says why
    };
    Kind kind = Ignore;
    NowUpCommand command; // Send only
    QString reason; // Ignore and Drop

    static NowUpDecision send(NowUpCommand c) { return {Send, std::move(c), {}}; }
    static NowUpDecision ignore(QString why) { return {Ignore, {}, std::move(why)}; }
    static NowUpDecision drop(QString why) { return {Drop, {}, std::move(why)}; }
};

// A decimal integer: an optional sign and at least one digit, nothing else
// (no blanks, no hex), within 32 bits.
std::optional<std::int32_t> ParseStrictInt(QByteArrayView text);

// The competitor name as the setting `NameFormat` builds it:
// 0 "First Last", 1 "Last, First", 2 first character of First, " ", Last,
// 3 "Last"; any other value gives an empty name.
QByteArray FormatNowUpName(std::int32_t nameFormat, const QByteArray& firstName, const QByteArray& lastName);

// Whether a format reads the first / the last name.
bool NameFormatUsesFirstName(std::int32_t nameFormat);
bool NameFormatUsesLastName(std::int32_t nameFormat);

// Feed 1. The datagram is one XML document in any encoding its declaration
// or byte-order mark names; without either, UTF-8, and bytes that are not
// valid UTF-8 are taken as Windows-1252 (what the stations send). Documents
// with a document type declaration are dropped, so no entity is ever fetched
// or expanded.
NowUpDecision DecodeNowUpXml(const QByteArray& datagram, std::int32_t nameFormat);

// Splits one line into items by the comma-text rules:
//  1. characters with codes 1 to 32 at the start are skipped;
//  2. an item that begins with '"' runs to the next '"' not followed by
//     another one; the enclosing quotes go and each "" inside stands for one;
//     without a closing quote the item runs to the end of the line;
//  3. any other item runs up to the next comma or character with a code
//     from 0 to 32 (so an unquoted blank ends the item);
//  4. after an item, codes 1 to 32 are skipped; a comma is skipped together
//     with the codes 1 to 32 after it, and a comma that is the last character
//     of the line adds one empty item;
//  5. two commas with nothing between them give an empty item.
// A zero byte ends the line.
QList<QByteArray> SplitCommaText(const QByteArray& line);

// Trims leading and trailing characters with codes 0 to 32.
QByteArray TrimControlAndBlank(const QByteArray& text);

// Feed 2. Item 1 is the tag, item 3 the event, item 4 the competitor number,
// item 5 the competitor name (trimmed); feed 2 carries no team.
NowUpDecision DecodeNowUpText(const QByteArray& datagram);

} // namespace orvane
