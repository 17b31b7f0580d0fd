/*
 * Checks the values behind the setup dialog end to end: how SetupValues is filled from
 * GeneratorSettings, how its port and base-address choices and the UDP port and IP address masks
 * behave, and which values CheckSetupValues refuses. Tests that touch files run under a
 * ScopedConfigHome and open the RegistryIniFile for ProgramKey. SaveSetupValues writes the Options
 * section in a fixed order and keeps the password in a SecretStore file beside it.
 * GeneratorSettings::LoadSetupValues reads the values back, and SetupValues::FromSettings of the
 * result must give the saved values again. The last test runs this round trip over every key of
 * options::All and output_choice_keys::All, with SaveOutputChoice and LoadOutputChoice alongside.
 */
#include "display/generator_settings.h"
#include "display/output_types.h"
#include "display/setup_values.h"
#include "display/output_choice_keys.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"
#include "support/device_link_state.h"
#include "support/show_values.h"
#include "support/temp_env.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

using namespace orvane;
using orvane::test::readFileBytes;
using orvane::test::DefaultShowValues;
using orvane::test::ScopedConfigHome;
using orvane::test::ShowValues;
using orvane::test::TestDisplayContext;

namespace {

// Reads one Options value straight from the key's INI file, without going through
// GeneratorSettings, so a test sees exactly what was written. A name that is missing comes back as
// "<absent>", which no expected value equals, so a key that was never written fails the comparison
// instead of passing as empty.
QString Option(const RegistryIniFile& key, const char* name)
{
    return IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QString::fromLatin1(name), QStringLiteral("<absent>"));
}

// Starts from the values a default GeneratorSettings gives and sets the four database fields. The
// password contains '=', a space and double quotes, and later checks search the settings file for
// its "s3cr" prefix to prove it never lands there.
SetupValues Filled()
{
    SetupValues v = SetupValues::FromSettings(GeneratorSettings {});
    v.MySQLServer = QStringLiteral("xp-host");
    v.MySQLDatabase = QStringLiteral("xp");
    v.MySQLUser = QStringLiteral("graphics");
    v.MySQLPass = QStringLiteral("s3cr=t \"pw\"");
    return v;
}

// Filled, with every value but the port and base address other than its
// default.
SetupValues Changed()
{
    SetupValues v = Filled();
    v.UDPPort = QStringLiteral("4000");
    v.IPAddr = QStringLiteral("127.0.0.1");
    v.Interval = 7;
    v.IntervalMax = 300;
    v.CycleRate = 9;
    // Each changed value lies inside the limits FromSettings clamps to, so a saved and reloaded
    // copy compares equal to this one.
    v.nameFormatIndex = 3;
    v.UseSingleNCAA = false;
    v.teamIndex = 2;
    return v;
}

// The owner's, group's and others' permissions (the "user" flags of Qt
// repeat the owner's for the current user).
QFileDevice::Permissions Mode(const QString& path)
{
    // Removing the user flags makes the result equal OwnerOnly exactly when the owner has read and
    // write, nothing else is set for the owner, and group and others have no bits at all.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// The only mode a secret store file may have.
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

TEST(SetupValues, ControlsShowTheSettings)
{
    // The same settings object is reused below and overwritten field by field for each case, so
    // each case sets every field that it checks.
    GeneratorSettings s;
    const SetupValues d = SetupValues::FromSettings(s);
    EXPECT_EQ(d.portIndex, 1); // "COM2"
    EXPECT_EQ(d.baseAddrIndex, 1); // 760 = "2F8"
    EXPECT_EQ(ShowValues::Of(d), DefaultShowValues);
    EXPECT_TRUE(d.BaseAddrEnabled());
    EXPECT_FALSE(d.UdpFieldsEnabled());

    struct Case {
        const char* port;
        int baseAddr;
        int interval, intervalMax, cycleRate, nameFormat, team;
        int portIndex, baseIndex;
        int shownInterval, shownMax, shownCycle, shownName, shownTeam;
    };
    // Each row gives raw settings, then the dialog state expected from them. Port index 4 is UDP,
    // and a port not in the list gives -1. Base addresses 1016, 760, 1000 and 744 map to indexes 0
    // to 3, and any other value, such as 0x3F9, gives -1. Interval and cycle rate are clamped to
    // 1..99 and the maximum to 1..999, so 0 and -5 show as 1 and 1000 shows as 999. Name formats
    // 0..3 and teams 0..2 are kept, and other values give -1.
    const Case cases[] = {
        {"udp", 1016, 1, 999, 99, 3, 2, 4, 0, 1, 999, 99, 3, 2}, // port compared without case
        {"COM5", 0x3F9, 0, 1000, 100, 4, 3, 0 - 1, -1, 1, 999, 99, -1, -1}, // out of the lists and limits
        {"", 744, -5, -5, -5, -1, -1, -1, 3, 1, 1, 1, -1, -1},
        {"Com3", 1000, 100, 0, 0, 1, 1, 2, 2, 99, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        s.ComPort = QString::fromLatin1(c.port);
        s.BaseAddr = c.baseAddr;
        s.Interval = c.interval;
        s.IntervalMax = c.intervalMax;
        s.CycleRate = c.cycleRate;
        s.NameFormat = c.nameFormat;
        s.NCAATeam = c.team;
        const SetupValues v = SetupValues::FromSettings(s);
        EXPECT_EQ(v.portIndex, c.portIndex) << c.port;
        EXPECT_EQ(v.baseAddrIndex, c.baseIndex) << c.port;
        EXPECT_EQ(v.Interval, c.shownInterval) << c.port;
        EXPECT_EQ(v.IntervalMax, c.shownMax) << c.port;
        EXPECT_EQ(v.CycleRate, c.shownCycle) << c.port;
        EXPECT_EQ(v.nameFormatIndex, c.shownName) << c.port;
        EXPECT_EQ(v.teamIndex, c.shownTeam) << c.port;
        // The UDP fields and the base address are enabled as exact opposites, decided by port
        // index 4 alone. A port of -1 therefore still enables the base address.
        EXPECT_EQ(v.UdpFieldsEnabled(), c.portIndex == 4) << c.port;
        EXPECT_EQ(v.BaseAddrEnabled(), c.portIndex != 4) << c.port;
    }
}

TEST(SetupValues, ChoosingAPortSelectsItsBaseAddress)
{
    struct Case {
        int startBase;
        int port;
        int base;
        const char* text;
    };
    // Serial ports 0 to 3 select the base address with the same index, whatever was selected
    // before. UDP (4) leaves baseAddrIndex as it was, even when it is -1.
    const Case cases[] = {
        {-1, 0, 0, "COM1"},
        {0, 1, 1, "COM2"},
        {1, 2, 2, "COM3"},
        {-1, 3, 3, "COM4"},
        {2, 4, 2, "UDP"}, // left as it is
        {-1, 4, -1, "UDP"},
    };
    for (const Case& c : cases) {
        // Each case starts from a default-constructed SetupValues rather than from settings.
        SetupValues v;
        v.baseAddrIndex = c.startBase;
        v.ChoosePort(c.port);
        EXPECT_EQ(v.baseAddrIndex, c.base) << c.text;
        EXPECT_EQ(v.PortText(), QString::fromLatin1(c.text));
    }
}

TEST(SetupValues, MasksAcceptExactlyPortsAndAddresses)
{
    // The port mask accepts up to five decimal digits with a value of at most 65535, leading zeros
    // included. Empty text also passes. The mask accepts "0", but CheckSetupValues still refuses
    // it as a port.
    const std::pair<const char*, bool> ports[] = {{"0", true}, {"12345", true}, {"65535", true}, {"65536", false},
        {"70000", false}, {"0080", true}, {"", true}, {"1a", false}, {"-1", false}, {"123456", false}};
    for (const auto& [text, ok] : ports)
        EXPECT_EQ(setup::UdpPortComplete(QString::fromLatin1(text)), ok) << text;
    // An address needs exactly four dot-separated decimal parts, each at most 255, and leading
    // zeros are allowed. A missing part, a trailing dot, a trailing space or letters all fail, and
    // empty text passes.
    const std::pair<const char*, bool> addresses[]
        = {{"127.0.0.1", true}, {"255.255.255.255", true}, {"", true}, {"256.0.0.1", false}, {"10.0.0", false},
            {"10.0.0.1.", false}, {"010.001.0.9", true}, {"a.b.c.d", false}, {"1.2.3.4 ", false}};
    for (const auto& [text, ok] : addresses)
        EXPECT_EQ(setup::IpAddrComplete(QString::fromLatin1(text)), ok) << text;
}

TEST(SetupValues, ValuesThatCannotWorkAreRefusedWithTheFieldToPutRight)
{
    // Each case changes a copy of Filled, then states which field CheckSetupValues should name, if
    // any, and how its text begins. Only the beginning is compared, so the wording after it can
    // change freely.
    const struct {
        const char* name;
        std::function<void(SetupValues&)> change;
        std::optional<SetupField> refused;
        const char* start; // how the message begins
    } cases[] = {
        {"the defaults", [](SetupValues&) {}, std::nullopt, ""},
        {"the changed values", [](SetupValues& v) { v = Changed(); }, std::nullopt, ""},
        {"port 0", [](SetupValues& v) { v.UDPPort = QStringLiteral("0"); }, SetupField::UDPPort,
            "The UDP port \"0\" cannot be used"},
        {"port 0000", [](SetupValues& v) { v.UDPPort = QStringLiteral("0000"); }, SetupField::UDPPort,
            "The UDP port \"0000\" cannot be used"},
        {"port 1", [](SetupValues& v) { v.UDPPort = QStringLiteral("1"); }, std::nullopt, ""},
        {"port 0080", [](SetupValues& v) { v.UDPPort = QStringLiteral("0080"); }, std::nullopt, ""},
        {"port empty", [](SetupValues& v) { v.UDPPort.clear(); }, std::nullopt, ""},
        {"port too big", [](SetupValues& v) { v.UDPPort = QStringLiteral("70000"); }, SetupField::UDPPort,
            "The UDP port \"70000\" is not complete"},
        {"address in part", [](SetupValues& v) { v.IPAddr = QStringLiteral("10.0.0"); }, SetupField::IPAddr,
            "The IP address \"10.0.0\" is not complete"},
        {"minimum above maximum",
            [](SetupValues& v) {
                // A minimum above the maximum is refused on the Interval field, and both values
                // appear in seconds in the message.
                v.Interval = 90;
                v.IntervalMax = 60;
            },
            SetupField::Interval, "The minimum display time (90 secs) is longer than the maximum (60 secs)"},
        {"minimum equal to maximum",
            [](SetupValues& v) {
                // Equal minimum and maximum are accepted, so only a strictly longer minimum is
                // refused.
                v.Interval = 60;
                v.IntervalMax = 60;
            },
            std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupValues v = Filled();
        c.change(v);
        const std::optional<SetupProblem> problem = CheckSetupValues(v);
        // An ASSERT here ends the test before problem or *c.refused is dereferenced when either
        // one is empty.
        ASSERT_EQ(problem.has_value(), c.refused.has_value());
        if (!problem)
            continue;
        EXPECT_EQ(problem->field, *c.refused);
        EXPECT_TRUE(problem->text.startsWith(QString::fromLatin1(c.start))) << problem->text.toStdString();
    }
}

TEST(SetupValues, ClosingWritesTheValuesInOrderAndThePasswordApart)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    SetupValues v = Changed();
    // Port index 2 writes ComPort as COM3 and also selects base index 2, which is why BaseAddr is
    // written as 1000.
    v.ChoosePort(2);
    SaveSetupValues(key, v, v);

    // In the file's order.
    const std::pair<const char*, const char*> values[]
        = {{"ComPort", "COM3"}, {"UDPPort", "4000"}, {"IPAddr", "127.0.0.1"}, {"BaseAddr", "1000"}, {"Interval", "7"},
            {"IntervalMax", "300"}, {"CycleRate", "9"}, {"MySQLServer", "xp-host"}, {"MySQLDatabase", "xp"},
            {"MySQLUser", "graphics"}, {"NameFormat", "3"}, {"UseSingleNCAA", "0"}, {"NCAATeam", "2"}};
    QStringList expected;
    for (const auto& [name, value] : values) {
        expected << QString::fromLatin1(name);
        EXPECT_EQ(Option(key, name), QString::fromLatin1(value)) << name;
    }
    // Thirteen names are expected: the password is the fourteenth value, and it is kept out of the
    // section.
    EXPECT_EQ(expected.size(), 13);
    // ReadSection returns the names in file order, so this checks both the order and that nothing
    // else was written.
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadSection(OptionsSection), expected);

    // The password is nowhere in the settings file, and its own file is the
    // owner's only.
    EXPECT_FALSE(readFileBytes(key.FileName()).contains("s3cr")) << readFileBytes(key.FileName()).constData();
    // The store is built from the same key. Its file must sit in the settings file's directory and
    // have the mode OwnerOnly.
    const SecretStore store(key);
    EXPECT_EQ(QFileInfo(store.FileName()).dir(), QFileInfo(key.FileName()).dir());
    EXPECT_EQ(Mode(store.FileName()), OwnerOnly);

    // The main window reads back all fourteen.
    GeneratorSettings s;
    // Loading fills all fourteen fields, taking the password from the store. FromSettings of the
    // result must equal v.
    s.LoadSetupValues(key);
    EXPECT_EQ(ShowValues::Of(s),
        (ShowValues {QStringLiteral("COM3"), 1000, QStringLiteral("4000"), QStringLiteral("127.0.0.1"), 7, 300, 9, 3,
            false, 2}));
    EXPECT_EQ(s.MySQLServer, QStringLiteral("xp-host"));
    EXPECT_EQ(s.MySQLDatabase, QStringLiteral("xp"));
    EXPECT_EQ(s.MySQLUser, QStringLiteral("graphics"));
    EXPECT_EQ(s.MySQLPass, QStringLiteral("s3cr=t \"pw\""));
    EXPECT_EQ(SetupValues::FromSettings(s), v);
}

TEST(SetupValues, NoBaseAddressLeavesItsValueNoChoiceIsMinusOneAndIncompleteMasksKeepTheOldText)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    for (const auto& [name, value] : {std::pair {"BaseAddr", "1017"}, {"NameFormat", "9"}, {"NCAATeam", "5"}})
        IniFile::FromFile(key.FileName()).WriteString(OptionsSection, QString::fromLatin1(name), QString::fromLatin1(value));
    GeneratorSettings s;
    s.LoadSetupValues(key);
    // Reading holds the two choices to their lists; settings held outside
    // them open the dialog with nothing selected.
    s.NameFormat = 9;
    s.NCAATeam = 5;
    // LPT1 is not one of the ports, so opened has no port selected and ComPort is saved empty.
    s.ComPort = QStringLiteral("LPT1");
    const SetupValues opened = SetupValues::FromSettings(s);
    SetupValues v = opened;
    v.UDPPort = QStringLiteral("65536");
    v.IPAddr = QStringLiteral("192.168.");
    SaveSetupValues(key, v, opened);
    // 1017 is not in the base address list, so baseAddrIndex is -1 and saving leaves the stored
    // number untouched instead of writing one from the list.
    EXPECT_EQ(Option(key, "BaseAddr"), QStringLiteral("1017"));
    // No name format or team selected: written as -1, so an out-of-range
    // value does not stay.
    EXPECT_EQ(Option(key, "NameFormat"), QStringLiteral("-1"));
    EXPECT_EQ(Option(key, "NCAATeam"), QStringLiteral("-1"));
    EXPECT_EQ(Option(key, "ComPort"), QString()); // not in the list: an empty port
    EXPECT_EQ(Option(key, "UDPPort"), QStringLiteral("12345"));
    EXPECT_EQ(Option(key, "IPAddr"), QStringLiteral("255.255.255.255"));

    // Empty edits are saved empty.
    v.UDPPort.clear();
    v.IPAddr.clear();
    v.MySQLServer.clear();
    SaveSetupValues(key, v, opened);
    EXPECT_EQ(Option(key, "UDPPort"), QString());
    EXPECT_EQ(Option(key, "IPAddr"), QString());
    EXPECT_EQ(Option(key, "MySQLServer"), QString());
}

TEST(SetupValues, AnOldClearPasswordIsReadUntilTheDialogMovesIt)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    // A clear-text password stored under a lower-case name is still read by LoadMySQLValues.
    IniFile::FromFile(key.FileName()).WriteString(OptionsSection, QStringLiteral("mysqlpass"), QStringLiteral("old-clear"));
    GeneratorSettings s;
    s.LoadMySQLValues(key);
    EXPECT_EQ(s.MySQLPass, QStringLiteral("old-clear"));

    // Saving, even with nothing changed, removes the clear password from the settings file and
    // puts it in the store, where the next load finds it.
    SaveSetupValues(key, SetupValues::FromSettings(s), SetupValues::FromSettings(s));
    EXPECT_FALSE(IniFile::FromFile(key.FileName()).ValueExists(OptionsSection, QStringLiteral("MySQLPass")));
    EXPECT_FALSE(readFileBytes(key.FileName()).contains("old-clear"));
    GeneratorSettings again;
    again.LoadMySQLValues(key);
    EXPECT_EQ(again.MySQLPass, QStringLiteral("old-clear"));

    // An empty password in the store wins over a clear one written later by
    // an older version.
    SetupValues cleared = SetupValues::FromSettings(s);
    cleared.MySQLPass.clear();
    SaveSetupValues(key, cleared, cleared);
    IniFile::FromFile(key.FileName()).WriteString(OptionsSection, QStringLiteral("MySQLPass"), QStringLiteral("stale"));
    again.LoadMySQLValues(key);
    EXPECT_EQ(again.MySQLPass, QString());
}

TEST(SetupValues, TheStoreIsMadeOwnerOnlyAgain)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    SecretStore store(key);
    store.Write(OptionsSection, MySQLPassName, QStringLiteral("a"));
    // The file is widened by hand so group and others can read it. The next Write must narrow it
    // back.
    QFile::setPermissions(store.FileName(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    store.Write(OptionsSection, MySQLPassName, QStringLiteral("b"));
    EXPECT_EQ(Mode(store.FileName()), OwnerOnly);
    // The read returns the newer value "b".
    EXPECT_EQ(store.Read(OptionsSection, QStringLiteral("MYSQLPASS")), QStringLiteral("b"));
}

TEST(SetupValues, LinkSettingsReachTheDeviceLink)
{
    TestDisplayContext dc;
    QUdpSocket board;
    // Binding to port 0 lets the system pick a free port. The socket stands in for the board that
    // receives datagrams.
    ASSERT_TRUE(board.bind(QHostAddress::LocalHost, 0));
    GeneratorSettings s;
    s.ComPort = QStringLiteral("UDP");
    // The base address is given above 0xFFFF, and the link ends up with 0x2F8.
    s.BaseAddr = 0x102F8;
    s.IPAddr = QStringLiteral("127.0.0.1");
    s.UDPPort = QString::number(board.localPort());
    // ApplyLinkSettings copies the port name and base address to the link. For UDP it also
    // connects the client to IPAddr and UDPPort, and a frame sent through it arrives at the socket
    // unchanged.
    ApplyLinkSettings(dc.link, s);
    EXPECT_EQ(dc.link.ComPortName, QStringLiteral("UDP"));
    EXPECT_EQ(dc.link.PortBaseAddr, 0x2F8);
    ASSERT_TRUE(dc.link.UdpClientConnected());
    EXPECT_EQ(dc.link.SendToDisplay("frame"), DeviceSuccess);
    ASSERT_TRUE(board.waitForReadyRead(10000));
    QByteArray datagram(static_cast<qsizetype>(board.pendingDatagramSize()), '\0');
    board.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, QByteArray("frame"));

    // Disconnecting first lets the check below show that applying a serial port does not reconnect
    // the client.
    dc.link.DisconnectUdpClient();
    s.ComPort = QStringLiteral("COM1");
    ApplyLinkSettings(dc.link, s);
    EXPECT_FALSE(dc.link.UdpClientConnected()); // a serial port leaves it disconnected
}

TEST(SetupValues, AboutTexts)
{
    // AboutCopyright cuts the text at "All rights reserved" and drops a separating " - " or ", "
    // together with everything after it, but keeps a period. Text that is only that phrase gives
    // an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"Copyright \xC2\xA9 2024 Halvorn - All rights reserved", "Copyright \xC2\xA9 2024 Halvorn"},
        {"Copyright Halvorn. All rights reserved.", "Copyright Halvorn."},
        {"Copyright Halvorn, All rights reserved. Trademarks", "Copyright Halvorn"},
        {"Copyright Halvorn", "Copyright Halvorn"},
        {"All rights reserved", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(AboutCopyright(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
    EXPECT_EQ(AboutVersion(QStringLiteral("5.10.5")), QStringLiteral("Version 5.10.5"));
}

// Every value of "Options" is kept: the setup dialog and the output choice
// together write each key of the table once (the password to its store),
// each here with a value other than its default, and reading gives back what
// was written. A name spelt differently by a writer or the reader fails.
TEST(SetupValues, EveryOptionWrittenIsReadBack)
{
    // Each output type is saved in its own config home, because only the chosen type's flag is set
    // in each pass.
    const OutputType outputs[] = {OutputType::None, OutputType::Vireon, OutputType::Barco, OutputType::WhiteWay,
        OutputType::File, OutputType::Xml, OutputType::Xpression};
    for (const OutputType output : outputs) {
        SCOPED_TRACE(static_cast<int>(output));
        ScopedConfigHome home;
        RegistryIniFile key(ProgramKey);
        SetupValues v = Changed();
        // UDP with base index 0 gives BaseAddr 1016. These are the two values that Changed leaves
        // at their defaults, so every key now differs from its default.
        v.ChoosePort(setup::UdpPortIndex);
        v.baseAddrIndex = 0;
        const OutputChoice choice {output, true, QStringLiteral("/tmp/board.txt"), true};
        SaveSetupValues(key, v, v);
        SaveOutputChoice(key, choice);

        QStringList expected;
        // The expected names are the setup table followed by the output choice table. The section
        // must list them in that order.
        std::vector<const options::Key*> keys(options::All.begin(), options::All.end());
        keys.insert(keys.end(), output_choice_keys::All.begin(), output_choice_keys::All.end());
        for (const options::Key* k : keys) {
            // Secret keys must be present in the store and are left out of the expected section
            // names.
            if (k->secret) {
                EXPECT_TRUE(SecretStore(key).Contains(OptionsSection, k->Name())) << k->name;
                continue;
            }
            expected << k->Name();
            // A key is an output flag when its address matches some descriptor's flag. Only one
            // flag is set per pass, so the others may still hold their defaults.
            const bool outputFlag = std::ranges::any_of(
                OutputTypes(), [k](const OutputDescriptor& d) { return &d.flag == k; });
            if (outputFlag)
                continue; // one of them is set, in turn
            // A value equal to its default would hide a misspelt name, because reading would
            // quietly fall back to the default.
            const QString byDefault
                = k->type == options::ValueType::Text ? k->DefaultText() : QString::number(k->number);
            EXPECT_NE(Option(key, k->name), byDefault) << k->name;
        }
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadSection(OptionsSection), expected);

        GeneratorSettings s;
        s.LoadSetupValues(key);
        EXPECT_EQ(SetupValues::FromSettings(s), v);
        // BaseAddr is not one of the values FromSettings compares here, so the base address chosen
        // as index 0 is checked on its own.
        EXPECT_EQ(s.BaseAddr, 1016);
        EXPECT_EQ(LoadOutputChoice(key), choice);
    }
}
