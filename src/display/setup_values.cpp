/*
 * Converts between the main window's settings and the setup dialog's controls, checks what the
 * operator typed and writes the result back to "Options". FromSettings turns stored values into
 * list indexes and spin values held inside their limits. The dialog then edits a SetupValues, with
 * ChoosePort moving the base address as the port changes. CheckSetupValues reports the first value
 * that must not be saved, and SaveSetupValues writes the rest. The port and address texts are
 * judged by whole-text regular expressions built from the masks here.
 */
#include "display/setup_values.h"

#include "display/generator_settings.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"

#include <QRegularExpression>
#include <algorithm>

namespace orvane {

namespace setup {

namespace {

// One dotted group of 0 to 255: "250"-"255", "200"-"249", or one to three digits whose first may
// be 0 or 1, so "7", "07" and "199" all match.
const QString IpGroup = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");

bool WholeMatch(const QString& pattern, const QString& text)
{
    // anchoredPattern makes the match cover the whole text, so "1234x" fails instead of matching
    // its first four digits.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(text).hasMatch();
}

} // namespace

QString UdpPortMask()
{
    // The alternatives split 0-65535 by leading digits: one to four digits, 10000-59999,
    // 60000-64999, 65000-65499, 65500-65529 and 65530-65535, so "65536" matches none of them.
    return QStringLiteral("([0-9]{1,4}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])");
}

QString IpAddrMask()
{
    // The four groups are optional as a whole, so an empty address is complete.
    return QStringLiteral("(%1\\.%1\\.%1\\.%1)?").arg(IpGroup);
}

bool UdpPortComplete(const QString& text)
{
    // The port mask needs at least one digit, so an empty field has to be accepted separately.
    return text.isEmpty() || WholeMatch(UdpPortMask(), text);
}

bool IpAddrComplete(const QString& text)
{
    return WholeMatch(IpAddrMask(), text);
}

int PortIndex(const QString& port)
{
    // Compared without case: "com2" gives 1 and "udp" gives 4.
    for (int i = 0; i < static_cast<int>(PortChoices.size()); ++i)
        if (port.compare(QLatin1String(PortChoices[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int BaseAddrIndex(std::int32_t address)
{
    for (int i = 0; i < static_cast<int>(BaseAddrChoices.size()); ++i)
        if (BaseAddrChoices[i].address == address)
            return i;
    return -1;
}

int BaseAddrIndexForPort(int portIndex)
{
    // COM1 to COM4 share their indexes with the four base addresses. UDP (4) falls outside that
    // table and gives -1.
    return portIndex >= 0 && portIndex < static_cast<int>(BaseAddrChoices.size()) ? portIndex : -1;
}

} // namespace setup

namespace {

int Clamp(int value, setup::SpinLimits limits)
{
    // A hand-edited Interval of 0 becomes 1, and one of 150 becomes 99.
    return std::clamp(value, limits.min, limits.max);
}

int IndexOrNone(int value, std::size_t count)
{
    // A stored NameFormat of 5 or -2 gives -1, which leaves no radio button selected.
    return value >= 0 && static_cast<std::size_t>(value) < count ? value : -1;
}

} // namespace

SetupValues SetupValues::FromSettings(const GeneratorSettings& s)
{
    SetupValues v;
    v.portIndex = setup::PortIndex(s.ComPort);
    // A stored 760 selects item 1 ("2F8"). Any address not in the table selects nothing.
    v.baseAddrIndex = setup::BaseAddrIndex(s.BaseAddr);
    v.UDPPort = s.UDPPort;
    v.IPAddr = s.IPAddr;
    v.Interval = Clamp(s.Interval, setup::IntervalLimits);
    v.IntervalMax = Clamp(s.IntervalMax, setup::IntervalMaxLimits);
    v.CycleRate = Clamp(s.CycleRate, setup::CycleRateLimits);
    v.nameFormatIndex = IndexOrNone(s.NameFormat, setup::NameFormatChoices.size());
    v.UseSingleNCAA = s.UseSingleNCAA;
    v.teamIndex = IndexOrNone(s.NCAATeam, setup::TeamChoices.size());
    v.MySQLServer = s.MySQLServer;
    v.MySQLDatabase = s.MySQLDatabase;
    v.MySQLUser = s.MySQLUser;
    v.MySQLPass = s.MySQLPass;
    return v;
}

QString SetupValues::PortText() const
{
    return portIndex >= 0 && portIndex < static_cast<int>(setup::PortChoices.size())
        ? QString::fromLatin1(setup::PortChoices[portIndex])
        : QString();
}

void SetupValues::ChoosePort(int index)
{
    // An index of 2 (COM3) also selects "3E8". Index 4 (UDP) or an index out of range leaves the
    // base address as it was.
    portIndex = IndexOrNone(index, setup::PortChoices.size());
    if (const int address = setup::BaseAddrIndexForPort(portIndex); address >= 0)
        baseAddrIndex = address;
}

std::optional<SetupProblem> CheckSetupValues(const SetupValues& v)
{
    // The checks run in the order of the dialog's fields, and only the first problem found is
    // reported.
    if (!setup::UdpPortComplete(v.UDPPort))
        return SetupProblem {SetupField::UDPPort,
            QStringLiteral("The UDP port \"%1\" is not complete. Enter a port number from 1 to 65535, or empty the "
                           "field.")
                .arg(v.UDPPort)};
    // The mask takes "0" and "0000" as the start of longer numbers; as a
    // whole they name no port a datagram can be sent to.
    if (!v.UDPPort.isEmpty() && v.UDPPort.toInt() == 0)
        return SetupProblem {SetupField::UDPPort,
            QStringLiteral("The UDP port \"%1\" cannot be used: no datagram can be sent to port 0. Enter a port "
                           "number from 1 to 65535.")
                .arg(v.UDPPort)};
    // An empty address passes, because the whole mask is optional.
    if (!setup::IpAddrComplete(v.IPAddr))
        return SetupProblem {SetupField::IPAddr,
            QStringLiteral("The IP address \"%1\" is not complete. Enter four numbers from 0 to 255 separated by "
                           "dots (for example 192.168.1.20), or empty the field.")
                .arg(v.IPAddr)};
    // For example, a minimum of 120 with a maximum of 90 stops the save.
    if (v.Interval > v.IntervalMax)
        return SetupProblem {SetupField::Interval,
            QStringLiteral("The minimum display time (%1 secs) is longer than the maximum (%2 secs): a score would "
                           "be blanked before its minimum time is up. Make the minimum at most the maximum.")
                .arg(v.Interval)
                .arg(v.IntervalMax)};
    return std::nullopt;
}

void SaveSetupValues(RegistryIniFile& key, const SetupValues& v, const SetupValues& opened)
{
    // The password first: if its store cannot be written, nothing else is
    // changed either.
    SecretStore(key).Write(OptionsSection, MySQLPassName, v.MySQLPass);

    RegistryIniFile::UpdateScope scope(key);
    using namespace options;
    // With no port chosen, an empty text is written.
    key.Write(ComPort, v.PortText());
    // A partly typed port or address falls back to what the dialog opened with, so a half value
    // never reaches the file.
    key.Write(UDPPort, setup::UdpPortComplete(v.UDPPort) ? v.UDPPort : opened.UDPPort);
    key.Write(IPAddr, setup::IpAddrComplete(v.IPAddr) ? v.IPAddr : opened.IPAddr);
    // With no item selected, BaseAddr is not written and the file keeps its old value.
    if (v.baseAddrIndex >= 0 && v.baseAddrIndex < static_cast<int>(setup::BaseAddrChoices.size()))
        key.Write(BaseAddr, setup::BaseAddrChoices[v.baseAddrIndex].address);
    key.Write(Interval, v.Interval);
    key.Write(IntervalMax, v.IntervalMax);
    key.Write(CycleRate, v.CycleRate);
    key.Write(MySQLServer, v.MySQLServer);
    key.Write(MySQLDatabase, v.MySQLDatabase);
    key.Write(MySQLUser, v.MySQLUser);
    // Removes a clear copy of the password that an older version left in the section.
    key.Delete(MySQLPass);
    // No item selected is written as -1, like the radio groups report it.
    key.Write(NameFormat, v.nameFormatIndex >= 0 ? v.nameFormatIndex : -1);
    key.Write(UseSingleNCAA, v.UseSingleNCAA);
    key.Write(NCAATeam, v.teamIndex >= 0 ? v.teamIndex : -1);
}

QString AboutCopyright(const QString& legalCopyright)
{
    // The search is case-sensitive. For "(c) Example Ltd., All rights reserved." the text before
    // the phrase is "(c) Example Ltd.,".
    const qsizetype phrase = legalCopyright.indexOf(QLatin1String("All rights reserved"));
    if (phrase < 0)
        return legalCopyright;
    // Drop the separator in front of the phrase (" - ", ", ", "; ", blanks)
    // but keep a full stop that ends the owner's name ("Halvorn.").
    QString text = legalCopyright.left(phrase).trimmed();
    // Chops the trailing ",", giving "(c) Example Ltd.". A full stop is not in the set and stays.
    // The loop also handles several separators in a row.
    while (!text.isEmpty() && QStringLiteral("-,;:|/").contains(text.back()))
        text = text.chopped(1).trimmed();
    return text;
}

QString AboutVersion(const QString& productVersion)
{
    return QStringLiteral("Version ") + productVersion;
}

} // namespace orvane
