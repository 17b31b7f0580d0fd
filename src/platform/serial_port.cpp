#include "platform/serial_port.h"

#include "platform/registry_ini.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orvane {

namespace {

const QStringList& portNames()
{
    static const QStringList names {"COM1", "COM2", "COM3", "COM4"};
    return names;
}

QMap<QString, QString>& overrides()
{
    static QMap<QString, QString> map;
    return map;
}

QString defaultDevicePath(const QString& portName)
{
    const qsizetype index = portNames().indexOf(portName);
    return index < 0 ? QString() : QStringLiteral("/dev/ttyS%1").arg(index);
}

int& writeTimeoutMs()
{
    static int ms = DefaultSerialWriteTimeoutMs;
    return ms;
}

// 19200 baud, 8 data bits, no parity, one stop bit. The frames are binary and
// must reach the board byte for byte, so the line discipline's output
// translation (newline to CR LF and the like) is switched off, and so is the
// echo of anything the board might send back onto the line. Software flow
// control is switched off too: Linux opens a line with XON/XOFF on, so one
// 0x13 byte from a board (or line noise) would stop the output until a 0x11
// came, and the link never reads what the board sends. Everything else
// (hardware flow control, modem lines, input handling) stays as the driver
// reports it.
void configure(int fd)
{
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return; // not a terminal: nothing to set, the open still stands
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD;
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    ::tcsetattr(fd, TCSANOW, &tio);
}

} // namespace

QStringList SerialPortNames()
{
    return portNames();
}

QString SerialDevicePath(const QString& portName)
{
    const QString name = portName.toUpper();
    const auto it = overrides().constFind(name);
    return it != overrides().constEnd() ? *it : defaultDevicePath(name);
}

void SetSerialDevicePath(const QString& portName, const QString& devicePath)
{
    const QString name = portName.toUpper();
    if (devicePath.isEmpty())
        overrides().remove(name);
    else
        overrides().insert(name, devicePath);
}

QMap<QString, QString> SerialDeviceOverrides()
{
    return overrides();
}

void ResetSerialDevicePaths()
{
    overrides().clear();
}

int SerialOpen(const QString& portName)
{
    const QString path = SerialDevicePath(portName);
    if (path.isEmpty())
        return -1;
    // Non-blocking, so a port without carrier does not hold the open up, and
    // so that a write waits only as long as SerialWrite allows.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Exclusive: flock refuses a second opener that plays by the same rule
    // (also when running with privileges), TIOCEXCL refuses any later open of
    // the terminal by an unprivileged program.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    configure(fd);
    return fd;
}

void SetSerialWriteTimeoutMs(int ms)
{
    writeTimeoutMs() = ms > 0 ? ms : DefaultSerialWriteTimeoutMs;
}

int SerialWriteTimeoutMs()
{
    return writeTimeoutMs();
}

bool SerialWrite(int fd, const char* data, std::size_t size)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs());
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        // The driver's queue is full: wait for room, but not past the bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p {fd, POLLOUT, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // The line stopped taking bytes. Drop the rest of this frame that
            // is still queued, so the board never gets it cut short in front
            // of the next one.
            ::tcflush(fd, TCOFLUSH);
            return false;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
    }
    return true;
}

void SerialClose(int fd)
{
    if (fd < 0)
        return;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd); // also releases the flock
}

void LoadSerialDevicePaths(const RegistryIniFile& programKey)
{
    for (const QString& name : SerialPortNames())
        SetSerialDevicePath(name, programKey.ReadString(SerialPortsSection, name).trimmed());
}

} // namespace orvane
