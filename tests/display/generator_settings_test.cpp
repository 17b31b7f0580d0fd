/*
 * Tests how the generator's settings are read from and written to the INI-backed program key, each
 * under a temporary config home so no case touches real settings. Store writes raw text values
 * into the Options section, and the tests then load them through GeneratorSettings,
 * LoadOutputChoice and LoadWindowSelection. They cover the defaults when nothing is stored, value
 * names matched whatever their case, output flags that act as exclusive buttons, numbers held to
 * limits with a logged warning, and the Selection section, which is saved and read back value by
 * value.
 */
#include "display/generator_settings.h"

#include "platform/registry_ini.h"
#include "support/show_values.h"
#include "support/temp_env.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using namespace orvane;
using orvane::test::DefaultShowValues;
using orvane::test::ScopedConfigHome;
using orvane::test::ShowValues;

namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

void Store(RegistryIniFile& key, const Values& values)
{
    // Each pair is written through a freshly opened IniFile on the key's file, so the values reach
    // disk before the code under test reads them.
    for (const auto& [name, value] : values)
        IniFile::FromFile(key.FileName()).WriteString(OptionsSection, QString::fromLatin1(name), QString::fromLatin1(value));
}

} // namespace

TEST(GeneratorSettings, OutputChoiceFollowsTheFlagsAsExclusiveButtons)
{
    struct Case {
        Values values;
        OutputType expected;
    };
    // The flags are read in turn and a later set flag overrides an earlier one; a value that isn't
    // a number leaves that flag at its default.
    const Case cases[] = {
        {{}, OutputType::Vireon}, {{{"UseVireon", "0"}, {"UseXML", "1"}}, OutputType::Xml},
        {{{"UseBarco", "1"}}, OutputType::Barco}, // Vireon by default, Barco read later wins
        {{{"UseWhiteWay", "1"}, {"UseXpression", "1"}}, OutputType::Xpression},
        {{{"UseVireon", "0"}}, OutputType::None},
        {{{"UseVireon", "0"}, {"usefile", "7"}}, OutputType::File}, // any nonzero; names ignore case
        {{{"UseVireon", "0"}, {"UseFile", "x"}}, OutputType::None}, // not a number: the default
    };
    for (const Case& c : cases) {
        // A new config home per case, so no flag from an earlier case is still in the file.
        ScopedConfigHome home;
        RegistryIniFile key(ProgramKey);
        Store(key, c.values);
        // The streamed size only helps tell apart which case failed.
        EXPECT_EQ(LoadOutputChoice(key).output, c.expected) << c.values.size();
    }
}

TEST(GeneratorSettings, DefaultsWithoutAnyValue)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    GeneratorSettings s;
    // A value set before loading must be replaced by the default even though the file holds no
    // ComPort.
    s.ComPort = QStringLiteral("stale");
    s.LoadShowValues(key);
    s.LoadMySQLValues(key);
    EXPECT_EQ(ShowValues::Of(s), DefaultShowValues);
    EXPECT_TRUE(s.MySQLServer.isEmpty());
    // Settings not loaded from anywhere start the same.
    EXPECT_EQ(ShowValues::Of(GeneratorSettings {}), DefaultShowValues);
    const OutputChoice choice = LoadOutputChoice(key);
    // The default choice is Vireon, with the two flags false and no file name.
    EXPECT_EQ(choice, (OutputChoice {OutputType::Vireon, false, QString(), false}));
    EXPECT_FALSE(QFile::exists(key.FileName())); // reading writes nothing
}

TEST(GeneratorSettings, ReadsTheSetupDialogsValuesWhateverTheirCase)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    // Names are given in mixed case, such as "udpport" and "IPADDR", to show that lookup ignores
    // case.
    Store(key,
        {{"ComPort", "UDP"}, {"udpport", "4000"}, {"IPADDR", "127.0.0.1"}, {"BaseAddr", "1016"}, {"Interval", "5"},
            {"IntervalMax", "9"}, {"CycleRate", "30"}, {"NameFormat", "3"}, {"UseSingleNCAA", "0"}, {"NCAATeam", "2"},
            {"MySQLServer", "db"}, {"MySQLUser", "u"}});
    GeneratorSettings s;
    s.LoadShowValues(key);
    s.LoadMySQLValues(key);
    // The UDP port comes back as the text "4000" while BaseAddr is the number 1016, and
    // UseSingleNCAA "0" reads as false.
    EXPECT_EQ(ShowValues::Of(s),
        (ShowValues {QStringLiteral("UDP"), 1016, QStringLiteral("4000"), QStringLiteral("127.0.0.1"), 5, 9, 30, 3,
            false, 2}));
    EXPECT_EQ(s.MySQLServer, QStringLiteral("db"));
    EXPECT_EQ(s.MySQLUser, QStringLiteral("u"));
}

TEST(GeneratorSettings, SavingWritesExactlyTheNineValuesOfTheOutputChoice)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    // A value unrelated to the output choice, plus two stale flags that the save must overwrite.
    Store(key, {{"COMPort", "COM3"}, {"UseVireon", "1"}, {"UseXML", "1"}});
    SaveOutputChoice(key, {OutputType::File, true, QStringLiteral("/tmp/board.txt"), true});

    QStringList expected = OutputChoiceValueNames();
    EXPECT_EQ(expected.size(), 9);
    // COMPort is kept by the save but is not one of the nine, so the file must hold exactly ten
    // names.
    expected.prepend(QStringLiteral("COMPort"));
    QStringList names = IniFile::FromFile(key.FileName()).ReadSection(OptionsSection);
    // The order of names in the file is not under test, so both lists are sorted the same way
    // before comparing.
    names.sort(Qt::CaseInsensitive);
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QStringLiteral("COMPort")), QStringLiteral("COM3"));
    // Every flag but the chosen one is written as "0", not deleted.
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QStringLiteral("UseVireon")), QStringLiteral("0"));
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QStringLiteral("UseXML")), QStringLiteral("0"));
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QStringLiteral("UseFile")), QStringLiteral("1"));
    EXPECT_EQ(LoadOutputChoice(key), (OutputChoice {OutputType::File, true, QStringLiteral("/tmp/board.txt"), true}));
}

TEST(GeneratorSettings, FileControlsAndBaseAddress)
{
    EXPECT_TRUE(ShowsFileControls(OutputType::File));
    EXPECT_TRUE(ShowsFileControls(OutputType::Xml));
    EXPECT_FALSE(ShowsFileControls(OutputType::Barco));
    EXPECT_TRUE(ShowsStxEtx(OutputType::File));
    EXPECT_FALSE(ShowsStxEtx(OutputType::Xml));
    // Only the low 16 bits are kept: 760 is 0x2F8, 0x12345 gives 0x2345, and -1 gives 0xFFFF.
    EXPECT_EQ(PortBaseAddress(760), 0x2F8);
    EXPECT_EQ(PortBaseAddress(0x12345), 0x2345);
    EXPECT_EQ(PortBaseAddress(-1), 0xFFFF);
}

namespace {

// Collects the warnings of the log while it lives.
class CapturedWarnings {
public:
    // Installs its own handler and keeps the one it replaced, which the destructor puts back.
    CapturedWarnings() { previous_ = qInstallMessageHandler(&CapturedWarnings::handle); }
    ~CapturedWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        // One static list shared by every instance, so it outlives each capture and must be
        // cleared by hand.
        static QStringList list;
        return list;
    }

private:
    // Only warnings are recorded; other message types are dropped while the handler is installed.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler previous_;
};

} // namespace

TEST(GeneratorSettings, NumbersAreHeldToTheSetupDialogsLimitsWithAWarning)
{
    struct Case {
        const char* name;
        const char* text;
        int expected;
        bool warned;
    };
    // Interval 1..99, IntervalMax 1..999, CycleRate 1..99 go to the nearest
    // limit; NameFormat 0..3 and NCAATeam 0..2 to their defaults.
    const Case cases[] = {
        {"CycleRate", "0", 1, true}, // a timer firing without pause
        {"CycleRate", "3000000", 99, true}, // x 1000 overflows
        {"CycleRate", "-7", 1, true},
        {"CycleRate", "99999999999999999999", 99, true},
        {"CycleRate", "99", 99, false},
        {"CycleRate", "soon", 20, false}, // not a number: the default, as before
        {"Interval", "0", 1, true},
        {"Interval", "100", 99, true},
        {"IntervalMax", "1000", 999, true},
        {"IntervalMax", "1", 1, false},
        {"NameFormat", "4", 0, true},
        {"NameFormat", "3", 3, false},
        {"NCAATeam", "3", 0, true},
        {"NCAATeam", "-1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        ScopedConfigHome home;
        RegistryIniFile key(ProgramKey);
        Store(key, {{c.name, c.text}});
        CapturedWarnings warnings;
        // Clears what earlier cases left in the shared static list.
        CapturedWarnings::lines().clear();
        GeneratorSettings s;
        s.LoadShowValues(key);
        // Maps each name to the field just loaded, so a case picks its own value by name.
        const std::map<std::string, int> read {{"CycleRate", s.CycleRate}, {"Interval", s.Interval},
            {"IntervalMax", s.IntervalMax}, {"NameFormat", s.NameFormat}, {"NCAATeam", s.NCAATeam}};
        EXPECT_EQ(read.at(c.name), c.expected);
        // An ASSERT, so lines()[0] is never read when no warning was logged.
        ASSERT_EQ(CapturedWarnings::lines().size(), c.warned ? 1 : 0) << CapturedWarnings::lines().join('\n').toStdString();
        if (c.warned) {
            EXPECT_TRUE(CapturedWarnings::lines()[0].contains(QString::fromLatin1(c.name)));
            // A warning has to name both the value and the settings file it came from.
            EXPECT_TRUE(CapturedWarnings::lines()[0].contains(key.FileName()));
        }
    }
}

TEST(GeneratorSettings, WindowSelectionRoundTripsAndDefaultsToTheStartingState)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    EXPECT_EQ(LoadWindowSelection(key), WindowSelection {});
    // In the starting state the sixth row of the second side is shown.
    EXPECT_TRUE(WindowSelection {}.Display[1][5]);

    WindowSelection s;
    s.MeetID = 2;
    s.EventGroup = {20, 21};
    s.Sessions[0] = {QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("D")};
    // The third box of the first side stays empty, so an empty session is also round-tripped.
    s.Sessions[1][2] = QStringLiteral("2 Late");
    s.Display[0][3] = false;
    s.Paused[1][5] = true;
    s.Dual = true;
    s.PauseAll = true;
    s.RotationItem = 2;
    SaveWindowSelection(key, s);
    // Reads back through a new key, so the values come from the file and not from the key object.
    EXPECT_EQ(LoadWindowSelection(RegistryIniFile(ProgramKey)), s);
    // Kept apart from the output choice and the setup values.
    EXPECT_FALSE(IniFile::FromFile(key.FileName()).SectionExists(OptionsSection));
}

// Every value of the section "Selection" is written under its own name, in
// the file's order, and read back. Each case changes one value from the
// starting state, so a reader that looks under another name than the writer
// hands the starting value back and fails.
TEST(GeneratorSettings, EverySelectionValueIsWrittenUnderItsNameAndReadBack)
{
    struct Case {
        QString name; // in the file
        QString written;
        std::function<void(WindowSelection&)> change;
    };
    // Each case holds the name as it appears in the file, the text stored under it, and a change
    // from the starting state.
    std::vector<Case> cases {{"MeetID", "7", [](WindowSelection& s) { s.MeetID = 7; }}};
    for (int side = 1; side <= 2; ++side) {
        // Names count from one while the arrays count from zero: side 2, row 6 is "Display2_6" and
        // Display[1][5].
        const int k = side - 1;
        cases.push_back({QStringLiteral("EventGroup%1").arg(side), QString::number(20 + side),
            [=](WindowSelection& s) { s.EventGroup[k] = 20 + side; }});
        for (int box = 0; box < 4; ++box)
            cases.push_back({QStringLiteral("Session%1_%2").arg(side).arg(box + 1), QStringLiteral("S%1").arg(box),
                [=](WindowSelection& s) { s.Sessions[k][box] = QStringLiteral("S%1").arg(box); }});
        for (int row = 0; row < 6; ++row) {
            // Display starts true and Pause starts false, so each case flips the value to show the
            // change.
            cases.push_back({QStringLiteral("Display%1_%2").arg(side).arg(row + 1), "0",
                [=](WindowSelection& s) { s.Display[k][row] = false; }});
            cases.push_back({QStringLiteral("Pause%1_%2").arg(side).arg(row + 1), "1",
                [=](WindowSelection& s) { s.Paused[k][row] = true; }});
        }
    }
    cases.push_back({"Dual", "1", [](WindowSelection& s) { s.Dual = true; }});
    cases.push_back({"PauseAll", "1", [](WindowSelection& s) { s.PauseAll = true; }});
    cases.push_back({"RotationItem", "3", [](WindowSelection& s) { s.RotationItem = 3; }});

    // One home for all cases, so the same file is overwritten by each save.
    ScopedConfigHome home;
    QStringList names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        names << c.name;
        WindowSelection s;
        c.change(s);
        // Guards the premise: a change that left the starting state could not reveal a misnamed
        // value.
        ASSERT_NE(s, WindowSelection {});
        RegistryIniFile key(ProgramKey);
        SaveWindowSelection(key, s);
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(SelectionSection, c.name), c.written);
        // The whole selection must match, so no other value may come back changed.
        EXPECT_EQ(LoadWindowSelection(RegistryIniFile(ProgramKey)), s);
    }
    // After the last save the section must list every name in the order the cases were built,
    // which is the writer's order.
    EXPECT_EQ(IniFile(ProgramKey).ReadSection(SelectionSection), names);
}
