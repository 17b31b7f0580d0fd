#pragma once
// Serial port over POSIX termios. The program names its ports "COM1".."COM4";
// each name stands for a device file (by default /dev/ttyS0../dev/ttyS3),
// which can be pointed elsewhere: a USB adapter such as /dev/ttyUSB0, or a
// pseudo-terminal in tests.
//
// The link only ever writes. A port is opened read/write, exclusively, on an
// existing device only, and set to 19200 baud 8N1 with software flow control
// (XON/XOFF) off; hardware flow control and modem line handling stay as the
// driver has them. Writes never wait for the line (see SerialLine), and a line
// that stops taking bytes gives the frame up within a bound.
#include "platform/setting_catalogue.h"

#include <QByteArray>
#include <QMap>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <utility>

namespace orvane {

// The port names the program offers.
QStringList SerialPortNames();

class RegistryIniFile;
// The section of the program's settings that points the port names at
// devices (COM1=/dev/ttyUSB0, ...).
inline const QString SerialPortsSection = setting_catalogue::SerialPorts.Name();

// The bound of one frame: the time from its first byte handed to the driver
// until the driver has taken its last. At 19200 baud the driver's queue and
// the largest frame (5,701 bytes) pass in about 3 s, so a healthy line never
// reaches it.
inline constexpr int DefaultSerialWriteTimeoutMs = 5000;

// The write bound a setting of `ms` gives: zero or less means the default.
constexpr int SerialWriteTimeoutMs(int ms)
{
    return ms > 0 ? ms : DefaultSerialWriteTimeoutMs;
}

// Where the port names lead and how long a frame may take: the settings of
// one device link's serial side (the link owns one; a test sets its own).
class SerialSettings {
public:
    // The device file behind a port name; empty for a name that names no device.
    QString DevicePath(const QString& portName) const;
    // Points a port name at another device file; an empty path restores the default.
    void SetDevicePath(const QString& portName, const QString& devicePath);
    // The names that currently point away from their default, with their devices.
    QMap<QString, QString> DeviceOverrides() const { return overrides_; }
    // Drops every override.
    void ResetDevicePaths() { overrides_.clear(); }
    // Reads the section SerialPortsSection of the program's settings; a name
    // without a value keeps its default device.
    void LoadDevicePaths(const RegistryIniFile& programKey);

    // A value of zero or less restores DefaultSerialWriteTimeoutMs.
    void SetWriteTimeoutMs(int ms) { writeTimeoutMs_ = SerialWriteTimeoutMs(ms); }
    int WriteTimeoutMs() const { return writeTimeoutMs_; }

private:
    QMap<QString, QString> overrides_;
    int writeTimeoutMs_ = DefaultSerialWriteTimeoutMs;
};

// Opens the device behind `portName` (as `settings` name it). Returns the
// descriptor, or -1 when the name names no device, the device does not exist
// or cannot be opened, or another program holds it.
int SerialOpen(const QString& portName, const SerialSettings& settings);
// Releases the port.
void SerialClose(int fd);

enum class SerialFrame {
    Packet, // goes out after every frame given before it
    WholeImage, // the whole display image: a newer one replaces one still waiting
};

// Frames going out over one open port without holding the caller. At 19200
// baud a whole image takes about 3 s on the line, longer than the interval at
// which images come, so waiting for the line would hold the thread nearly all
// the time. Instead the driver is handed what it takes at once, and the rest
// follows from the thread's event loop whenever the port can take more.
//
// One frame is on the line at a time and always goes out whole, never mixed
// with another. Frames given meanwhile wait: packets in the order they were
// given; of whole images only the newest waits, since an older one would only
// delay it. A frame the driver has not taken whole within the write bound is
// given up: what is still queued of it is discarded (so the next frame starts
// whole on the line), and with it every frame waiting behind it.
//
// Needs the event loop of the thread it lives on; the port's descriptor stays
// the caller's. `writeTimeoutMs` is the write bound of each frame.
class SerialLine {
public:
    explicit SerialLine(int fd, int writeTimeoutMs = DefaultSerialWriteTimeoutMs);
    ~SerialLine(); // what has not gone out yet is dropped
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    int fd() const { return fd_; }
    // The write bound of the frames that go on the line from now on.
    void SetWriteTimeoutMs(int ms) { writeTimeoutMs_ = SerialWriteTimeoutMs(ms); }
    // Hands `frame` to the line. False when the device reported a failure for
    // it, or when since the previous call a frame was given up or failed while
    // going out (that failure is reported once, by the next call, whose own
    // frame still goes out).
    bool send(const QByteArray& frame, SerialFrame kind);
    // A frame is on the line or waiting.
    bool busy() const { return onLine_ || !waiting_.empty(); }
    // Whether the driver took any byte since the previous call: a frame
    // handed over is not yet written, and a device that opens but takes
    // nothing never says so.
    bool TakeProgress() { return std::exchange(progress_, false); }
    // The device itself failed a write (a hung-up line, a pulled adapter):
    // this descriptor will not carry bytes again; the device must be opened
    // anew. A frame given up after the write bound does not count.
    bool deviceFailed() const { return deviceFailed_; }

private:
    struct Frame {
        QByteArray bytes;
        SerialFrame kind;
    };
    void pump();
    void drop(bool discardQueued);

    int fd_;
    int writeTimeoutMs_;
    std::deque<Frame> waiting_;
    bool onLine_ = false;
    QByteArray line_; // the frame on the line
    qsizetype taken_ = 0; // how much of it the driver took
    bool progress_ = false; // the driver took bytes (TakeProgress)
    bool failed_ = false;
    bool deviceFailed_ = false;
    QSocketNotifier writable_;
    QTimer bound_;
};

} // namespace orvane
