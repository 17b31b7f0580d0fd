#pragma once
// Command-line values of the benchmark programs ("--name=value"), and the
// server account of the option file that --defaults-file names.
#include "platform/errors.h"
#include "platform/mysql_option_file.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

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

struct ServerAccount {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString user, password;
};

// host, port, user and password of an option file's [client] group, read
// as the program reads option files; 127.0.0.1 and 3306 where it names none.
inline ServerAccount ReadOptionFile(const QString& file)
{
    ClientOptions o;
    try {
        o = ReadClientOptions(file);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        std::exit(1);
    }
    ServerAccount a;
    if (!o.host.isEmpty())
        a.host = o.host;
    if (o.port > 0)
        a.port = o.port;
    a.user = o.user;
    a.password = o.password;
    return a;
}

} // namespace orvane::bench
