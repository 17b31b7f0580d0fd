// The main window and its outputs' failures: Start refuses a file output
// without a file, a failing output file does not hold the whole-image timer,
// and the operator's choices are written as they change.
#include "display/display_image.h"
#include "display/generator_settings.h"
#include "display/output_types.h"
#include "display/vireon.h"
#include "display/whole_image.h"
#include "main_window_fixture.h"
#include "support/device_link_state.h"
#include "support/file_faults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

namespace {

class OutputErrorsTest : public MainWindowTest { };

TEST_F(OutputErrorsTest, StartRefusesAFileOutputWithoutAFileAndSaysWhatToDo)
{
    for (const char* output : {"rdoFile", "rdoXML"}) {
        messages.clear();
        start();
        ASSERT_FALSE(window->Closing());
        control<QRadioButton>(output)->click();
        control<QPushButton>("btnScoreStart")->click();
        ASSERT_EQ(messages.size(), 1) << output;
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Data Validation Error: No output file has been chosen.")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("Choose the output file with Select File")));
        EXPECT_FALSE(control<QTimer>("Timer2")->isActive()) << output;
        EXPECT_EQ(window->Scoring().State(), ScoringState::Stopped);
        EXPECT_EQ(window->focusWidget(), control("btnSelectFile"));
        window.reset();
    }
}

TEST_F(OutputErrorsTest, ChoicesAreWrittenWhenTheyChange)
{
    QTemporaryDir dir;
    start();
    ASSERT_FALSE(window->Closing());
    chooseFile(dir.filePath("board.txt"));
    control<QCheckBox>("chkSTXETX")->click();
    choose("dblcboMeets", QStringLiteral("Spring Open"));
    control<QCheckBox>("chkDual")->click();
    choose("cboSession1", QStringLiteral("2"));
    choose("cboSession1x", QStringLiteral("3"));
    choose("cboSession2", QStringLiteral("1"));
    control<QCheckBox>("chkPause12")->click();
    control<QCheckBox>("chkEvent31")->click();
    control<QCheckBox>("chkPause")->click();

    // Read while the window is open, as a restart would find them.
    const RegistryIniFile key(ProgramKey);
    EXPECT_EQ(LoadOutputChoice(key), (OutputChoice {OutputType::File, false, dir.filePath("board.txt"), true}));
    const WindowSelection s = LoadWindowSelection(key);
    EXPECT_EQ(s.MeetID, 1);
    EXPECT_TRUE(s.Dual);
    EXPECT_EQ(s.Sessions[0][0], QStringLiteral("2"));
    EXPECT_EQ(s.Sessions[0][1], QStringLiteral("3"));
    EXPECT_EQ(s.Sessions[1][0], QStringLiteral("1"));
    EXPECT_TRUE(s.Paused[1][0]);
    EXPECT_FALSE(s.Display[0][2]);
    EXPECT_TRUE(s.PauseAll);
    EXPECT_EQ(s.EventGroup[0], 10);
}

// A full disk under File Output: the box stays open, the timer goes on, and
// once there is room again the file is written while the box is still shown.
TEST_F(OutputErrorsTest, AFullDiskBoxDoesNotHoldTheFileOutput)
{
    SmallFilesystem fs(16 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.reason().toStdString();
    SetMessageBoxHook({}); // real boxes (TearDown puts the test's hook back)
    start();
    ASSERT_FALSE(window->Closing());
    const QString board = fs.filePath(QStringLiteral("board.txt"));
    chooseFile(board);
    control<QPushButton>("btnScoreStart")->click();
    ASSERT_TRUE(control<QTimer>("Timer2")->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(board); }, 10000));
    auto* status = control<QLabel>("lblStatus");
    EXPECT_EQ(status->text(), QStringLiteral("Success"));

    ASSERT_TRUE(fs.fill(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentErrorNotice() != nullptr; }, 10000));
    QMessageBox* box = CurrentErrorNotice();
    EXPECT_TRUE(box->text().contains(QStringLiteral("No space left on device"))) << box->text().toStdString();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Output File Error"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("FAILED"));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("No space left on device")));
    // More failed ticks: still the one box.
    const QDateTime failedAt = QFileInfo(board).lastModified();
    QSignalSpy ticks(control<QTimer>("Timer2"), &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 20000));
    EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);

    // Room again, the box left open.
    for (const QString& name : QDir(fs.path()).entryList({QStringLiteral("filler*")}, QDir::Files))
        QFile::remove(fs.filePath(name));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(board).lastModified() != failedAt; }, 15000))
        << "the file was not written again while the box was shown";
    EXPECT_EQ(CurrentErrorNotice(), box);
    EXPECT_EQ(QFileInfo(board).size(), 5701);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Success"); }, 15000));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("written again")))
        << window->statusBar()->currentMessage().toStdString();
    box->button(QMessageBox::Ok)->click();
}

// A serial or UDP send error met by a poller tick or a datagram: a box that
// holds no one, once, and the status line.
TEST_F(OutputErrorsTest, DeviceSendErrorsDoNotHoldTheirHandler)
{
    SetMessageBoxHook({});
    start();
    ASSERT_FALSE(window->Closing());
    window->Display().link.ShowOutputError(QStringLiteral("Error sending event score"), DevicePortNotDefined);
    QMessageBox* box = CurrentErrorNotice();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Device Communication Error"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window->Display().link.ShowOutputError(QStringLiteral("Error sending event score"), DevicePortNotDefined);
    window->Display().link.ShowOutputError(QStringLiteral("Error blanking event score"), DevicePortNotDefined);
    EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("Error blanking event score")))
        << window->statusBar()->currentMessage().toStdString();
    box->button(QMessageBox::Ok)->click();
}

// The board link fails while the output file fails and comes back: the
// status line keeps the board link's failure after "written again", until the
// link itself works again and says so.
TEST_F(OutputErrorsTest, AFailureGoingOnStaysInTheStatusLineWhileAnotherPartRecovers)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("boards");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString board = folder + QStringLiteral("/board.txt");
    start();
    ASSERT_FALSE(window->Closing());
    chooseFile(board);
    control<QPushButton>("btnScoreStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(board); }, 10000));
    QStatusBar* bar = window->statusBar();
    const auto says = [bar](const char* words) { return bar->currentMessage().contains(QString::fromLatin1(words)); };

    DeviceLink& link = window->Display().link;
    link.ComPortName = QStringLiteral("UDP");
    link.SetUdpTarget(QString(), 0); // nowhere to send: every send fails
    ASSERT_EQ(link.SendToDisplay("frame"), DeviceSendError);
    link.ShowOutputError(QStringLiteral("Error sending event score"), DeviceSendError);
    EXPECT_TRUE(says("Error sending event score")) << bar->currentMessage().toStdString();

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return says("Output File Error"); }, 10000))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(says("Error sending event score")) << bar->currentMessage().toStdString();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QTest::qWaitFor([&] { return says("The output file is written again."); }, 10000))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(says("Error sending event score"))
        << "a failure going on left the status line: " << bar->currentMessage().toStdString();
    EXPECT_FALSE(says("Output File Error")) << bar->currentMessage().toStdString();

    UdpFrameCapture capture(link); // somewhere to send again
    EXPECT_EQ(link.SendToDisplay("frame"), DeviceSuccess);
    EXPECT_TRUE(QTest::qWaitFor([&] { return says("The board link is back"); }, 10000))
        << bar->currentMessage().toStdString();
    EXPECT_FALSE(says("Error sending event score")) << bar->currentMessage().toStdString();
}

// The board link fails at 10:00, works for hours and fails at 14:00: the
// second failure opens a box again, though the operator changed nothing.
TEST_F(OutputErrorsTest, ABoardLinkFailureAfterTheLinkCameBackOpensABoxAgain)
{
    SetMessageBoxHook({});
    start();
    ASSERT_FALSE(window->Closing());
    DeviceLink& link = window->Display().link;
    const auto fail = [&] {
        link.DisconnectUdpClient();
        link.ComPortName = QStringLiteral("UDP");
        link.SetUdpTarget(QString(), 0);
        ASSERT_EQ(link.SendToDisplay("frame"), DeviceSendError);
        link.ShowOutputError(QStringLiteral("Error sending event score"), DeviceSendError);
    };
    fail();
    ASSERT_NE(CurrentErrorNotice(), nullptr);
    CurrentErrorNotice()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentErrorNotice() == nullptr; }, 10000));
    link.ShowOutputError(QStringLiteral("Error sending event score"), DeviceSendError);
    EXPECT_EQ(CurrentErrorNotice(), nullptr) << "the same failure going on opens no second box";

    {
        UdpFrameCapture capture(link);
        EXPECT_EQ(link.SendToDisplay("frame"), DeviceSuccess);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->statusBar()->currentMessage().contains(QStringLiteral("The board link is back")); },
            10000));
    }
    fail();
    ASSERT_NE(CurrentErrorNotice(), nullptr) << "the failure after the link came back was not shown";
    EXPECT_TRUE(CurrentErrorNotice()->text().contains(QStringLiteral("Error while sending data: UDP")))
        << CurrentErrorNotice()->text().toStdString();
    CurrentErrorNotice()->button(QMessageBox::Ok)->click();
}

namespace {
// Counts the serial device's failed writes the log reports while it lives.
struct FailedWrites {
    FailedWrites()
    {
        count() = 0;
        previous() = qInstallMessageHandler(&FailedWrites::handle);
    }
    ~FailedWrites() { qInstallMessageHandler(previous()); }
    static int& count()
    {
        static int n = 0;
        return n;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains(QLatin1String("The serial device failed")))
            ++count();
        if (previous())
            previous()(type, context, text);
    }
};
} // namespace

// A board on a device that opens but fails every write (/dev/full as COM1):
// opened again and again, it is never called back, and the failure going on
// is one box and the status line, also after the box is answered.
TEST_F(OutputErrorsTest, ABoardThatOpensButTakesNothingIsOneFailureAndNeverBack)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    SetMessageBoxHook({});
    start();
    ASSERT_FALSE(window->Closing());
    control<QRadioButton>("rdoVireon")->click();
    DeviceLink& link = window->Display().link;
    link.Serial().SetDevicePath(QStringLiteral("COM1"), QStringLiteral("/dev/full"));
    link.ComPortName = QStringLiteral("COM1");
    link.PortBaseAddr = 0x3F8;
    link.SetReopenIntervalMs(20);
    QStatusBar* bar = window->statusBar();
    QStringList said;
    QObject::connect(bar, &QStatusBar::messageChanged, bar, [&](const QString& text) { said << text; });
    const FailedWrites failedWrites;
    // The scores go on as the ticks send them.
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (const std::int32_t code = link.SendToDisplay("score"); code != DeviceSuccess)
            link.ShowOutputError(QStringLiteral("Error sending event score"), code);
    });
    ticks.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentErrorNotice() != nullptr; }, 10000));
    QMessageBox* box = CurrentErrorNotice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FailedWrites::count() >= 5; }, 10000))
        << "the device was opened again " << FailedWrites::count() << " times";
    EXPECT_EQ(CurrentErrorNotice(), box);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Error while sending data: COM1 (/dev/full)")))
        << box->text().toStdString();
    EXPECT_FALSE(box->text().contains(QStringLiteral("back"))) << box->text().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("Error while sending data: COM1 (/dev/full)")))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(said.filter(QStringLiteral("is back")).isEmpty()) << said.join('\n').toStdString();
    EXPECT_TRUE(link.Failing());

    // Answered, the box does not come back while the failure goes on.
    box->button(QMessageBox::Ok)->click();
    const int seen = FailedWrites::count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FailedWrites::count() >= seen + 5; }, 10000));
    EXPECT_EQ(CurrentErrorNotice(), nullptr);
    EXPECT_TRUE(said.filter(QStringLiteral("is back")).isEmpty()) << said.join('\n').toStdString();
    ticks.stop();
}

// A board on a serial line that stops reading while scores go on: within the
// stall limit one box and the status line tell it, and they go on telling it
// while nothing is read, also after the box is answered; nothing calls the
// link back until the board reads again, and then the status line says so
// once.
TEST_F(OutputErrorsTest, ABoardThatStopsReadingIsOneFailureUntilItReadsAgain)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    SetMessageBoxHook({});
    start();
    ASSERT_FALSE(window->Closing());
    control<QRadioButton>("rdoVireon")->click();
    DeviceLink& link = window->Display().link;
    link.Serial().SetDevicePath(QStringLiteral("COM1"), pty.slavePath());
    link.ComPortName = QStringLiteral("COM1");
    link.PortBaseAddr = 0x3F8;
    const int stallLimitMs = 1000;
    link.Serial().SetWriteTimeoutMs(stallLimitMs);
    QStatusBar* bar = window->statusBar();
    QStringList said;
    QObject::connect(bar, &QStatusBar::messageChanged, bar, [&](const QString& text) { said << text; });
    // The scores go on as the ticks send them; nobody reads the board's side.
    int sent = 0;
    int failingTicks = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (const std::int32_t code = link.SendToDisplay(QByteArray(2000, 's')); code != DeviceSuccess)
            link.ShowOutputError(QStringLiteral("Error sending event score"), code);
        ++sent;
        failingTicks += link.Failing() ? 1 : 0;
    });
    ticks.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentErrorNotice() != nullptr; }, 30000)) << "the stall was not told";
    QMessageBox* box = CurrentErrorNotice();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Device Communication Error"));
    EXPECT_TRUE(box->text().contains(QStringLiteral("The board has taken no bytes")));
    const QString failure = QStringLiteral("Error while sending data: COM1 (%1)").arg(pty.slavePath());
    EXPECT_TRUE(box->text().contains(failure)) << box->text().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(failure)) << bar->currentMessage().toStdString();
    EXPECT_TRUE(link.Failing());

    // Answered, the box does not come back while the board reads nothing,
    // and the status line keeps the failure.
    box->button(QMessageBox::Ok)->click();
    QElapsedTimer stopped;
    stopped.start();
    const int sentBefore = sent;
    const int failingBefore = failingTicks;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return stopped.elapsed() >= 3 * stallLimitMs && sent - sentBefore >= 50; }, 30000));
    EXPECT_EQ(failingTicks - failingBefore, sent - sentBefore) << "the link was called working while nothing was read";
    EXPECT_EQ(CurrentErrorNotice(), nullptr);
    EXPECT_TRUE(link.Failing());
    EXPECT_TRUE(said.filter(QStringLiteral("is back")).isEmpty()) << said.join('\n').toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(failure)) << bar->currentMessage().toStdString();

    // The board reads again.
    SlowBoard board(pty, 192000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.Failing(); }, 30000)) << "the link never came back";
    const QString back = QStringLiteral("The board link is back on COM1 (%1)").arg(pty.slavePath());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->currentMessage().contains(back); }, 10000))
        << bar->currentMessage().toStdString();
    ticks.stop();
    EXPECT_FALSE(bar->currentMessage().contains(failure)) << bar->currentMessage().toStdString();
    EXPECT_EQ(said.filter(QStringLiteral("is back")).size(), 1) << said.join('\n').toStdString();
    EXPECT_EQ(CurrentErrorNotice(), nullptr);
}

// The board link comes back: the boards get every area of the image as it is
// now (they missed what went out meanwhile), and the status line says so.
TEST_F(OutputErrorsTest, WhenTheBoardLinkIsBackTheBoardsGetTheWholeDisplay)
{
    start();
    ASSERT_FALSE(window->Closing());
    control<QRadioButton>("rdoVireon")->click();
    DisplayContext& display = window->Display();
    DeviceLink& link = display.link;
    link.ComPortName = QStringLiteral("UDP");
    link.SetUdpTarget(QString(), 0);
    ASSERT_EQ(link.SendToDisplay("frame"), DeviceSendError);
    PutDisplayField(display.image.data() + layout::NowUpSlot(4) + layout::nowup::Name.offset,
        layout::nowup::Name.width - 1, "Missed While Away");

    UdpFrameCapture capture(link);
    EXPECT_EQ(link.SendToDisplay("next"), DeviceSuccess);
    QList<QByteArray> received;
    const QList<QByteArray> expected {
        VireonPacket(display, layout::EventSlot(1), layout::EventSlotSize),
        VireonPacket(display, layout::NowUpSlot(4), layout::NowUpSlotSize),
        VireonPacket(display, layout::LeaderBoardBlock(3), layout::LeaderBoardSize),
        VireonPacket(display, layout::NcaaMatrixBase, 48 + 4 * 65),
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += capture.receive(0, 10);
            return std::all_of(
                expected.begin(), expected.end(), [&](const QByteArray& p) { return received.contains(p); });
        },
        10000))
        << received.size() << " datagrams";
    EXPECT_EQ(received.value(0), QByteArray("next"));
    EXPECT_TRUE(
        window->statusBar()->currentMessage().contains(QStringLiteral("The board link is back on UDP 127.0.0.1:")))
        << window->statusBar()->currentMessage().toStdString();
}

} // namespace
