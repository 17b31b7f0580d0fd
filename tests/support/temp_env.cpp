/*
 * ScopedConfigHome swaps XDG_CONFIG_HOME for its temporary folder while it lives and puts the
 * earlier state back when it goes. readFileBytes reads a whole file.
 */
#include "support/temp_env.h"

#include <QFile>
#include <QStandardPaths>

namespace orvane::test {

ScopedConfigHome::ScopedConfigHome()
{
    // Whether the variable was set is kept apart from its value. A variable that was set to an
    // empty value is restored as set, not removed.
    hadPrevious_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
}

ScopedConfigHome::~ScopedConfigHome()
{
    if (hadPrevious_)
        qputenv("XDG_CONFIG_HOME", previous_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString ScopedConfigHome::path() const
{
    return dir_.path();
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace orvane::test
