#pragma once
// What the program needs of its link to the meet server: the chosen server,
// the "Manage Servers" choice, the connection procedure with its dialogs, the
// window title and the application's exception handler. The program's life
// (ProgramLife) owns one link for the program's whole life; the main window
// makes it, as the owner of its dialogs.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

namespace orvane {

class MeetServerLink {
public:
    virtual ~MeetServerLink() = default;

    // Installs the application's exception handler. On a lost connection it
    // stops `timers` before it tells the operator and restarts the program.
    virtual void InstallAppException(const QList<QTimer*>& timers) = 0;

    virtual QString ServerName() const = 0;
    virtual void SetServerName(const QString& name) = 0;

    // "Manage Servers": true when the operator chose a server (then the one
    // ConnectToServer tries, and shown in the title).
    virtual bool SelectServer() = 0;
    // Connects to the chosen server and checks its meet database; returns
    // with Abort true when the operator gave up. Does nothing when Abort is
    // already true. Only a verified server is recorded as the one the next
    // start connects to.
    virtual void ConnectToServer(bool& Abort) = 0;
    // The program's version and the server in use into the window title.
    virtual void UpdateCaption() = 0;

    // The connection on the verified meet database (after ConnectToServer).
    virtual QSqlDatabase MeetDatabase() = 0;

    // A further timer that a lost connection stops (windows opened later).
    virtual void AddTimer(QTimer* timer) { (void)timer; }

    // Run on a lost connection before the program restarts (the window keeps
    // what the next program needs). With a hook the restart needs no click.
    // The hook answers whether the program restarts: false keeps this one
    // (its timers stopped) to wait in place.
    virtual void SetConnectionLostHook(std::function<bool()> hook) { (void)hook; }
    // What the program a lost connection restarts is started with (set by
    // the hook).
    virtual void SetRestartArguments(const QStringList& arguments) { (void)arguments; }
    // While on, ConnectToServer waits for a server that does not answer and
    // tries it again, instead of asking the operator; `why` says what is
    // waited for.
    virtual void WaitForServer(bool on, const QString& why)
    {
        (void)on;
        (void)why;
    }
};

} // namespace orvane
