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
// that stops taking bytes is told within a bound.
#include "platform/setting_catalogue.h"

#include <QByteArray>
#include <QMap>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>

namespace orvane {

// The port names the program offers.
QStringList SerialPortNames();

class RegistryIniFile;
// The section of the program's settings that points the port names at
// devices (COM1=/dev/ttyUSB0, ...).
inline const QString SerialPortsSection = setting_catalogue::SerialPorts.Name();

// The write bound: how long the driver may take no byte while a frame waits
// for it before the line counts as stalled. A line at 19200 baud, however
// full, makes room every few hundred bytes; a pseudo-terminal lets a blocked
// writer in again once its reader has freed at most about 4 KB (about 2 s at
// 1,920 bytes a second). A healthy line never reaches it.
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
// delay it.
//
// A line whose driver takes no byte for the write bound while a frame waits
// is stalled: the far end stopped reading (or holds its handshake). The
// frames waiting are dropped, and so is every frame given while the stall
// lasts; the frame on the line keeps its place, so that it still goes out
// whole. Nothing queued in the driver is discarded: its queue stays full, so
// the line taking bytes again shows that the far end read. A queue emptied
// by the program would take bytes although nobody reads, and a
// pseudo-terminal tells nothing else (its TIOCOUTQ reads 0 whatever waits).
//
// Needs the event loop of the thread it lives on; the port's descriptor stays
// the caller's. `writeTimeoutMs` is the write bound.
class SerialLine {
public:
    explicit SerialLine(int fd, int writeTimeoutMs = DefaultSerialWriteTimeoutMs);
    ~SerialLine(); // what has not gone out yet is dropped
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    int fd() const { return fd_; }
    // The write bound from the next byte the driver takes on.
    void SetWriteTimeoutMs(int ms) { writeTimeoutMs_ = SerialWriteTimeoutMs(ms); }
    // Hands `frame` to the line. False when the device reported a failure for
    // it, when the line is stalled (the frame is dropped), or when since the
    // previous call a frame failed while going out (that failure is reported
    // once, by the next call, whose own frame still goes out).
    bool send(const QByteArray& frame, SerialFrame kind);
    // The line is stalled: its driver took no byte for the write bound while
    // a frame waited, and has taken none since.
    bool stalled() const { return stalled_; }
    // Runs when the line stalls (true), from the event loop, and when it
    // takes bytes again (false), from the event loop or inside send(). It
    // must not destroy the line.
    void SetStallHandler(std::function<void(bool stalled)> handler) { stallHandler_ = std::move(handler); }
    // A frame is on the line or waiting.
    bool busy() const { return onLine_ || !waiting_.empty(); }
    // Whether the driver took any byte since the previous call: a frame
    // handed over is not yet written, and a device that opens but takes
    // nothing never says so.
    bool TakeProgress() { return std::exchange(progress_, false); }
    // The device itself failed a write (a hung-up line, a pulled adapter):
    // this descriptor will not carry bytes again; the device must be opened
    // anew. A stalled line does not count.
    bool deviceFailed() const { return deviceFailed_; }

private:
    struct Frame {
        QByteArray bytes;
        SerialFrame kind;
    };
    void pump();
    void drop();
    void stall();

    int fd_;
    int writeTimeoutMs_;
    std::deque<Frame> waiting_;
    bool onLine_ = false;
    QByteArray line_; // the frame on the line
    qsizetype taken_ = 0; // how much of it the driver took
    bool progress_ = false; // the driver took bytes (TakeProgress)
    bool failed_ = false;
    bool deviceFailed_ = false;
    bool stalled_ = false;
    std::function<void(bool)> stallHandler_;
    QSocketNotifier writable_;
    QTimer bound_;
};

} // namespace orvane
