#pragma once
// Serial port over POSIX termios. The program names its ports "COM1".."COM4";
// each name stands for a device file (by default /dev/ttyS0../dev/ttyS3),
// which can be pointed elsewhere: a USB adapter such as /dev/ttyUSB0, or a
// pseudo-terminal in tests.
//
// The link only ever writes. A port is opened read/write, exclusively, on an
// existing device only, and set to 19200 baud 8N1 with software flow control
// (XON/XOFF) off; hardware flow control and modem line handling stay as the
// driver has them. Writes are synchronous but bounded: a line that stops
// taking bytes fails the write instead of holding the program.
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstddef>

namespace orvane {

// The port names the program offers.
QStringList SerialPortNames();

// The device file behind a port name; empty for a name that names no device.
QString SerialDevicePath(const QString& portName);
// Points a port name at another device file; an empty path restores the default.
void SetSerialDevicePath(const QString& portName, const QString& devicePath);
// The names that currently point away from their default, with their devices.
QMap<QString, QString> SerialDeviceOverrides();
// Drops every override.
void ResetSerialDevicePaths();

class RegistryIniFile;
// Points the port names at the devices named in the section "SerialPorts" of
// the program's settings (COM1=/dev/ttyUSB0, ...); a name without a value
// keeps its default device.
inline const QString SerialPortsSection = QStringLiteral("SerialPorts");
void LoadSerialDevicePaths(const RegistryIniFile& programKey);

// Opens the device behind `portName`. Returns the descriptor, or -1 when the
// name names no device, the device does not exist or cannot be opened, or
// another program holds it.
int SerialOpen(const QString& portName);
// Writes all `size` bytes, waiting while the driver takes them, but no longer
// than the write time-out. False when the device reports a failure or the
// time-out passed; what the line had not sent of the frame by then is
// discarded, so the next write starts a whole frame.
bool SerialWrite(int fd, const char* data, std::size_t size);

// The bound of one write. At 19200 baud the driver's queue and the largest
// frame (5,701 bytes) pass in about 3 s, so a healthy line never reaches it.
inline constexpr int DefaultSerialWriteTimeoutMs = 5000;
void SetSerialWriteTimeoutMs(int ms);
int SerialWriteTimeoutMs();
// Releases the port.
void SerialClose(int fd);

} // namespace orvane
