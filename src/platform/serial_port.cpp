#include "platform/serial_port.h"

#include "platform/log_categories.h"
#include "platform/registry_ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orvane {

namespace {

const QStringList& portNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const options::Key* key : serial_port_keys::All)
            list << key->Name();
        return list;
    }();
    return names;
}

QString defaultDevicePath(const QString& portName)
{
    const qsizetype index = portNames().indexOf(portName);
    return index < 0 ? QString() : QStringLiteral("/dev/ttyS%1").arg(index);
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

QString SerialSettings::DevicePath(const QString& portName) const
{
    const QString name = portName.toUpper();
    const auto it = overrides_.constFind(name);
    return it != overrides_.constEnd() ? *it : defaultDevicePath(name);
}

void SerialSettings::SetDevicePath(const QString& portName, const QString& devicePath)
{
    const QString name = portName.toUpper();
    if (devicePath.isEmpty())
        overrides_.remove(name);
    else
        overrides_.insert(name, devicePath);
}

int SerialOpen(const QString& portName, const SerialSettings& settings)
{
    const QString path = settings.DevicePath(portName);
    if (path.isEmpty())
        return -1;
    // Non-blocking, so a port without carrier does not hold the open up, and
    // so that a write hands the driver only what it takes at once.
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

SerialLine::SerialLine(int fd, int writeTimeoutMs)
    : fd_(fd)
    , writeTimeoutMs_(SerialWriteTimeoutMs(writeTimeoutMs))
    , writable_(fd, QSocketNotifier::Write)
{
    writable_.setEnabled(false);
    QObject::connect(&writable_, &QSocketNotifier::activated, &writable_, [this] { pump(); });
    bound_.setSingleShot(true);
    bound_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound_, &QTimer::timeout, &bound_, [this] { stall(); });
}

SerialLine::~SerialLine()
{
    // A real serial port waits, when it is closed, until its queue has gone
    // out (up to 30 s); a stalled one never would.
    if (stalled_)
        ::tcflush(fd_, TCOFLUSH);
}

bool SerialLine::send(const QByteArray& frame, SerialFrame kind)
{
    if (stalled_) {
        // The line may have taken bytes since the event loop last looked.
        pump();
        if (stalled_)
            return false; // the stall's warning told that frames are dropped
    }
    if (kind == SerialFrame::WholeImage) {
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->kind == SerialFrame::WholeImage) {
                // Only the newest whole image is worth sending.
                qCDebug(lcLink) << "A waiting whole image is replaced by a newer one";
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
    }
    waiting_.push_back({frame, kind});
    pump();
    const bool ok = !failed_;
    failed_ = false;
    return ok;
}

// Hands the driver what it takes, frame after frame, until it takes no more
// or nothing is left.
void SerialLine::pump()
{
    for (;;) {
        if (!onLine_) {
            if (waiting_.empty()) {
                writable_.setEnabled(false);
                bound_.stop();
                return;
            }
            line_ = std::move(waiting_.front().bytes);
            waiting_.pop_front();
            taken_ = 0;
            onLine_ = true;
            bound_.start(writeTimeoutMs_);
        }
        if (taken_ == line_.size()) {
            onLine_ = false;
            line_.clear();
            continue;
        }
        const ssize_t written
            = ::write(fd_, line_.constData() + taken_, static_cast<std::size_t>(line_.size() - taken_));
        if (written > 0) {
            taken_ += written;
            progress_ = true;
            // The bound counts from the last byte the driver took.
            bound_.start(writeTimeoutMs_);
            if (std::exchange(stalled_, false)) {
                // The queue was left full, so only the far end can have made
                // this room.
                qCInfo(lcLink) << "The serial line takes bytes again";
                if (stallHandler_)
                    stallHandler_(false);
            }
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The driver's queue is full: go on when it has room again.
            writable_.setEnabled(true);
            return;
        }
        // The device failed (a hung-up line, a pulled adapter).
        const int error = errno;
        qCWarning(lcLink).noquote() << "The serial device failed:" << QString::fromLocal8Bit(std::strerror(error));
        drop();
        failed_ = true;
        deviceFailed_ = true;
        return;
    }
}

// The driver took no byte for the write bound while a frame waited.
void SerialLine::stall()
{
    // The event loop may have been held past the room the driver made (a
    // busy machine): the line is stalled only if it takes nothing now.
    pump();
    if (bound_.isActive() || !onLine_)
        return;
    // What waits is dropped; the frame on the line stays, so that the board
    // never gets it cut short in front of another. The driver's queue is
    // left as it is (see the class comment), and the notifier stays on to
    // see it move.
    qCWarning(lcLink).noquote() << "The serial line took no bytes for" << writeTimeoutMs_ << "ms;" << waiting_.size()
                                << "waiting frames are dropped, and every frame until it takes bytes again";
    waiting_.clear();
    stalled_ = true;
    if (stallHandler_)
        stallHandler_(true);
}

void SerialLine::drop()
{
    stalled_ = false;
    onLine_ = false;
    line_.clear();
    taken_ = 0;
    waiting_.clear();
    writable_.setEnabled(false);
    bound_.stop();
}

void SerialClose(int fd)
{
    if (fd < 0)
        return;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd); // also releases the flock
}

void SerialSettings::LoadDevicePaths(const RegistryIniFile& programKey)
{
    for (const options::Key* key : serial_port_keys::All)
        SetDevicePath(key->Name(), programKey.Read(static_cast<const options::TextKey&>(*key)).trimmed());
}

} // namespace orvane
