/*
 * Starts a detached copy of the running executable with the given arguments, passing this
 * process's id in an environment variable, then asks the application to exit with status 0 whether
 * or not the start worked.
 */
#include "platform/restart.h"

#include "platform/log_categories.h"
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QProcess>

namespace orvane {

bool RestartApplication(const QStringList& arguments)
{
    const QString program = QCoreApplication::applicationFilePath();
    // The new copy waits for this one to let go of the settings folder's lock.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RestartedFromVariable), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    const bool started = process.startDetached();
    if (!started)
        qCWarning(lcQueue).noquote() << "Cannot start" << program << "again; this instance ends anyway";
    // Exit takes effect only once control returns to the event loop, after the child has been
    // started.
    QCoreApplication::exit(0);
    return started;
}

} // namespace orvane
