#include "platform/registry_ini.h"
#include "platform/serial_port.h"
#include "support/device_link_state.h"
#include "support/temp_env.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>

using namespace orvane;
using orvane::test::PseudoTerminal;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    SerialSettings serial;
};

TEST_F(SerialPortTest, SettingsPointPortNamesAtOtherDevices)
{
    orvane::test::ScopedConfigHome config;
    RegistryIniFile settings(ProgramKey);
    IniFile::FromFile(settings.FileName()).WriteString(SerialPortsSection, "com2", " /dev/ttyUSB0 ");
    IniFile::FromFile(settings.FileName()).WriteString(SerialPortsSection, "COM3", "");
    serial.SetDevicePath("COM4", "/dev/pts/9"); // an earlier choice not in the settings
    serial.LoadDevicePaths(settings);
    EXPECT_EQ(serial.DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serial.DevicePath("COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(serial.DevicePath("COM3"), "/dev/ttyS2");
    EXPECT_EQ(serial.DevicePath("COM4"), "/dev/ttyS3");
}

TEST_F(SerialPortTest, PortNamesNameTheFirstFourSerialDevicesUntilPointedElsewhere)
{
    EXPECT_EQ(SerialPortNames(), QStringList({"COM1", "COM2", "COM3", "COM4"}));
    const struct {
        const char* name;
        const char* device;
    } defaults[] = {{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"COM3", "/dev/ttyS2"}, {"COM4", "/dev/ttyS3"},
        {"COM5", ""}, {"UDP", ""}, {"", ""}};
    for (const auto& d : defaults)
        EXPECT_EQ(serial.DevicePath(d.name), QString(d.device)) << d.name;

    serial.SetDevicePath("COM2", "/dev/ttyUSB0");
    EXPECT_EQ(serial.DevicePath("COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(serial.DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serial.DevicePath("COM3"), "/dev/ttyS2");
    EXPECT_EQ(serial.DevicePath("COM4"), "/dev/ttyS3");
    serial.SetDevicePath("COM2", QString());
    EXPECT_EQ(serial.DevicePath("COM2"), "/dev/ttyS1");
}

TEST_F(SerialPortTest, OpenRefusesWhatIsNotAnExistingDevice)
{
    QTemporaryDir dir;
    serial.SetDevicePath("COM1", dir.filePath("absent"));
    EXPECT_EQ(SerialOpen("COM1", serial), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("absent"))) << "the open must not create a file";
    EXPECT_EQ(SerialOpen("COM5", serial), -1);
    EXPECT_EQ(SerialOpen("", serial), -1);
}

TEST_F(SerialPortTest, OpenSets19200Baud8N1AndSwitchesSoftwareFlowControlOff)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    // Start from 9600 7E2 with XON/XOFF and hardware flow control.
    termios before {};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
    ::cfsetispeed(&before, B9600);
    ::cfsetospeed(&before, B9600);
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    before.c_iflag |= IXON | IXOFF | IXANY;
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &before), 0);

    serial.SetDevicePath("COM2", pty.slavePath());
    const int fd = SerialOpen("COM2", serial);
    ASSERT_GE(fd, 0);
    termios after {};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(::cfgetospeed(&after), speed_t(B19200));
    EXPECT_EQ(::cfgetispeed(&after), speed_t(B19200));
    EXPECT_EQ(after.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(after.c_cflag & PARENB);
    EXPECT_FALSE(after.c_cflag & CSTOPB);
    EXPECT_TRUE(after.c_cflag & CRTSCTS) << "hardware flow control stays as the driver has it";
    EXPECT_EQ(after.c_iflag & (IXON | IXOFF | IXANY), tcflag_t(0)) << "one XOFF byte would stop the line";
    EXPECT_FALSE(after.c_oflag & OPOST) << "output translation would change the frame bytes";
    SerialClose(fd);
}

// Runs the event loop until `line` has nothing left to send.
bool drained(const SerialLine& line, int timeoutMs = 60000)
{
    return QTest::qWaitFor([&line] { return !line.busy(); }, timeoutMs);
}

// A line that stops taking bytes (a board that stopped reading or holds its
// handshake, a stuck adapter) is told stalled within its bound instead of
// holding the program. What waits is dropped, and so is every frame given
// while the stall lasts; the frame on the line keeps its place. The driver's
// queue is left full, so the line is stalled until the far end reads, and
// then every frame it gets is whole.
TEST_F(SerialPortTest, ALineThatStopsTakingBytesIsStalledUntilTheFarEndReads)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    serial.SetDevicePath("COM1", pty.slavePath());
    const int fd = SerialOpen("COM1", serial);
    ASSERT_GE(fd, 0);
    {
        SerialLine line(fd, 200);
        QList<bool> told;
        line.SetStallHandler([&](bool stalled) { told << stalled; });
        // Nobody reads the far end, so its buffer fills up and a frame stays
        // on the line; the caller is never held.
        const QByteArray frame(5701, 'x');
        for (int i = 0; i < 200 && !line.busy(); ++i)
            ASSERT_TRUE(line.send(frame, SerialFrame::Packet));
        ASSERT_TRUE(line.busy()) << "the far end took every frame";
        ASSERT_TRUE(line.send("behind", SerialFrame::Packet)) << "waits behind the frame on the line";
        ASSERT_TRUE(QTest::qWaitFor([&] { return line.stalled(); }, 30000)) << "the stall was never told";
        EXPECT_EQ(told, QList<bool> {true});
        EXPECT_FALSE(line.send("dropped", SerialFrame::Packet)) << "a frame given while the line is stalled";
        EXPECT_FALSE(line.deviceFailed());
        // Sends and the event loop go on; nobody reads, so nothing moves.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(line.send("dropped", SerialFrame::Packet));
        }
        EXPECT_TRUE(line.stalled());
        EXPECT_EQ(told, QList<bool> {true});

        orvane::test::SlowBoard board(pty, 192000); // the far end reads again
        EXPECT_TRUE(QTest::qWaitFor([&] { return !line.stalled(); }, 30000));
        EXPECT_EQ(told, (QList<bool> {true, false}));
        EXPECT_TRUE(drained(line));
        EXPECT_TRUE(line.send("again", SerialFrame::Packet));
        QByteArray received;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (received = board.received()).endsWith("again"); }, 30000));
        received.chop(5);
        EXPECT_EQ(received.size() % frame.size(), 0) << "a frame was cut: " << received.size() << " bytes";
        EXPECT_EQ(received.count('x'), received.size()) << "what waited or was given during the stall went out";
    }
    SerialClose(fd);
}

TEST_F(SerialPortTest, EveryByteValueArrivesUnchanged)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    serial.SetDevicePath("COM1", pty.slavePath());
    const int fd = SerialOpen("COM1", serial);
    ASSERT_GE(fd, 0);
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    {
        SerialLine line(fd);
        ASSERT_TRUE(line.send(all, SerialFrame::Packet));
        EXPECT_TRUE(drained(line));
        EXPECT_EQ(pty.read(all.size()), all);
    }
    SerialClose(fd);
}

// A device that hangs up fails the write and says so: its descriptor will
// not carry bytes again. A stalled line is not that, but a stalled line whose
// device hangs up is.
TEST_F(SerialPortTest, ADeviceThatHangsUpIsToldFromAStalledLine)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    serial.SetDevicePath("COM1", pty.slavePath());
    const int fd = SerialOpen("COM1", serial);
    ASSERT_GE(fd, 0);
    {
        SerialLine line(fd, 100);
        const QByteArray frame(5701, 'x');
        for (int i = 0; i < 200 && !line.busy(); ++i)
            ASSERT_TRUE(line.send(frame, SerialFrame::Packet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return line.stalled(); }, 30000));
        EXPECT_FALSE(line.send("next", SerialFrame::Packet)) << "the line is stalled";
        EXPECT_FALSE(line.deviceFailed());
        pty.closeMaster();
        EXPECT_FALSE(line.send("gone", SerialFrame::Packet));
        EXPECT_TRUE(line.deviceFailed());
    }
    SerialClose(fd);
}

TEST_F(SerialPortTest, ASecondOpenerIsRefusedUntilTheFirstCloses)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    serial.SetDevicePath("COM3", pty.slavePath());
    serial.SetDevicePath("COM4", pty.slavePath());
    const int first = SerialOpen("COM3", serial);
    ASSERT_GE(first, 0);
    EXPECT_EQ(SerialOpen("COM3", serial), -1);
    EXPECT_EQ(SerialOpen("COM4", serial), -1) << "the same device under another name";
    SerialClose(first);
    const int again = SerialOpen("COM4", serial);
    EXPECT_GE(again, 0);
    SerialClose(again);
}

TEST_F(SerialPortTest, ADeviceAnotherProgramHoldsIsRefused)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    const int other = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    serial.SetDevicePath("COM1", pty.slavePath());
    EXPECT_EQ(SerialOpen("COM1", serial), -1);
    ::close(other);
    const int fd = SerialOpen("COM1", serial);
    EXPECT_GE(fd, 0);
    SerialClose(fd);
}

TEST_F(SerialPortTest, AWriteToAHungUpDeviceFails)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    serial.SetDevicePath("COM1", pty.slavePath());
    const int fd = SerialOpen("COM1", serial);
    ASSERT_GE(fd, 0);
    pty.closeMaster(); // hangs the slave up: every write now fails with EIO
    {
        SerialLine line(fd);
        EXPECT_FALSE(line.send("abc", SerialFrame::Packet));
        EXPECT_FALSE(line.busy());
    }
    SerialClose(fd);
}

} // namespace
