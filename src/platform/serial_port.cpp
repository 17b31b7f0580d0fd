#include "platform/serial_port.h"

#include "platform/registry_ini.h"

#include <cerrno>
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

// 19200 baud, 8 data bits, no parity, one stop bit. The frames are binary and
// must reach the board byte for byte, so the line discipline's output
// translation (newline to CR LF and the like) is switched off, and so is the
// echo of anything the board might send back onto the line. Everything else
// (flow control, modem lines, input handling) stays as the driver reports it.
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
    // Non-blocking only for the open itself, so a port without carrier does
    // not hold the program up; writes are blocking again below.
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
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    configure(fd);
    return fd;
}

bool SerialWrite(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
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
