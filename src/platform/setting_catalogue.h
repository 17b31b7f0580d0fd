#pragma once
// Every value the program keeps in its settings files, section by section,
// each named once with its type, default and limits. A value is read and
// written only through its entry here (platform/registry_ini.h takes no other
// name), so reader and writer cannot drift apart, and the README's tables are
// checked against these lists. Names match without regard to case in the
// file; a value is written with the spelling given here. A new value is its
// entry here and its place in the list of its section.
//
// Two files hold them (platform/registry_ini.h): the program key's
// Halvorn/Orvane.conf and the family key's Halvorn/Tallyra.conf, shared with
// the scoring system. The output choice of the main window is the display
// layer's (display/output_choice_keys.h); it shares the section "Options".
#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <span>

// ---- The sections ------------------------------------------------------------

namespace orvane::setting_catalogue {

// Which settings file holds a section.
enum class File { Program, Family }; // Halvorn/Orvane.conf, Halvorn/Tallyra.conf

struct Section {
    File file;
    // Its path in the file ("" for the values before the first section).
    const char* name;
    // A numbered section: the number (from 1) follows the name ("Servers\Server3").
    bool numbered = false;

    QString Name() const { return QString::fromLatin1(name); }
    QString Name(int number) const { return Name() + QString::number(number); }
};

inline constexpr Section Options {File::Program, "Options"};
inline constexpr Section MeetServer {File::Program, "MeetServer"};
inline constexpr Section SerialPorts {File::Program, "SerialPorts"};
inline constexpr Section Selection {File::Program, "Selection"};
inline constexpr Section Restart {File::Program, "Restart"};
inline constexpr Section RestartResults {File::Program, "Restart\\Results"};
inline constexpr Section Root {File::Family, ""};
inline constexpr Section Servers {File::Family, "Servers"};
inline constexpr Section ServerEntry {File::Family, "Servers\\Server", true};
inline constexpr Section Custom {File::Family, "Custom"};

} // namespace orvane::setting_catalogue

namespace orvane::options {

enum class ValueType { Text, Integer, Boolean };

// What a number outside [min, max] reads as: the nearest limit, or the
// default.
enum class Outside { Nearest, Default };

struct Key {
    const setting_catalogue::Section* section = nullptr;
    const char* name = nullptr;
    ValueType type = ValueType::Text; // set by its entry type (TextKey, IntegerKey, BoolKey)
    const char* text = nullptr; // default of a Text value; nullptr: none (a null string)
    std::int32_t number = 0; // default of an Integer value; 1 or 0 for a Boolean
    std::int32_t min = std::numeric_limits<std::int32_t>::min();
    std::int32_t max = std::numeric_limits<std::int32_t>::max();
    Outside outside = Outside::Nearest;
    // A number outside the limits is read without a warning in the log (the
    // window that shows the value tells).
    bool quiet = false;
    // Kept in the owner-only store beside the settings file, never in the
    // section itself (an older version's clear copy is still read there).
    bool secret = false;
    // Most characters a Text value keeps when it is stored; 0: no limit.
    std::int32_t length = 0;
    // A family of values: how many numbers follow the name. 1: one for each
    // side or line ("EventGroup1"); 2: for each side and each box or row
    // ("Session1_2").
    int numbers = 0;

    constexpr bool Limited() const
    {
        return min != std::numeric_limits<std::int32_t>::min() || max != std::numeric_limits<std::int32_t>::max();
    }
    QString Name() const { return QString::fromLatin1(name); }
    QString Name(int first) const { return Name() + QString::number(first); }
    QString Name(int first, int second) const { return Name(first) + QLatin1Char('_') + QString::number(second); }
    QString DefaultText() const { return text ? QString::fromLatin1(text) : QString(); }
    bool DefaultBool() const { return number != 0; }
};

// An entry of one type: what the settings file reads and writes it as.
template<ValueType T> struct TypedKey : Key {
    constexpr explicit TypedKey(Key k)
        : Key(k)
    {
        type = T;
    }
};
using TextKey = TypedKey<ValueType::Text>;
using IntegerKey = TypedKey<ValueType::Integer>;
using BoolKey = TypedKey<ValueType::Boolean>;

// Where a value of a numbered section or of a family sits: the section's
// number, and the numbers after the name (all from 1).
struct At {
    int entry = 0;
    int first = 0;
    int second = 0;
};

// The main window's options (section "Options" of Orvane.conf).

// ---- Written by the setup dialog, in its order ------------------------------

inline constexpr TextKey ComPort {{.section = &setting_catalogue::Options, .name = "ComPort", .text = "COM2"}}; // "COM1".."COM4", "UDP"
inline constexpr TextKey UDPPort {{.section = &setting_catalogue::Options, .name = "UDPPort", .text = "12345"}};
inline constexpr TextKey IPAddr {{.section = &setting_catalogue::Options, .name = "IPAddr", .text = "255.255.255.255"}};
// The serial I/O base address (760 is hexadecimal 2F8).
inline constexpr IntegerKey BaseAddr {{.section = &setting_catalogue::Options, .name = "BaseAddr", .number = 760}};
// Seconds. Held to what the setup dialog lets the operator choose: a
// hand-edited 0 or a huge value would make a timer fire without pause or
// overflow when turned into milliseconds.
inline constexpr IntegerKey Interval {{.section = &setting_catalogue::Options, .name = "Interval", .number = 60, .min = 1, .max = 99}};
inline constexpr IntegerKey IntervalMax {{.section = &setting_catalogue::Options, .name = "IntervalMax", .number = 180, .min = 1, .max = 999}};
inline constexpr IntegerKey CycleRate {{.section = &setting_catalogue::Options, .name = "CycleRate", .number = 20, .min = 1, .max = 99}};
inline constexpr TextKey MySQLServer {{.section = &setting_catalogue::Options, .name = "MySQLServer"}};
inline constexpr TextKey MySQLDatabase {{.section = &setting_catalogue::Options, .name = "MySQLDatabase"}};
inline constexpr TextKey MySQLUser {{.section = &setting_catalogue::Options, .name = "MySQLUser"}};
inline constexpr TextKey MySQLPass {{.section = &setting_catalogue::Options, .name = "MySQLPass", .secret = true}};
// Indexes into the dialog's lists; a value outside a list reads as the default.
inline constexpr IntegerKey NameFormat {{.section = &setting_catalogue::Options, .name = "NameFormat", .number = 0, .min = 0, .max = 3, .outside = Outside::Default}};
inline constexpr BoolKey UseSingleNCAA {{.section = &setting_catalogue::Options, .name = "UseSingleNCAA", .number = 1}};
inline constexpr IntegerKey NCAATeam {{.section = &setting_catalogue::Options, .name = "NCAATeam", .number = 0, .min = 0, .max = 2, .outside = Outside::Default}};

// Every value of the section that is not the output choice.
inline constexpr std::array<const Key*, 14> All {&ComPort, &UDPPort, &IPAddr, &BaseAddr, &Interval, &IntervalMax,
    &CycleRate, &MySQLServer, &MySQLDatabase, &MySQLUser, &MySQLPass, &NameFormat, &UseSingleNCAA, &NCAATeam};

namespace detail {
constexpr bool Sound(const Key& k)
{
    if (k.type == ValueType::Boolean && k.number != 0 && k.number != 1)
        return false;
    if (k.type != ValueType::Text && (k.text || k.length != 0))
        return false;
    if (k.length < 0 || k.numbers < 0 || k.numbers > 2)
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
// Every key of a section's list sound and of that section, and no name used
// twice in it.
template<std::size_t N> constexpr bool AllSound(const std::array<const Key*, N>& keys)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!Sound(*keys[i]) || keys[i]->section != keys[0]->section)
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
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

inline constexpr IntegerKey MeetID {{.section = &setting_catalogue::Selection, .name = "MeetID", .number = 0}}; // 0: none
// For each side: the EventID of its event group, 0 for none.
inline constexpr IntegerKey EventGroup {{.section = &setting_catalogue::Selection, .name = "EventGroup", .number = 0, .numbers = 1}};
// For each side and each of its four session boxes.
inline constexpr TextKey Session {{.section = &setting_catalogue::Selection, .name = "Session", .numbers = 2}};
// For each side and each of its six rows: the display and pause boxes.
inline constexpr BoolKey Display {{.section = &setting_catalogue::Selection, .name = "Display", .number = 1, .numbers = 2}};
inline constexpr BoolKey Pause {{.section = &setting_catalogue::Selection, .name = "Pause", .numbers = 2}};
inline constexpr BoolKey Dual {{.section = &setting_catalogue::Selection, .name = "Dual"}};
inline constexpr BoolKey PauseAll {{.section = &setting_catalogue::Selection, .name = "PauseAll"}};
inline constexpr IntegerKey RotationItem {{.section = &setting_catalogue::Selection, .name = "RotationItem", .number = 0}};

inline constexpr std::array<const Key*, 8> All {
    &MeetID, &EventGroup, &Session, &Display, &Pause, &Dual, &PauseAll, &RotationItem};
static_assert(options::detail::AllSound(All), "a name used twice, or a default of the wrong type");

} // namespace orvane::selection_keys

// ---- The note a restarting program leaves (section "Restart") -------------

namespace orvane::restart_keys {

using options::Key;
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

inline constexpr TextKey LostAt {{.section = &setting_catalogue::Restart, .name = "LostAt"}}; // ISO 8601, UTC
inline constexpr TextKey Server {{.section = &setting_catalogue::Restart, .name = "Server"}};
inline constexpr BoolKey ResumeScoring {{.section = &setting_catalogue::Restart, .name = "ResumeScoring"}};
// Restarts in a row, each soon after the one before; written from 1 up.
inline constexpr IntegerKey QuickRestarts {{.section = &setting_catalogue::Restart, .name = "QuickRestarts", .number = 0, .min = 0}};
// What the chosen meet, event groups (per side) and sessions (per side and
// box) were called, so that a choice whose number now means something else
// is told from the one that was saved. Written only when not empty.
inline constexpr TextKey MeetName {{.section = &setting_catalogue::Restart, .name = "MeetName"}};
inline constexpr TextKey EventGroupName {{.section = &setting_catalogue::Restart, .name = "EventGroupName", .numbers = 1}};
inline constexpr TextKey SessionName {{.section = &setting_catalogue::Restart, .name = "SessionName", .numbers = 2}};

// Per side and event: the queue row (DataID) of a score that was, or may
// have been, recorded as consumed but never reached the boards; the
// program started shows it once it finds it recorded. Written only for
// such a score; 0, or a number outside its limits, reads as none.
inline constexpr IntegerKey Unshown {{.section = &setting_catalogue::Restart, .name = "Unshown", .number = 0, .min = 0,
    .outside = options::Outside::Default, .numbers = 2}};
// The meet database those scores come from: the server's host and port as
// connected to, and the database there. The program started looks for them
// only on that one. A note without a database (of an earlier version)
// leaves them alone.
inline constexpr TextKey UnshownHost {{.section = &setting_catalogue::Restart, .name = "UnshownHost"}};
inline constexpr IntegerKey UnshownPort {{.section = &setting_catalogue::Restart, .name = "UnshownPort", .number = 0,
    .min = 0, .max = 65535, .outside = options::Outside::Default}};
inline constexpr TextKey UnshownDatabase {{.section = &setting_catalogue::Restart, .name = "UnshownDatabase"}};

inline constexpr std::array<const Key*, 11> All {&LostAt, &Server, &ResumeScoring, &QuickRestarts, &MeetName,
    &EventGroupName, &SessionName, &Unshown, &UnshownHost, &UnshownPort, &UnshownDatabase};
static_assert(options::detail::AllSound(All), "a name used twice, or a default of the wrong type");

} // namespace orvane::restart_keys

// ---- How the meet servers are reached (section "MeetServer") --------------

namespace orvane::meet_server_keys {

using options::Key;
using options::Outside;
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

// A port outside 1..65535 reads as its default.
inline constexpr IntegerKey Port {{.section = &setting_catalogue::MeetServer, .name = "Port", .number = 3306, .min = 1, .max = 65535, .outside = Outside::Default}};
// "~/" stands for the user's home folder.
inline constexpr TextKey OptionFile {{.section = &setting_catalogue::MeetServer, .name = "OptionFile", .text = "~/.my.cnf"}};
inline constexpr TextKey OptionGroup {{.section = &setting_catalogue::MeetServer, .name = "OptionGroup", .text = "client"}};
// Seconds.
inline constexpr IntegerKey ConnectTimeout {{.section = &setting_catalogue::MeetServer, .name = "ConnectTimeout", .number = 5, .min = 1, .max = 3600}};
// Seconds a connected server may leave a read or a write of a statement
// without answering before the connection counts as lost (a stopped server
// or a pulled cable would otherwise block for good).
inline constexpr IntegerKey ReadTimeout {{.section = &setting_catalogue::MeetServer, .name = "ReadTimeout", .number = 10, .min = 1, .max = 300}};
inline constexpr TextKey DiscoveryAddress {{.section = &setting_catalogue::MeetServer, .name = "DiscoveryAddress", .text = "255.255.255.255"}};
// The UDP port of the discovery responders.
inline constexpr IntegerKey DiscoveryPort {{.section = &setting_catalogue::MeetServer, .name = "DiscoveryPort",
    .number = 27436,
    .min = 1,
    .max = 65535,
    .outside = Outside::Default}};

inline constexpr std::array<const Key*, 7> All {
    &Port, &OptionFile, &OptionGroup, &ConnectTimeout, &ReadTimeout, &DiscoveryAddress, &DiscoveryPort};
static_assert(options::detail::AllSound(All), "a name used twice, or a default outside its limits");

} // namespace orvane::meet_server_keys

// ---- The devices behind the port names (section "SerialPorts") -----------

namespace orvane::serial_port_keys {

using options::Key;
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

// Each port name the program offers, in order; a value names the device file
// behind it, and none (or an empty one) leaves its own: /dev/ttyS0 for COM1
// up to /dev/ttyS3 for COM4.
inline constexpr TextKey COM1 {{.section = &setting_catalogue::SerialPorts, .name = "COM1"}};
inline constexpr TextKey COM2 {{.section = &setting_catalogue::SerialPorts, .name = "COM2"}};
inline constexpr TextKey COM3 {{.section = &setting_catalogue::SerialPorts, .name = "COM3"}};
inline constexpr TextKey COM4 {{.section = &setting_catalogue::SerialPorts, .name = "COM4"}};

inline constexpr std::array<const Key*, 4> All {&COM1, &COM2, &COM3, &COM4};
static_assert(options::detail::AllSound(All), "a name used twice");

} // namespace orvane::serial_port_keys

// ---- The results window kept for a restart (section "Restart\Results") ----

namespace orvane::restart_results_keys {

using options::Key;
using options::Outside;
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

// The queue lines, numbered from 1 ("Line1").
inline constexpr IntegerKey Count {{.section = &setting_catalogue::RestartResults, .name = "Count", .number = 0, .min = 0, .max = 100000}};
inline constexpr TextKey Line {{.section = &setting_catalogue::RestartResults, .name = "Line", .numbers = 1}};
inline constexpr BoolKey Cycling {{.section = &setting_catalogue::RestartResults, .name = "Cycling"}};
// Seconds between result screens.
inline constexpr IntegerKey Interval {{.section = &setting_catalogue::RestartResults, .name = "Interval", .number = 5, .min = 5, .max = 99}};
inline constexpr IntegerKey LeaderLines {{.section = &setting_catalogue::RestartResults, .name = "LeaderLines", .number = 8, .min = 4, .max = 8}};
inline constexpr IntegerKey NameFormat {{.section = &setting_catalogue::RestartResults, .name = "NameFormat", .number = 0, .min = 0, .max = 3, .outside = Outside::Default}};

inline constexpr std::array<const Key*, 6> All {&Count, &Line, &Cycling, &Interval, &LeaderLines, &NameFormat};
static_assert(options::detail::AllSound(All), "a name used twice, or a default outside its limits");

} // namespace orvane::restart_results_keys

// ---- The registered server list (Tallyra.conf) -----------------------------

namespace orvane::server_list_keys {

using options::Key;
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

// At the root of the file, before any section: the chosen server's name.
inline constexpr TextKey ChosenServer {{.section = &setting_catalogue::Root, .name = "TallyraServerName"}};
inline constexpr std::array<const Key*, 1> RootAll {&ChosenServer};

// Section "Servers": the number of entries.
inline constexpr IntegerKey NumServers {{.section = &setting_catalogue::Servers, .name = "NumServers", .number = 0}};
inline constexpr std::array<const Key*, 1> ServersAll {&NumServers};

// Sections "Servers\Server1" and on: one entry each. The lengths are the
// sizes of the editing table's fields; longer values are cut when stored.
// Port and User are written only when the entry sets them.
inline constexpr TextKey Name {{.section = &setting_catalogue::ServerEntry, .name = "Name", .length = 80}};
inline constexpr TextKey IP {{.section = &setting_catalogue::ServerEntry, .name = "IP", .length = 15}};
inline constexpr TextKey Host {{.section = &setting_catalogue::ServerEntry, .name = "Host", .length = 80}};
inline constexpr TextKey Location {{.section = &setting_catalogue::ServerEntry, .name = "Location", .length = 80}};
inline constexpr TextKey Port {{.section = &setting_catalogue::ServerEntry, .name = "Port", .length = 5}};
inline constexpr TextKey User {{.section = &setting_catalogue::ServerEntry, .name = "User", .length = 80}};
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
using options::BoolKey;
using options::IntegerKey;
using options::TextKey;

// The edits' numbers; one outside reads as 0.
inline constexpr IntegerKey TeamScoresCount {{.section = &setting_catalogue::Custom, .name = "TeamScoresCount",
    .number = 0,
    .min = 0,
    .max = 999,
    .outside = Outside::Default, .quiet = true}};
inline constexpr IntegerKey TeamScoresAA {{.section = &setting_catalogue::Custom, .name = "TeamScoresAA", .number = 0, .min = 0, .max = 99, .outside = Outside::Default, .quiet = true}};
// Radio group indexes; one outside its group reads as the default.
// 0 by Gym, 1 by ID, 2 by AA.
inline constexpr IntegerKey TeamDesignate {{.section = &setting_catalogue::Custom, .name = "TeamDesignate", .number = 0, .min = 0, .max = 2, .outside = Outside::Default, .quiet = true}};
// 0..2 Team1..Team3, 3 None.
inline constexpr IntegerKey TeamID {{.section = &setting_catalogue::Custom, .name = "TeamID", .number = 3, .min = 0, .max = 3, .outside = Outside::Default, .quiet = true}};

inline constexpr std::array<const Key*, 4> All {&TeamScoresCount, &TeamScoresAA, &TeamDesignate, &TeamID};
static_assert(options::detail::AllSound(All), "a name used twice, or a default outside its limits");

} // namespace orvane::custom_keys

// ---- The lists -----------------------------------------------------------------

namespace orvane::setting_catalogue {

// The values of a section listed here; the output choice of "Options" is
// listed by the display layer (output_choice_keys::All).
struct SectionKeys {
    const Section* section;
    std::span<const options::Key* const> keys;
};

inline constexpr std::array<SectionKeys, 10> All {{{&Options, options::All}, {&MeetServer, meet_server_keys::All},
    {&SerialPorts, serial_port_keys::All}, {&Selection, selection_keys::All}, {&Restart, restart_keys::All},
    {&RestartResults, restart_results_keys::All}, {&Root, server_list_keys::RootAll},
    {&Servers, server_list_keys::ServersAll}, {&ServerEntry, server_list_keys::EntryAll}, {&Custom, custom_keys::All}}};

} // namespace orvane::setting_catalogue
