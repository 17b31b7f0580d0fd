#pragma once
// The main window's settings, kept in the section "Options" of the program
// key ("Software\Halvorn\Orvane"). Every value is a string in the settings
// file: integers in decimal, Booleans "1" and "0" (any nonzero integer reads
// True); names match without regard to case, so "COMPort" and "ComPort" are
// one value.
//
// The window reads them in two groups: the output choice and the MySQL
// account when it is created, the link, timing, name and NCAA values when it
// is shown. Closing writes back only the output choice (nine values); the
// rest belongs to the setup dialog.
#include "display/generator_state.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orvane {

class RegistryIniFile;

inline const QString OptionsSection = QStringLiteral("Options");
// The MySQL password is kept under this name in the owner-only store beside
// the settings file (SecretStore), never in the settings file itself; older
// versions kept it in "Options", which is still read when the store has none.
inline const QString MySQLPassName = QStringLiteral("MySQLPass");

struct GeneratorSettings {
    QString ComPort = QStringLiteral("COM2"); // "COM1".."COM4" or "UDP"
    std::int32_t BaseAddr = 760; // serial I/O base address (hexadecimal 2F8)
    std::int32_t Interval = 60; // minimum display seconds of a score
    std::int32_t IntervalMax = 180; // seconds until an idle slot is blanked
    std::int32_t CycleRate = 20; // NCAA rotation seconds
    QString UDPPort = QStringLiteral("12345");
    QString IPAddr = QStringLiteral("255.255.255.255");
    std::int32_t NameFormat = 0; // 0..3
    bool UseSingleNCAA = true; // one NCAA lineup at a time
    std::int32_t NCAATeam = 0; // NCAA team column 0..2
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

// The six output flags in the order they are read and written, with the
// output type each stands for.
struct OutputFlag {
    const char* name;
    OutputType type;
};
inline constexpr OutputFlag OutputFlags[] = {
    {"UseVireon", OutputType::Vireon},
    {"UseBarco", OutputType::Barco},
    {"UseWhiteWay", OutputType::WhiteWay},
    {"UseFile", OutputType::File},
    {"UseXML", OutputType::Xml},
    {"UseXpression", OutputType::Xpression},
};

// Reads the output choice. The flags are applied in order as exclusive radio
// buttons: a set flag checks its button and unchecks the others, so the last
// set flag wins; with none set no button is checked (OutputType::None).
// Without any values: Vireon, NCAA mode off, no file, no STX/ETX.
OutputChoice LoadOutputChoice(const RegistryIniFile& programKey);
// Writes exactly the nine values of the output choice, as one file write.
void SaveOutputChoice(RegistryIniFile& programKey, const OutputChoice& choice);
// The names of those nine values, in writing order.
QStringList OutputChoiceValueNames();

// The file controls (file select, file name, status label) show for the text
// file and the XML file; the STX/ETX box for the text file only.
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
void ApplyLinkSettings(const GeneratorSettings& settings);

} // namespace orvane
