#pragma once
// The program's version resource: product version and copyright, fixed by
// the build (the project version in CMakeLists.txt).
#include <QString>

#ifndef ORVANE_COPYRIGHT
#define ORVANE_COPYRIGHT "Copyright \u00A9 Halvorn. All rights reserved."
#endif

namespace orvane {

// "5.10.5" for the project version 5.10.5.
inline QString ProductVersion()
{
    return QStringLiteral(ORVANE_VERSION);
}

// "5.10.5.0": the product version with the build number.
inline QString FileVersion()
{
    return QStringLiteral(ORVANE_VERSION ".0");
}

inline QString LegalCopyright()
{
    return QStringLiteral(ORVANE_COPYRIGHT);
}

} // namespace orvane
