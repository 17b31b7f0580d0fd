#include "display/generator_settings.h"

#include "display/device_link.h"
#include "platform/errors.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"

namespace orvane {

namespace {
QString name(const char* text)
{
    return QString::fromLatin1(text);
}

QString ReadText(const RegistryIniFile& key, const options::Key& k)
{
    return key.ReadString(OptionsSection, k.Name(), k.DefaultText());
}

// A number held to its key's limits, if it has any (with a warning in the
// log when the file's value is outside them).
int ReadNumber(const RegistryIniFile& key, const options::Key& k)
{
    if (!k.Limited())
        return key.ReadInteger(OptionsSection, k.Name(), k.number);
    return key.ReadIntegerInRange(OptionsSection, k.Name(), k.number, k.min, k.max,
        k.outside == options::Outside::Default ? RegistryIniFile::OutOfRange::Default
                                               : RegistryIniFile::OutOfRange::Nearest);
}

bool ReadFlag(const RegistryIniFile& key, const options::Key& k)
{
    return key.ReadBool(OptionsSection, k.Name(), k.DefaultBool());
}
} // namespace

void GeneratorSettings::LoadShowValues(const RegistryIniFile& key)
{
    const RegistryIniFile::ReadScope once(key);
    ComPort = ReadText(key, options::ComPort);
    UDPPort = ReadText(key, options::UDPPort);
    IPAddr = ReadText(key, options::IPAddr);
    BaseAddr = ReadNumber(key, options::BaseAddr);
    Interval = ReadNumber(key, options::Interval);
    IntervalMax = ReadNumber(key, options::IntervalMax);
    CycleRate = ReadNumber(key, options::CycleRate);
    NameFormat = ReadNumber(key, options::NameFormat);
    UseSingleNCAA = ReadFlag(key, options::UseSingleNCAA);
    NCAATeam = ReadNumber(key, options::NCAATeam);
}

void GeneratorSettings::LoadMySQLValues(const RegistryIniFile& key)
{
    const RegistryIniFile::ReadScope once(key);
    MySQLServer = ReadText(key, options::MySQLServer);
    MySQLDatabase = ReadText(key, options::MySQLDatabase);
    MySQLUser = ReadText(key, options::MySQLUser);
    const SecretStore secrets(key);
    MySQLPass = secrets.Contains(OptionsSection, MySQLPassName) ? secrets.Read(OptionsSection, MySQLPassName)
                                                                : ReadText(key, options::MySQLPass);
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
    for (const OutputFlag& flag : OutputFlags) {
        if (ReadFlag(key, flag.key))
            choice.output = flag.type;
        else if (choice.output == flag.type)
            choice.output = OutputType::None;
    }
    choice.NCAAMode = ReadFlag(key, options::NCAAMode);
    choice.OutputFileName = ReadText(key, options::OutputFileName);
    choice.STXETX = ReadFlag(key, options::STXETX);
    return choice;
}

void SaveOutputChoice(RegistryIniFile& key, const OutputChoice& choice)
{
    RegistryIniFile::UpdateScope scope(key);
    for (const OutputFlag& flag : OutputFlags)
        key.WriteBool(OptionsSection, flag.key.Name(), choice.output == flag.type);
    key.WriteBool(OptionsSection, options::NCAAMode.Name(), choice.NCAAMode);
    key.WriteString(OptionsSection, options::OutputFileName.Name(), choice.OutputFileName);
    key.WriteBool(OptionsSection, options::STXETX.Name(), choice.STXETX);
}

namespace {
QString rowName(const char* prefix, int side, int index)
{
    return QStringLiteral("%1%2_%3").arg(QLatin1String(prefix)).arg(side).arg(index);
}
} // namespace

WindowSelection LoadWindowSelection(const RegistryIniFile& key)
{
    const RegistryIniFile::ReadScope once(key);
    WindowSelection s;
    const QString& section = SelectionSection;
    s.MeetID = key.ReadInteger(section, name("MeetID"), s.MeetID);
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        s.EventGroup[k] = key.ReadInteger(section, QStringLiteral("EventGroup%1").arg(side), 0);
        for (int box = 0; box < 4; ++box)
            s.Sessions[k][box] = key.ReadString(section, rowName("Session", side, box + 1));
        for (int event = 0; event < 6; ++event) {
            s.Display[k][event] = key.ReadBool(section, rowName("Display", side, event + 1), s.Display[k][event]);
            s.Paused[k][event] = key.ReadBool(section, rowName("Pause", side, event + 1), s.Paused[k][event]);
        }
    }
    s.Dual = key.ReadBool(section, name("Dual"), s.Dual);
    s.PauseAll = key.ReadBool(section, name("PauseAll"), s.PauseAll);
    s.RotationItem = key.ReadInteger(section, name("RotationItem"), s.RotationItem);
    return s;
}

void SaveWindowSelection(RegistryIniFile& key, const WindowSelection& s)
{
    RegistryIniFile::UpdateScope scope(key);
    const QString& section = SelectionSection;
    key.WriteInteger(section, name("MeetID"), s.MeetID);
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        key.WriteInteger(section, QStringLiteral("EventGroup%1").arg(side), s.EventGroup[k]);
        for (int box = 0; box < 4; ++box)
            key.WriteString(section, rowName("Session", side, box + 1), s.Sessions[k][box]);
        for (int event = 0; event < 6; ++event) {
            key.WriteBool(section, rowName("Display", side, event + 1), s.Display[k][event]);
            key.WriteBool(section, rowName("Pause", side, event + 1), s.Paused[k][event]);
        }
    }
    key.WriteBool(section, name("Dual"), s.Dual);
    key.WriteBool(section, name("PauseAll"), s.PauseAll);
    key.WriteInteger(section, name("RotationItem"), s.RotationItem);
}

void SaveRestartNote(RegistryIniFile& key, const RestartNote& note)
{
    RegistryIniFile::UpdateScope scope(key);
    key.WriteString(RestartSection, name("LostAt"), note.lostAt.toUTC().toString(Qt::ISODate));
    key.WriteString(RestartSection, name("Server"), note.server);
    key.WriteBool(RestartSection, name("ResumeScoring"), note.resumeScoring);
}

std::optional<RestartNote> TakeRestartNote(RegistryIniFile& key, const QDateTime& now, int maxAgeSeconds)
{
    if (!key.SectionExists(RestartSection))
        return std::nullopt;
    RestartNote note;
    {
        const RegistryIniFile::ReadScope once(key);
        note.lostAt = QDateTime::fromString(key.ReadString(RestartSection, name("LostAt")), Qt::ISODate);
        note.server = key.ReadString(RestartSection, name("Server"));
        note.resumeScoring = key.ReadBool(RestartSection, name("ResumeScoring"), false);
    }
    try {
        key.EraseSection(RestartSection);
    } catch (const FileError&) {
        // A settings file that cannot be written (a full disk) must not keep
        // the program from coming back; the note's age limits its effect.
    }
    if (!note.lostAt.isValid())
        return std::nullopt;
    const qint64 age = note.lostAt.secsTo(now);
    if (qAbs(age) > maxAgeSeconds)
        return std::nullopt;
    return note;
}

QStringList OutputChoiceValueNames()
{
    QStringList names;
    for (const OutputFlag& flag : OutputFlags)
        names << flag.key.Name();
    names << options::NCAAMode.Name() << options::OutputFileName.Name() << options::STXETX.Name();
    return names;
}

bool ShowsFileControls(OutputType type)
{
    return type == OutputType::File || type == OutputType::Xml;
}

bool ShowsStxEtx(OutputType type)
{
    return type == OutputType::File;
}

OutputFileDialog OutputFileDialogFor(OutputType type)
{
    switch (type) {
    case OutputType::File:
        return {QStringLiteral("txt"), QStringLiteral("Text Files|*.TXT")};
    case OutputType::Xml:
        return {QStringLiteral("xml"), QStringLiteral("XML Files|*.XML")};
    default:
        return {};
    }
}

std::uint16_t PortBaseAddress(std::int32_t baseAddr)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(baseAddr) & 0xFFFFu);
}

void ApplyLinkSettings(DeviceLink& link, const GeneratorSettings& s)
{
    link.ComPortName = s.ComPort;
    link.PortBaseAddr = PortBaseAddress(s.BaseAddr);
    link.SetUdpTarget(s.IPAddr, s.UDPPort.toUShort());
    if (s.ComPort == QLatin1String("UDP"))
        link.ConnectUdpClient();
}

} // namespace orvane
