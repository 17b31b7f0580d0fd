// What the main window's status bar tells the operator.
#include "display/generator_settings.h"
#include "main_window_fixture.h"
#include "platform/secret_store.h"
#include "support/closed_port.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QUdpSocket>

using namespace orvane;
using namespace orvane::test;

// Another program holds the now-up port: the status bar says so until the
// port is free and the feed listens on it.
TEST_F(MainWindowTest, ANowUpPortThatCannotBeBoundShowsInTheStatusBarUntilBound)
{
    auto holder = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(holder->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder->localPort();
    adjustOptions = [port](MainWindowOptions& options) {
        options.feeds.xmlPort = port;
        options.feeds.retryIntervalMs = 50;
    };
    start();
    ASSERT_FALSE(window->Closing());
    QStatusBar* bar = window->statusBar();
    EXPECT_FALSE(window->Feeds().RtcUdpServer1->isListening());
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("UDP port %1").arg(port)))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("Now-up feed 1"))) << bar->currentMessage().toStdString();

    holder.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Feeds().RtcUdpServer1->isListening(); }, 30000));
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();
}

// A copy that could not take the one-copy lock (its runtime folder is
// read-only or full) runs, and its status line names the folder for as long
// as it runs.
TEST_F(MainWindowTest, ACopyWithoutTheOneCopyLockRunsAndSaysWhy)
{
    const QString problem = QStringLiteral("Orvane runs without its one-copy lock: /run/user/0 (the folder cannot be "
                                           "written), so a second copy on these settings would not be noticed.");
    adjustOptions = [problem](MainWindowOptions& options) { options.lockProblem = problem; };
    start();
    ASSERT_FALSE(window->Closing());
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(problem))
        << window->statusBar()->currentMessage().toStdString();
    window->Display().link.ShowOutputError(QStringLiteral("Error sending event score"), DevicePortNotDefined);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(problem))
        << window->statusBar()->currentMessage().toStdString();
}

// A score queued for a competitor number the meet has no gymnast for waits
// for ever: the status line says so, with the number, until it is gone.
TEST_F(MainWindowTest, AQueuedScoreWithoutGymnastIsNamedInTheStatusBar)
{
    writeOption("UseVireon", "0"); // no board output in this test
    start();
    ASSERT_FALSE(window->Closing());
    QSqlQuery q(meet->db);
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, FName, LName, Score, Adjust, Start, BScore,"
        " DBonus, EBonus) VALUES (2, 20, 1, 'A', NOW(), 9999, 'Nobody', 'Known', 13.25, -99, 5.2, 8.05, -99, -99)")))
        << q.lastError().text().toStdString();
    control<QPushButton>("btnScoreStart")->click();
    ASSERT_EQ(window->Scoring().State(), ScoringState::Running);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblUnjoined")), nullptr);
    window->Scoring().Timer1Timer();
    auto* label = control<QLabel>("lblUnjoined");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(),
        QStringLiteral("1 queued score is not shown: competitor 9999 has no gymnast or gym in the meet."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 30000)); // the status bar shows once made
    EXPECT_EQ(label->parentWidget(), window->statusBar());
    EXPECT_TRUE(control<QLineEdit>("EditNum11")->text().isEmpty());

    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM ScoreQueue WHERE Num = 9999")));
    window->Scoring().Timer1Timer();
    EXPECT_FALSE(label->isVisible());
}

// A graphics server that cannot be reached is named in the status bar, not
// taken for the score queue, and scoring goes on.
TEST_F(MainWindowTest, AGraphicsServerThatCannotBeReachedIsNamedInTheStatusBar)
{
    const ClosedPort closed;
    const quint16 port = closed.port();
    ASSERT_NE(port, 0);
    writeOption("UseVireon", "0");
    writeOption("UseXpression", "1");
    IniFile(ProgramKey)
        .WriteString(
            QStringLiteral("Options"), QStringLiteral("MySQLServer"), QStringLiteral("127.0.0.1:%1").arg(port));
    start();
    ASSERT_FALSE(window->Closing());
    control<QPushButton>("btnScoreStart")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(window->Scoring().State(), ScoringState::Running);
    window->Scoring().Timer1Timer();
    const QString shown = window->statusBar()->currentMessage();
    EXPECT_TRUE(shown.contains(QStringLiteral("The Xpression graphics server is not taking the scores")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("score queue"))) << shown.toStdString();
    control<QPushButton>("btnScoreStop")->click();
}

// A password file that is a folder stops nothing that needs no password: the
// program starts, and the status line and a box say what is wrong with it.
TEST_F(MainWindowTest, APasswordFileThatCannotBeReadStopsNothingAndIsNamed)
{
    for (const QString& key : {ProgramKey, FamilyKey}) {
        SCOPED_TRACE(key.toStdString());
        messages.clear();
        const QString path = SecretStore(RegistryIniFile(key)).FileName();
        ASSERT_TRUE(QDir().mkpath(path));
        start();
        EXPECT_FALSE(window->Closing());
        EXPECT_EQ(terminations, 0);
        const QString problem = QStringLiteral("The password file %1 is a folder, not a file.").arg(path);
        EXPECT_TRUE(messages.filter(problem).size() == 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(window->statusBar()->currentMessage().contains(problem))
            << window->statusBar()->currentMessage().toStdString();
        window.reset();
        ASSERT_TRUE(QDir(path).removeRecursively());
    }
}

// After a restart the note stands at the right of the status line; a failure's
// message beside it is still read whole, at the smaller screen size too.
TEST_F(MainWindowTest, TheRestartNoteLeavesTheStatusLineItsRoom)
{
    RestartNote note;
    note.lostAt = QDateTime::currentDateTimeUtc();
    note.server = QStringLiteral("Main");
    note.resumeScoring = true; // the note then tells how scoring went on too
    {
        RegistryIniFile key(ProgramKey);
        SaveRestartNote(key, note);
    }
    start();
    ASSERT_FALSE(window->Closing());
    window->resize(1258, 650); // the window on a 1280x720 screen
    DeviceLink& link = window->Display().link;
    link.ComPortName = QStringLiteral("COM1");
    link.Serial().SetDevicePath(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    link.ShowOutputError(QStringLiteral("Error sending event score"), DevicePortOpenError);
    auto* restart = control<QLabel>("lblRestart");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return restart->isVisible() && restart->text().contains(QStringLiteral("scoring")); }, 10000))
        << restart->text().toStdString();
    QCoreApplication::processEvents();
    QStatusBar* bar = window->statusBar();
    const QString message = bar->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("Error opening COM port: COM1 (/dev/ttyUSB0)")))
        << message.toStdString();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(message), restart->geometry().left() - 8)
        << "the message is cut by the restart note: " << restart->text().toStdString();
    EXPECT_TRUE(restart->text().startsWith(QStringLiteral("Restarted at ")));
}

// Another copy of the program on the same server takes a score of the
// events shown here: one box says so and what to do, and the status line
// names the scores it took, also after more of them.
TEST_F(MainWindowTest, ScoresAnotherCopyTookAreNamedOnceInABoxAndOnTheStatusLine)
{
    writeOption("UseVireon", "0");
    start();
    ASSERT_FALSE(window->Closing());
    control<QPushButton>("btnScoreStart")->click();
    ASSERT_EQ(window->Scoring().State(), ScoringState::Running);
    window->Scoring().Timer1Timer();
    // The other copy: a poller of its own on another connection, showing
    // the same meet, event group and session.
    GeneratorState shown;
    shown.EventDisp1.EventID = 20;
    shown.EventDisp1.NumEvents = 6;
    for (int e = 1; e <= 6; ++e)
        shown.setChkEvent(e, 1, true);
    ScoringChoices chosen;
    chosen.meetSelected = true;
    chosen.MeetID = 2;
    chosen.side(1).sessions[0] = QStringLiteral("A");
    GeneratorStatus otherStatus;
    class NoSlots : public EventSlotWriter {
    public:
        void SendEventScore(const TDisplay_Data&, int) override { }
        void BlankEventScore(int, int) override { }
        void SendNowUpLine(int, int, const QByteArray&, const QByteArray&, const QByteArray&) override { }
    } noSlots;
    ScorePoller other(shown, chosen, otherStatus, noSlots);
    other.SetDatabase(meet->scratch.connect());
    other.Restart();
    auto queue = [&](int event, int num) {
        QSqlQuery q(meet->db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, FName,"
                                          " LName, Score, Adjust, Start, BScore, DBonus, EBonus) VALUES (2, 20, %1,"
                                          " 'A', NOW(), %2, 'F', 'L', 13.25, -99, 5.2, 8.05, -99, -99)")
                               .arg(event)
                               .arg(num)))
            << q.lastError().text().toStdString();
    };
    auto bothTick = [&] {
        other.Tick(1);
        window->Scoring().Timer1Timer();
        window->Scoring().Timer1Timer();
    };
    queue(3, 201);
    bothTick();
    const QString caption = QStringLiteral("Scores Taken Elsewhere");
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(caption + ": Another copy of Orvane")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("201 Rings")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Run one copy of Orvane per set of events")) << messages[0].toStdString();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(
        caption + ": Another copy of Orvane on this server took 1 score of the events shown here (201 Rings). Run one"
                  " copy per set of events."))
        << window->statusBar()->currentMessage().toStdString();

    queue(5, 202);
    bothTick();
    EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("took 2 scores of the events shown here (201 Rings, 202 PBars)"))
        << window->statusBar()->currentMessage().toStdString();
    window->Scoring().Timer1Timer();
    EXPECT_EQ(messages.size(), 1);
    control<QPushButton>("btnScoreStop")->click();
}

// In dual-session mode with side 1's six events checked, side 2's events
// have no place on the boards: the status line names them from Start on,
// and the line goes once the boxes leave them room.
TEST_F(MainWindowTest, EventsWithoutBoardSlotAreNamedOnTheStatusLine)
{
    writeOption("UseVireon", "0");
    start();
    ASSERT_FALSE(window->Closing());
    control<QCheckBox>("chkDual")->click();
    choose("dblcboEvent2", QStringLiteral("Women"));
    choose("cboSession1", QStringLiteral("A"));
    choose("cboSession2", QStringLiteral("A"));
    QStatusBar* bar = window->statusBar();
    const QString none = QStringLiteral("No board slot for");
    EXPECT_FALSE(bar->currentMessage().contains(none)) << bar->currentMessage().toStdString();
    control<QPushButton>("btnScoreStart")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(window->Scoring().State(), ScoringState::Running);
    EXPECT_TRUE(bar->currentMessage().contains(
        "No board slot for side 2's Vault, Bars, Beam, Floor: six events already fill the boards"))
        << bar->currentMessage().toStdString();

    control<QCheckBox>("chkEvent61")->click();
    EXPECT_TRUE(bar->currentMessage().contains("No board slot for side 2's Bars, Beam, Floor:"))
        << bar->currentMessage().toStdString();
    for (const char* box : {"chkEvent51", "chkEvent41", "chkEvent31"})
        control<QCheckBox>(box)->click();
    EXPECT_FALSE(bar->currentMessage().contains(none)) << bar->currentMessage().toStdString();
    control<QPushButton>("btnScoreStop")->click();
}

// Long messages on the status line at the two laptop sizes (1366x768 and
// 1280x720): each is wrapped whole onto the lines it needs, beside the
// restart note, never cut in the middle of a word.
TEST_F(MainWindowTest, LongStatusMessagesAreReadWholeAtLaptopSizes)
{
    RestartNote note;
    note.lostAt = QDateTime::currentDateTimeUtc();
    note.server = QStringLiteral("Main");
    {
        RegistryIniFile key(ProgramKey);
        SaveRestartNote(key, note);
    }
    start();
    ASSERT_FALSE(window->Closing());
    DeviceLink& link = window->Display().link;
    link.ComPortName = QStringLiteral("COM1");
    link.Serial().SetDevicePath(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    SetOngoingProblem(QStringLiteral("now-up feeds"),
        QStringLiteral("Now-up feed 1 cannot listen on UDP port 1510 (The bound address is already in use): another "
                       "program may hold the port. Trying again every 5 s."));
    link.ShowOutputError(QStringLiteral("Error sending event score"), DevicePortOpenError);
    QStatusBar* bar = window->statusBar();
    auto* line = control<QLabel>("lblStatusLine");
    ASSERT_NE(line, nullptr);
    for (const QSize size : {QSize(1344, 700), QSize(1258, 650)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QCoreApplication::processEvents();
        const QString message = bar->currentMessage();
        ASSERT_TRUE(message.contains(QStringLiteral("Trying again every 5 s."))) << message.toStdString();
        EXPECT_EQ(line->text(), message);
        EXPECT_TRUE(line->isVisible());
        const QRect room = line->contentsRect();
        const QRect needed = line->fontMetrics().boundingRect(
            QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft, line->text());
        EXPECT_LE(needed.height(), room.height()) << "lines cut off: " << message.toStdString();
        EXPECT_LE(needed.width(), room.width());
        // The whole line is inside the window, left of the restart note.
        EXPECT_TRUE(window->rect().contains(QRect(line->mapTo(window.get(), QPoint(0, 0)), line->size())));
        EXPECT_LE(line->geometry().right(), control<QLabel>("lblRestart")->geometry().left());
    }
    SetOngoingProblem(QStringLiteral("now-up feeds"), {});
}

// After a restart that started scoring again, Stop: the note no longer says
// that scoring started again.
TEST_F(MainWindowTest, AfterStopTheRestartNoteNoLongerSaysScoringStartedAgain)
{
    RestartNote note;
    note.lostAt = QDateTime::currentDateTimeUtc();
    note.server = QStringLiteral("Main");
    note.resumeScoring = true;
    {
        RegistryIniFile key(ProgramKey);
        SaveRestartNote(key, note);
    }
    writeOption("UseVireon", "0");
    start();
    ASSERT_FALSE(window->Closing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Scoring().State() == ScoringState::Running; }, 10000))
        << messages.join('\n').toStdString();
    auto* restart = control<QLabel>("lblRestart");
    ASSERT_TRUE(restart->text().contains(QStringLiteral("scoring started again at "))) << restart->text().toStdString();
    control<QPushButton>("btnScoreStop")->click();
    ASSERT_EQ(window->Scoring().State(), ScoringState::Stopped);
    EXPECT_FALSE(restart->text().contains(QStringLiteral("scoring started again"))) << restart->text().toStdString();
    EXPECT_TRUE(restart->text().startsWith(QStringLiteral("Restarted at "))) << restart->text().toStdString();
}
