#include "display/device_link.h"

#include "platform/errors.h"
#include "platform/serial_port.h"
#include "platform/udp_display_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>
#include <utility>

#include <unistd.h>

namespace orvane {

DeviceLink::DeviceLink()
{
    reopenTimer_.setSingleShot(true);
    reopenTimer_.setInterval(DefaultReopenIntervalMs);
    QObject::connect(&reopenTimer_, &QTimer::timeout, &reopenTimer_, [this] { reopen(); });
    backNotice_.setSingleShot(true);
    backNotice_.setInterval(0);
    QObject::connect(&backNotice_, &QTimer::timeout, &backNotice_, [this] {
        const bool reopened = std::exchange(reopened_, false);
        if (!linkBack_ || (failing_ && !reopened))
            return;
        // What the handler sends decides whether the link is back; its own
        // first write that goes through needs no second call.
        linkBack_();
        backNotice_.stop();
    });
}

DeviceLink::~DeviceLink()
{
    ClosePort();
}

std::int32_t DeviceLink::SendToDisplay(const QByteArray& frame, SerialFrame kind)
{
    if (ComPortName == QLatin1String("UDP")) {
        UdpDisplayClient& client = udp_;
        if (!client.isConnected()) {
            client.disconnectFromServer();
            client.connectToServer();
        }
        if (!client.isConnected())
            return failed(DeviceSendError); // the frame is dropped
        // A datagram the system refuses is a failed send, not a success.
        if (client.write(frame))
            return succeeded();
        // A frame too large for a datagram says nothing about the link.
        return client.isConnected() ? DeviceSendError : failed(DeviceSendError);
    }
    return sendSerial(frame, kind);
}

std::int32_t DeviceLink::sendSerial(const QByteArray& frame, SerialFrame kind)
{
    if (ComPortName.isEmpty())
        return DevicePortNotDefined;
    if (PortBaseAddr == 0)
        return DeviceBaseAddrNotDefined;
    if (reopenPending_)
        return DeviceSendError; // the device failed; the timer opens it again
    if (PortHandle == -1) {
        const std::int32_t code = OpenPort();
        if (code != DeviceSuccess)
            return failed(code);
    }
    TransmitBuffer = frame;
    // The line's notifier and timer go with the link, which its owner
    // destroys while the application (and its event dispatcher) still exists.
    if (!line_ || line_->fd() != PortHandle) {
        line_ = std::make_unique<SerialLine>(PortHandle, serial_.WriteTimeoutMs());
        line_->SetStallHandler([this](bool stalled) { lineStalled(stalled); });
    } else
        line_->SetWriteTimeoutMs(serial_.WriteTimeoutMs()); // a changed setting takes effect with this frame
    const bool handedOver = line_->send(TransmitBuffer, kind);
    // Handed over is not written: a failing link is back only once the
    // driver took bytes (a device that opens but fails every write never is).
    const bool wrote = line_->TakeProgress();
    if (handedOver)
        return wrote ? succeeded() : DeviceSuccess;
    if (line_->deviceFailed()) {
        // This descriptor is dead; the device may come back under its name.
        closeHandle();
        reopenPending_ = true;
    }
    return failed(DeviceSendError); // a frame dropped on a stalled line: the port stays open
}

void DeviceLink::lineStalled(bool stalled)
{
    if (!stalled) {
        succeeded(); // the board read: what it missed goes again
        return;
    }
    // The board stopped reading. No send may come for a while (scores come
    // when they come), so the link tells it itself, at once; the sends that
    // fail while it lasts are this same failure (ShowOutputError).
    failed(DeviceSendError);
    report(QStringLiteral("The board has taken no bytes for %1 s").arg(serial_.WriteTimeoutMs() / 1000.0),
        DeviceSendError);
}

std::int32_t DeviceLink::failed(std::int32_t code)
{
    failing_ = true;
    backNotice_.stop();
    if (PortHandle == -1 && ComPortName != QLatin1String("UDP") && !reopenTimer_.isActive())
        reopenTimer_.start();
    return code;
}

std::int32_t DeviceLink::succeeded()
{
    if (failing_) {
        failing_ = false;
        backNotice_.start();
    }
    return DeviceSuccess;
}

void DeviceLink::reopen()
{
    if (ComPortName.isEmpty() || ComPortName == QLatin1String("UDP") || PortHandle != -1) {
        reopenPending_ = false;
        return;
    }
    if (OpenPort() != DeviceSuccess) {
        reopenTimer_.start();
        return;
    }
    reopenPending_ = false;
    // Opened is not back: the handler sends what the boards missed, and the
    // link is back once one of its writes goes through.
    if (failing_) {
        reopened_ = true;
        backNotice_.start();
    }
}

bool DeviceLink::SerialLineBusy() const
{
    return line_ && line_->busy();
}

std::int32_t DeviceLink::OpenPort()
{
    if (ComPortName.isEmpty())
        return DevicePortNotDefined;
    if (PortBaseAddr == 0)
        return DeviceBaseAddrNotDefined;
    closeHandle(); // never leak a handle already open
    const int fd = SerialOpen(ComPortName, serial_);
    if (fd < 0)
        return DevicePortOpenError;
    PortHandle = fd;
    return DeviceSuccess;
}

void DeviceLink::ClosePort()
{
    // A port closed on purpose is opened by the next send, at once.
    reopenPending_ = false;
    reopenTimer_.stop();
    closeHandle();
}

void DeviceLink::closeHandle()
{
    line_.reset(); // what has not gone out is dropped with the port
    if (PortHandle != -1) {
        SerialClose(PortHandle);
        PortHandle = -1;
    }
}

QString DeviceErrorText(std::int32_t code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Success");
    case 1:
        return QStringLiteral("Timeout waiting for transmit buffer to clear");
    case 2:
        return QStringLiteral("Error while sending data");
    case 3:
        return QStringLiteral("Error while receiving data");
    case 4:
        return QStringLiteral("CheckSum (CRC) error");
    case 5:
        return QStringLiteral("Timeout waiting for a response");
    case 6:
        return QStringLiteral("Too much data received");
    case 7:
        return QStringLiteral("The COM port to use has not been defined");
    case 8:
        return QStringLiteral("The COM port base i/o address has not been defined");
    case 9:
        return QStringLiteral("Error opening COM port");
    case 10:
        return QStringLiteral("Can't open the COM port driver");
    case 11:
        return QStringLiteral("Error opening USB port. No Tallyra USB Terzo found");
    default:
        return QStringLiteral("Unknown error code");
    }
}

QString OutputErrorMessage(const QString& text, std::int32_t code)
{
    return text + QStringLiteral("\r\r") + DeviceErrorText(code);
}

void DeviceLink::ShowOutputError(const QString& text, std::int32_t code) const
{
    // A stalled line was told by the link when it stalled.
    if (line_ && line_->stalled())
        return;
    report(text, code);
}

void DeviceLink::report(const QString& text, std::int32_t code) const
{
    if (!reporter_)
        return;
    QString message = OutputErrorMessage(text, code);
    if (const QString port = PortDescription(); !port.isEmpty())
        message += QStringLiteral(": ") + port;
    reporter_(QString::fromLatin1(DeviceErrorCaption), message);
}

QString DeviceLink::PortDescription() const
{
    if (ComPortName.isEmpty())
        return {};
    if (ComPortName == QLatin1String("UDP"))
        return QStringLiteral("UDP %1:%2").arg(udp_.serverAddr()).arg(udp_.serverPort());
    const QString device = serial_.DevicePath(ComPortName);
    return device.isEmpty() ? ComPortName : QStringLiteral("%1 (%2)").arg(ComPortName, device);
}

QString DebugStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Orvane");
}

QString ChooseDebugFileFolder(const QString& programFolder)
{
    if (::access(QFile::encodeName(programFolder).constData(), W_OK | X_OK) == 0)
        return programFolder;
    const QString state = DebugStateFolder();
    QDir().mkpath(state); // a failure shows when the file is opened
    return state;
}

QString DeviceLink::DebugFilePath() const
{
    const QString& folder = debugFolder_;
    const QString dir = folder.isEmpty() ? ChooseDebugFileFolder(QCoreApplication::applicationDirPath()) : folder;
    return QDir(dir).filePath(QStringLiteral("DebugIOOutput.txt"));
}

void DeviceLink::WriteDebugCopy(const QList<QByteArray>& frames) const
{
    const QString path = DebugFilePath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()), path);
    static const QByteArray lineEnd("\r\n", 2);
    for (const QByteArray& frame : frames) {
        if (file.write(frame) != frame.size() || file.write(lineEnd) != lineEnd.size())
            throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()), path);
    }
    if (!file.flush())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()), path);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot close file \"%1\". %2").arg(path, file.errorString()), path);
}

std::int32_t DeviceLink::SendFrames(const QList<QByteArray>& frames, SerialFrame kind)
{
    if (DebugIOEnabled())
        WriteDebugCopy(frames);
    std::int32_t code = DeviceSuccess;
    for (const QByteArray& frame : frames)
        code = SendToDisplay(frame, kind);
    return code;
}

} // namespace orvane
