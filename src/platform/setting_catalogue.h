#pragma once
// Every value the program keeps in its settings files, section by section,
// each named once with its type, default and limits. The code that reads a
// value and the code that writes it both take its name and limits from here,
// so the two cannot drift apart, and the README's tables are checked against
// this list. Names match without regard to case in the file; a value is
// written with the spelling given here.
//
// Two files hold them (platform/registry_ini.h): the program key's
// Halvorn/Orvane.conf and the family key's Halvorn/Tallyra.conf, shared with
// the scoring system.
#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <span>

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
    // Most characters a Text value keeps when it is stored; 0: no limit.
    std::int32_t length = 0;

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

// The main window's options (section "Options" of Orvane.conf).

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
inline constexpr Key NameFormat {
    .name = "NameFormat", .type = ValueType::Integer, .number = 0, .min = 0, .max = 3, .outside = Outside::Default};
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
    if (k.type != ValueType::Text && (k.text || k.length != 0))
        return false;
    if (k.length < 0)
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

// Per side and event: the queue row (DataID) of a score that was, or may
// have been, recorded as consumed but never reached the boards; the
// program started shows it once it finds it recorded. Written only for
// such a score; 0, or a number outside its limits, reads as none.
inline constexpr Key Unshown {.name = "Unshown",
    .type = ValueType::Integer,
    .number = 0,
    .min = 0,
    .max = std::numeric_limits<std::int32_t>::max(),
    .outside = options::Outside::Default};

inline constexpr std::array<const Key*, 8> All {
    &LostAt, &Server, &ResumeScoring, &QuickRestarts, &MeetName, &EventGroupName, &SessionName, &Unshown};
static_assert(options::detail::AllSound(All), "a name used twice, or a default of the wrong type");

} // namespace orvane::restart_keys

// ---- How the meet servers are reached (section "MeetServer") --------------

namespace orvane::meet_server_keys {

using options::Key;
using options::Outside;
using options::ValueType;

// A port outside 1..65535 reads as its default.
inline constexpr Key Port {
    .name = "Port", .type = ValueType::Integer, .number = 3306, .min = 1, .max = 65535, .outside = Outside::Default};
// "~/" stands for the user's home folder.
inline constexpr Key OptionFile {.name = "OptionFile", .type = ValueType::Text, .text = "~/.my.cnf"};
inline constexpr Key OptionGroup {.name = "OptionGroup", .type = ValueType::Text, .text = "client"};
// Seconds.
inline constexpr Key ConnectTimeout {
    .name = "ConnectTimeout", .type = ValueType::Integer, .number = 5, .min = 1, .max = 3600};
// Seconds a connected server may leave a read or a write of a statement
// without answering before the connection counts as lost (a stopped server
// or a pulled cable would otherwise block for good).
inline constexpr Key ReadTimeout {
    .name = "ReadTimeout", .type = ValueType::Integer, .number = 10, .min = 1, .max = 300};
inline constexpr Key DiscoveryAddress {.name = "DiscoveryAddress", .type = ValueType::Text, .text = "255.255.255.255"};
// The UDP port of the discovery responders.
inline constexpr Key DiscoveryPort {.name = "DiscoveryPort",
    .type = ValueType::Integer,
    .number = 27436,
    .min = 1,
    .max = 65535,
    .outside = Outside::Default};

inline constexpr std::array<const Key*, 7> All {
    &Port, &OptionFile, &OptionGroup, &ConnectTimeout, &ReadTimeout, &DiscoveryAddress, &DiscoveryPort};
static_assert(options::detail::AllSound(All), "a name used twice, or a default outside its limits");

} // namespace orvane::meet_server_keys

// ---- The devices behind the port names (section "SerialPorts") -----------

namespace orvane::serial_port_keys {

using options::Key;
using options::ValueType;

// Each port name the program offers, in order; a value names the device file
// behind it, and none (or an empty one) leaves its own: /dev/ttyS0 for COM1
// up to /dev/ttyS3 for COM4.
inline constexpr Key COM1 {.name = "COM1", .type = ValueType::Text};
inline constexpr Key COM2 {.name = "COM2", .type = ValueType::Text};
inline constexpr Key COM3 {.name = "COM3", .type = ValueType::Text};
inline constexpr Key COM4 {.name = "COM4", .type = ValueType::Text};

inline constexpr std::array<const Key*, 4> All {&COM1, &COM2, &COM3, &COM4};
static_assert(options::detail::AllSound(All), "a name used twice");

} // namespace orvane::serial_port_keys

// ---- The results window kept for a restart (section "Restart\Results") ----

namespace orvane::restart_results_keys {

using options::Key;
using options::Outside;
using options::ValueType;

// The queue lines, numbered from 1 ("Line1").
inline constexpr Key Count {.name = "Count", .type = ValueType::Integer, .number = 0, .min = 0, .max = 100000};
inline constexpr Key Line {.name = "Line", .type = ValueType::Text};
inline constexpr Key Cycling {.name = "Cycling", .type = ValueType::Boolean};
// Seconds between result screens.
inline constexpr Key Interval {.name = "Interval", .type = ValueType::Integer, .number = 5, .min = 5, .max = 99};
inline constexpr Key LeaderLines {.name = "LeaderLines", .type = ValueType::Integer, .number = 8, .min = 4, .max = 8};
inline constexpr Key NameFormat {
    .name = "NameFormat", .type = ValueType::Integer, .number = 0, .min = 0, .max = 3, .outside = Outside::Default};

inline constexpr std::array<const Key*, 6> All {&Count, &Line, &Cycling, &Interval, &LeaderLines, &NameFormat};
static_assert(options::detail::AllSound(All), "a name used twice, or a default outside its limits");

} // namespace orvane::restart_results_keys

// ---- The registered server list (Tallyra.conf) -----------------------------

namespace orvane::server_list_keys {

using options::Key;
using options::ValueType;

// At the root of the file, before any section: the chosen server's name.
inline constexpr Key ChosenServer {.name = "TallyraServerName", .type = ValueType::Text};
inline constexpr std::array<const Key*, 1> RootAll {&ChosenServer};

// Section "Servers": the number of entries.
inline constexpr Key NumServers {.name = "NumServers", .type = ValueType::Integer, .number = 0};
inline constexpr std::array<const Key*, 1> ServersAll {&NumServers};

// Sections "Servers\Server1" and on: one entry each. The lengths are the
// sizes of the editing table's fields; longer values are cut when stored.
// Port and User are written only when the entry sets them.
inline constexpr Key Name {.name = "Name", .type = ValueType::Text, .length = 80};
inline constexpr Key IP {.name = "IP", .type = ValueType::Text, .length = 15};
inline constexpr Key Host {.name = "Host", .type = ValueType::Text, .length = 80};
inline constexpr Key Location {.name = "Location", .type = ValueType::Text, .length = 80};
inline constexpr Key Port {.name = "Port", .type = ValueType::Text, .length = 5};
inline constexpr Key User {.name = "User", .type = ValueType::Text, .length = 80};
inline constexpr std::array<const Key*, 6> EntryAll {&Name, &IP, &Host, &Location, &Port, &User};

// The entries' passwords are kept apart, in the owner-only store beside the
// file (Tallyra.secret), in this section under a name made from the entry's
// name; never in the settings file.
inline constexpr const char* PasswordSection = "ServerPasswords";

static_assert(
    options::detail::AllSound(RootAll) && options::detail::AllSound(ServersAll) && options::detail::AllSound(EntryAll),
    "a name used twice, or a default of the wrong type");

} // namespace orvane::server_list_keys

// ---- The results window's team settings (section "Custom", Tallyra.conf) ---

namespace orvane::custom_keys {

using options::Key;
using options::Outside;
using options::ValueType;

// The edits' numbers; one outside reads as 0.
inline constexpr Key TeamScoresCount {.name = "TeamScoresCount",
    .type = ValueType::Integer,
    .number = 0,
    .min = 0,
    .max = 999,
    .outside = Outside::Default};
inline constexpr Key TeamScoresAA {
    .name = "TeamScoresAA", .type = ValueType::Integer, .number = 0, .min = 0, .max = 99, .outside = Outside::Default};
// Radio group indexes; one outside its group reads as the default.
// 0 by Gym, 1 by ID, 2 by AA.
inline constexpr Key TeamDesignate {
    .name = "TeamDesignate", .type = ValueType::Integer, .number = 0, .min = 0, .max = 2, .outside = Outside::Default};
// 0..2 Team1..Team3, 3 None.
inline constexpr Key TeamID {
    .name = "TeamID", .type = ValueType::Integer, .number = 3, .min = 0, .max = 3, .outside = Outside::Default};

inline constexpr std::array<const Key*, 4> All {&TeamScoresCount, &TeamScoresAA, &TeamDesignate, &TeamID};
static_assert(options::detail::AllSound(All), "a name used twice, or a default outside its limits");

} // namespace orvane::custom_keys

// ---- The sections ------------------------------------------------------------

namespace orvane::setting_catalogue {

using options::Key;

// Which settings file holds a section.
enum class File { Program, Family }; // Halvorn/Orvane.conf, Halvorn/Tallyra.conf

struct Section {
    File file;
    // Its path in the file ("" for the values before the first section).
    const char* name;
    std::span<const Key* const> keys;
    // A numbered section: the number (from 1) follows the name ("Servers\Server3").
    bool numbered = false;

    QString Name() const { return QString::fromLatin1(name); }
};

inline constexpr Section Options {File::Program, "Options", options::All};
inline constexpr Section MeetServer {File::Program, "MeetServer", meet_server_keys::All};
inline constexpr Section SerialPorts {File::Program, "SerialPorts", serial_port_keys::All};
inline constexpr Section Selection {File::Program, "Selection", selection_keys::All};
inline constexpr Section Restart {File::Program, "Restart", restart_keys::All};
inline constexpr Section RestartResults {File::Program, "Restart\\Results", restart_results_keys::All};
inline constexpr Section Root {File::Family, "", server_list_keys::RootAll};
inline constexpr Section Servers {File::Family, "Servers", server_list_keys::ServersAll};
inline constexpr Section ServerEntry {File::Family, "Servers\\Server", server_list_keys::EntryAll, true};
inline constexpr Section Custom {File::Family, "Custom", custom_keys::All};

inline constexpr std::array<const Section*, 10> All {
    &Options, &MeetServer, &SerialPorts, &Selection, &Restart, &RestartResults, &Root, &Servers, &ServerEntry, &Custom};

} // namespace orvane::setting_catalogue
