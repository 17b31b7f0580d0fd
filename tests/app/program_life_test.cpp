// The program's life without a window: start-up, the restart after a lost
// connection and the change of server, with a link that needs no server and
// an operator that notes what it is told.
#include "app/program_life.h"

#include "platform/errors.h"
#include "platform/registry_ini.h"
#include "support/temp_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvane;
using orvane::test::ScopedConfigHome;

namespace {

// A link whose server is always there (no tables are opened here).
class FakeLink : public MeetServerLink {
public:
    // Does nothing, since this link has no timers to guard.
    void InstallAppException(const QList<QTimer*>&) override { }
    QString ServerName() const override { return server; }
    void SetServerName(const QString& name) override
    {
        // An empty name is ignored, so SetServerName("") leaves the server at "Main"; only a
        // non-empty name replaces it.
        if (!name.isEmpty())
            server = name;
    }
    // Always succeeds and counts each call, so a test can tell whether a server change got as far
    // as choosing a server by comparing the count before and after.
    bool SelectServer() override
    {
        ++selections;
        return true;
    }
    // Only counts; the bool passed in is left as it was.
    void ConnectToServer(bool&) override { ++connections; }
    void UpdateCaption() override { }
    // An empty database handle is enough, because the program's life is tested here without
    // opening any tables.
    QSqlDatabase MeetDatabase() override { return {}; }
    // The hook is kept so a test can stand in for a lost connection by calling it. Its result is
    // checked: true when a restart is arranged, false when the program stays and waits.
    void SetConnectionLostHook(std::function<bool()> hook) override { lostHook = std::move(hook); }
    // The command line handed to the next copy. It stays empty while no restart has been arranged.
    void SetRestartArguments(const QStringList& arguments) override { restartArguments = arguments; }
    void WaitForServer(bool on, const QString& why) override
    {
        // Only the switch to waiting is noted, with its reason; switching it off leaves no trace.
        if (on)
            waitedFor << why;
    }

    QString server = QStringLiteral("Main");
    int selections = 0;
    int connections = 0;
    std::function<bool()> lostHook;
    QStringList restartArguments;
    QStringList waitedFor;
};

// Keeps what the program tells (told) apart from what it notices (noticed), so a test can check
// which way a message went.
class NotingOperator : public ProgramOperator {
public:
    void Tell(const Message& message) override { told << message; }
    void Notice(const Message& message, const QString&, const QString&) override { noticed << message; }
    void NoticeEnded(const QString&, const QString&) override { }
    void ResetNotices() override { }

    QList<Message> told;
    QList<Message> noticed;
};

// Runs the event loop until `done` holds; false if it never does.
bool WaitUntil(const std::function<bool()>& done)
{
    // Gives up after 30 seconds. Each pass runs the queued events for up to 50 ms, so work the
    // program posts for later, such as a notice, gets the chance to run.
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class ProgramLifeTest : public ::testing::Test {
protected:
    // Each call builds a new ProgramLife and drops the one before it, so a loop can start afresh
    // each time. The fixture's `arguments` are read at the call, so a test sets them first.
    ProgramLife& Make()
    {
        ProgramLife::Options options;
        // Port 0 on the local address lets the system pick free ports, so the feeds never clash
        // with ports already in use.
        options.feeds.bindAddress = QHostAddress(QHostAddress::LocalHost);
        options.feeds.xmlPort = 0;
        options.feeds.textPort = 0;
        // Counts the requests to end instead of ending the test process.
        options.requestTermination = [this] { ++terminations; };
        options.arguments = arguments;
        life = std::make_unique<ProgramLife>(op, options);
        ProgramWindow window;
        // Captures the restart line shown to the operator, and sets the meet name "Winter Cup"
        // that a restart note is expected to carry.
        window.restartNoteChanged = [this](const QString& text) { restartLine = text; };
        window.names = [] {
            ChoiceNames names;
            names.meet = QStringLiteral("Winter Cup");
            return names;
        };
        life->SetWindow(window);
        // The factory hands ownership of the link to the program and keeps a plain pointer to it
        // in `link`; the tests read `link` only after Start.
        life->MakeLink([this] {
            auto made = std::make_unique<FakeLink>();
            link = made.get();
            return made;
        });
        return *life;
    }

    // Declared first, so it is built before `life` and destroyed after it.
    ScopedConfigHome home;
    NotingOperator op;
    QStringList arguments;
    std::unique_ptr<ProgramLife> life;
    FakeLink* link = nullptr;
    int terminations = 0;
    QString restartLine;
};

TEST_F(ProgramLifeTest, ALostConnectionLeavesTheNoteInTheSettingsAndOnTheNewCopysCommandLine)
{
    ProgramLife& program = Make();
    ASSERT_TRUE(program.Start({}));
    ASSERT_TRUE(link->lostHook);

    // The first loss after a plain start arranges a restart, so the hook returns true.
    EXPECT_TRUE(link->lostHook());

    ASSERT_EQ(link->restartArguments.size(), 1);
    // With no note on the starting command line, this is the first quick restart, so quickRestarts
    // is 1.
    const auto fromArguments = RestartNoteFromArguments(link->restartArguments, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(fromArguments);
    EXPECT_EQ(fromArguments->server, QStringLiteral("Main"));
    EXPECT_EQ(fromArguments->quickRestarts, 1);
    EXPECT_EQ(fromArguments->names.meet, QStringLiteral("Winter Cup"));
    EXPECT_FALSE(fromArguments->resumeScoring);
    RegistryIniFile key(ProgramKey);
    // Reads back the note that was also written to the settings under ProgramKey.
    const auto fromFile = TakeRestartNote(key, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(fromFile);
    // The file keeps the time to the second, the command line to the
    // millisecond.
    EXPECT_EQ(fromFile->lostAt.toSecsSinceEpoch(), fromArguments->lostAt.toSecsSinceEpoch());
    EXPECT_EQ(fromFile->server, fromArguments->server);
    EXPECT_EQ(fromFile->quickRestarts, fromArguments->quickRestarts);
    EXPECT_EQ(fromFile->names, fromArguments->names);
    // No notice is given because a restart was arranged rather than a wait.
    EXPECT_TRUE(op.noticed.isEmpty());
}

// The unshown scores of a restart note go to the poller with the meet
// database they came from, and on to the next note should the server be
// lost again before scoring starts. A note of an earlier version does not
// say which database they came from: they are left alone, since on another
// server the same DataIDs are other scores.
TEST_F(ProgramLifeTest, TheNotesUnshownScoresGoOnOnlyWithTheirMeetDatabase)
{
    const MeetDatabasePlace place {QStringLiteral("10.0.0.5"), 3306, QStringLiteral("Tallyra")};
    const struct {
        const char* name;
        std::optional<MeetDatabasePlace> place;
    } cases[] = {{"with its meet database", place}, {"of an earlier version, without it", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartNote note;
        note.lostAt = QDateTime::currentDateTimeUtc();
        note.server = QStringLiteral("Main");
        // Two unshown scores, kept or dropped as a pair.
        note.unshown = {{1, 2, 41}, {2, 1, 907}};
        note.unshownPlace = c.place;
        arguments = {RestartNoteArgument(note)};
        ProgramLife& program = Make();
        ASSERT_TRUE(program.Start({}));
        // The scores survive only when the note names their database; otherwise the poller starts
        // with none.
        const std::vector<UnshownScore> kept = c.place ? note.unshown : std::vector<UnshownScore> {};
        EXPECT_EQ(program.Scoring().Poller().UnshownScores(), kept);
        EXPECT_EQ(program.Scoring().Poller().Place(), c.place);

        // Losing the server again before scoring starts passes the same scores, and the same
        // place, into the next note.
        ASSERT_TRUE(link->lostHook());
        const auto again = RestartNoteFromArguments(link->restartArguments, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->unshown, kept);
        EXPECT_EQ(again->unshownPlace, c.place);
    }
}

// A copy started by a restart waits for the server, and one that loses it
// again right away after the last restart allowed in a row stays and says so.
TEST_F(ProgramLifeTest, LostAgainRightAfterTheLastQuickRestartTheProgramWaitsInPlace)
{
    RestartNote note;
    note.lostAt = QDateTime::currentDateTimeUtc();
    note.server = QStringLiteral("Main");
    // The note already counts the most quick restarts allowed, so the next loss goes past the
    // limit.
    note.quickRestarts = MaxQuickRestarts;
    arguments << RestartNoteArgument(note);
    ProgramLife& program = Make();
    ASSERT_TRUE(program.Start({}));
    // A copy started from a note waits for its server exactly once, giving the server name and the
    // time of the loss as the reason.
    ASSERT_EQ(link->waitedFor.size(), 1);
    EXPECT_TRUE(
        link->waitedFor.constFirst().startsWith(QStringLiteral("The connection to the server \"Main\" was lost at ")));

    // Past the limit the hook declines to restart.
    EXPECT_FALSE(link->lostHook());

    // The notice comes through the event loop, so the test has to pump events until it arrives.
    ASSERT_TRUE(WaitUntil([this] { return !op.noticed.isEmpty(); }));
    EXPECT_EQ(op.noticed.constFirst().caption, QStringLiteral("Tallyra Server Connection"));
    EXPECT_TRUE(op.noticed.constFirst().text.contains(QStringLiteral("Orvane does not restart again and waits here")));
    EXPECT_TRUE(restartLine.contains(QStringLiteral("Orvane does not restart again and waits here")));
    EXPECT_TRUE(link->restartArguments.isEmpty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(ProgramLifeTest, AStartUpThatCannotMakeTheLinkTellsWhyAndEndsTheProgram)
{
    // No window and no feed settings: the failure happens in the link factory, before either would
    // be used.
    ProgramLife::Options options;
    options.requestTermination = [this] { ++terminations; };
    ProgramLife program(op, options);
    program.MakeLink([]() -> std::unique_ptr<MeetServerLink> { throw AppError(QStringLiteral("No settings.")); });

    // Start returns false, marks the program as closing, asks once to end, and tells the operator
    // the error text under "Application Error".
    EXPECT_FALSE(program.Start({}));

    EXPECT_TRUE(program.Closing());
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(op.told.size(), 1);
    EXPECT_EQ(op.told.constFirst().caption, QStringLiteral("Application Error"));
    EXPECT_TRUE(op.told.constFirst().text.contains(QStringLiteral("No settings.")));
}

TEST_F(ProgramLifeTest, TheServerIsNotChangedWhileTheResultsWindowStaysOpen)
{
    struct Case {
        bool cycling;
        QString advice;
    };
    for (const Case& c : {Case {false, QStringLiteral("Please save any changes")},
             Case {true, QStringLiteral("press Stop in the results window first")}}) {
        SCOPED_TRACE(c.cycling);
        // `op` is shared across the loop while Make replaces the program, so its old messages are
        // cleared first.
        op.told.clear();
        ProgramLife& program = Make();
        ASSERT_TRUE(program.Start({}));
        ProgramWindow window;
        // Even when closing the results window reports success, the change is refused; the advice
        // depends only on whether results are cycling.
        window.closeResults = [] { return true; };
        window.resultsCycling = [&c] { return c.cycling; };
        program.SetWindow(window);
        const int selections = link->selections;

        program.ChangeServer();

        // An unchanged count shows SelectServer was never reached.
        EXPECT_EQ(link->selections, selections);
        ASSERT_EQ(op.told.size(), 1);
        EXPECT_EQ(op.told.constFirst().caption, QStringLiteral("Open Window Warning"));
        EXPECT_TRUE(op.told.constFirst().text.contains(c.advice));
    }
}

TEST(ProgramLife, TheOperatorsChoicesComeBackAfterAServerChangeOnlyOnTheSameMeet)
{
    const QString cup = QStringLiteral("Winter Cup");
    const QString other = QStringLiteral("Spring Open");
    struct Case {
        const char* what;
        MeetAfterServerChange change;
        bool kept;
    };
    // On the same server the choices come back only when a meet was chosen (a non-zero number) and
    // is still there. On another server they come back only when its last meet matches both number
    // and name, as in 7 "Winter Cup" against 7 "Winter Cup".
    const Case cases[] = {
        {"same server, meet still there", {true, 7, cup, true, std::nullopt, {}}, true},
        {"same server, meet gone", {true, 7, cup, false, std::nullopt, {}}, false},
        {"same server, no meet chosen", {true, 0, {}, true, std::nullopt, {}}, false},
        {"other server, its last meet is the same one", {false, 7, cup, false, 7, cup}, true},
        {"other server, same number, another name", {false, 7, cup, false, 7, other}, false},
        {"other server, another meet", {false, 7, cup, false, 8, cup}, false},
        {"other server, no meet there", {false, 7, cup, false, std::nullopt, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeepsChoicesAfterServerChange(c.change), c.kept);
    }
}

// The status line keeps its last note until another comes, never names a
// failure twice, and a failure going on is named once, among the others.
TEST(ProgramLife, TheStatusLineHoldsTheLastNoteThenTheFailuresGoingOn)
{
    const QString board = QStringLiteral("Board Link Error: the port is gone");
    const QString feeds = QStringLiteral("now-up feeds: port 5000 is taken");
    struct Step {
        const char* what;
        QString failureLine;
        QString text;
        QStringList ongoing;
        QStringList items;
    };
    const Step steps[] = {
        {"a note", {}, QStringLiteral("Saved."), {}, {QStringLiteral("Saved.")}},
        {"a problem starts: the note stays", {}, {}, {feeds}, {QStringLiteral("Saved."), feeds}},
        {"a passing failure replaces the note", QStringLiteral("Output File Error: full"), QStringLiteral("full"),
            {feeds}, {QStringLiteral("Output File Error: full"), feeds}},
        {"a failure going on is named once", board, QStringLiteral("the port is gone"), {feeds, board}, {feeds, board}},
        {"its part works again: its note", {}, QStringLiteral("The board link is back."), {feeds},
            {QStringLiteral("The board link is back."), feeds}},
        {"the problem ends", {}, {}, {}, {QStringLiteral("The board link is back.")}},
    };
    // `note` is never set here, yet the second step expects "Saved." from the first.
    // StatusLineItems must therefore keep the last note in it from one step to the next.
    QString note;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // In the fourth step the failure line also appears among the ongoing failures, so it is
        // listed once: feeds, then board.
        EXPECT_EQ(StatusLineItems(note, step.failureLine, step.text, step.ongoing), step.items);
    }
}

} // namespace
