#include "platform/restart.h"

#include <QCoreApplication>
#include <QProcess>

namespace orvane {

bool RestartApplication()
{
    const bool started = QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::exit(0);
    return started;
}

} // namespace orvane
