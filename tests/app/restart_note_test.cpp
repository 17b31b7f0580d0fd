/*
 * Tests the restart note, the record a restarting program leaves in its settings section or passes
 * as one command-line option: when the connection was lost, the server, whether scoring resumes,
 * plus choice names, quick restarts, the results window's queue and unshown scores. Each note is
 * written with SaveRestartNote or built with RestartNoteArgument, then read back with
 * TakeRestartNote or RestartNoteFromArguments at a chosen "now". Those readers decide freshness,
 * erasure, number limits and, for a rejected argument, the single log line. QuickRestartCount and
 * GoneChoices are checked on their own with hand-built inputs.
 */
#include "app/restart_note.h"

#include "platform/registry_ini.h"
#include "support/temp_env.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

using namespace orvane;
using orvane::test::ScopedConfigHome;

// The restart note's values likewise: each under its name, each read back
// (a value read under another name reads as empty or false, and a note
// without its time is no note).
TEST(RestartNote, EveryRestartValueIsWrittenUnderItsNameAndReadBack)
{
    // Held for the whole body, so every RegistryIniFile and IniFile opened below is opened while
    // it lives.
    ScopedConfigHome home;
    // Whole seconds in UTC, so the expected LostAt text below has no fraction and ends in Z.
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    const RestartNote note {lost, QStringLiteral("Main"), true};
    RegistryIniFile key(ProgramKey);
    SaveRestartNote(key, note);
    // The exact text of each stored value: the time in ISO form with a Z suffix, and the flag as
    // "1" rather than "true".
    const std::pair<const char*, const char*> written[]
        = {{"LostAt", "2026-03-07T14:02:11Z"}, {"Server", "Main"}, {"ResumeScoring", "1"}};
    QStringList names;
    for (const auto& [name, value] : written) {
        names << QString::fromLatin1(name);
        // Each check reads a new IniFile from the key's file name, so it tests what is on disk
        // rather than what key holds.
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    }
    // ReadSection must list exactly these three names in this order, so a note without choices,
    // queue or unshown scores writes no other key.
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadSection(RestartSection), names);
    // Taken at the moment of loss, age zero, so freshness cannot be the reason for a mismatch.
    EXPECT_EQ(TakeRestartNote(key, lost), note);
}

// A note is returned only while its age is at most RestartNoteMaxAgeSeconds, and the take removes
// it whether it is returned or not.
TEST(RestartNote, RestartNoteIsTakenOnceAndOnlyWhileFresh)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    // The limit is inclusive: at exactly RestartNoteMaxAgeSeconds the note is taken; one second
    // more and it is not.
    const struct {
        int secondsLater;
        bool taken;
    } cases[] = {
        {0, true}, {20, true}, {RestartNoteMaxAgeSeconds, true}, {RestartNoteMaxAgeSeconds + 1, false}, {3600, false}};
    for (const auto& c : cases) {
        // A new key per case; the previous case's take has already erased the section, so each
        // case starts empty.
        RegistryIniFile key(ProgramKey);
        const RestartNote note {lost, QStringLiteral("Main"), true};
        SaveRestartNote(key, note);
        // The "now" is the lost time plus secondsLater, so the note's age is exactly the case's
        // number.
        const std::optional<RestartNote> taken = TakeRestartNote(key, lost.addSecs(c.secondsLater));
        EXPECT_EQ(taken.has_value(), c.taken) << c.secondsLater;
        if (taken) {
            EXPECT_EQ(*taken, note);
        }
        // Erased either way: the next start is an ordinary one.
        EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartSection)) << c.secondsLater;
        // The same take again finds nothing, which is what makes a note usable once only.
        EXPECT_EQ(TakeRestartNote(key, lost.addSecs(c.secondsLater)), std::nullopt);
    }
}

// The names of the choices, the row of quick restarts and the results
// window's queue come back with the note, queue lines as they were (brackets,
// quotes, blanks at the ends); a second note replaces the first whole.
TEST(RestartNote, RestartNoteKeepsNamesQuickRestartsAndTheResultsQueue)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    RestartNote note {lost, QStringLiteral("Main"), true};
    note.quickRestarts = 2;
    note.names.meet = QStringLiteral("Winter Cup");
    note.names.eventGroup = {QStringLiteral("Men"), QStringLiteral("Women")};
    // Box indices are zero-based in the struct but one-based in the file: sessions[1][3] is stored
    // as SessionName2_4, checked below.
    note.names.sessions[0][0] = QStringLiteral("A  Day");
    note.names.sessions[1][3] = QStringLiteral("O'K  Quoted");
    ResultsWindowState results;
    // Nested brackets, quotes, a semicolon and blanks at both ends, any of which an ini reader
    // could otherwise split or trim.
    results.queue = {QStringLiteral("[1][Leaders [[AA]]][Events]"), QStringLiteral("  [2][\"Team\"; x=1]  ")};
    results.cycling = true;
    results.intervalSeconds = 17;
    results.leaderLines = 6;
    results.nameFormat = 2;
    note.results = results;
    // Each entry is stored as key Unshown<side>_<event> holding the third number, so {1, 2, 41}
    // becomes Unshown1_2 = 41; the largest int shows the top of the range is kept.
    note.unshown = {{1, 2, 41}, {2, 6, 2147483647}};
    // The place the unshown scores belong to travels with the note; its database name is written
    // under UnshownDatabase.
    note.unshownPlace = MeetDatabasePlace {QStringLiteral("scores.local"), 3307, QStringLiteral("Tallyra")};
    RegistryIniFile key(ProgramKey);
    SaveRestartNote(key, note);
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QStringLiteral("SessionName2_4")), QStringLiteral("O'K  Quoted"));
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QStringLiteral("Unshown1_2")), QStringLiteral("41"));
    EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(RestartSection, QStringLiteral("UnshownDatabase")),
        QStringLiteral("Tallyra"));
    EXPECT_EQ(TakeRestartNote(key, lost), note);

    // A score's queue row outside its limits is no score; the others stay.
    SaveRestartNote(key, note);
    IniFile raw = IniFile::FromFile(key.FileName());
    // Unshown1_2 is spoiled to -4, and Unshown2_3 and Unshown1_1 are added just past int and at
    // zero; none of the three is read, while Unshown2_6 stays.
    raw.WriteString(RestartSection, QStringLiteral("Unshown1_2"), QStringLiteral("-4"));
    raw.WriteString(RestartSection, QStringLiteral("Unshown2_3"), QStringLiteral("2147483648"));
    raw.WriteString(RestartSection, QStringLiteral("Unshown1_1"), QStringLiteral("0"));
    const std::optional<RestartNote> held = TakeRestartNote(key, lost);
    ASSERT_TRUE(held);
    // Only the untouched entry survives, so the valid range is 1 up to the largest int and a bad
    // row drops only itself.
    EXPECT_EQ(held->unshown, (std::vector<UnshownScore> {{2, 6, 2147483647}}));

    SaveRestartNote(key, note);
    const RestartNote plain {lost, QStringLiteral("Main"), false};
    // Saving a plain note over a full one must replace it whole, not merge: every extra value and
    // the results section go.
    SaveRestartNote(key, plain);
    EXPECT_EQ(TakeRestartNote(key, lost), plain);
    // The results window's state lives in its own RestartResultsSection, so the plain save must
    // remove that section too.
    EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartResultsSection));
}

namespace {

// Filled by CaptureLog while it is installed; each case clears it before its call.
QStringList logLines;
void CaptureLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info lines are dropped so only the warning that explains a rejection is counted.
    if (type != QtDebugMsg && type != QtInfoMsg)
        logLines << message;
}

// The command line's note as another program (or a person) might give it.
QString NoteArgument(const QByteArray& payload)
{
    // Frames any payload as the option, the format tag "1." and unpadded base64url, so
    // hand-written JSON or non-JSON reaches the parser in the same frame RestartNoteArgument uses.
    return QLatin1String(RestartNoteOption) + QLatin1String("1.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The note on the command line comes back whole, names in any of the
// code page's letters and with every separator; the argument itself holds
// only characters no shell or toolkit reads as its own.
TEST(RestartNote, RestartNoteOnTheCommandLineComesBackWhole)
{
    // A quarter second is added so the argument must carry milliseconds through as well.
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11, 250), Qt::UTC);
    RestartNote note {lost, QStringLiteral("Salle \u00C9t\u00E9 = \"A\"; B"), true};
    note.quickRestarts = 2;
    note.names.meet = QStringLiteral("Coupe d'\u00E9t\u00E9 \u20AC \u201EM\u00FCnchen\u201C \u2014 \u00FF");
    // One name is itself text in the option's form, to show that text inside the payload is never
    // taken as a second note.
    note.names.eventGroup = {QStringLiteral("Men, Women"), QStringLiteral("--orvane-restart-note=1.x")};
    // Tab, CR and LF inside a name must come back unchanged, which a line-based format would
    // break.
    note.names.sessions[0][0] = QStringLiteral("A  Day\tand\r\nnight");
    note.names.sessions[1][3] = QStringLiteral("back\\slash / + = %20 ' \u00A0");
    ResultsWindowState results;
    // The queue ends with an empty line, which must survive as an entry of its own.
    results.queue = {QStringLiteral("[1][Leaders [[AA]]][Events]"), QStringLiteral("  [2][\"Team\"; x=1]  "), {}};
    results.cycling = true;
    results.intervalSeconds = 17;
    results.leaderLines = 6;
    results.nameFormat = 2;
    note.results = results;
    note.unshown = {{1, 1, 1}, {1, 6, 907}, {2, 3, 2147483647}};
    note.unshownPlace
        = MeetDatabasePlace {QStringLiteral("[fe80::1]"), 65535, QStringLiteral("Meet `2026` \u00E9t\u00E9")};

    const QString argument = RestartNoteArgument(note);
    ASSERT_TRUE(argument.startsWith(QLatin1String(RestartNoteOption))) << argument.toStdString();
    // Cuts the option off; everything after it, the "1." included, must be letters, digits, '-',
    // '_' or '.'.
    const QString payload = argument.mid(qsizetype(qstrlen(RestartNoteOption)));
    for (const QChar c : payload)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.')
            << payload.toStdString();
    // The note sits among other arguments and is three seconds old; only the argument starting
    // with the option is read.
    const QStringList arguments {QStringLiteral("-style=fusion"), argument, QStringLiteral("extra")};
    EXPECT_EQ(RestartNoteFromArguments(arguments, lost.addSecs(3)), note);
    const RestartNote plain {lost, QStringLiteral("Main"), false};
    EXPECT_EQ(RestartNoteFromArguments({RestartNoteArgument(plain)}, lost), plain);
    EXPECT_EQ(RestartNoteFromArguments({}, lost), std::nullopt);
    // The option must begin the argument; with anything before it the argument is not a note at
    // all.
    EXPECT_EQ(RestartNoteFromArguments({QStringLiteral("x") + argument}, lost), std::nullopt);
}

// A note that is malformed, of another format or too old is ignored with a
// line in the log saying why; numbers outside their limits read as in the
// settings file.
TEST(RestartNote, RestartNoteOnTheCommandLineIsCheckedLikeTheFileOne)
{
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    // The reference argument holds just the three basic values; several cases below are cut or
    // altered copies of it.
    const QString good = RestartNoteArgument({lost, QStringLiteral("Main"), true});
    const QString option = QLatin1String(RestartNoteOption);
    // A case gives the arguments, the note's age and a fragment the one logged line must contain;
    // "from the future" shows the age limit holds both ways, "twice" rejects even identical
    // copies, "cut short" is valid base64url of truncated JSON, and "another format" swaps only
    // the tag.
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
        // The handler is installed around the call alone and put back before any assertion, so a
        // failing ASSERT cannot leave CaptureLog in place.
        const QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
        const std::optional<RestartNote> note = RestartNoteFromArguments(c.arguments, lost.addSecs(c.secondsLater));
        qInstallMessageHandler(previous);
        EXPECT_EQ(note.has_value(), c.logged == nullptr) << c.what;
        if (c.logged) {
            // Exactly one line: a rejected argument logs a single reason, not one per fault.
            ASSERT_EQ(logLines.size(), 1) << c.what;
            EXPECT_TRUE(logLines[0].startsWith(QStringLiteral("The restart note on the command line is ignored: ")))
                << c.what << ": " << logLines[0].toStdString();
            EXPECT_TRUE(logLines[0].contains(QLatin1String(c.logged))) << c.what << ": " << logLines[0].toStdString();
        }
    }

    // Out-of-range numbers do not reject the note; they read as in the settings file.
    const std::optional<RestartNote> held = RestartNoteFromArguments(
        {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"QuickRestarts\":-3,\"Results\":{\"Interval\":1000,"
                      "\"LeaderLines\":1,\"NameFormat\":9}}")},
        lost);
    ASSERT_TRUE(held && held->results);
    EXPECT_EQ(held->quickRestarts, 0);
    // Interval 1000 is cut to 99 and LeaderLines 1 raised to 4, while NameFormat 9 falls back to 0
    // rather than to its top; QuickRestarts -3 becomes 0.
    EXPECT_EQ(held->results->intervalSeconds, 99);
    EXPECT_EQ(held->results->leaderLines, 4);
    EXPECT_EQ(held->results->nameFormat, 0);
    // A Results object without Lines gives an empty queue, not a rejection.
    EXPECT_TRUE(held->results->queue.isEmpty());

    // A score's queue row outside its limits is no score, and a score of a
    // side or event there is none of is not read.
    const std::optional<RestartNote> scores = RestartNoteFromArguments(
        {NoteArgument("{\"LostAt\":\"2026-03-07T14:02:11Z\",\"Unshown1_1\":0,\"Unshown1_2\":-5,"
                      "\"Unshown1_3\":2147483648,\"Unshown2_4\":77,\"Unshown3_1\":8,\"Unshown1_7\":9}")},
        lost);
    ASSERT_TRUE(scores);
    // Of six rows only Unshown2_4 is kept: 0, -5 and 2147483648 are outside 1 to the largest int,
    // and side 3 and event 7 do not exist.
    EXPECT_EQ(scores->unshown, (std::vector<UnshownScore> {{2, 4, 77}}));
}

// The command line's note comes first, the settings file's stands in for a
// missing or unusable one, and the file's is erased either way.
TEST(RestartNote, RestartNoteOfTheCommandLineComesBeforeTheFileOne)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    const RestartNote inFile {lost, QStringLiteral("From File"), false};
    const RestartNote onCommandLine {lost.addSecs(1), QStringLiteral("From Command Line"), true};
    // '!' is not a base64url character, so this argument is rejected before any JSON is read.
    const QStringList malformed {QLatin1String(RestartNoteOption) + QStringLiteral("1.!")};
    const struct {
        bool fileNote;
        QStringList arguments;
        // A case says whether a file note exists, the arguments, and the note expected: argument
        // wins, file stands in when the argument is absent or malformed, nothing usable gives
        // nullopt.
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
        // The overload taking arguments reads both sources at the same "now".
        EXPECT_EQ(TakeRestartNote(key, c.arguments, lost), c.expected) << c.fileNote << c.arguments.size();
        // The file's section is gone in every case, even when the argument's note was the one
        // returned.
        EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartSection));
    }
}

// QuickRestartCount gives this restart's place in a row of quick ones, or nullopt when the program
// should wait instead.
TEST(RestartNote, QuickRestartsInARowEndInWaitingInPlace)
{
    const QDateTime connected = QDateTime(QDate(2026, 3, 7), QTime(14, 0, 0), Qt::UTC);
    const auto noteWith = [](int quickRestarts) {
        // A default note except for the count; no other value affects the result here.
        RestartNote note;
        note.quickRestarts = quickRestarts;
        return std::optional<RestartNote>(note);
    };
    // The row grows while the program was up less than QuickRestartSeconds; at exactly
    // QuickRestartSeconds it counts as having run a while and starts again at 1.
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
TEST(RestartNote, RestartNoteCountsAtTheirLimitsOverflowNothing)
{
    ScopedConfigHome home;
    const QDateTime lost = QDateTime(QDate(2026, 3, 7), QTime(14, 2, 11), Qt::UTC);
    constexpr int Largest = std::numeric_limits<int>::max();
    // The same text is fed to both readers; the case with text "3" expects MaxQuickRestarts, so
    // the limit is 3 here.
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
        // The lost time has no fraction, so this text is what SaveRestartNote would write.
        const QString lostText = lost.toString(Qt::ISODate);
        {
            // raw lives in its own block so it is gone before key is opened on the same file.
            IniFile raw = IniFile::FromFile(RegistryIniFile(ProgramKey).FileName());
            raw.WriteString(RestartSection, QStringLiteral("LostAt"), lostText);
            raw.WriteString(RestartSection, QStringLiteral("QuickRestarts"), QString::fromLatin1(c.text));
        }
        RegistryIniFile key(ProgramKey);
        // The take also erases the section, so each case writes into an empty one.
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
            // After five seconds up, a count of 3 or more must wait; adding one to the largest int
            // must not wrap into a small count.
            EXPECT_EQ(QuickRestartCount(note, lost, lost.addSecs(5)), c.nextQuick);
            // Up for QuickRestartSeconds, any count, the largest included, starts a new row at 1.
            EXPECT_EQ(QuickRestartCount(note, lost, lost.addSecs(QuickRestartSeconds)), 1);
        }
    }
}

// GoneChoices(saved, restored) describes in words each saved choice that did not come back as it
// was saved.
TEST(RestartNote, GoneChoicesNameWhatDidNotComeBackAsSaved)
{
    QTemporaryDir dir;
    RestoredChoices saved;
    saved.selection.MeetID = 2;
    // Event groups are held by number per side; changing side 1's number from 20 makes its name
    // "Men" reported.
    saved.selection.EventGroup = {20, 10};
    saved.selection.Sessions[0][0] = QStringLiteral("A");
    saved.selection.Sessions[1][0] = QStringLiteral("1");
    saved.names.meet = QStringLiteral("Winter Cup");
    saved.names.eventGroup = {QStringLiteral("Men"), QStringLiteral("Women")};
    saved.names.sessions[0][0] = QStringLiteral("A  Day");
    saved.names.sessions[1][0] = QStringLiteral("1  Morning");
    // The output file sits in an existing temporary folder, so no case above reports the file
    // itself.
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
        // Each case changes one copy of the saved choices and compares it with the original.
        EXPECT_EQ(GoneChoices(saved, restored), c.gone) << c.name;
    }

    // In dual mode side 2 counts.
    RestoredChoices dual = saved;
    // With Dual set, side 2's boxes are compared as well.
    dual.selection.Dual = true;
    RestoredChoices dualRestored = dual;
    dualRestored.selection.Sessions[1][0].clear();
    EXPECT_EQ(
        GoneChoices(dual, dualRestored), QStringList {QStringLiteral("the session \"1  Morning\" in box 1 of side 2")});

    // An output file whose folder is not there, or that is a folder.
    for (const QString& file : {dir.filePath(QStringLiteral("gone/board.txt")), dir.path()}) {
        RestoredChoices noFolder = saved;
        noFolder.output.OutputFileName = file;
        // The same choices on both sides, so only the output file's folder check can report
        // anything.
        const QStringList gone = GoneChoices(noFolder, noFolder);
        ASSERT_EQ(gone.size(), 1) << file.toStdString();
        EXPECT_TRUE(gone[0].startsWith(QStringLiteral("the output file \""))) << gone[0].toStdString();
    }
    // A note without names goes by the numbers alone.
    RestoredChoices unnamed = saved;
    unnamed.names = {};
    RestoredChoices renamed = unnamed;
    renamed.names.meet = QStringLiteral("Fall Classic");
    // With no names saved, a new meet name is not counted; only the numbers are compared.
    EXPECT_EQ(GoneChoices(unnamed, renamed), QStringList {});
}
