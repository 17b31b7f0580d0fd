#pragma once
// The meet database version this program expects; the connection check
// compares it with the number stored in the DBVersion table.
#include <QString>
#include <cstdint>

namespace orvane {

inline constexpr std::uint32_t DatabaseVersion = 0x050A0500;

// "a.b.c.d" from the four bytes of a version number, most significant first.
inline QString VersionText(std::uint32_t version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((version >> 24) & 0xFF)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

inline QString DatabaseVersionText()
{
    return VersionText(DatabaseVersion);
}

} // namespace orvane
