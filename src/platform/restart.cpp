#include "platform/restart.h"

#include "platform/log_categories.h"

#include <QCoreApplication>
#include <QProcess>

namespace orvane {

bool RestartApplication()
{
    const QString program = QCoreApplication::applicationFilePath();
    const bool started = QProcess::startDetached(program, {});
    if (!started)
        qCWarning(lcQueue).noquote() << "Cannot start" << program << "again; this instance ends anyway";
    QCoreApplication::exit(0);
    return started;
}

} // namespace orvane
