#pragma once
// The program's version resource: product version and copyright, fixed by
// the build (the project version in CMakeLists.txt).
#include <QString>

namespace orvane {

// "5.10.5" for the project version 5.10.5.
inline QString ProductVersion()
{
    return QStringLiteral(ORVANE_VERSION);
}

inline QString LegalCopyright()
{
    return QStringLiteral("Copyright \u00A9 Halvorn. All rights reserved.");
}

} // namespace orvane
