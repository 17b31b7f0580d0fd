#include "platform/single_instance.h"

#include "platform/log_categories.h"
#include "platform/registry_ini.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace orvane {

namespace {

// The settings folder as one short name: the same folder reached through
// another path (a symbolic link, "..") gives the same name.
QString FolderKey(const QString& settingsFolder)
{
    QString path = QFileInfo(settingsFolder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QDir(settingsFolder).absolutePath());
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

bool SingleInstance::Acquire(int waitMs)
{
    if (lock_ && lock_->isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockFileName_).absolutePath());
    lock_ = std::make_unique<QLockFile>(lockFileName_);
    // Only a dead owner makes the lock stale, never its age: a copy may run
    // for days.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(waitMs)) {
        if (lock_->error() != QLockFile::LockFailedError)
            qCWarning(lcSettings).noquote() << "Cannot create the lock file" << lockFileName_;
        lock_.reset();
        return false;
    }
    // A socket left by a copy that did not end cleanly is in the way.
    QLocalServer::removeServer(socketName_);
    if (!server_.listen(socketName_))
        qCWarning(lcSettings).noquote() << "Cannot listen on" << socketName_ << ":" << server_.errorString();
    return true;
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
