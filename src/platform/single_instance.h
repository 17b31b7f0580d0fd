#pragma once
// One running copy of the program per settings folder. Two copies on the same
// settings would write the same board file and take the same scores in turns,
// so the first copy holds a lock file in the user's runtime folder and
// listens on a local socket beside it; a later copy finds the lock held, asks
// the running copy (through the socket) to come to the front, and ends.
//
// A lock whose owner is gone (the process ended without letting go, say
// after a crash) is taken over. A copy started by the program itself when it
// restarts waits for its predecessor to let go instead of ending. Only a lock
// held by a live copy means "already running": a runtime folder that cannot
// take the lock file (read-only, full) leaves this copy running without the
// lock, and the operator is told why.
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

    enum class Outcome {
        // This copy holds the lock, and listens for requests to come to the
        // front.
        Running,
        // A live copy on the same settings holds it.
        AnotherCopyRuns,
        // The lock file cannot be made (LockProblem says why): this copy
        // runs without it.
        NoLock,
    };
    // Takes the lock, waiting up to `waitMs` for the copy that holds it to let
    // go.
    Outcome Acquire(int waitMs);
    // After NoLock: what the operator is told, naming the folder.
    QString LockProblem() const { return lockProblem_; }
    // The lock file's name (the same for every path to the settings folder,
    // before and after the folder exists).
    QString LockFileName() const { return lockFileName_; }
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
    QString lockProblem_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace orvane
