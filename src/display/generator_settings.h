#pragma once
// The main window's settings, kept in the section "Options" of the program
// key ("Software\Halvorn\Orvane"). Every value is a string in the settings
// file: integers in decimal, Booleans "1" and "0" (any nonzero integer reads
// True); names match without regard to case, so "COMPort" and "ComPort" are
// one value.
//
// The window reads them in two groups: the output choice and the MySQL
// account when it is created, the link, timing, name and NCAA values when it
// is shown. The output choice (nine values) is written whenever it changes and
// when the window closes; the rest belongs to the setup dialog. The
// operator's selection on the window (section "Selection") is written
// whenever it changes too, and read back only when the program restarted
// itself after the connection to the meet server was lost (section
// "Restart").
#include "display/generator_state.h"
#include "display/xpression_settings.h"
#include "platform/setting_catalogue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

class DeviceLink;
class RegistryIniFile;

inline const QString OptionsSection = setting_catalogue::Options.Name();
// The MySQL password is kept under this name in the owner-only store beside
// the settings file (SecretStore), never in the settings file itself; older
// versions kept it in "Options", which is still read when the store has none.
inline const QString MySQLPassName = options::MySQLPass.Name();

struct GeneratorSettings {
    QString ComPort = options::ComPort.DefaultText(); // "COM1".."COM4" or "UDP"
    std::int32_t BaseAddr = options::BaseAddr.number; // serial I/O base address
    std::int32_t Interval = options::Interval.number; // minimum display seconds of a score
    std::int32_t IntervalMax = options::IntervalMax.number; // seconds until an idle slot is blanked
    std::int32_t CycleRate = options::CycleRate.number; // NCAA rotation seconds
    QString UDPPort = options::UDPPort.DefaultText();
    QString IPAddr = options::IPAddr.DefaultText();
    std::int32_t NameFormat = options::NameFormat.number; // 0..3
    bool UseSingleNCAA = options::UseSingleNCAA.DefaultBool(); // one NCAA lineup at a time
    std::int32_t NCAATeam = options::NCAATeam.number; // NCAA team column 0..2
    QString OutputFileName;
    QString MySQLServer;
    QString MySQLDatabase;
    QString MySQLUser;
    QString MySQLPass;

    // The link, timing, name and NCAA values the show handler reads. The
    // numbers are held to the setup dialog's limits: Interval, IntervalMax
    // and CycleRate to the nearest limit, NameFormat and NCAATeam outside
    // their lists to the default (each with a warning in the log).
    void LoadShowValues(const RegistryIniFile& programKey);
    // The MySQL account the creation handler reads.
    void LoadMySQLValues(const RegistryIniFile& programKey);
    // The fourteen values of the setup dialog, read back after it closes.
    void LoadSetupValues(const RegistryIniFile& programKey);
};

// The output choice: the six exclusive radio buttons, NCAA mode, the output
// file and the STX/ETX framing of the text file.
struct OutputChoice {
    OutputType output = OutputType::Vireon;
    bool NCAAMode = false;
    QString OutputFileName;
    bool STXETX = false;

    bool operator==(const OutputChoice&) const = default;
};

// Reads the output choice. The flags of the output types (OutputTypes()) are
// applied in their order as exclusive radio buttons: a set flag checks its button and unchecks the others, so the last
// set flag wins; with none set no button is checked (OutputType::None).
// Without any values: Vireon, NCAA mode off, no file, no STX/ETX.
OutputChoice LoadOutputChoice(const RegistryIniFile& programKey);
// Writes exactly the nine values of the output choice, as one file write.
void SaveOutputChoice(RegistryIniFile& programKey, const OutputChoice& choice);
// The names of those nine values, in writing order.
QStringList OutputChoiceValueNames();

// ---- The selection kept for a restart ---------------------------------------

inline const QString SelectionSection = setting_catalogue::Selection.Name();

// The operator's choices on the main window besides the output choice: the
// meet, both event groups, the session boxes, the display and pause boxes of
// every row, dual-session mode, "Pause Scoreboard Display" and the NCAA
// rotation button.
struct WindowSelection {
    std::int32_t MeetID = 0; // 0: none
    std::array<std::int32_t, 2> EventGroup {}; // EventID of side 1 and 2; 0: none
    std::array<std::array<QString, 4>, 2> Sessions;
    std::array<std::array<bool, 6>, 2> Display {
        {{true, true, true, true, true, true}, {true, true, true, true, true, true}}};
    std::array<std::array<bool, 6>, 2> Paused {};
    bool Dual = false;
    bool PauseAll = false;
    std::int32_t RotationItem = 0;

    bool operator==(const WindowSelection&) const = default;
};
// Missing values read as the window's own starting state.
WindowSelection LoadWindowSelection(const RegistryIniFile& programKey);
// Writes the whole selection as one file write.
void SaveWindowSelection(RegistryIniFile& programKey, const WindowSelection& selection);

// What the chosen meet, event groups and sessions are called on the window
// (the text their boxes show); empty where nothing is chosen.
struct ChoiceNames {
    QString meet;
    std::array<QString, 2> eventGroup;
    std::array<std::array<QString, 4>, 2> sessions;
    bool operator==(const ChoiceNames&) const = default;
};

// The file controls (file select, file name, status label) show for an output
// that writes a file; the STX/ETX box for the one its row says.
bool ShowsFileControls(OutputType type);
bool ShowsStxEtx(OutputType type);

// The save dialog of "Select File": the extension appended to a name typed
// without one and the filter ("description|pattern"); both empty for an
// output that writes no file.
struct OutputFileDialog {
    QString defaultExt;
    QString filter;
};
OutputFileDialog OutputFileDialogFor(OutputType type);

// The device link's serial base address: the low 16 bits of BaseAddr.
std::uint16_t PortBaseAddress(std::int32_t baseAddr);

// Gives the device link the port, base address and UDP target of the
// settings, and connects the UDP display client when the port is "UDP".
void ApplyLinkSettings(DeviceLink& link, const GeneratorSettings& settings);

// The account of the Xpression output from the MySQL settings (MySQLServer,
// MySQLDatabase, MySQLUser, MySQLPass).
XpressionAccount XpressionAccountFromSettings(const GeneratorSettings& settings);

} // namespace orvane
