#include "display/generator_settings.h"

#include "platform/registry_ini.h"
#include "support/temp_env.h"

#include <QFile>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace orvane;
using orvane::test::ScopedConfigHome;

namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

void Store(RegistryIniFile& key, const Values& values)
{
    for (const auto& [name, value] : values)
        key.WriteString(OptionsSection, QString::fromLatin1(name), QString::fromLatin1(value));
}

} // namespace

TEST(GeneratorSettings, OutputChoiceFollowsTheFlagsAsExclusiveButtons)
{
    struct Case {
        Values values;
        OutputType expected;
    };
    const Case cases[] = {
        {{}, OutputType::Vireon}, {{{"UseVireon", "0"}, {"UseXML", "1"}}, OutputType::Xml},
        {{{"UseBarco", "1"}}, OutputType::Barco}, // Vireon by default, Barco read later wins
        {{{"UseWhiteWay", "1"}, {"UseXpression", "1"}}, OutputType::Xpression},
        {{{"UseVireon", "0"}}, OutputType::None},
        {{{"UseVireon", "0"}, {"usefile", "7"}}, OutputType::File}, // any nonzero; names ignore case
        {{{"UseVireon", "0"}, {"UseFile", "x"}}, OutputType::None}, // not a number: the default
    };
    for (const Case& c : cases) {
        ScopedConfigHome home;
        RegistryIniFile key(ProgramKey);
        Store(key, c.values);
        EXPECT_EQ(LoadOutputChoice(key).output, c.expected) << c.values.size();
    }
}

TEST(GeneratorSettings, DefaultsWithoutAnyValue)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    GeneratorSettings s;
    s.ComPort = QStringLiteral("stale");
    s.LoadShowValues(key);
    s.LoadMySQLValues(key);
    EXPECT_EQ(s.ComPort, QStringLiteral("COM2"));
    EXPECT_EQ(s.BaseAddr, 760);
    EXPECT_EQ(s.UDPPort, QStringLiteral("12345"));
    EXPECT_EQ(s.IPAddr, QStringLiteral("255.255.255.255"));
    EXPECT_EQ(s.Interval, 60);
    EXPECT_EQ(s.IntervalMax, 180);
    EXPECT_EQ(s.CycleRate, 20);
    EXPECT_EQ(s.NameFormat, 0);
    EXPECT_TRUE(s.UseSingleNCAA);
    EXPECT_EQ(s.NCAATeam, 0);
    EXPECT_TRUE(s.MySQLServer.isEmpty());
    const OutputChoice choice = LoadOutputChoice(key);
    EXPECT_EQ(choice, (OutputChoice {OutputType::Vireon, false, QString(), false}));
    EXPECT_FALSE(QFile::exists(key.FileName())); // reading writes nothing
}

TEST(GeneratorSettings, ReadsTheSetupDialogsValuesWhateverTheirCase)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    Store(key,
        {{"ComPort", "UDP"}, {"udpport", "4000"}, {"IPADDR", "127.0.0.1"}, {"BaseAddr", "1016"}, {"Interval", "5"},
            {"IntervalMax", "9"}, {"CycleRate", "30"}, {"NameFormat", "3"}, {"UseSingleNCAA", "0"}, {"NCAATeam", "2"},
            {"MySQLServer", "db"}, {"MySQLUser", "u"}});
    GeneratorSettings s;
    s.LoadShowValues(key);
    s.LoadMySQLValues(key);
    EXPECT_EQ(s.ComPort, QStringLiteral("UDP"));
    EXPECT_EQ(s.UDPPort, QStringLiteral("4000"));
    EXPECT_EQ(s.IPAddr, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.BaseAddr, 1016);
    EXPECT_EQ(s.Interval, 5);
    EXPECT_EQ(s.IntervalMax, 9);
    EXPECT_EQ(s.CycleRate, 30);
    EXPECT_EQ(s.NameFormat, 3);
    EXPECT_FALSE(s.UseSingleNCAA);
    EXPECT_EQ(s.NCAATeam, 2);
    EXPECT_EQ(s.MySQLServer, QStringLiteral("db"));
    EXPECT_EQ(s.MySQLUser, QStringLiteral("u"));
}

TEST(GeneratorSettings, SavingWritesExactlyTheNineValuesOfTheOutputChoice)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    Store(key, {{"COMPort", "COM3"}, {"UseVireon", "1"}, {"UseXML", "1"}});
    SaveOutputChoice(key, {OutputType::File, true, QStringLiteral("/tmp/board.txt"), true});

    QStringList expected = OutputChoiceValueNames();
    EXPECT_EQ(expected.size(), 9);
    expected.prepend(QStringLiteral("COMPort"));
    QStringList names = key.ReadSection(OptionsSection);
    names.sort(Qt::CaseInsensitive);
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(key.ReadString(OptionsSection, QStringLiteral("COMPort")), QStringLiteral("COM3"));
    EXPECT_EQ(key.ReadString(OptionsSection, QStringLiteral("UseVireon")), QStringLiteral("0"));
    EXPECT_EQ(key.ReadString(OptionsSection, QStringLiteral("UseXML")), QStringLiteral("0"));
    EXPECT_EQ(key.ReadString(OptionsSection, QStringLiteral("UseFile")), QStringLiteral("1"));
    EXPECT_EQ(LoadOutputChoice(key), (OutputChoice {OutputType::File, true, QStringLiteral("/tmp/board.txt"), true}));
}

TEST(GeneratorSettings, FileControlsAndBaseAddress)
{
    EXPECT_TRUE(ShowsFileControls(OutputType::File));
    EXPECT_TRUE(ShowsFileControls(OutputType::Xml));
    EXPECT_FALSE(ShowsFileControls(OutputType::Barco));
    EXPECT_TRUE(ShowsStxEtx(OutputType::File));
    EXPECT_FALSE(ShowsStxEtx(OutputType::Xml));
    EXPECT_EQ(PortBaseAddress(760), 0x2F8);
    EXPECT_EQ(PortBaseAddress(0x12345), 0x2345);
    EXPECT_EQ(PortBaseAddress(-1), 0xFFFF);
}
