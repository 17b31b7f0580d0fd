#pragma once
// The command lines of the benchmark programs ("--name=value" and "--name"),
// and the server account of the option file that --defaults-file names.
//
// A program takes the arguments it knows out of argv and then refuses what
// is left: an unknown argument, or a value its option does not take, ends
// the program with its usage on standard error and exit code 2 before it does
// any work; "--help" (or "-h") prints the usage and ends it with 0.
#include "platform/errors.h"
#include "platform/mysql_option_file.h"

#include <QByteArray>
#include <QString>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace orvane::bench {

class CommandLine {
public:
    // `usage`: what follows the program's name on the usage line, and any
    // lines after it.
    CommandLine(int& argc, char** argv, const char* usage)
        : argc(argc)
        , argv(argv)
        , usage_(usage)
    {
        for (int i = 1; i < argc; ++i) {
            const QByteArray a(argv[i]);
            if (a == "--help" || a == "-h") {
                std::printf("usage: %s %s\n", argv[0], usage_);
                std::exit(0);
            }
        }
    }

    // Takes --name=VALUE out of argv: the value, or nothing without one.
    std::optional<QByteArray> Value(const char* name)
    {
        const QByteArray prefix = QByteArray("--") + name + "=";
        for (int i = 1; i < argc; ++i) {
            const QByteArray a(argv[i]);
            if (a.startsWith(prefix)) {
                remove(i);
                return a.mid(prefix.size());
            }
        }
        return std::nullopt;
    }

    // Takes --name out of argv: whether it was given.
    bool Switch(const char* name)
    {
        const QByteArray flag = QByteArray("--") + name;
        for (int i = 1; i < argc; ++i) {
            if (flag == argv[i]) {
                remove(i);
                return true;
            }
        }
        return false;
    }

    // Takes --name=N out of argv: the whole number, or `fallback` without
    // one. Anything but a whole number from `min` to `max` is refused.
    int Int(const char* name, int fallback, int min = 1, int max = INT_MAX)
    {
        const std::optional<QByteArray> text = Value(name);
        if (!text)
            return fallback;
        const std::optional<int> n = WholeNumber(*text, min, max);
        if (!n) {
            const QString range = max == INT_MAX ? QStringLiteral("of at least %1").arg(min)
                                                 : QStringLiteral("from %1 to %2").arg(min).arg(max);
            Refuse(QStringLiteral("--%1 takes a whole number %2, not \"%3\"")
                       .arg(QLatin1String(name), range, QString::fromLocal8Bit(*text)));
        }
        return *n;
    }

    // `text` as a whole number from `min` to `max`; nothing when it is not one.
    static std::optional<int> WholeNumber(const QByteArray& text, int min, int max)
    {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok || text.trimmed() != text || n < min || n > max)
            return std::nullopt;
        return static_cast<int>(n);
    }

    // Ends the program with `problem` and the usage.
    [[noreturn]] void Refuse(const QString& problem) const
    {
        std::fprintf(stderr, "%s: %s\nusage: %s %s\n", argv[0], qPrintable(problem), argv[0], usage_);
        std::exit(2);
    }

    // Ends the program with the usage when any argument is left.
    void RefuseTheRest() const
    {
        if (argc > 1)
            Refuse(QStringLiteral("unknown argument \"%1\"").arg(QString::fromLocal8Bit(argv[1])));
    }

    int& argc;
    char** argv;

private:
    void remove(int i)
    {
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        argv[--argc] = nullptr;
    }

    const char* usage_;
};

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
