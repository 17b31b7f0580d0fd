// The window on the real connection procedure: the meet database "Tallyra"
// on the throwaway server, registered as "Main" in the settings.
#include "app/ov_main.h"
#include "app/server_connection_link.h"
#include "database/meet_schema.h"
#include "display/whole_image.h"
#include "platform/registry_ini.h"
#include "platform/ui/message_box.h"
#include "support/closed_port.h"
#include "support/file_faults.h"
#include "support/sample_meet.h"
#include "support/stalling_proxy.h"
#include "support/temp_env.h"
#include "support/test_app.h"
#include "test_window_options.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

class SilentUi : public ServerConnectionUi {
public:
    int ShowTaskDialog(const TaskDialogContent& content) override
    {
        dialogs << content.instruction;
        return TaskDialogResultNo;
    }
    bool RunManageServers(RegistryIniFile&, QString* name) override
    {
        if (chooseInManageServers.isEmpty())
            return false;
        *name = chooseInManageServers;
        return true;
    }
    void SetCaption(const QString& caption) override { captions << caption; }
    void ShowException(const QString& message) override { errors << message; }
    void ShowErrorMessage(const QString& caption, const QString& text) override { errors << caption + ": " + text; }
    void RestartProgram(const QStringList& arguments) override
    {
        ++restarts;
        restartArguments = arguments;
    }

    QStringList dialogs;
    QStringList captions;
    QStringList errors;
    int restarts = 0;
    QStringList restartArguments;
    // The server "Manage Servers" is left with (none: Cancel).
    QString chooseInManageServers;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        OpenSampleTallyra(admin, QStringLiteral("program_admin"));
        if (HasFatalFailure())
            return;
        writeSettings();
    }
    // "Main" registered and chosen, no Vireon output.
    static void writeSettings()
    {
        RegistryIniFile family(FamilyKey);
        SaveServers(family, {{QStringLiteral("Main"), QStringLiteral("127.0.0.1"), {}, serverlist::LocationLocalPc}});
        WriteChosenServer(family, QStringLiteral("Main"));
        IniFile(ProgramKey).WriteString(QStringLiteral("Options"), QStringLiteral("UseVireon"), "0");
    }
    void TearDown() override
    {
        window.reset();
        proxy.reset();
        DropSampleTallyra(admin);
    }

    void start()
    {
        MainWindowOptions options;
        options.makeLink = [this](QWidget*) {
            const MeetServerSettings settings = TestDbServerSettings();
            auto link = std::make_unique<ProbedLink>(
                std::make_unique<ForwardingUi>(ui), [this](ExceptionHandlerFn h) { handler = std::move(h); }, settings);
            link->beforeConnect = [this] {
                if (beforeConnect)
                    beforeConnect();
            };
            link->Ui().retryMs = 100;
            return link;
        };
        UseTestFeeds(options);
        options.requestTermination = [this] { ++terminations; };
        options.arguments = arguments;
        window = std::make_unique<TfrmOVMain>(std::move(options));
        window->FormCreate();
        window->show();
    }

    // "Main" reaches the server through a proxy that the test can stop, and
    // start again on the same port.
    void serveThroughProxy()
    {
        proxy = std::make_unique<StallingProxy>(testDb().port);
        proxyPort = proxy->port();
        ASSERT_NE(proxyPort, 0);
        RegistryIniFile family(FamilyKey);
        SaveServers(family,
            {{QStringLiteral("Main"), QStringLiteral("127.0.0.1:%1").arg(proxyPort), {}, serverlist::LocationLocalPc}});
    }

    // Starts the program and scoring of session "A" with File Output to `path`.
    void startScoringToFile(const QString& path)
    {
        start();
        ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString() << ui.errors.join('\n').toStdString();
        window->findChild<QRadioButton*>(QStringLiteral("rdoFile"))->click();
        window->runSaveDialog = [path](const TfrmOVMain::SaveFileRequest&) { return std::optional<QString>(path); };
        window->btnSelectFileClick();
        auto* session = window->findChild<QComboBox*>(QStringLiteral("cboSession1"));
        session->setCurrentIndex(session->findData(QStringLiteral("A")));
        window->findChild<QPushButton*>(QStringLiteral("btnScoreStart"))->click();
        ASSERT_EQ(window->Scoring().State(), ScoringState::Running);
    }

    using ExceptionHandlerFn = std::function<void(QObject*, std::exception_ptr)>;
    // The link of the program, with a look at the screen before it connects.
    class ProbedLink : public ServerConnectionLink {
    public:
        using ServerConnectionLink::ServerConnectionLink;
        void ConnectToServer(bool& Abort) override
        {
            beforeConnect();
            ServerConnectionLink::ConnectToServer(Abort);
        }
        std::function<void()> beforeConnect;
    };
    std::function<void()> beforeConnect;

    ScopedConfigHome home;
    QSqlDatabase admin;
    SilentUi ui;
    ExceptionHandlerFn handler;

    // What `step` raised (as the event loop's handler gets it), or null.
    static std::exception_ptr thrownBy(const std::function<void()>& step)
    {
        try {
            step();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    std::unique_ptr<TfrmOVMain> window;
    std::unique_ptr<StallingProxy> proxy;
    int proxyPort = 0;
    int terminations = 0;
    // The command line of the next start().
    QStringList arguments;
};

} // namespace

TEST_F(ProgramTest, ConnectsToTheRegisteredServerAndShowsQueuedScores)
{
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString() << ui.errors.join('\n').toStdString();
    EXPECT_TRUE(ui.dialogs.isEmpty());
    ASSERT_FALSE(ui.captions.isEmpty());
    EXPECT_TRUE(ui.captions.last().endsWith(QStringLiteral(" - Vidmura Display Generator, Server: Main")));
    EXPECT_TRUE(handler != nullptr);
    EXPECT_EQ(
        window->findChild<QComboBox*>(QStringLiteral("dblcboMeets"))->currentText(), QStringLiteral("Winter Cup"));

    // A scoring station queues a score for event 1 of the Men's group.
    Exec(admin,
        QStringLiteral("INSERT INTO Tallyra.ScoreQueue (MeetID, EventID, Event, Session, DT, Num, FName, LName, Score,"
                       " Adjust, Start, BScore, DBonus, EBonus) VALUES (2, 20, 1, 'A', NOW(), 201, 'Liam', 'Vargas',"
                       " 13.25, -99, 5.2, 8.05, -99, -99)"));
    window->findChild<QPushButton*>(QStringLiteral("btnScoreStart"))->click();
    auto* timer1 = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_TRUE(timer1->isActive());
    window->Scoring().Timer1Timer();
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("EditNum11"))->text(), QStringLiteral("201"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("EditScore11"))->text(), QStringLiteral("13.250"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("EditWait11"))->text(), QStringLiteral("0"));

    // A lost connection reaching the application's handler stops the timers
    // and restarts the program.
    ASSERT_TRUE(handler);
    handler(
        window.get(), std::make_exception_ptr(DatabaseError(QStringLiteral("gone"), DatabaseError::ConnectionLost)));
    EXPECT_FALSE(timer1->isActive());
    EXPECT_EQ(ui.restarts, 1);
}

namespace {
QStringList warnings;
void CaptureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
}
} // namespace

// Starting and changing the server (here: "Manage Servers" cancelled, so the
// same server is connected again) leave no complaint about connections
// still in use: the window lets go of the old connection first.
TEST_F(ProgramTest, StartAndChangeOfServerAreQuiet)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
    start();
    const bool started = !window->Closing();
    window->dxbtnLocateServerClick();
    const bool reconnected = !window->Closing();
    const QString meet = window->findChild<QComboBox*>(QStringLiteral("dblcboMeets"))->currentText();
    window.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(started && reconnected) << ui.dialogs.join('\n').toStdString() << ui.errors.join('\n').toStdString();
    EXPECT_EQ(meet, QStringLiteral("Winter Cup"));
    for (const QString& w : std::as_const(warnings))
        EXPECT_FALSE(w.contains(QStringLiteral("still in use"))) << w.toStdString();
}

// Manage Servers, a server where nothing answers, No to "select a different
// server?": the program ends, and its next start connects to the server that
// worked, without a question, on the meet and choices it had there.
TEST_F(ProgramTest, AServerChangeGivenUpLeavesTheServerThatWorkedForTheNextStart)
{
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString() << ui.errors.join('\n').toStdString();
    auto* session = window->findChild<QComboBox*>(QStringLiteral("cboSession1"));
    session->setCurrentIndex(session->findData(QStringLiteral("A")));
    const QString meet = window->findChild<QComboBox*>(QStringLiteral("dblcboMeets"))->currentText();
    const WindowSelection choices = LoadWindowSelection(RegistryIniFile(ProgramKey));
    ASSERT_EQ(choices.Sessions[0][0], QStringLiteral("A"));
    const ClosedPort closed; // nothing answers there
    ASSERT_NE(closed.port(), 0);
    RegisteredServer spare {QStringLiteral("Spare"), QStringLiteral("127.0.0.1"), {}, serverlist::LocationLocalPc};
    spare.Port = QString::number(closed.port());
    {
        RegistryIniFile family(FamilyKey);
        SaveServers(family, {ReadServerEntries(family).value(0), spare});
    }
    ui.chooseInManageServers = QStringLiteral("Spare");
    window->dxbtnLocateServerClick(); // Manage Servers, Spare, Connect; the dialog is answered No
    EXPECT_TRUE(window->Closing());
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(ui.dialogs.size(), 1);
    EXPECT_EQ(ui.dialogs[0], ServerUnreachableDialog(QStringLiteral("Spare"), {}).instruction);
    EXPECT_EQ(ReadChosenServer(RegistryIniFile(FamilyKey)), QStringLiteral("Main"));
    EXPECT_TRUE(LoadWindowSelection(RegistryIniFile(ProgramKey)) == choices);

    window.reset();
    ui.chooseInManageServers.clear();
    ui.dialogs.clear();
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString() << ui.errors.join('\n').toStdString();
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_TRUE(ui.captions.last().endsWith(QStringLiteral("Server: Main")));
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("dblcboMeets"))->currentText(), meet);
}

// The server goes away while scoring runs with File Output: the program keeps
// the operator's choices, restarts without a click, waits for the server, and
// once it answers starts scoring again by itself; the same file is written.
TEST_F(ProgramTest, RestartAfterALostServerResumesTheSameOutputsWithoutAClick)
{
    ASSERT_NO_FATAL_FAILURE(serveThroughProxy());
    QTemporaryDir dir;
    const QString board = dir.filePath(QStringLiteral("board.txt"));
    ASSERT_NO_FATAL_FAILURE(startScoringToFile(board));
    Exec(admin,
        QStringLiteral("INSERT INTO Tallyra.ScoreQueue (MeetID, EventID, Event, Session, DT, Num, FName, LName, Score,"
                       " Adjust, Start, BScore, DBonus, EBonus) VALUES (2, 20, 1, 'A', NOW(), 201, 'Liam', 'Vargas',"
                       " 13.25, -99, 5.2, 8.05, -99, -99)"));
    window->Scoring().Timer1Timer();
    window->Timer2Tick();
    const QByteArray before = readFileBytes(board);
    ASSERT_EQ(before.size(), 5701);
    ASSERT_TRUE(before.contains("13.250"));

    // The server stops: the next poll finds the connection lost.
    proxy.reset();
    const std::exception_ptr lost = thrownBy([&] { window->Scoring().Timer1Timer(); });
    ASSERT_TRUE(lost);
    ASSERT_TRUE(handler);
    handler(window.get(), lost);
    EXPECT_EQ(ui.restarts, 1);
    EXPECT_TRUE(ui.errors.isEmpty()) << "no box waits for a click: " << ui.errors.join('\n').toStdString();
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());

    // The program ends and its successor starts, with nothing of it in
    // memory, while the server is still down; the server comes back a
    // little later.
    window.reset();
    handler = nullptr;
    QFile::remove(board);
    QTimer::singleShot(400, [this] { proxy = std::make_unique<StallingProxy>(testDb().port, proxyPort); });
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString();
    EXPECT_TRUE(ui.dialogs.isEmpty()) << "the operator was asked: " << ui.dialogs.join('\n').toStdString();
    ASSERT_TRUE(proxy && proxy->port() == proxyPort);

    // Scoring starts again by itself with the same choices.
    auto* timer2 = window->findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer2->isActive(); }, 10000));
    EXPECT_EQ(window->Scoring().State(), ScoringState::Running);
    EXPECT_TRUE(window->findChild<QRadioButton*>(QStringLiteral("rdoFile"))->isChecked());
    EXPECT_EQ(
        window->findChild<QComboBox*>(QStringLiteral("cboSession1"))->currentData().toString(), QStringLiteral("A"));
    const QString note = window->findChild<QLabel*>(QStringLiteral("lblRestart"))->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("Restarted at "))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("the connection to the server \"Main\" was lost at ")))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("scoring started again at "))) << note.toStdString();

    // The next score reaches the same file without a click.
    Exec(admin,
        QStringLiteral("INSERT INTO Tallyra.ScoreQueue (MeetID, EventID, Event, Session, DT, Num, FName, LName, Score,"
                       " Adjust, Start, BScore, DBonus, EBonus) VALUES (2, 20, 2, 'A', NOW(), 202, 'Noah', 'Dunn',"
                       " 12.5, -99, 5.0, 7.5, -99, -99)"));
    window->Scoring().Timer1Timer();
    window->Timer2Tick();
    const QByteArray after = readFileBytes(board);
    EXPECT_EQ(after.size(), 5701);
    EXPECT_TRUE(after.contains("12.500"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("EditNum21"))->text(), QStringLiteral("202"));
    EXPECT_EQ(ui.restarts, 1);
}

// The connection drops right after a tick's QueueDone write went out: the
// server made the write, but the program never learned it and restarts.
// The program it starts shows the score on its first tick, with no click.
TEST_F(ProgramTest, ScoreRecordedAsTheConnectionDroppedIsShownAfterTheRestart)
{
    ASSERT_NO_FATAL_FAILURE(serveThroughProxy());
    QTemporaryDir dir;
    const QString board = dir.filePath(QStringLiteral("board.txt"));
    ASSERT_NO_FATAL_FAILURE(startScoringToFile(board));
    proxy->FailStatement("insert into QueueDone (AppID, DataID) values (?, ?)", 1, StallingProxy::Fault::DropAfter,
        std::chrono::milliseconds(300));
    Exec(admin,
        QStringLiteral("INSERT INTO Tallyra.ScoreQueue (MeetID, EventID, Event, Session, DT, Num, FName, LName, Score,"
                       " Adjust, Start, BScore, DBonus, EBonus) VALUES (2, 20, 1, 'A', NOW(), 201, 'Liam', 'Vargas',"
                       " 13.25, -99, 5.2, 8.05, -99, -99)"));
    const std::exception_ptr lost = thrownBy([&] { window->Scoring().Timer1Timer(); });
    ASSERT_TRUE(lost);
    EXPECT_TRUE(proxy->FaultActed());
    ASSERT_TRUE(handler);
    handler(window.get(), lost);
    ASSERT_EQ(ui.restarts, 1);
    QSqlQuery done(admin);
    ASSERT_TRUE(done.exec(QStringLiteral("SELECT COUNT(*) FROM Tallyra.QueueDone")) && done.next());
    ASSERT_EQ(done.value(0).toInt(), 1) << "the write was made";

    // The program started gets the note on its command line.
    window.reset();
    handler = nullptr;
    arguments = ui.restartArguments;
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString();
    auto* timer2 = window->findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer2->isActive(); }, 10000));
    window->Scoring().Timer1Timer();
    window->Timer2Tick();
    EXPECT_TRUE(readFileBytes(board).contains("13.250"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("EditNum11"))->text(), QStringLiteral("201"));
    EXPECT_EQ(ui.restarts, 1);
}

// The server goes away while scoring runs: the poller's own timer meets the
// lost connection, and through its connection the error reaches the handler
// the link installed, which stops the timers and restarts the program;
// nothing crosses Qt's delivery.
TEST_F(ProgramTest, ALostServerMetByThePollerTimerRestartsThroughTheInstalledHandler)
{
    ASSERT_NO_FATAL_FAILURE(serveThroughProxy());
    QTemporaryDir dir;
    const int before = testApp().ExceptionsThroughDelivery();
    // The application object hands guarded slots' errors to the installed
    // handler, as the program's does.
    ScopedSlotExceptionHandler route([this](QObject* sender, std::exception_ptr e) {
        ASSERT_TRUE(handler);
        handler(sender, e);
    });

    ASSERT_NO_FATAL_FAILURE(startScoringToFile(dir.filePath("board.txt")));

    proxy.reset();
    auto* timer1 = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    timer1->setInterval(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.restarts > 0; }, 30000));
    EXPECT_EQ(ui.restarts, 1);
    EXPECT_FALSE(timer1->isActive());
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());
    EXPECT_TRUE(ui.errors.isEmpty()) << "no box waits for a click: " << ui.errors.join('\n').toStdString();
    EXPECT_EQ(testApp().ExceptionsThroughDelivery(), before);
}

namespace {

// Every box the program opens, answered with its default button.
class CapturedBoxes {
public:
    CapturedBoxes()
        : previous_(SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.caption + QStringLiteral(": ") + r.text;
            return r.defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : r.defaultButton;
        }))
    {
    }
    ~CapturedBoxes() { SetMessageBoxHook(previous_); }
    QString all() const { return boxes.join(QLatin1Char('\n')); }
    QStringList boxes;

private:
    MessageBoxHook previous_;
};

std::exception_ptr LostConnection()
{
    return std::make_exception_ptr(DatabaseError(QStringLiteral("gone"), DatabaseError::ConnectionLost));
}

QString RestartNoteText(QWidget* window)
{
    auto* label = window->findChild<QLabel*>(QStringLiteral("lblRestart"));
    return label ? label->text() : QString();
}

} // namespace

// While the server is away, the scoring system deletes or renumbers a choice
// the operator had made: the restarted program puts back what is still there,
// does not start scoring on a stand-in, and names what is gone.
class ProgramGoneChoiceTest : public ProgramTest {
protected:
    void restartAfter(const QStringList& changes, const QString& goneText)
    {
        CapturedBoxes boxes;
        QTemporaryDir dir;
        const QString board = dir.filePath(QStringLiteral("board.txt"));
        ASSERT_NO_FATAL_FAILURE(startScoringToFile(board));
        ASSERT_TRUE(handler);
        handler(window.get(), LostConnection());
        ASSERT_EQ(ui.restarts, 1);
        window.reset();
        handler = nullptr;
        for (const QString& sql : changes)
            Exec(admin, sql);

        start();
        ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return RestartNoteText(window.get()).contains("not started again"); }, 10000))
            << RestartNoteText(window.get()).toStdString();
        // Whatever was queued to run after the window showed has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->Scoring().State(), ScoringState::Stopped);
        EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        EXPECT_TRUE(RestartNoteText(window.get()).contains(goneText)) << RestartNoteText(window.get()).toStdString();
        EXPECT_TRUE(boxes.all().contains(QStringLiteral("Choices Gone After Restart: "))) << boxes.all().toStdString();
        EXPECT_TRUE(boxes.all().contains(goneText)) << boxes.all().toStdString();
        // What is still there is back: the output and its file.
        EXPECT_TRUE(window->findChild<QRadioButton*>(QStringLiteral("rdoFile"))->isChecked());
        EXPECT_EQ(window->Display().generator.OutputFileName, board);
        // No session of another meet stands in for the one that went.
        EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cboSession1"))->currentData().toString(), QString());
    }
};

TEST_F(ProgramGoneChoiceTest, SessionDeletedWhileTheServerWasAway)
{
    restartAfter({QStringLiteral("DELETE FROM Tallyra.Sessions WHERE MeetID = 2 AND Session = 'A'")},
        QStringLiteral("the session \"A  Day\" in box 1 of side 1"));
    EXPECT_EQ(
        window->findChild<QComboBox*>(QStringLiteral("dblcboMeets"))->currentText(), QStringLiteral("Winter Cup"));
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("dblcboEvent1"))->currentText(), QStringLiteral("Men"));
}

TEST_F(ProgramGoneChoiceTest, MeetDeletedWhileTheServerWasAway)
{
    // The meet the program falls back to has a session of the same name.
    restartAfter(
        {QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("DELETE FROM Tallyra.Meets WHERE MeetID = 2"),
            QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"),
            QStringLiteral("INSERT INTO Tallyra.Sessions (MeetID, Session, `Desc`, EventID, RotationID)"
                           " VALUES (1, 'A', 'Day', 20, 11)")},
        QStringLiteral("the meet \"Winter Cup\""));
    EXPECT_NE(
        window->findChild<QComboBox*>(QStringLiteral("dblcboMeets"))->currentText(), QStringLiteral("Winter Cup"));
}

TEST_F(ProgramGoneChoiceTest, MeetNumberNowStandsForAnotherMeet)
{
    restartAfter({QStringLiteral("UPDATE Tallyra.Meets SET Name = 'Fall Classic' WHERE MeetID = 2")},
        QStringLiteral("the meet \"Winter Cup\""));
}

// The results window cycles its screens when the server goes away under a
// cycle step: the restarted program opens it with the same queue and
// settings and cycles again by itself, saying so.
TEST_F(ProgramTest, RestartReopensTheResultsWindowWithItsQueueAndCyclesAgain)
{
    CapturedBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(serveThroughProxy());
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString();
    window->dxbtnDisplayResultsClick();
    TfrmResultsGraphic* results = window->ResultsWindow();
    ASSERT_TRUE(results);
    for (const char* title : {"Leaders", "Second [screen]"}) {
        results->findChild<QLineEdit*>(QStringLiteral("EditTitle"))->setText(QString::fromLatin1(title));
        results->btnAddClick();
    }
    results->findChild<QSpinBox*>(QStringLiteral("spinTime"))->setValue(17);
    results->findChild<QSpinBox*>(QStringLiteral("spinLeaderLines"))->setValue(6);
    const QStringList queue = results->QueueLines();
    ASSERT_EQ(queue.size(), 2) << boxes.all().toStdString();
    results->Cycle().btnStartClick();
    ASSERT_TRUE(results->Cycle().Running());

    // The next step finds the server gone.
    proxy.reset();
    const std::exception_ptr lost = thrownBy([&] { results->Cycle().Timer1Timer(); });
    ASSERT_TRUE(lost);
    ASSERT_TRUE(handler);
    handler(window.get(), lost);
    ASSERT_EQ(ui.restarts, 1) << ui.errors.join('\n').toStdString();
    window.reset();
    handler = nullptr;
    proxy = std::make_unique<StallingProxy>(testDb().port, proxyPort);

    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->ResultsWindow() && window->ResultsWindow()->Cycle().Running(); }, 10000))
        << boxes.all().toStdString();
    results = window->ResultsWindow();
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->QueueLines(), queue);
    EXPECT_EQ(results->findChild<QSpinBox*>(QStringLiteral("spinTime"))->value(), 17);
    EXPECT_EQ(results->findChild<QSpinBox*>(QStringLiteral("spinLeaderLines"))->value(), 6);
    EXPECT_EQ(results->Cycle().Timer1()->interval(), 17000);
    const QString status = results->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Cycling again since the restart at "))) << status.toStdString();
    // The whole text is readable beside the cycle's buttons.
    auto* label = results->findChild<QLabel*>(QStringLiteral("lblStatus"));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(status), label->contentsRect().width()) << status.toStdString();
    EXPECT_EQ(ui.restarts, 1);
}

// A server that takes connections but fails every statement: each restarted
// program loses it again at once. After a few quick restarts the program
// stops restarting, stops scoring and waits in place, saying so.
TEST_F(ProgramTest, ProgramLosingTheServerRightAfterEveryRestartStopsRestartingAndWaits)
{
    CapturedBoxes boxes;
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(startScoringToFile(dir.filePath(QStringLiteral("board.txt"))));
    for (int restart = 1; restart <= MaxQuickRestarts; ++restart) {
        ASSERT_TRUE(handler);
        handler(window.get(), LostConnection());
        ASSERT_EQ(ui.restarts, restart);
        window.reset();
        handler = nullptr;
        start();
        ASSERT_FALSE(window->Closing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Scoring().State() == ScoringState::Running; }, 10000))
            << restart << RestartNoteText(window.get()).toStdString();
    }

    ASSERT_TRUE(handler);
    handler(window.get(), LostConnection());
    EXPECT_EQ(ui.restarts, MaxQuickRestarts);
    EXPECT_EQ(terminations, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RestartNoteText(window.get()).contains(QStringLiteral("does not restart again")); }, 10000))
        << RestartNoteText(window.get()).toStdString();
    EXPECT_EQ(window->Scoring().State(), ScoringState::Stopped);
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("dxbtnLocateServer"))->isEnabled());
    EXPECT_TRUE(boxes.all().contains(QStringLiteral("Orvane does not restart again and waits here")))
        << boxes.all().toStdString();
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
}

// A restarted program is on the screen before its first attempt to reach the
// server, which a hung server holds for the whole connect time-out: the box
// that says it waits is shown (and exposed) before the attempt starts.
TEST_F(ProgramTest, RestartedProgramShowsItsWaitingBoxBeforeItsFirstAttempt)
{
    {
        RegistryIniFile key(ProgramKey);
        SaveRestartNote(key, {QDateTime::currentDateTimeUtc(), QStringLiteral("Main"), false});
    }
    QString seen = QStringLiteral("not asked to connect");
    QString caption;
    beforeConnect = [&seen, &caption, this] {
        // The title names the server it waits for.
        caption = ui.captions.value(ui.captions.size() - 1);
        seen = QStringLiteral("no box");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("waitForServer"))
                continue;
            const auto* box = qobject_cast<QMessageBox*>(w);
            seen = QStringLiteral("%1 %2 %3")
                       .arg(w->isVisible() ? "visible" : "hidden",
                           w->windowHandle() && w->windowHandle()->isExposed() ? "exposed" : "unexposed",
                           box ? box->windowTitle() : QString());
        }
    };
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString();
    EXPECT_EQ(seen, QStringLiteral("visible exposed Waiting for the Server"));
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" - Vidmura Display Generator, Server: Main"))) << caption.toStdString();
    // Connected: the box is gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("waitForServer"));
}

// The settings folder's disk is full when the server goes away: the note
// cannot be written there, which the log says with the reason, and the
// program the restart starts gets it on its command line. It waits for the
// server and starts scoring again by itself; the operator is asked nothing.
TEST_F(ProgramTest, RestartResumesWhenTheSettingsDiskIsFull)
{
    SmallFilesystem disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    CapturedBoxes boxes;
    const QByteArray previousHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", previousHome); });
    writeSettings();
    ASSERT_NO_FATAL_FAILURE(serveThroughProxy());
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(startScoringToFile(dir.filePath(QStringLiteral("board.txt"))));
    ASSERT_TRUE(disk.fill(0));

    proxy.reset();
    const std::exception_ptr lost = thrownBy([&] { window->Scoring().Timer1Timer(); });
    ASSERT_TRUE(lost);
    ASSERT_TRUE(handler);
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
    handler(window.get(), lost);
    qInstallMessageHandler(previous);
    ASSERT_EQ(ui.restarts, 1);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
    const QString said = warnings.filter(QStringLiteral("restart note")).join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("cannot be kept in the settings file"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("No space left on device"))) << said.toStdString();
    EXPECT_FALSE(IniFile(ProgramKey).SectionExists(RestartSection));
    ASSERT_EQ(ui.restartArguments.size(), 1);
    EXPECT_TRUE(ui.restartArguments[0].startsWith(QLatin1String(RestartNoteOption)));

    // The next program, on the same full disk, with the server still down.
    window.reset();
    handler = nullptr;
    arguments = ui.restartArguments;
    QTimer::singleShot(400, [this] { proxy = std::make_unique<StallingProxy>(testDb().port, proxyPort); });
    start();
    ASSERT_FALSE(window->Closing()) << ui.dialogs.join('\n').toStdString() << boxes.all().toStdString();
    EXPECT_TRUE(ui.dialogs.isEmpty()) << "the operator was asked: " << ui.dialogs.join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Scoring().State() == ScoringState::Running; }, 10000))
        << RestartNoteText(window.get()).toStdString();
    EXPECT_TRUE(RestartNoteText(window.get()).contains(QStringLiteral("scoring started again at ")))
        << RestartNoteText(window.get()).toStdString();
    EXPECT_EQ(
        window->findChild<QComboBox*>(QStringLiteral("cboSession1"))->currentData().toString(), QStringLiteral("A"));
    EXPECT_EQ(ui.restarts, 1);
    window.reset(); // before the disk goes
}
