#pragma once
// Serial port over POSIX termios. The program names its ports "COM1".."COM4";
// each name stands for a device file (by default /dev/ttyS0../dev/ttyS3),
// which can be pointed elsewhere: a USB adapter such as /dev/ttyUSB0, or a
// pseudo-terminal in tests.
//
// The link only ever writes. A port is opened read/write, exclusively, on an
// existing device only, and set to 19200 baud 8N1; flow control and modem
// line handling stay as the driver has them. Writes are synchronous and have
// no time-out.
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
// Writes all `size` bytes, waiting as long as the driver needs. False when the
// device reports a failure.
bool SerialWrite(int fd, const char* data, std::size_t size);
// Releases the port.
void SerialClose(int fd);

} // namespace orvane
