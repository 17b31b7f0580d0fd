#include "display/device_link.h"
#include "platform/errors.h"
#include "support/device_link_state.h"
#include "support/file_faults.h"
#include "support/temp_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <climits>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace orvane;
using orvane::test::PseudoTerminal;
using orvane::test::readFileBytes;
using orvane::test::TestDisplayContext;
using orvane::test::UdpFrameCapture;

namespace {

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(debugDir.isValid());
        dc.link.SetDebugFileFolder(debugDir.path());
    }

    // Points "COM1" at the pseudo-terminal and chooses it.
    void useSerial(const PseudoTerminal& pty, const char* name = "COM1")
    {
        dc.link.Serial().SetDevicePath(name, pty.slavePath());
        dc.link.ComPortName = name;
        dc.link.PortBaseAddr = 0x3F8;
    }
    QString debugFile() const { return debugDir.filePath("DebugIOOutput.txt"); }
    void enableDebugCopy()
    {
        dc.link.SetDebugIOEnabledSource([&] { return true; });
    }

    TestDisplayContext dc;
    QTemporaryDir debugDir;
};

// Runs the event loop until the serial line has nothing left to hand over.
bool lineDrained(const DeviceLink& link, int timeoutMs = 60000)
{
    return QTest::qWaitFor([&link] { return !link.SerialLineBusy(); }, timeoutMs);
}

// A frame holding every byte value, so any translation on the way shows.
QByteArray binaryFrame(int size)
{
    QByteArray frame(size, '\0');
    for (int i = 0; i < size; ++i)
        frame[i] = static_cast<char>(i * 7 % 256);
    return frame;
}

TEST_F(DeviceLinkTest, DeviceErrorTextForEveryCode)
{
    const struct {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {1, "Timeout waiting for transmit buffer to clear"},
        {2, "Error while sending data"},
        {3, "Error while receiving data"},
        {4, "CheckSum (CRC) error"},
        {5, "Timeout waiting for a response"},
        {6, "Too much data received"},
        {7, "The COM port to use has not been defined"},
        {8, "The COM port base i/o address has not been defined"},
        {9, "Error opening COM port"},
        {10, "Can't open the COM port driver"},
        {11, "Error opening USB port. No Tallyra USB Terzo found"},
        {12, "Unknown error code"},
        {-1, "Unknown error code"},
        {INT_MIN, "Unknown error code"},
        {INT_MAX, "Unknown error code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceErrorText(c.code), QString(c.text)) << c.code;
}

TEST_F(DeviceLinkTest, ShowOutputErrorHandsTheReporterCaptionAndMessage)
{
    dc.link.ShowOutputError("Error sending event score", 7); // no reporter yet: dropped quietly
    QStringList shown;
    dc.link.SetOutputErrorReporter(
        [&](const QString& caption, const QString& message) { shown << caption << message; });
    dc.link.ShowOutputError("Error sending event score", 7);
    dc.link.ShowOutputError("Error blanking event score", -1);
    EXPECT_EQ(shown,
        QStringList(
            {"Device Communication Error", "Error sending event score\r\rThe COM port to use has not been defined",
                "Device Communication Error", "Error blanking event score\r\rUnknown error code"}));

    // With a port chosen the message names it.
    shown.clear();
    dc.link.ComPortName = "COM2";
    dc.link.Serial().SetDevicePath("COM2", "/dev/ttyUSB0");
    dc.link.ShowOutputError("Error sending event score", 9);
    dc.link.ComPortName = "UDP";
    dc.link.SetUdpTarget("127.0.0.1", 12345);
    dc.link.ShowOutputError("Error sending event score", 2);
    EXPECT_EQ(shown,
        QStringList({"Device Communication Error",
            "Error sending event score\r\rError opening COM port: COM2 (/dev/ttyUSB0)", "Device Communication Error",
            "Error sending event score\r\rError while sending data: UDP 127.0.0.1:12345"}));
}

TEST_F(DeviceLinkTest, SerialSettingsMissingGiveTheirCodeOnEverySendWithoutOpening)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    dc.link.Serial().SetDevicePath("COM3", pty.slavePath());
    const struct {
        const char* port;
        std::uint16_t base;
        std::int32_t code;
    } cases[] = {{"", 0x3F8, 7}, {"", 0, 7}, {"COM3", 0, 8}};
    for (const auto& c : cases) {
        dc.link.ComPortName = c.port;
        dc.link.PortBaseAddr = c.base;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(dc.link.SendToDisplay("frame"), c.code) << c.port << " " << c.base;
        EXPECT_EQ(dc.link.OpenPort(), c.code);
        EXPECT_EQ(dc.link.PortHandle, -1);
    }
    EXPECT_EQ(pty.readAvailable(), QByteArray());
}

TEST_F(DeviceLinkTest, AMissingDeviceGives9AndTheNextSendTriesAgain)
{
    QTemporaryDir dir;
    dc.link.ComPortName = "COM1";
    dc.link.PortBaseAddr = 0x3F8;
    dc.link.Serial().SetDevicePath("COM1", dir.filePath("ttyGone"));
    EXPECT_EQ(dc.link.SendToDisplay("first"), 9);
    EXPECT_EQ(dc.link.PortHandle, -1);

    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    dc.link.Serial().SetDevicePath("COM1", pty.slavePath());
    EXPECT_EQ(dc.link.SendToDisplay("second"), 0);
    EXPECT_NE(dc.link.PortHandle, -1);
    EXPECT_EQ(pty.readAvailable(), QByteArray("second"));
}

TEST_F(DeviceLinkTest, ADeviceHeldByAnotherProgramGives9UntilReleased)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    const int other = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    useSerial(pty);
    EXPECT_EQ(dc.link.SendToDisplay("held"), 9);
    ::close(other);
    EXPECT_EQ(dc.link.SendToDisplay("free"), 0);
    EXPECT_EQ(pty.readAvailable(), QByteArray("free"));
}

TEST_F(DeviceLinkTest, ALargeFrameArrivesWholeAt19200Baud8N1)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    const QByteArray frame = binaryFrame(5701);
    auto received = std::async(std::launch::async, [&] { return pty.read(frame.size()); });
    EXPECT_EQ(dc.link.SendToDisplay(frame), 0);
    EXPECT_TRUE(lineDrained(dc.link));
    EXPECT_EQ(received.get(), frame);
    EXPECT_EQ(dc.link.TransmitBuffer, frame);

    termios tio {};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B19200));
    EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
}

// The link never reads from the board, so whatever the board sends must not
// stop the line: after an XOFF byte a whole-image frame still goes out.
TEST_F(DeviceLinkTest, AnXoffFromTheBoardDoesNotStopAWholeImageFrame)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    ASSERT_EQ(dc.link.SendToDisplay("open"), 0);
    EXPECT_EQ(pty.readAvailable(), QByteArray("open"));
    // XOFF, then a line the port's input queue shows once the terminal has
    // taken both in (the link never reads it).
    ASSERT_TRUE(pty.send(QByteArray("\x13m\n")));
    int queued = 0;
    for (int i = 0; i < 1000 && queued == 0; ++i) {
        ASSERT_EQ(::ioctl(pty.slaveFd(), FIONREAD, &queued), 0);
        if (queued == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(queued, 0);
    const QByteArray frame = binaryFrame(5701);
    auto received = std::async(std::launch::async, [&] { return pty.read(frame.size()); });
    std::int32_t code = -1;
    {
        orvane::test::Watchdog watchdog(std::chrono::seconds(60), [&pty] { pty.send(QByteArray(1, '\x11')); });
        code = dc.link.SendToDisplay(frame, SerialFrame::WholeImage);
        EXPECT_TRUE(lineDrained(dc.link, 120000));
        watchdog.Done();
        EXPECT_FALSE(watchdog.Fired()) << "the frame went out only after an XON";
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(received.get(), frame);
}

// A numbered whole image of 2,000 bytes (STX, number, filler, ETX).
QByteArray numberedImage(int n)
{
    QByteArray image = '\x02' + QByteArray::number(n).rightJustified(8, '0');
    image += QByteArray(2000 - image.size() - 1, static_cast<char>('a' + n % 26));
    return image + '\x03';
}

// The numbers of the images in `bytes`, in order; -1 for a piece that is not
// a whole image.
QList<int> imageNumbers(const QByteArray& bytes)
{
    QList<int> numbers;
    for (qsizetype at = 0; at < bytes.size(); at += 2000) {
        const QByteArray piece = bytes.mid(at, 2000);
        const int n = piece.mid(1, 8).toInt();
        numbers << (piece == numberedImage(n) ? n : -1);
    }
    return numbers;
}

// Frames that keep coming, as the timers and the scores make them: a newer
// whole image every `intervalMs`, a failure reported as the callers report
// it. Samples the link after every send.
struct ImageStream {
    ImageStream(DeviceLink& link, int intervalMs)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &link] {
            ++newest;
            const std::int32_t code = link.SendToDisplay(numberedImage(newest), SerialFrame::WholeImage);
            if (code != DeviceSuccess) {
                ++failedSends;
                link.ShowOutputError("Error sending event score", code);
            }
            failingSamples += link.Failing() ? 1 : 0;
            ++samples;
        });
        timer.start(intervalMs);
    }
    QTimer timer;
    int newest = 0;
    int samples = 0;
    int failingSamples = 0;
    int failedSends = 0;
};

// A board that stops reading for longer than the stall limit while frames
// keep coming: the link fails within the limit and says so once, stays
// failing while nothing is read (nothing it writes meanwhile counts: the
// frames are dropped, and the driver's full queue is left as it is), and is
// back once the board reads again; then the last image the board gets is the
// newest.
TEST_F(DeviceLinkTest, ABoardThatStopsReadingIsFailingUntilItReadsAgain)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    const int stallLimitMs = 1000;
    dc.link.Serial().SetWriteTimeoutMs(stallLimitMs);
    QStringList reports;
    dc.link.SetOutputErrorReporter(
        [&](const QString& caption, const QString& message) { reports << caption + ": " + message; });
    int backs = 0;
    ImageStream stream(dc.link, 10);
    dc.link.SetLinkBackHandler([&] {
        // What the program does: the whole display again.
        dc.link.SendToDisplay(numberedImage(stream.newest), SerialFrame::WholeImage);
        backs += dc.link.Failing() ? 0 : 1;
    });

    // Nobody reads: the driver's queue fills up, a send has to wait, and the
    // link fails within the stall limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dc.link.Failing(); }, 30000)) << "the stall was never told";
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Device Communication Error: ")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].endsWith("\r\rError while sending data: COM1 (" + pty.slavePath() + ")"))
        << reports[0].toStdString();

    // Several times the stall limit, frames coming all along.
    QElapsedTimer stopped;
    stopped.start();
    const int samplesBefore = stream.samples;
    const int failingBefore = stream.failingSamples;
    const int failedBefore = stream.failedSends;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stopped.elapsed() >= 5 * stallLimitMs && stream.samples - samplesBefore >= 100; }, 30000));
    EXPECT_EQ(stream.failingSamples - failingBefore, stream.samples - samplesBefore)
        << "the link was called working while the board read nothing";
    EXPECT_EQ(stream.failedSends - failedBefore, stream.samples - samplesBefore) << "a frame counted as sent";
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(dc.link.Failing());
    EXPECT_NE(dc.link.PortHandle, -1) << "the port stays open";
    EXPECT_EQ(reports.size(), 1) << "the failure going on was told again: " << reports.join('\n').toStdString();

    // The board reads again: the link is back, once.
    orvane::test::SlowBoard board(pty, 192000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backs > 0; }, 20000)) << "the link never came back";
    const int samplesBack = stream.samples;
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.samples - samplesBack >= 20; }, 10000));
    stream.timer.stop();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(dc.link.Failing());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(dc.link.SendToDisplay(numberedImage(++stream.newest), SerialFrame::WholeImage), DeviceSuccess);

    // Every image the board gets is whole, and the newest comes last.
    EXPECT_TRUE(lineDrained(dc.link, 20000));
    QByteArray received;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (received = board.received()).endsWith(numberedImage(stream.newest)); }, 20000));
    const QList<int> numbers = imageNumbers(received);
    EXPECT_FALSE(numbers.contains(-1)) << "an image was cut: " << received.size() << " bytes";
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "an older image came after a newer one";
}

// A board that reads slowly but steadily never stalls, however busy the line
// is: the link never fails, and only the newest image follows the one on
// the line.
TEST_F(DeviceLinkTest, ASlowButSteadyBoardIsNeverAStall)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    // Five bytes a millisecond: the board frees room for the link every
    // 0.4 s, a fifth of the stall limit, while frames come ten times faster
    // than it reads.
    const int bytesPerSecond = 9600;
    const int stallLimitMs = 2000;
    dc.link.Serial().SetWriteTimeoutMs(stallLimitMs);
    QStringList reports;
    dc.link.SetOutputErrorReporter(
        [&](const QString& caption, const QString& message) { reports << caption + ": " + message; });
    int backs = 0;
    dc.link.SetLinkBackHandler([&] { ++backs; });
    orvane::test::SlowBoard board(pty, bytesPerSecond);
    ImageStream stream(dc.link, 20);

    // Three stall limits' worth of bytes, beyond what the line holds.
    const qsizetype enough = 3 * stallLimitMs * bytesPerSecond / 1000 + 25000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return board.received().size() >= enough; }, 60000));
    stream.timer.stop();
    EXPECT_EQ(stream.failingSamples, 0) << "of " << stream.samples;
    EXPECT_EQ(stream.failedSends, 0);
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();

    EXPECT_TRUE(lineDrained(dc.link, 20000));
    QByteArray received;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (received = board.received()).endsWith(numberedImage(stream.newest)); }, 20000));
    const QList<int> numbers = imageNumbers(received);
    EXPECT_FALSE(numbers.contains(-1)) << "an image was cut: " << received.size() << " bytes";
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_LT(numbers.size(), stream.newest) << "every image went out: the line never had to wait";
}

// A whole image on a slow line: a board at 19,200 baud (1,920 bytes a second)
// needs about 3 s for one, and one falls due every 2 s. The caller is never
// held: while an image waits for the line the event loop runs (timers fire,
// datagrams arrive), only the newest of the images given meanwhile follows,
// and every image reaches the board whole.
TEST_F(DeviceLinkTest, ASlowLineNeverHoldsTheCallerAndEveryImageArrivesWhole)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    orvane::test::SlowBoard board(pty, 1920);
    // A pseudo-terminal holds about 16 KB and lets a writer in again only
    // after its reader has freed a good part of it, which on a busy machine
    // can approach the write bound; giving an image up is not what this test
    // is about.
    dc.link.Serial().SetWriteTimeoutMs(120000);
    const auto image = [](char fill) { return '\x02' + QByteArray(5699, fill) + '\x03'; };

    // What the GUI thread serves besides the board: a timer and a socket.
    int ticksWhileBusy = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileBusy += dc.link.SerialLineBusy() ? 1 : 0; });
    ticker.start(10);
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    int datagramsWhileBusy = 0;
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            socket.receiveDatagram();
            datagramsWhileBusy += dc.link.SerialLineBusy() ? 1 : 0;
        }
    });
    std::atomic<bool> stop {false};
    std::thread sender([&stop, port = socket.localPort()] {
        QUdpSocket out;
        while (!stop) {
            out.writeDatagram("now up", QHostAddress::LocalHost, port);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    // Images until one has to wait for the line (the driver's queue is full),
    // then two more while it waits: the first of them is replaced.
    QByteArray expected;
    char fill = 'A';
    for (; fill <= 'Z' && !dc.link.SerialLineBusy(); ++fill) {
        ASSERT_EQ(dc.link.SendToDisplay(image(fill), SerialFrame::WholeImage), 0);
        expected += image(fill);
    }
    ASSERT_TRUE(dc.link.SerialLineBusy()) << "the far end took every image at once";
    EXPECT_EQ(dc.link.SendToDisplay(image('x'), SerialFrame::WholeImage), 0);
    EXPECT_EQ(dc.link.SendToDisplay(image('y'), SerialFrame::WholeImage), 0);
    // On a busy machine the board may have freed the line between the check
    // above and the send of x, which then went out at once instead of
    // waiting; then x is followed by y, and nothing is replaced.
    const QByteArray before = expected;
    expected += image('y');
    EXPECT_TRUE(lineDrained(dc.link));
    stop = true;
    sender.join();
    EXPECT_GT(ticksWhileBusy, 10) << "the timer stopped while an image was on the line";
    EXPECT_GT(datagramsWhileBusy, 0) << "no datagram was served while an image was on the line";

    // Every byte handed over reaches the board: images whole, in order.
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (received = board.received()).size() >= expected.size(); }, 120000));
    if (received.mid(before.size(), image('x').size()) == image('x')) {
        expected = before + image('x') + image('y');
        EXPECT_TRUE(QTest::qWaitFor([&] { return (received = board.received()).size() >= expected.size(); }, 120000));
    }
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the images on the line were cut or mixed";
}

// Packets (of the boards driven area by area) wait behind the frame on the
// line in the order they were made and go out whole; a whole image waiting
// among them gives way to a newer one, which goes out where it was made.
TEST_F(DeviceLinkTest, PacketsWaitingForTheLineGoOutWholeInTheirOrder)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    const auto packet = [](int n) { return QStringLiteral("<%1:%2>").arg(n).arg(QString(n % 300, 'p')).toLatin1(); };
    QByteArray expected;
    int n = 0;
    const auto fill = [&] {
        for (; n < 1000 && !dc.link.SerialLineBusy(); ++n) {
            ASSERT_EQ(dc.link.SendToDisplay(packet(n)), 0);
            expected += packet(n);
        }
    };
    fill();
    // The kernel hands written bytes to the board's side a moment later and
    // frees room on the line as it does, on a busy machine noticeably later:
    // once the board's side holds what it takes unread, the line is filled
    // again, so that it stays full while the frames below wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int unread = 0;
            return ::ioctl(pty.masterFd(), FIONREAD, &unread) == 0 && unread >= 4000;
        },
        30000))
        << "the written bytes did not reach the board's side";
    QCoreApplication::processEvents(); // the line takes what the room now allows
    fill();
    ASSERT_TRUE(dc.link.SerialLineBusy()) << "the far end took every packet at once";
    const QByteArray olderImage = '\x02' + QByteArray(5699, 'o') + '\x03';
    const QByteArray newerImage = '\x02' + QByteArray(5699, 'n') + '\x03';
    for (int i = 0; i < 40; ++i, ++n) {
        if (i == 10) {
            ASSERT_EQ(dc.link.SendToDisplay(olderImage, SerialFrame::WholeImage), 0);
        }
        if (i == 30) {
            ASSERT_EQ(dc.link.SendToDisplay(newerImage, SerialFrame::WholeImage), 0);
            expected += newerImage;
        }
        ASSERT_EQ(dc.link.SendToDisplay(packet(n)), 0);
        expected += packet(n);
    }
    orvane::test::SlowBoard board(pty, 192000); // order, not speed, is the point here
    EXPECT_TRUE(lineDrained(dc.link));
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (received = board.received()).size() >= expected.size(); }, 60000));
    qsizetype same = 0;
    while (same < std::min(received.size(), expected.size()) && received[same] == expected[same])
        ++same;
    EXPECT_TRUE(received == expected) << "packets were lost, cut or reordered: " << received.size() << " bytes for "
                                      << expected.size() << ", the same up to byte " << same;
}

TEST_F(DeviceLinkTest, ThePortStaysOpenUntilClosePortThenReopensWithTheNewName)
{
    PseudoTerminal first;
    PseudoTerminal second;
    ASSERT_TRUE(first.isOpen() && second.isOpen());
    dc.link.Serial().SetDevicePath("COM2", second.slavePath());
    useSerial(first, "COM1");
    EXPECT_EQ(dc.link.SendToDisplay("one"), 0);
    const int handle = dc.link.PortHandle;

    dc.link.ComPortName = "COM2"; // the setting changes; the open port is kept
    EXPECT_EQ(dc.link.SendToDisplay("two"), 0);
    EXPECT_EQ(dc.link.PortHandle, handle);

    dc.link.ClosePort();
    EXPECT_EQ(dc.link.PortHandle, -1);
    EXPECT_EQ(dc.link.SendToDisplay("three"), 0);
    EXPECT_EQ(first.readAvailable(), QByteArray("onetwo"));
    EXPECT_EQ(second.readAvailable(), QByteArray("three"));
}

// A device that goes away (an adapter pulled: every write fails) and comes
// back under the same name (here a link name pointed at a new
// pseudo-terminal) is used again while sends go on: the failed device is
// closed and opened again from the event loop, the sends meanwhile fail at
// once, and once frames go out again the owner finds it back, once.
TEST_F(DeviceLinkTest, ADeviceThatGoesAwayAndComesBackUnderItsNameIsUsedAgain)
{
    auto first = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(first->isOpen());
    const QString name = debugDir.filePath("ttyBoard");
    ASSERT_TRUE(QFile::link(first->slavePath(), name));
    dc.link.Serial().SetDevicePath("COM1", name);
    dc.link.ComPortName = "COM1";
    dc.link.PortBaseAddr = 0x3F8;
    int backs = 0;
    dc.link.SetLinkBackHandler([&] { backs += dc.link.Failing() ? 0 : 1; });

    ASSERT_EQ(dc.link.SendToDisplay("before"), 0);
    EXPECT_EQ(first->readAvailable(), QByteArray("before"));
    first->closeMaster(); // the device is gone
    EXPECT_EQ(dc.link.SendToDisplay("lost"), 2);
    EXPECT_EQ(dc.link.PortHandle, -1) << "the dead device is let go";
    EXPECT_TRUE(dc.link.Failing());
    EXPECT_EQ(dc.link.SendToDisplay("lost again"), 2);

    // The same name leads to a device again.
    PseudoTerminal second;
    ASSERT_TRUE(second.isOpen());
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(QFile::link(second.slavePath(), name));

    // Sends go on, as the ticks and the scores make them.
    int sent = 0;
    QList<std::int32_t> codes;
    QTimer sender;
    QObject::connect(&sender, &QTimer::timeout, [&] {
        codes << dc.link.SendToDisplay(QByteArray("<frame>"));
        ++sent;
    });
    sender.start(50);
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += second.readAvailable(0);
            return received.contains("<frame>") && backs > 0;
        },
        10000))
        << "nothing reached the device that came back after " << sent << " sends";
    sender.stop();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(dc.link.Failing());
    EXPECT_NE(dc.link.PortHandle, -1);
    EXPECT_TRUE(codes.contains(0));
    EXPECT_FALSE(received.contains("lost")) << "frames of the time the device was gone are dropped";
    EXPECT_EQ(dc.link.SendToDisplay("after"), 0);
    EXPECT_TRUE((received + second.readAvailable()).endsWith("after"));
    EXPECT_EQ(backs, 1);
}

// A device that stays away (unplugged, then held by another program) is
// tried again and again from the event loop, without any send; nothing
// reports it back until it is, and it is back once the owner's send on it
// went through.
TEST_F(DeviceLinkTest, ADeviceThatStaysAwayIsTriedAgainUntilItIsThere)
{
    PseudoTerminal first;
    ASSERT_TRUE(first.isOpen());
    const QString name = debugDir.filePath("ttyBoard");
    ASSERT_TRUE(QFile::link(first.slavePath(), name));
    dc.link.Serial().SetDevicePath("COM1", name);
    dc.link.ComPortName = "COM1";
    dc.link.PortBaseAddr = 0x3F8;
    dc.link.SetReopenIntervalMs(20);
    int backs = 0;
    dc.link.SetLinkBackHandler([&] {
        dc.link.SendToDisplay("back");
        backs += dc.link.Failing() ? 0 : 1;
    });
    ASSERT_EQ(dc.link.SendToDisplay("before"), 0);
    first.closeMaster();
    ASSERT_TRUE(QFile::remove(name)); // the adapter is unplugged: no device under the name
    EXPECT_EQ(dc.link.SendToDisplay("lost"), 2);

    // A device is back under the name, but another program holds it: every
    // attempt opens the device file and gives up. The attempts seen closing
    // it show that the link tried; none may report the link back.
    PseudoTerminal second;
    ASSERT_TRUE(second.isOpen());
    ASSERT_EQ(::flock(second.slaveFd(), LOCK_EX | LOCK_NB), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(second.slavePath()).constData(), IN_CLOSE_WRITE), 0);
    ASSERT_TRUE(QFile::link(second.slavePath(), name));
    int attempts = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            alignas(inotify_event) char buffer[4096];
            for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
                for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                    ++attempts;
            return attempts >= 3;
        },
        10000))
        << attempts << " attempts to open the device";
    ::close(watch);
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(dc.link.PortHandle, -1);

    ASSERT_EQ(::flock(second.slaveFd(), LOCK_UN), 0); // the other program lets go
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 1; }, 10000)) << "the device was not opened again";
    EXPECT_NE(dc.link.PortHandle, -1);
    EXPECT_EQ(second.readAvailable(), QByteArray("back"));
}

// A device that opens but fails every write (a board whose driver takes
// nothing; here /dev/full) is opened again and again, but never found back:
// the owner's sends after each opening fail, and the link stays failing.
TEST_F(DeviceLinkTest, ADeviceThatOpensButTakesNothingIsNeverBack)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    dc.link.Serial().SetDevicePath("COM1", "/dev/full");
    dc.link.ComPortName = "COM1";
    dc.link.PortBaseAddr = 0x3F8;
    dc.link.SetReopenIntervalMs(20);
    int tries = 0;
    int backs = 0;
    dc.link.SetLinkBackHandler([&] {
        ++tries;
        // Opened again is not back yet.
        backs += dc.link.Failing() ? 0 : 1;
        dc.link.SendToDisplay("whole display");
        backs += dc.link.Failing() ? 0 : 1;
    });
    EXPECT_EQ(dc.link.SendToDisplay("first"), 2);
    EXPECT_TRUE(dc.link.Failing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tries >= 5; }, 10000)) << "opened again " << tries << " times";
    EXPECT_EQ(backs, 0) << "a device that took nothing was called back";
    EXPECT_TRUE(dc.link.Failing());
}

TEST_F(DeviceLinkTest, UdpFramesArriveAsSingleDatagrams)
{
    UdpFrameCapture capture(dc.link);
    const QList<QByteArray> frames {"A", binaryFrame(5701), QByteArray(1, '\x16'), binaryFrame(496)};
    for (const QByteArray& frame : frames)
        EXPECT_EQ(dc.link.SendToDisplay(frame), 0);
    EXPECT_EQ(capture.receive(static_cast<int>(frames.size())), frames);
}

TEST_F(DeviceLinkTest, UdpClientThatCannotConnectGives2AndDropsTheFrame)
{
    UdpFrameCapture capture(dc.link);
    const struct {
        const char* address;
        std::uint16_t port;
    } cases[] = {{"", 12345}, {"127.0.0.1", 0}};
    for (const auto& c : cases) {
        dc.link.DisconnectUdpClient();
        dc.link.SetUdpTarget(c.address, c.port);
        dc.link.ConnectUdpClient();
        EXPECT_FALSE(dc.link.UdpClientConnected());
        EXPECT_EQ(dc.link.SendToDisplay("dropped"), 2) << c.address << ":" << c.port;
    }
    // A send that finds the client disconnected asks it to connect again.
    dc.link.SetUdpTarget("127.0.0.1", capture.port());
    EXPECT_EQ(dc.link.SendToDisplay("after"), 0);
    EXPECT_EQ(capture.receiveAll(), QList<QByteArray> {"after"});
}

// A UDP socket that fails (a network gone down) is dropped, and the next
// send goes out on a new one; the owner is told the link is back.
TEST_F(DeviceLinkTest, AUdpSocketThatFailsIsMadeAnewByTheNextSend)
{
    UdpFrameCapture capture(dc.link);
    int backs = 0;
    dc.link.SetLinkBackHandler([&] { ++backs; });
    ASSERT_EQ(dc.link.SendToDisplay("before"), 0);
    ASSERT_TRUE(dc.link.UdpClientConnected());
    // Writes on this socket fail from now on (EPIPE), as on a network that
    // is gone.
    const int fd = static_cast<int>(dc.link.UdpSocketDescriptor());
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(capture.port());
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
    ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
    EXPECT_EQ(dc.link.SendToDisplay("lost"), 2);
    EXPECT_TRUE(dc.link.Failing());
    EXPECT_EQ(dc.link.SendToDisplay("after"), 0);
    EXPECT_EQ(capture.receive(2), (QList<QByteArray> {"before", "after"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 1; }, 10000));
    EXPECT_FALSE(dc.link.Failing());
}

TEST_F(DeviceLinkTest, ADatagramTheSystemRefusesGives2)
{
    UdpFrameCapture capture(dc.link);
    EXPECT_EQ(dc.link.SendToDisplay(QByteArray(70000, 'x')), 2);
    EXPECT_EQ(dc.link.SendToDisplay("next"), 0);
    EXPECT_EQ(capture.receiveAll(), QList<QByteArray> {"next"});
}

TEST_F(DeviceLinkTest, AfterSwitchingFromSerialToUdpFramesGoOutAsDatagrams)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    useSerial(pty);
    ASSERT_EQ(dc.link.SendToDisplay("serial"), 0);
    dc.link.ClosePort(); // what the setup dialog does when the choice changes
    UdpFrameCapture capture(dc.link);
    EXPECT_EQ(dc.link.SendToDisplay("datagram"), 0);
    EXPECT_EQ(dc.link.PortHandle, -1);
    EXPECT_EQ(capture.receiveAll(), QList<QByteArray> {"datagram"});
    EXPECT_EQ(pty.readAvailable(), QByteArray("serial"));
}

TEST_F(DeviceLinkTest, DebugFileLivesInTheExecutablesFolderUnlessSet)
{
    dc.link.SetDebugFileFolder(QString());
    EXPECT_EQ(dc.link.DebugFilePath(), QCoreApplication::applicationDirPath() + "/DebugIOOutput.txt");
    dc.link.SetDebugFileFolder(debugDir.path());
    EXPECT_EQ(dc.link.DebugFilePath(), debugDir.path() + "/DebugIOOutput.txt");
}

TEST_F(DeviceLinkTest, DebugFileMovesToTheStateFolderWhenTheProgramFolderIsNotWritable)
{
    struct RestoreStateHome {
        QByteArray previous = qgetenv("XDG_STATE_HOME");
        bool hadPrevious = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        ~RestoreStateHome()
        {
            if (hadPrevious)
                qputenv("XDG_STATE_HOME", previous);
            else
                qunsetenv("XDG_STATE_HOME");
        }
    } restore;
    const QString state = debugDir.filePath("state");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));

    // A folder the program may not write: read-only for root too.
    std::unique_ptr<orvane::test::SmallFilesystem> readOnlyDisk;
    QString installed = debugDir.filePath("installed");
    ASSERT_TRUE(QDir().mkpath(installed));
    if (::geteuid() == 0) {
        readOnlyDisk = std::make_unique<orvane::test::SmallFilesystem>(16 * 1024, true);
        if (!readOnlyDisk->mounted())
            GTEST_SKIP() << readOnlyDisk->reason().toStdString();
        installed = readOnlyDisk->path();
    } else {
        ASSERT_TRUE(QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    EXPECT_EQ(DebugStateFolder(), state + "/Orvane");
    EXPECT_EQ(ChooseDebugFileFolder(installed), state + "/Orvane");
    EXPECT_TRUE(QFileInfo(state + "/Orvane").isDir()) << "made when missing";
    EXPECT_EQ(ChooseDebugFileFolder(debugDir.path()), debugDir.path()) << "a writable program folder is kept";

    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored, as XDG says
    EXPECT_EQ(DebugStateFolder(), QDir::homePath() + "/.local/state/Orvane");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DebugStateFolder(), QDir::homePath() + "/.local/state/Orvane");

    QFile::setPermissions(
        debugDir.filePath("installed"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(DeviceLinkTest, DebugCopyAppendsEachFrameWithCrLf)
{
    {
        QFile existing(debugFile());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("earlier\r\n");
    }
    // A record that already ends in CR LF is followed by an empty line.
    dc.link.WriteDebugCopy({QByteArray("\x16"
                                       "00\x01\x02 \x04"
                                       "8C\x17"),
        QByteArray("REC\r\n")});
    dc.link.WriteDebugCopy({QByteArray("\xFF\x80")});
    EXPECT_EQ(readFileBytes(debugFile()),
        QByteArray("earlier\r\n"
                   "\x16"
                   "00\x01\x02 \x04"
                   "8C\x17\r\n"
                   "REC\r\n\r\n"
                   "\xFF\x80\r\n"));
}

TEST_F(DeviceLinkTest, SendFramesCopiesAllFramesEvenWhenEverySendFails)
{
    enableDebugCopy();
    EXPECT_EQ(dc.link.SendFrames({"one", "two", "three"}), 7);
    EXPECT_EQ(readFileBytes(debugFile()), QByteArray("one\r\ntwo\r\nthree\r\n"));
}

TEST_F(DeviceLinkTest, SendFramesWithoutDebugCopyWritesNoFile)
{
    UdpFrameCapture capture(dc.link);
    EXPECT_EQ(dc.link.SendFrames({"one", "two"}), 0);
    EXPECT_EQ(capture.receive(2), (QList<QByteArray> {"one", "two"}));
    EXPECT_FALSE(QFile::exists(debugFile()));
}

TEST_F(DeviceLinkTest, SendFramesSendsEveryFrameAndReturnsTheLastCode)
{
    UdpFrameCapture capture(dc.link);
    const QByteArray refused(70000, 'x');
    const struct {
        QList<QByteArray> frames;
        std::int32_t code;
        QList<QByteArray> arrived;
    } cases[] = {
        {{refused, "ok"}, 0, {"ok"}},
        {{"ok", refused}, 2, {"ok"}},
        {{"a", refused, "b"}, 0, {"a", "b"}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc.link.SendFrames(c.frames), c.code);
        EXPECT_EQ(capture.receive(static_cast<int>(c.arrived.size())), c.arrived);
    }
}

TEST_F(DeviceLinkTest, ADebugFileErrorStopsTheCallBeforeAnyFrameLeaves)
{
    UdpFrameCapture capture(dc.link);
    enableDebugCopy();
    const struct {
        const char* label;
        std::function<QString()> prepare; // returns the folder to use
    } cases[] = {
        {"folder missing", [&] { return debugDir.filePath("missing"); }},
        {"file name taken by a folder",
            [&] {
                QDir(debugDir.path()).mkpath("taken/DebugIOOutput.txt");
                return debugDir.filePath("taken");
            }},
        {"device full",
            [&] {
                QDir(debugDir.path()).mkpath("full");
                QFile::link("/dev/full", debugDir.filePath("full/DebugIOOutput.txt"));
                return debugDir.filePath("full");
            }},
    };
    for (const auto& c : cases) {
        dc.link.SetDebugFileFolder(c.prepare());
        EXPECT_THROW(dc.link.WriteDebugCopy({"frame"}), FileError) << c.label;
        try {
            dc.link.SendFrames({"one", "two"});
            ADD_FAILURE() << c.label << ": no file error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), dc.link.DebugFilePath()) << c.label;
        }
        EXPECT_EQ(capture.receiveAll(), QList<QByteArray>()) << c.label;
    }
}

} // namespace
