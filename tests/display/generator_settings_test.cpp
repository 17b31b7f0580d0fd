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
    EXPECT_EQ(ShowValues::Of(s), DefaultShowValues);
    EXPECT_TRUE(s.MySQLServer.isEmpty());
    // Settings not loaded from anywhere start the same.
    EXPECT_EQ(ShowValues::Of(GeneratorSettings {}), DefaultShowValues);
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
    Store(key, {{"COMPort", "COM3"}, {"UseVireon", "1"}, {"UseXML", "1"}});
    SaveOutputChoice(key, {OutputType::File, true, QStringLiteral("/tmp/board.txt"), true});

    QStringList expected = OutputChoiceValueNames();
    EXPECT_EQ(expected.size(), 9);
    expected.prepend(QStringLiteral("COMPort"));
    QStringList names = IniFile::FromFile(key.FileName()).ReadSection(OptionsSection);
    names.sort(Qt::CaseInsensitive);
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QStringLiteral("COMPort")), QStringLiteral("COM3"));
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
    EXPECT_EQ(PortBaseAddress(760), 0x2F8);
    EXPECT_EQ(PortBaseAddress(0x12345), 0x2345);
    EXPECT_EQ(PortBaseAddress(-1), 0xFFFF);
}

namespace {

// Collects the warnings of the log while it lives.
class CapturedWarnings {
public:
    CapturedWarnings() { previous_ = qInstallMessageHandler(&CapturedWarnings::handle); }
    ~CapturedWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList list;
        return list;
    }

private:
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
        CapturedWarnings::lines().clear();
        GeneratorSettings s;
        s.LoadShowValues(key);
        const std::map<std::string, int> read {{"CycleRate", s.CycleRate}, {"Interval", s.Interval},
            {"IntervalMax", s.IntervalMax}, {"NameFormat", s.NameFormat}, {"NCAATeam", s.NCAATeam}};
        EXPECT_EQ(read.at(c.name), c.expected);
        ASSERT_EQ(CapturedWarnings::lines().size(), c.warned ? 1 : 0) << CapturedWarnings::lines().join('\n').toStdString();
        if (c.warned) {
            EXPECT_TRUE(CapturedWarnings::lines()[0].contains(QString::fromLatin1(c.name)));
            EXPECT_TRUE(CapturedWarnings::lines()[0].contains(key.FileName()));
        }
    }
}

TEST(GeneratorSettings, WindowSelectionRoundTripsAndDefaultsToTheStartingState)
{
    ScopedConfigHome home;
    RegistryIniFile key(ProgramKey);
    EXPECT_EQ(LoadWindowSelection(key), WindowSelection {});
    EXPECT_TRUE(WindowSelection {}.Display[1][5]);

    WindowSelection s;
    s.MeetID = 2;
    s.EventGroup = {20, 21};
    s.Sessions[0] = {QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("D")};
    s.Sessions[1][2] = QStringLiteral("2 Late");
    s.Display[0][3] = false;
    s.Paused[1][5] = true;
    s.Dual = true;
    s.PauseAll = true;
    s.RotationItem = 2;
    SaveWindowSelection(key, s);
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
    std::vector<Case> cases {{"MeetID", "7", [](WindowSelection& s) { s.MeetID = 7; }}};
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        cases.push_back({QStringLiteral("EventGroup%1").arg(side), QString::number(20 + side),
            [=](WindowSelection& s) { s.EventGroup[k] = 20 + side; }});
        for (int box = 0; box < 4; ++box)
            cases.push_back({QStringLiteral("Session%1_%2").arg(side).arg(box + 1), QStringLiteral("S%1").arg(box),
                [=](WindowSelection& s) { s.Sessions[k][box] = QStringLiteral("S%1").arg(box); }});
        for (int row = 0; row < 6; ++row) {
            cases.push_back({QStringLiteral("Display%1_%2").arg(side).arg(row + 1), "0",
                [=](WindowSelection& s) { s.Display[k][row] = false; }});
            cases.push_back({QStringLiteral("Pause%1_%2").arg(side).arg(row + 1), "1",
                [=](WindowSelection& s) { s.Paused[k][row] = true; }});
        }
    }
    cases.push_back({"Dual", "1", [](WindowSelection& s) { s.Dual = true; }});
    cases.push_back({"PauseAll", "1", [](WindowSelection& s) { s.PauseAll = true; }});
    cases.push_back({"RotationItem", "3", [](WindowSelection& s) { s.RotationItem = 3; }});

    ScopedConfigHome home;
    QStringList names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        names << c.name;
        WindowSelection s;
        c.change(s);
        ASSERT_NE(s, WindowSelection {});
        RegistryIniFile key(ProgramKey);
        SaveWindowSelection(key, s);
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(SelectionSection, c.name), c.written);
        EXPECT_EQ(LoadWindowSelection(RegistryIniFile(ProgramKey)), s);
    }
    EXPECT_EQ(IniFile(ProgramKey).ReadSection(SelectionSection), names);
}

// The restart note's values likewise: each under its name, each read back
// (a value read under another name reads as empty or false, and a note
// without its time is no note).
TEST(GeneratorSettings, EveryRestartValueIsWrittenUnderItsNameAndReadBack)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    const RestartNote note {lost, QStringLiteral("Main"), true};
    RegistryIniFile key(ProgramKey);
    SaveRestartNote(key, note);
    const std::pair<const char*, const char*> written[]
        = {{"LostAt", "2026-03-07T14:02:11Z"}, {"Server", "Main"}, {"ResumeScoring", "1"}};
    QStringList names;
    for (const auto& [name, value] : written) {
        names << QString::fromLatin1(name);
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    }
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadSection(RestartSection), names);
    EXPECT_EQ(TakeRestartNote(key, lost), note);
}

TEST(GeneratorSettings, RestartNoteIsTakenOnceAndOnlyWhileFresh)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    const struct {
        int secondsLater;
        bool taken;
    } cases[] = {
        {0, true}, {20, true}, {RestartNoteMaxAgeSeconds, true}, {RestartNoteMaxAgeSeconds + 1, false}, {3600, false}};
    for (const auto& c : cases) {
        RegistryIniFile key(ProgramKey);
        const RestartNote note {lost, QStringLiteral("Main"), true};
        SaveRestartNote(key, note);
        const std::optional<RestartNote> taken = TakeRestartNote(key, lost.addSecs(c.secondsLater));
        EXPECT_EQ(taken.has_value(), c.taken) << c.secondsLater;
        if (taken) {
            EXPECT_EQ(*taken, note);
        }
        // Erased either way: the next start is an ordinary one.
        EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartSection)) << c.secondsLater;
        EXPECT_EQ(TakeRestartNote(key, lost.addSecs(c.secondsLater)), std::nullopt);
    }
}

// The names of the choices, the row of quick restarts and the results
// window's queue come back with the note, queue lines as they were (brackets,
// quotes, blanks at the ends); a second note replaces the first whole.
TEST(GeneratorSettings, RestartNoteKeepsNamesQuickRestartsAndTheResultsQueue)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    RestartNote note {lost, QStringLiteral("Main"), true};
    note.quickRestarts = 2;
    note.names.meet = QStringLiteral("Winter Cup");
    note.names.eventGroup = {QStringLiteral("Men"), QStringLiteral("Women")};
    note.names.sessions[0][0] = QStringLiteral("A  Day");
    note.names.sessions[1][3] = QStringLiteral("O'K  Quoted");
    ResultsWindowState results;
    results.queue = {QStringLiteral("[1][Leaders [[AA]]][Events]"), QStringLiteral("  [2][\"Team\"; x=1]  ")};
    results.cycling = true;
    results.intervalSeconds = 17;
    results.leaderLines = 6;
    results.nameFormat = 2;
    note.results = results;
    note.unshown = {{1, 2, 41}, {2, 6, 2147483647}};
    RegistryIniFile key(ProgramKey);
    SaveRestartNote(key, note);
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QStringLiteral("SessionName2_4")), QStringLiteral("O'K  Quoted"));
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QStringLiteral("Unshown1_2")), QStringLiteral("41"));
    EXPECT_EQ(TakeRestartNote(key, lost), note);

    // A score's queue row outside its limits is no score; the others stay.
    SaveRestartNote(key, note);
    IniFile raw = IniFile::FromFile(key.FileName());
    raw.WriteString(RestartSection, QStringLiteral("Unshown1_2"), QStringLiteral("-4"));
    raw.WriteString(RestartSection, QStringLiteral("Unshown2_3"), QStringLiteral("2147483648"));
    raw.WriteString(RestartSection, QStringLiteral("Unshown1_1"), QStringLiteral("0"));
    const std::optional<RestartNote> held = TakeRestartNote(key, lost);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->unshown, (std::vector<UnshownScore> {{2, 6, 2147483647}}));

    SaveRestartNote(key, note);
    const RestartNote plain {lost, QStringLiteral("Main"), false};
    SaveRestartNote(key, plain);
    EXPECT_EQ(TakeRestartNote(key, lost), plain);
    EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartResultsSection));
}

namespace {

QStringList logLines;
void CaptureLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        logLines << message;
}

// The command line's note as another program (or a person) might give it.
QString NoteArgument(const QByteArray& payload)
{
    return QLatin1String(RestartNoteOption) + QLatin1String("1.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The note on the command line comes back whole, names in any of the
// code page's letters and with every separator; the argument itself holds
// only characters no shell or toolkit reads as its own.
TEST(GeneratorSettings, RestartNoteOnTheCommandLineComesBackWhole)
{
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11, 250), Qt::UTC);
    RestartNote note {lost, QStringLiteral("Salle \u00C9t\u00E9 = \"A\"; B"), true};
    note.quickRestarts = 2;
    note.names.meet = QStringLiteral("Coupe d'\u00E9t\u00E9 \u20AC \u201EM\u00FCnchen\u201C \u2014 \u00FF");
    note.names.eventGroup = {QStringLiteral("Men, Women"), QStringLiteral("--orvane-restart-note=1.x")};
    note.names.sessions[0][0] = QStringLiteral("A  Day\tand\r\nnight");
    note.names.sessions[1][3] = QStringLiteral("back\\slash / + = %20 ' \u00A0");
    ResultsWindowState results;
    results.queue = {QStringLiteral("[1][Leaders [[AA]]][Events]"), QStringLiteral("  [2][\"Team\"; x=1]  "), {}};
    results.cycling = true;
    results.intervalSeconds = 17;
    results.leaderLines = 6;
    results.nameFormat = 2;
    note.results = results;
    note.unshown = {{1, 1, 1}, {1, 6, 907}, {2, 3, 2147483647}};

    const QString argument = RestartNoteArgument(note);
    ASSERT_TRUE(argument.startsWith(QLatin1String(RestartNoteOption))) << argument.toStdString();
    const QString payload = argument.mid(qsizetype(qstrlen(RestartNoteOption)));
    for (const QChar c : payload)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.')
            << payload.toStdString();
    const QStringList arguments {QStringLiteral("-style=fusion"), argument, QStringLiteral("extra")};
    EXPECT_EQ(RestartNoteFromArguments(arguments, lost.addSecs(3)), note);
    const RestartNote plain {lost, QStringLiteral("Main"), false};
    EXPECT_EQ(RestartNoteFromArguments({RestartNoteArgument(plain)}, lost), plain);
    EXPECT_EQ(RestartNoteFromArguments({}, lost), std::nullopt);
    EXPECT_EQ(RestartNoteFromArguments({QStringLiteral("x") + argument}, lost), std::nullopt);
}

// A note that is malformed, of another format or too old is ignored with a
// line in the log saying why; numbers outside their limits read as in the
// settings file.
TEST(GeneratorSettings, RestartNoteOnTheCommandLineIsCheckedLikeTheFileOne)
{
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    const QString good = RestartNoteArgument({lost, QStringLiteral("Main"), true});
    const QString option = QLatin1String(RestartNoteOption);
    const struct {
        const char* what;
        QStringList arguments;
        int secondsLater;
        const char* logged; // nullptr: taken
    } cases[] = {
        {"fresh", {good}, RestartNoteMaxAgeSeconds, nullptr},
        {"too old", {good}, RestartNoteMaxAgeSeconds + 1, "more than 300 seconds"},
        {"from the future", {good}, -RestartNoteMaxAgeSeconds - 1, "more than 300 seconds"},
        {"twice", {good, good}, 0, "given 2 times"},
        {"empty", {option}, 0, "not of a format"},
        {"another format", {option + QStringLiteral("2.") + good.mid(option.size() + 2)}, 0, "not of a format"},
        {"not base64url", {option + QStringLiteral("1.ab+/c=d")}, 0, "not base64url"},
        {"cut short", {good.left(good.size() - 7)}, 0, "not a group of values"},
        {"not JSON", {NoteArgument("LostAt=2026-03-07T14:02:11Z")}, 0, "not a group of values"},
        {"a list", {NoteArgument("[\"2026-03-07T14:02:11Z\"]")}, 0, "not a group of values"},
        {"no time", {NoteArgument("{\"Server\":\"Main\"}")}, 0, "LostAt is not a time"},
        {"time not a time", {NoteArgument("{\"LostAt\":\"soon\"}")}, 0, "LostAt is not a time"},
        {"server a number", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Server\":7}")}, 0,
            "Server is not a text"},
        {"flag a text", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"ResumeScoring\":\"1\"}")}, 0,
            "ResumeScoring is not true or false"},
        {"count a fraction", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"QuickRestarts\":1.5}")}, 0,
            "QuickRestarts is not a whole number"},
        {"lines not a list", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Results\":{\"Lines\":\"x\"}}")},
            0, "Lines is not a list"},
        {"a line a number", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Results\":{\"Lines\":[1]}}")}, 0,
            "a line of Lines is not a text"},
        {"a score's row a fraction", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Unshown2_5\":7.5}")}, 0,
            "Unshown2_5 is not a whole number"},
        {"a score's row a text", {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Unshown1_1\":\"7\"}")}, 0,
            "Unshown1_1 is not a whole number"},
        {"too long", {option + QString(RestartNoteArgumentMaxLength + 1, QLatin1Char('A'))}, 0, "too long"},
    };
    for (const auto& c : cases) {
        logLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
        const std::optional<RestartNote> note = RestartNoteFromArguments(c.arguments, lost.addSecs(c.secondsLater));
        qInstallMessageHandler(previous);
        EXPECT_EQ(note.has_value(), c.logged == nullptr) << c.what;
        if (c.logged) {
            ASSERT_EQ(logLines.size(), 1) << c.what;
            EXPECT_TRUE(logLines[0].startsWith(QStringLiteral("The restart note on the command line is ignored: ")))
                << c.what << ": " << logLines[0].toStdString();
            EXPECT_TRUE(logLines[0].contains(QLatin1String(c.logged))) << c.what << ": " << logLines[0].toStdString();
        }
    }

    const std::optional<RestartNote> held = RestartNoteFromArguments(
        {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"QuickRestarts\":-3,\"Results\":{\"Interval\":1000,"
                      "\"LeaderLines\":1,\"NameFormat\":9}}")},
        lost);
    ASSERT_TRUE(held && held->results);
    EXPECT_EQ(held->quickRestarts, 0);
    EXPECT_EQ(held->results->intervalSeconds, 99);
    EXPECT_EQ(held->results->leaderLines, 4);
    EXPECT_EQ(held->results->nameFormat, 0);
    EXPECT_TRUE(held->results->queue.isEmpty());

    // A score's queue row outside its limits is no score, and a score of a
    // side or event there is none of is not read.
    const std::optional<RestartNote> scores = RestartNoteFromArguments(
        {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Unshown1_1\":0,\"Unshown1_2\":-5,"
                      "\"Unshown1_3\":2147483648,\"Unshown2_4\":77,\"Unshown3_1\":8,\"Unshown1_7\":9}")},
        lost);
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->unshown, (std::vector<UnshownScore> {{2, 4, 77}}));
}

// The command line's note comes first, the settings file's stands in for a
// missing or unusable one, and the file's is erased either way.
TEST(GeneratorSettings, RestartNoteOfTheCommandLineComesBeforeTheFileOne)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    const RestartNote inFile {lost, QStringLiteral("From File"), false};
    const RestartNote onCommandLine {lost.addSecs(1), QStringLiteral("From Command Line"), true};
    const QStringList malformed {QLatin1String(RestartNoteOption) + QStringLiteral("1.!")};
    const struct {
        bool fileNote;
        QStringList arguments;
        std::optional<RestartNote> expected;
    } cases[] = {
        {true, {RestartNoteArgument(onCommandLine)}, onCommandLine},
        {false, {RestartNoteArgument(onCommandLine)}, onCommandLine},
        {true, {}, inFile},
        {true, malformed, inFile},
        {false, malformed, std::nullopt},
    };
    for (const auto& c : cases) {
        RegistryIniFile key(ProgramKey);
        if (c.fileNote)
            SaveRestartNote(key, inFile);
        EXPECT_EQ(TakeRestartNote(key, c.arguments, lost), c.expected) << c.fileNote << c.arguments.size();
        EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartSection));
    }
}

TEST(GeneratorSettings, QuickRestartsInARowEndInWaitingInPlace)
{
    const QDateTime connected = QDateTime(QDate(2026, 3, 7), QTime(14, 0, 0), Qt::UTC);
    const auto noteWith = [](int quickRestarts) {
        RestartNote note;
        note.quickRestarts = quickRestarts;
        return std::optional<RestartNote>(note);
    };
    const struct {
        std::optional<RestartNote> note;
        int secondsUp;
        std::optional<int> expected;
    } cases[] = {
        {std::nullopt, 1, 1}, // started by hand: a first restart
        {noteWith(1), 5, 2}, {noteWith(2), QuickRestartSeconds - 1, 3},
        {noteWith(MaxQuickRestarts), 5, std::nullopt}, // one too many: wait
        {noteWith(MaxQuickRestarts), QuickRestartSeconds, 1}, // ran a while: a new row
        {noteWith(0), 5, 2}, // a note of an older version counts as one
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickRestartCount(c.note, connected, connected.addSecs(c.secondsUp)), c.expected)
            << c.secondsUp << " " << (c.note ? c.note->quickRestarts : -1);
}

// Every quick-restart count a note can hold, at the limits, as the settings
// file and the command line carry it: none overflows, and a count at the
// limit or past it ends the row (the program waits instead of restarting).
TEST(GeneratorSettings, RestartNoteCountsAtTheirLimitsOverflowNothing)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    constexpr int Largest = std::numeric_limits<int>::max();
    const struct {
        const char* text; // as written in the file and in the note's text
        int held; // what the note reads back
        std::optional<int> nextQuick; // the next count after a quick loss
    } cases[] = {
        {"2147483647", Largest, std::nullopt},
        {"2147483646", Largest - 1, std::nullopt},
        {"99999999999999999999", Largest, std::nullopt}, // past any integer: the limit
        {"4", 4, std::nullopt},
        {"3", MaxQuickRestarts, std::nullopt},
        {"2", 2, 3},
        {"0", 0, 2},
        {"-2147483648", 0, 2}, // below the limit: the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString lostText = lost.toString(Qt::ISODate);
        {
            IniFile raw = IniFile::FromFile(RegistryIniFile(ProgramKey).FileName());
            raw.WriteString(RestartSection, QStringLiteral("LostAt"), lostText);
            raw.WriteString(RestartSection, QStringLiteral("QuickRestarts"), QString::fromLatin1(c.text));
        }
        RegistryIniFile key(ProgramKey);
        const std::optional<RestartNote> fromFile = TakeRestartNote(key, lost);
        const std::optional<RestartNote> fromArgument = RestartNoteFromArguments(
            {NoteArgument("{\"LostAt\":\"" + lostText.toLatin1() + "\",\"QuickRestarts\":" + c.text + "}")}, lost);
        for (const std::optional<RestartNote>& note : {fromFile, fromArgument}) {
            ASSERT_TRUE(note);
            EXPECT_EQ(note->quickRestarts, c.held);
            // Its count goes on through the next note and back.
            const std::optional<RestartNote> again = RestartNoteFromArguments({RestartNoteArgument(*note)}, lost);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->quickRestarts, c.held);
            EXPECT_EQ(QuickRestartCount(note, lost, lost.addSecs(5)), c.nextQuick);
            EXPECT_EQ(QuickRestartCount(note, lost, lost.addSecs(QuickRestartSeconds)), 1);
        }
    }
}

TEST(GeneratorSettings, GoneChoicesNameWhatDidNotComeBackAsSaved)
{
    QTemporaryDir dir;
    RestoredChoices saved;
    saved.selection.MeetID = 2;
    saved.selection.EventGroup = {20, 10};
    saved.selection.Sessions[0][0] = QStringLiteral("A");
    saved.selection.Sessions[1][0] = QStringLiteral("1");
    saved.names.meet = QStringLiteral("Winter Cup");
    saved.names.eventGroup = {QStringLiteral("Men"), QStringLiteral("Women")};
    saved.names.sessions[0][0] = QStringLiteral("A  Day");
    saved.names.sessions[1][0] = QStringLiteral("1  Morning");
    saved.output = {OutputType::File, false, dir.filePath(QStringLiteral("board.txt")), false};

    const struct {
        const char* name;
        std::function<void(RestoredChoices&)> change;
        QStringList gone;
    } cases[] = {
        {"all back", [](RestoredChoices&) {}, {}},
        {"session gone", [](RestoredChoices& r) { r.selection.Sessions[0][0].clear(); },
            {QStringLiteral("the session \"A  Day\" in box 1 of side 1")}},
        {"session of another name", [](RestoredChoices& r) { r.names.sessions[0][0] = QStringLiteral("A  Night"); },
            {QStringLiteral("the session \"A  Day\" in box 1 of side 1")}},
        {"meet renamed: its sessions go with it",
            [](RestoredChoices& r) { r.names.meet = QStringLiteral("Fall Classic"); },
            {QStringLiteral("the meet \"Winter Cup\""), QStringLiteral("the session \"A  Day\" in box 1 of side 1")}},
        {"another meet", [](RestoredChoices& r) { r.selection.MeetID = 1; },
            {QStringLiteral("the meet \"Winter Cup\""), QStringLiteral("the session \"A  Day\" in box 1 of side 1")}},
        {"event group gone", [](RestoredChoices& r) { r.selection.EventGroup[0] = 10; },
            {QStringLiteral("the event group \"Men\" of side 1")}},
        {"side 2 counts only in dual mode", [](RestoredChoices& r) { r.selection.Sessions[1][0].clear(); }, {}},
        {"another output", [](RestoredChoices& r) { r.output.output = OutputType::Vireon; },
            {QStringLiteral("the output choice")}},
    };
    for (const auto& c : cases) {
        RestoredChoices restored = saved;
        c.change(restored);
        EXPECT_EQ(GoneChoices(saved, restored), c.gone) << c.name;
    }

    // In dual mode side 2 counts.
    RestoredChoices dual = saved;
    dual.selection.Dual = true;
    RestoredChoices dualRestored = dual;
    dualRestored.selection.Sessions[1][0].clear();
    EXPECT_EQ(
        GoneChoices(dual, dualRestored), QStringList {QStringLiteral("the session \"1  Morning\" in box 1 of side 2")});

    // An output file whose folder is not there, or that is a folder.
    for (const QString& file : {dir.filePath(QStringLiteral("gone/board.txt")), dir.path()}) {
        RestoredChoices noFolder = saved;
        noFolder.output.OutputFileName = file;
        const QStringList gone = GoneChoices(noFolder, noFolder);
        ASSERT_EQ(gone.size(), 1) << file.toStdString();
        EXPECT_TRUE(gone[0].startsWith(QStringLiteral("the output file \""))) << gone[0].toStdString();
    }
    // A note without names goes by the numbers alone.
    RestoredChoices unnamed = saved;
    unnamed.names = {};
    RestoredChoices renamed = unnamed;
    renamed.names.meet = QStringLiteral("Fall Classic");
    EXPECT_EQ(GoneChoices(unnamed, renamed), QStringList {});
}
