#pragma once
// The setup dialog's model: the choices of its controls, what it shows for
// the main window's settings, how a change of interface moves the base
// address, and the values it writes to "Options" when it closes.
#include "platform/setting_catalogue.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace orvane {

class RegistryIniFile;
struct GeneratorSettings;

namespace setup {

// The interface list; the fifth entry is the UDP link.
inline constexpr std::array<const char*, 5> PortChoices {"COM1", "COM2", "COM3", "COM4", "UDP"};
inline constexpr int UdpPortIndex = 4;

struct BaseAddrChoice {
    const char* caption;
    std::int32_t address;
};
inline constexpr std::array<BaseAddrChoice, 4> BaseAddrChoices {{
    {"3F8", 1016},
    {"2F8", 760},
    {"3E8", 1000},
    {"2E8", 744},
}};

inline constexpr std::array<const char*, 4> NameFormatChoices {"First Last", "Last, First", "F Last", "Last"};
inline constexpr std::array<const char*, 3> TeamChoices {"Team1", "Team2", "Team3"};
// The settings hold an index into these lists.
static_assert(options::NameFormat.min == 0 && options::NameFormat.max == int(NameFormatChoices.size()) - 1);
static_assert(options::NCAATeam.min == 0 && options::NCAATeam.max == int(TeamChoices.size()) - 1);

struct SpinLimits {
    int min;
    int max;
};
inline constexpr SpinLimits IntervalLimits {options::Interval.min, options::Interval.max};
inline constexpr SpinLimits IntervalMaxLimits {options::IntervalMax.min, options::IntervalMax.max};
inline constexpr SpinLimits CycleRateLimits {options::CycleRate.min, options::CycleRate.max};

// The masks of the UDP port (0 to 65535) and the UDP address (four groups
// 0 to 255, or empty), as whole-text regular expressions.
QString UdpPortMask();
QString IpAddrMask();
// Whether a text is complete for its mask. An empty port is accepted too: it
// is kept as an empty string.
bool UdpPortComplete(const QString& text);
bool IpAddrComplete(const QString& text);

// The list entry of a port setting, compared without regard to case; -1
// when it is not in the list.
int PortIndex(const QString& port);
// The item of a base address; -1 for any other value.
int BaseAddrIndex(std::int32_t address);
// The base address item that choosing a serial port selects: COM1 "3F8",
// COM2 "2F8", COM3 "3E8", COM4 "2E8"; -1 (leave the selection) otherwise.
int BaseAddrIndexForPort(int portIndex);

} // namespace setup

// What the dialog's controls hold. Indexes are -1 when nothing is selected.
struct SetupValues {
    int portIndex = -1;
    QString UDPPort;
    QString IPAddr;
    int baseAddrIndex = -1;
    int Interval = 1;
    int IntervalMax = 1;
    int CycleRate = 1;
    QString MySQLServer;
    QString MySQLDatabase;
    QString MySQLUser;
    QString MySQLPass;
    int nameFormatIndex = -1;
    bool UseSingleNCAA = false;
    int teamIndex = -1;

    // The controls filled from the main window's settings. The spin edits
    // hold their values inside their limits.
    static SetupValues FromSettings(const GeneratorSettings& settings);

    // The port text as the drop-down list shows it (empty without a choice).
    QString PortText() const;
    bool IsUdp() const { return portIndex == setup::UdpPortIndex; }
    // The base address group is for the serial ports, the UDP port and
    // address for the UDP link.
    bool BaseAddrEnabled() const { return !IsUdp(); }
    bool UdpFieldsEnabled() const { return IsUdp(); }

    // The operator picks an interface: a serial port selects its usual base
    // address, "UDP" leaves it as it is.
    void ChoosePort(int index);

    bool operator==(const SetupValues&) const = default;
};

// A value the dialog does not save as it stands, and what the operator is
// told about it.
enum class SetupField { UDPPort, IPAddr, Interval };
struct SetupProblem {
    SetupField field;
    QString text;
    bool operator==(const SetupProblem&) const = default;
};
// The first value of `values` the dialog must not save: a UDP port or
// address typed only in part, UDP port 0 (nothing can be sent there), or a
// minimum display time longer than the maximum. Nothing when every value can
// be saved.
std::optional<SetupProblem> CheckSetupValues(const SetupValues& values);

// Writes the dialog's values to "Options" of the program key, in the
// dialog's order, as one file write: "ComPort", "UDPPort", "IPAddr",
// "BaseAddr" (only with an item selected), "Interval", "IntervalMax",
// "CycleRate", "MySQLServer", "MySQLDatabase", "MySQLUser", "NameFormat"
// (-1 without an item selected), "UseSingleNCAA", "NCAATeam" (-1 without an
// item selected). The MySQL password goes to the owner-only store beside
// the settings file, and a clear copy left in "Options" by an older version
// is removed. A port or address whose text does not complete its mask is
// written as it was when the dialog opened (`opened`).
void SaveSetupValues(RegistryIniFile& programKey, const SetupValues& values, const SetupValues& opened);

// The copyright line of the about box: the copyright text without the
// phrase "All rights reserved", the separator in front of it and everything
// after it; the whole text when it has no such phrase.
QString AboutCopyright(const QString& legalCopyright);
// "Version " and the product version.
QString AboutVersion(const QString& productVersion);

} // namespace orvane
