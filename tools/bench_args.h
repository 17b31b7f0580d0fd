#pragma once
// Command-line values of the benchmark programs ("--name=value").
#include <QByteArray>

namespace orvane::bench {

// The whole number given as --name=N, or `fallback` without one.
inline int IntArgument(int argc, char** argv, const char* name, int fallback)
{
    const QByteArray prefix = QByteArray("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix))
            return QByteArray(argv[i] + prefix.size()).toInt();
    return fallback;
}

} // namespace orvane::bench
