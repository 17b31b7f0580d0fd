#pragma once
// The values of the main window's settings sections "Options", "Selection"
// and "Restart", each named once with its type, default and limits. The code
// that reads them (GeneratorSettings, LoadOutputChoice, LoadWindowSelection,
// TakeRestartNote) and the code that writes them (the setup dialog's
// SaveSetupValues, SaveOutputChoice, SaveWindowSelection, SaveRestartNote)
// both take names and limits from here, so the two cannot drift apart. Names
// match without regard to case in the file; a value is written with the
// spelling given here.
#include <QString>
#include <array>
#include <cstdint>
#include <limits>

namespace orvane::options {

enum class ValueType { Text, Integer, Boolean };

// What a number outside [min, max] reads as: the nearest limit, or the
// default.
enum class Outside { Nearest, Default };

struct Key {
    const char* name;
    ValueType type;
    const char* text = nullptr; // default of a Text value; nullptr: none (a null string)
    std::int32_t number = 0; // default of an Integer value; 1 or 0 for a Boolean
    std::int32_t min = std::numeric_limits<std::int32_t>::min();
    std::int32_t max = std::numeric_limits<std::int32_t>::max();
    Outside outside = Outside::Nearest;
    // Kept in the owner-only store beside the settings file, never in the
    // section itself (an older version's clear copy is still read there).
    bool secret = false;

    constexpr bool Limited() const
    {
        return min != std::numeric_limits<std::int32_t>::min() || max != std::numeric_limits<std::int32_t>::max();
    }
    QString Name() const { return QString::fromLatin1(name); }
    // A value kept for each side of the window: the side follows the name
    // ("EventGroup1").
    QString Name(int side) const { return Name() + QString::number(side); }
    // A value kept for each side and each box or row (1-based): "Session1_2".
    QString Name(int side, int index) const { return Name(side) + QLatin1Char('_') + QString::number(index); }
    QString DefaultText() const { return text ? QString::fromLatin1(text) : QString(); }
    bool DefaultBool() const { return number != 0; }
};

// ---- Written by the setup dialog, in its order ------------------------------

inline constexpr Key ComPort {.name = "ComPort", .type = ValueType::Text, .text = "COM2"}; // "COM1".."COM4", "UDP"
inline constexpr Key UDPPort {.name = "UDPPort", .type = ValueType::Text, .text = "12345"};
inline constexpr Key IPAddr {.name = "IPAddr", .type = ValueType::Text, .text = "255.255.255.255"};
// The serial I/O base address (760 is hexadecimal 2F8).
inline constexpr Key BaseAddr {.name = "BaseAddr", .type = ValueType::Integer, .number = 760};
// Seconds. Held to what the setup dialog lets the operator choose: a
// hand-edited 0 or a huge value would make a timer fire without pause or
// overflow when turned into milliseconds.
inline constexpr Key Interval {.name = "Interval", .type = ValueType::Integer, .number = 60, .min = 1, .max = 99};
inline constexpr Key IntervalMax {
    .name = "IntervalMax", .type = ValueType::Integer, .number = 180, .min = 1, .max = 999};
inline constexpr Key CycleRate {.name = "CycleRate", .type = ValueType::Integer, .number = 20, .min = 1, .max = 99};
inline constexpr Key MySQLServer {.name = "MySQLServer", .type = ValueType::Text};
inline constexpr Key MySQLDatabase {.name = "MySQLDatabase", .type = ValueType::Text};
inline constexpr Key MySQLUser {.name = "MySQLUser", .type = ValueType::Text};
inline constexpr Key MySQLPass {.name = "MySQLPass", .type = ValueType::Text, .secret = true};
// Indexes into the dialog's lists; a value outside a list reads as the default.
inline constexpr Key NameFormat {.name = "NameFormat",
    .type = ValueType::Integer,
    .number = 0,
    .min = 0,
    .max = 3,
    .outside = Outside::Default};
inline constexpr Key UseSingleNCAA {.name = "UseSingleNCAA", .type = ValueType::Boolean, .number = 1};
inline constexpr Key NCAATeam {
    .name = "NCAATeam", .type = ValueType::Integer, .number = 0, .min = 0, .max = 2, .outside = Outside::Default};

// ---- The output choice, written by the main window -------------------------

inline constexpr Key UseVireon {.name = "UseVireon", .type = ValueType::Boolean, .number = 1};
inline constexpr Key UseBarco {.name = "UseBarco", .type = ValueType::Boolean};
inline constexpr Key UseWhiteWay {.name = "UseWhiteWay", .type = ValueType::Boolean};
inline constexpr Key UseFile {.name = "UseFile", .type = ValueType::Boolean};
inline constexpr Key UseXML {.name = "UseXML", .type = ValueType::Boolean};
inline constexpr Key UseXpression {.name = "UseXpression", .type = ValueType::Boolean};
inline constexpr Key NCAAMode {.name = "NCAAMode", .type = ValueType::Boolean};
inline constexpr Key OutputFileName {.name = "OutputFileName", .type = ValueType::Text};
inline constexpr Key STXETX {.name = "STXETX", .type = ValueType::Boolean};

// Every value of the section.
inline constexpr std::array<const Key*, 23> All {&ComPort, &UDPPort, &IPAddr, &BaseAddr, &Interval, &IntervalMax,
    &CycleRate, &MySQLServer, &MySQLDatabase, &MySQLUser, &MySQLPass, &NameFormat, &UseSingleNCAA, &NCAATeam,
    &UseVireon, &UseBarco, &UseWhiteWay, &UseFile, &UseXML, &UseXpression, &NCAAMode, &OutputFileName, &STXETX};

namespace detail {
constexpr bool Sound(const Key& k)
{
    if (k.type == ValueType::Boolean && k.number != 0 && k.number != 1)
        return false;
    if (k.type != ValueType::Text && k.text)
        return false;
    return k.min <= k.number && k.number <= k.max;
}
constexpr char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    return *a == *b;
}
// Every key of a section sound, and no name used twice in it.
template<std::size_t N> constexpr bool AllSound(const std::array<const Key*, N>& keys)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!Sound(*keys[i]))
            return false;
        for (std::size_t j = i + 1; j < N; ++j)
            if (SameName(keys[i]->name, keys[j]->name))
                return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::AllSound(All), "a name used twice, or a default outside its limits or of the wrong type");

} // namespace orvane::options

// ---- The selection kept for a restart (section "Selection") ---------------

namespace orvane::selection_keys {

using options::Key;
using options::ValueType;

inline constexpr Key MeetID {.name = "MeetID", .type = ValueType::Integer, .number = 0}; // 0: none
// For each side: the EventID of its event group, 0 for none.
inline constexpr Key EventGroup {.name = "EventGroup", .type = ValueType::Integer, .number = 0};
// For each side and each of its four session boxes.
inline constexpr Key Session {.name = "Session", .type = ValueType::Text};
// For each side and each of its six rows: the display and pause boxes.
inline constexpr Key Display {.name = "Display", .type = ValueType::Boolean, .number = 1};
inline constexpr Key Pause {.name = "Pause", .type = ValueType::Boolean};
inline constexpr Key Dual {.name = "Dual", .type = ValueType::Boolean};
inline constexpr Key PauseAll {.name = "PauseAll", .type = ValueType::Boolean};
inline constexpr Key RotationItem {.name = "RotationItem", .type = ValueType::Integer, .number = 0};

inline constexpr std::array<const Key*, 8> All {
    &MeetID, &EventGroup, &Session, &Display, &Pause, &Dual, &PauseAll, &RotationItem};
static_assert(options::detail::AllSound(All), "a name used twice, or a default of the wrong type");

} // namespace orvane::selection_keys

// ---- The note a restarting program leaves (section "Restart") -------------

namespace orvane::restart_keys {

using options::Key;
using options::ValueType;

inline constexpr Key LostAt {.name = "LostAt", .type = ValueType::Text}; // ISO 8601, UTC
inline constexpr Key Server {.name = "Server", .type = ValueType::Text};
inline constexpr Key ResumeScoring {.name = "ResumeScoring", .type = ValueType::Boolean};
// Restarts in a row, each soon after the one before; written from 1 up.
inline constexpr Key QuickRestarts {.name = "QuickRestarts", .type = ValueType::Integer, .number = 0, .min = 0};
// What the chosen meet, event groups (per side) and sessions (per side and
// box) were called, so that a choice whose number now means something else
// is told from the one that was saved. Written only when not empty.
inline constexpr Key MeetName {.name = "MeetName", .type = ValueType::Text};
inline constexpr Key EventGroupName {.name = "EventGroupName", .type = ValueType::Text};
inline constexpr Key SessionName {.name = "SessionName", .type = ValueType::Text};

inline constexpr std::array<const Key*, 7> All {
    &LostAt, &Server, &ResumeScoring, &QuickRestarts, &MeetName, &EventGroupName, &SessionName};
static_assert(options::detail::AllSound(All), "a name used twice, or a default of the wrong type");

} // namespace orvane::restart_keys
