#pragma once
// Windows-1252, the single-byte character set of the image, the files and the
// wire (MariaDB calls it latin1). Text is converted only at the database and
// GUI edges; inside, it stays bytes.
#include <QByteArray>
#include <QString>

namespace orvane {

// Bytes in Windows-1252 to text. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code points, as
// MariaDB's latin1 does, so every byte string round-trips.
QString FromWin1252(const QByteArray& bytes);
// Text to Windows-1252 bytes; a character outside the set becomes '?'.
QByteArray ToWin1252(const QString& text);

} // namespace orvane
