#pragma once
// One running copy of the program per settings folder. Two copies on the same
// settings would write the same board file and take the same scores in turns,
// so the first copy holds a lock file in the user's runtime folder and
// listens on a local socket beside it; a later copy finds the lock held, asks
// the running copy (through the socket) to come to the front, and ends.
//
// A lock whose owner is gone (the process ended without letting go, say
// after a crash) is taken over. A copy started by the program itself when it
// restarts waits for its predecessor to let go instead of ending.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace orvane {

// Set by a restarting program for the copy it starts: the process id of the
// copy that is ending.
inline constexpr char RestartedFromVariable[] = "ORVANE_RESTARTED_FROM";
// How long a restarted copy waits for its predecessor to let go.
inline constexpr int RestartLockWaitMs = 60000;

// The user's runtime folder: $XDG_RUNTIME_DIR, or the private folder Qt makes
// when it is not set (/tmp/runtime-<user>).
QString DefaultRuntimeFolder();
// The folder that holds the program's settings files.
QString DefaultSettingsFolder();
// How long this copy waits for the lock: RestartLockWaitMs when a restarting
// program started it (the variable is taken out of the environment, so
// nothing this copy starts inherits it), else 0.
int TakeRestartLockWait();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString& runtimeFolder, const QString& settingsFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, waiting up to `waitMs` for the copy that holds it to let
    // go. True: this copy is the one that runs, and it listens for requests
    // to come to the front.
    bool Acquire(int waitMs);
    // Lets go of the lock (also done when the object goes).
    void Release();
    // Asks the running copy to come to the front; true when it answered
    // within `timeoutMs`.
    bool AskRunningCopyToRaise(int timeoutMs) const;

signals:
    // Another copy was started on the same settings.
    void raiseRequested();

private:
    void answer();

    QString lockFileName_;
    QString socketName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace orvane
