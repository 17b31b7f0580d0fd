#include "display/generator_settings.h"

#include "display/device_link.h"
#include "display/output_types.h"
#include "platform/errors.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace orvane {

namespace {

QString ReadText(const RegistryIniFile& key, const options::Key& k)
{
    return key.ReadString(OptionsSection, k.Name(), k.DefaultText());
}

// A number held to its key's limits, if it has any (with a warning in the
// log when the file's value is outside them).
int ReadNumber(const RegistryIniFile& key, const options::Key& k)
{
    return key.ReadInteger(OptionsSection, k);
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
    for (const OutputDescriptor& d : OutputTypes()) {
        if (ReadFlag(key, d.flag))
            choice.output = d.type;
        else if (choice.output == d.type)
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
    for (const OutputDescriptor& d : OutputTypes())
        key.WriteBool(OptionsSection, d.flag.Name(), choice.output == d.type);
    key.WriteBool(OptionsSection, options::NCAAMode.Name(), choice.NCAAMode);
    key.WriteString(OptionsSection, options::OutputFileName.Name(), choice.OutputFileName);
    key.WriteBool(OptionsSection, options::STXETX.Name(), choice.STXETX);
}

WindowSelection LoadWindowSelection(const RegistryIniFile& key)
{
    namespace sel = selection_keys;
    const RegistryIniFile::ReadScope once(key);
    WindowSelection s;
    const QString& section = SelectionSection;
    s.MeetID = key.ReadInteger(section, sel::MeetID.Name(), sel::MeetID.number);
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        s.EventGroup[k] = key.ReadInteger(section, sel::EventGroup.Name(side), sel::EventGroup.number);
        for (int box = 0; box < 4; ++box)
            s.Sessions[k][box] = key.ReadString(section, sel::Session.Name(side, box + 1), sel::Session.DefaultText());
        for (int event = 0; event < 6; ++event) {
            s.Display[k][event] = key.ReadBool(section, sel::Display.Name(side, event + 1), sel::Display.DefaultBool());
            s.Paused[k][event] = key.ReadBool(section, sel::Pause.Name(side, event + 1), sel::Pause.DefaultBool());
        }
    }
    s.Dual = key.ReadBool(section, sel::Dual.Name(), sel::Dual.DefaultBool());
    s.PauseAll = key.ReadBool(section, sel::PauseAll.Name(), sel::PauseAll.DefaultBool());
    s.RotationItem = key.ReadInteger(section, sel::RotationItem.Name(), sel::RotationItem.number);
    return s;
}

void SaveWindowSelection(RegistryIniFile& key, const WindowSelection& s)
{
    namespace sel = selection_keys;
    RegistryIniFile::UpdateScope scope(key);
    const QString& section = SelectionSection;
    key.WriteInteger(section, sel::MeetID.Name(), s.MeetID);
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        key.WriteInteger(section, sel::EventGroup.Name(side), s.EventGroup[k]);
        for (int box = 0; box < 4; ++box)
            key.WriteString(section, sel::Session.Name(side, box + 1), s.Sessions[k][box]);
        for (int event = 0; event < 6; ++event) {
            key.WriteBool(section, sel::Display.Name(side, event + 1), s.Display[k][event]);
            key.WriteBool(section, sel::Pause.Name(side, event + 1), s.Paused[k][event]);
        }
    }
    key.WriteBool(section, sel::Dual.Name(), s.Dual);
    key.WriteBool(section, sel::PauseAll.Name(), s.PauseAll);
    key.WriteInteger(section, sel::RotationItem.Name(), s.RotationItem);
}

void SaveRestartNote(RegistryIniFile& key, const RestartNote& note)
{
    namespace rk = restart_keys;
    RegistryIniFile::UpdateScope scope(key);
    key.EraseSection(RestartSection);
    key.WriteString(RestartSection, rk::LostAt.Name(), note.lostAt.toUTC().toString(Qt::ISODate));
    key.WriteString(RestartSection, rk::Server.Name(), note.server);
    key.WriteBool(RestartSection, rk::ResumeScoring.Name(), note.resumeScoring);
    if (note.quickRestarts != rk::QuickRestarts.number)
        key.WriteInteger(RestartSection, rk::QuickRestarts.Name(), note.quickRestarts);
    const auto writeName = [&key](const QString& name, const QString& value) {
        if (!value.isEmpty())
            key.WriteString(RestartSection, name, value);
    };
    writeName(rk::MeetName.Name(), note.names.meet);
    for (int side = 1; side <= 2; ++side) {
        writeName(rk::EventGroupName.Name(side), note.names.eventGroup[side - 1]);
        for (int box = 1; box <= 4; ++box)
            writeName(rk::SessionName.Name(side, box), note.names.sessions[side - 1][box - 1]);
    }
    if (note.results)
        note.results->Save(key, RestartResultsSection);
}

std::optional<RestartNote> TakeRestartNote(RegistryIniFile& key, const QDateTime& now, int maxAgeSeconds)
{
    namespace rk = restart_keys;
    if (!key.SectionExists(RestartSection))
        return std::nullopt;
    RestartNote note;
    {
        const RegistryIniFile::ReadScope once(key);
        note.lostAt = QDateTime::fromString(
            key.ReadString(RestartSection, rk::LostAt.Name(), rk::LostAt.DefaultText()), Qt::ISODate);
        note.server = key.ReadString(RestartSection, rk::Server.Name(), rk::Server.DefaultText());
        note.resumeScoring = key.ReadBool(RestartSection, rk::ResumeScoring.Name(), rk::ResumeScoring.DefaultBool());
        note.quickRestarts = key.ReadIntegerInRange(RestartSection, rk::QuickRestarts.Name(), rk::QuickRestarts.number,
            rk::QuickRestarts.min, rk::QuickRestarts.max);
        note.names.meet = key.ReadString(RestartSection, rk::MeetName.Name());
        for (int side = 1; side <= 2; ++side) {
            note.names.eventGroup[side - 1] = key.ReadString(RestartSection, rk::EventGroupName.Name(side));
            for (int box = 1; box <= 4; ++box)
                note.names.sessions[side - 1][box - 1]
                    = key.ReadString(RestartSection, rk::SessionName.Name(side, box));
        }
        note.results = ResultsWindowState::Load(key, RestartResultsSection);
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

std::optional<int> QuickRestartCount(
    const std::optional<RestartNote>& ownNote, const QDateTime& connectedAt, const QDateTime& lostAt)
{
    int count = 1;
    if (ownNote && connectedAt.isValid()) {
        const qint64 up = connectedAt.secsTo(lostAt);
        if (up >= 0 && up < QuickRestartSeconds)
            count = std::max(ownNote->quickRestarts, 1) + 1;
    }
    if (count > MaxQuickRestarts)
        return std::nullopt;
    return count;
}

bool OutputFileUsable(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        return false;
    const QFileInfo info(fileName);
    return !info.isDir() && info.absoluteDir().exists();
}

QStringList GoneChoices(const RestoredChoices& saved, const RestoredChoices& restored)
{
    QStringList gone;
    const WindowSelection& was = saved.selection;
    const WindowSelection& now = restored.selection;
    // A saved name that differs means the number now stands for something
    // else; a note without names compares the numbers alone.
    const auto differs = [](const QString& savedName, const QString& restoredName) {
        return !savedName.isEmpty() && savedName != restoredName;
    };
    const auto quoted = [](const QString& name, const QString& fallback) {
        return name.isEmpty() ? fallback : QStringLiteral("\"%1\"").arg(name);
    };
    const bool meetGone
        = was.MeetID != 0 && (now.MeetID != was.MeetID || differs(saved.names.meet, restored.names.meet));
    if (meetGone)
        gone
            << QStringLiteral("the meet %1").arg(quoted(saved.names.meet, QStringLiteral("number %1").arg(was.MeetID)));
    const int sides = was.Dual ? 2 : 1;
    for (int side = 1; side <= sides; ++side) {
        const int k = side - 1;
        if (was.EventGroup[k] != 0
            && (now.EventGroup[k] != was.EventGroup[k]
                || differs(saved.names.eventGroup[k], restored.names.eventGroup[k])))
            gone << QStringLiteral("the event group %1 of side %2")
                        .arg(quoted(saved.names.eventGroup[k], QStringLiteral("number %1").arg(was.EventGroup[k])))
                        .arg(side);
        for (int box = 0; box < 4; ++box) {
            const QString& session = was.Sessions[k][box];
            if (session.isEmpty())
                continue;
            // The sessions belong to the meet: with the meet gone, they are
            // gone with it whatever the boxes hold now.
            if (meetGone || now.Sessions[k][box] != session
                || differs(saved.names.sessions[k][box], restored.names.sessions[k][box]))
                gone << QStringLiteral("the session %1 in box %2 of side %3")
                            .arg(quoted(saved.names.sessions[k][box], QStringLiteral("\"%1\"").arg(session)))
                            .arg(box + 1)
                            .arg(side);
        }
    }
    if (saved.output.output != restored.output.output)
        gone << QStringLiteral("the output choice");
    else if (ShowsFileControls(saved.output.output) && !saved.output.OutputFileName.isEmpty()
        && !OutputFileUsable(saved.output.OutputFileName))
        gone << QStringLiteral("the output file \"%1\" (its folder is not there)")
                    .arg(QDir::toNativeSeparators(saved.output.OutputFileName));
    return gone;
}

QString GoneChoicesText(const QStringList& gone, bool scoringWasRunning)
{
    // The first line alone goes to the status line.
    QString text = QStringLiteral("Gone since the restart: %1.").arg(gone.join(QStringLiteral(", ")));
    text += QStringLiteral("\r\rOrvane restarted after the connection to the server was lost and put back the "
                           "choices that are still there. These are not there any more, or their number now "
                           "stands for something else:\r");
    for (const QString& choice : gone)
        text += QStringLiteral("\r    ") + choice;
    if (scoringWasRunning)
        text += QStringLiteral("\r\rScoring was not started again: choose again, then press Start.");
    return text;
}

QString GoneChoicesStatus(const QStringList& gone, bool scoringWasRunning)
{
    return (scoringWasRunning ? QStringLiteral("scoring not started again, gone: ") : QStringLiteral("gone: "))
        + gone.join(QStringLiteral(", "));
}

QStringList OutputChoiceValueNames()
{
    QStringList names;
    for (const OutputDescriptor& d : OutputTypes())
        names << d.flag.Name();
    names << options::NCAAMode.Name() << options::OutputFileName.Name() << options::STXETX.Name();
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
    if (!d || !d->file)
        return {};
    return {QString::fromLatin1(d->file->extension), QString::fromLatin1(d->file->filter)};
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

XpressionAccount XpressionAccountFromSettings(const GeneratorSettings& settings)
{
    return {settings.MySQLServer, settings.MySQLDatabase, settings.MySQLUser, settings.MySQLPass};
}

} // namespace orvane
