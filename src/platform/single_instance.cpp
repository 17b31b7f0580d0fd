#include "platform/single_instance.h"

#include "platform/log_categories.h"
#include "platform/registry_ini.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <signal.h>

namespace orvane {

namespace {

// The settings folder with every symbolic link resolved, also while it (or
// folders above it) does not exist yet: the deepest part that exists is
// resolved and the rest appended as named, since the program makes those
// parts as plain folders. So the name stays the same once the folder is made.
QString ResolvedFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    // A bound on links leading to links (a loop of them resolves to nothing).
    for (int links = 0; links < 40;) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty()) {
            missing.prepend(canonical);
            return QDir::cleanPath(missing.join(QLatin1Char('/')));
        }
        if (info.isSymLink()) {
            // A link to a folder not made yet: where it leads.
            path = QDir::cleanPath(info.absoluteDir().absoluteFilePath(info.symLinkTarget()));
            ++links;
            continue;
        }
        const QString parent = info.absolutePath();
        if (parent == path)
            break;
        missing.prepend(info.fileName());
        path = parent;
    }
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The settings folder as one short name: the same folder reached through
// another path (a symbolic link, "..") gives the same name.
QString FolderKey(const QString& settingsFolder)
{
    const QString path = ResolvedFolder(settingsFolder);
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

constexpr char Answer[] = "raised\n";

} // namespace

QString DefaultRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString DefaultSettingsFolder()
{
    return QFileInfo(RegistryIniFile::FileNameForKey(ProgramKey)).absolutePath();
}

int TakeRestartLockWait()
{
    if (!qEnvironmentVariableIsSet(RestartedFromVariable))
        return 0;
    qunsetenv(RestartedFromVariable);
    return RestartLockWaitMs;
}

SingleInstance::SingleInstance(const QString& runtimeFolder, const QString& settingsFolder, QObject* parent)
    : QObject(parent)
{
    const QString base = QDir(runtimeFolder).filePath(QStringLiteral("orvane-") + FolderKey(settingsFolder));
    lockFileName_ = base + QStringLiteral(".lock");
    socketName_ = base + QStringLiteral(".socket");
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance()
{
    Release();
}

SingleInstance::Outcome SingleInstance::Acquire(int waitMs)
{
    if (lock_ && lock_->isLocked())
        return Outcome::Running;
    lockProblem_.clear();
    const QString folder = QFileInfo(lockFileName_).absolutePath();
    QDir().mkpath(folder);
    lock_ = std::make_unique<QLockFile>(lockFileName_);
    // Only a dead owner makes the lock stale, never its age: a copy may run
    // for days.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(waitMs)) {
        const QLockFile::LockError error = lock_->error();
        qint64 holder = 0;
        QString host;
        QString application;
        const bool known = error == QLockFile::LockFailedError && lock_->getLockInfo(&holder, &host, &application);
        lock_.reset();
        // A lock file whose copy has ended but that cannot be removed (a
        // folder that became read-only) is no copy that runs either.
        const bool ended = known && holder > 0 && host == QSysInfo::machineHostName()
            && ::kill(pid_t(holder), 0) != 0 && errno == ESRCH;
        if (error == QLockFile::LockFailedError && !ended)
            return Outcome::AnotherCopyRuns;
        // The folder cannot take the file: nothing says another copy runs.
        const QString why = ended ? QStringLiteral("the lock file of a copy that ended cannot be removed")
            : error == QLockFile::PermissionError
            ? QStringLiteral("the folder cannot be written")
            : QStringLiteral("the lock file cannot be written there; the disk may be full");
        lockProblem_ = QStringLiteral("Orvane runs without its one-copy lock: %1 (%2), so a second copy on these "
                                      "settings would not be noticed.")
                           .arg(QDir::toNativeSeparators(folder), why);
        qCWarning(lcSettings).noquote() << "Cannot create the lock file" << lockFileName_ << "-" << why;
        return Outcome::NoLock;
    }
    // A socket left by a copy that did not end cleanly is in the way.
    QLocalServer::removeServer(socketName_);
    if (!server_.listen(socketName_))
        qCWarning(lcSettings).noquote() << "Cannot listen on" << socketName_ << ":" << server_.errorString();
    return Outcome::Running;
}

void SingleInstance::Release()
{
    server_.close();
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

bool SingleInstance::AskRunningCopyToRaise(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    while (socket.bytesAvailable() < qint64(sizeof Answer - 1)) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readAll() == Answer;
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(Answer);
        socket->flush();
        socket->disconnectFromServer();
        emit raiseRequested();
    }
}

} // namespace orvane
