/*
 * Moves the main window's settings between the settings file and plain structs: the show and MySQL
 * groups, the output choice and the selection kept for a restart. Each load reads under one read
 * scope and each save writes under one update scope. It also looks up an output type's descriptor
 * for what the window shows, and passes link and MySQL values on to the device link and the
 * Xpression account.
 */
#include "display/generator_settings.h"

#include "display/device_link.h"
#include "display/output_choice_keys.h"
#include "display/output_types.h"
#include "platform/errors.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"

namespace orvane {

void GeneratorSettings::LoadShowValues(const RegistryIniFile& key)
{
    const RegistryIniFile::ReadScope once(key);
    ComPort = key.Read(options::ComPort);
    UDPPort = key.Read(options::UDPPort);
    IPAddr = key.Read(options::IPAddr);
    BaseAddr = key.Read(options::BaseAddr);
    Interval = key.Read(options::Interval);
    IntervalMax = key.Read(options::IntervalMax);
    CycleRate = key.Read(options::CycleRate);
    NameFormat = key.Read(options::NameFormat);
    UseSingleNCAA = key.Read(options::UseSingleNCAA);
    NCAATeam = key.Read(options::NCAATeam);
}

void GeneratorSettings::LoadMySQLValues(const RegistryIniFile& key)
{
    const RegistryIniFile::ReadScope once(key);
    MySQLServer = key.Read(options::MySQLServer);
    MySQLDatabase = key.Read(options::MySQLDatabase);
    MySQLUser = key.Read(options::MySQLUser);
    const SecretStore secrets(key);
    // The secret store wins when it has Options/MySQLPass; otherwise the settings file's Options
    // value is read, so a password kept only there still loads.
    MySQLPass = secrets.Contains(OptionsSection, MySQLPassName) ? secrets.Read(OptionsSection, MySQLPassName)
                                                                : key.Read(options::MySQLPass);
}

void GeneratorSettings::LoadSetupValues(const RegistryIniFile& key)
{
    LoadShowValues(key);
    LoadMySQLValues(key);
}

OutputChoice LoadOutputChoice(const RegistryIniFile& key)
{
    const RegistryIniFile::ReadScope once(key);
    OutputChoice choice;
    // The design state of the buttons: none checked until a flag checks one.
    choice.output = OutputType::None;
    // Types are tried in OutputTypes() order and each set flag replaces the choice, so with two
    // flags set the later type wins and with none set the choice stays None.
    for (const OutputDescriptor& d : OutputTypes()) {
        if (key.Read(d.flag))
            choice.output = d.type;
        else if (choice.output == d.type)
            choice.output = OutputType::None;
    }
    choice.NCAAMode = key.Read(output_choice_keys::NCAAMode);
    choice.OutputFileName = key.Read(output_choice_keys::OutputFileName);
    choice.STXETX = key.Read(output_choice_keys::STXETX);
    return choice;
}

void SaveOutputChoice(RegistryIniFile& key, const OutputChoice& choice)
{
    RegistryIniFile::UpdateScope scope(key);
    // Every type's flag is written, true only for the chosen type, so at most one is true and a
    // None choice writes all false.
    for (const OutputDescriptor& d : OutputTypes())
        key.Write(d.flag, choice.output == d.type);
    key.Write(output_choice_keys::NCAAMode, choice.NCAAMode);
    key.Write(output_choice_keys::OutputFileName, choice.OutputFileName);
    key.Write(output_choice_keys::STXETX, choice.STXETX);
}

WindowSelection LoadWindowSelection(const RegistryIniFile& key)
{
    namespace sel = selection_keys;
    const RegistryIniFile::ReadScope once(key);
    WindowSelection s;
    s.MeetID = key.Read(sel::MeetID);
    // Sides 1 and 2 are index 0 and 1, and boxes and rows are stored 0-based but keyed 1-based:
    // side 2's fourth session box is Session with first 2, second 4.
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        s.EventGroup[k] = key.Read(sel::EventGroup, {.first = side});
        for (int box = 0; box < 4; ++box)
            s.Sessions[k][box] = key.Read(sel::Session, {.first = side, .second = box + 1});
        for (int event = 0; event < 6; ++event) {
            s.Display[k][event] = key.Read(sel::Display, {.first = side, .second = event + 1});
            s.Paused[k][event] = key.Read(sel::Pause, {.first = side, .second = event + 1});
        }
    }
    s.Dual = key.Read(sel::Dual);
    s.PauseAll = key.Read(sel::PauseAll);
    s.RotationItem = key.Read(sel::RotationItem);
    return s;
}

void SaveWindowSelection(RegistryIniFile& key, const WindowSelection& s)
{
    namespace sel = selection_keys;
    RegistryIniFile::UpdateScope scope(key);
    key.Write(sel::MeetID, s.MeetID);
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        key.Write(sel::EventGroup, s.EventGroup[k], {.first = side});
        for (int box = 0; box < 4; ++box)
            key.Write(sel::Session, s.Sessions[k][box], {.first = side, .second = box + 1});
        for (int event = 0; event < 6; ++event) {
            key.Write(sel::Display, s.Display[k][event], {.first = side, .second = event + 1});
            key.Write(sel::Pause, s.Paused[k][event], {.first = side, .second = event + 1});
        }
    }
    key.Write(sel::Dual, s.Dual);
    key.Write(sel::PauseAll, s.PauseAll);
    key.Write(sel::RotationItem, s.RotationItem);
}

QStringList OutputChoiceValueNames()
{
    QStringList names;
    // Flag names in OutputTypes() order, then the other three, the same order SaveOutputChoice
    // writes.
    for (const OutputDescriptor& d : OutputTypes())
        names << d.flag.Name();
    names << output_choice_keys::NCAAMode.Name() << output_choice_keys::OutputFileName.Name() << output_choice_keys::STXETX.Name();
    return names;
}

bool ShowsFileControls(OutputType type)
{
    return WritesFile(type);
}

bool ShowsStxEtx(OutputType type)
{
    const OutputDescriptor* d = FindOutputType(type);
    return d && d->stxEtx;
}

OutputFileDialog OutputFileDialogFor(OutputType type)
{
    const OutputDescriptor* d = FindOutputType(type);
    // A type without a descriptor or file entry gets an empty extension and filter.
    if (!d || !d->file)
        return {};
    return {QString::fromLatin1(d->file->extension), QString::fromLatin1(d->file->filter)};
}

std::uint16_t PortBaseAddress(std::int32_t baseAddr)
{
    // Masking through uint32 keeps the low 16 bits even of a negative value: -1 gives 0xFFFF and
    // 0x12378 gives 0x2378.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(baseAddr) & 0xFFFFu);
}

void ApplyLinkSettings(DeviceLink& link, const GeneratorSettings& s)
{
    link.ComPortName = s.ComPort;
    link.PortBaseAddr = PortBaseAddress(s.BaseAddr);
    // toUShort gives 0 when UDPPort is not a number in 0..65535.
    link.SetUdpTarget(s.IPAddr, s.UDPPort.toUShort());
    // The UDP target is set for every port name, but the client connects only when the port is
    // exactly "UDP", compared case-sensitively.
    if (s.ComPort == QLatin1String("UDP"))
        link.ConnectUdpClient();
}

XpressionAccount XpressionAccountFromSettings(const GeneratorSettings& settings)
{
    return {settings.MySQLServer, settings.MySQLDatabase, settings.MySQLUser, settings.MySQLPass};
}

} // namespace orvane
