#include "platform/whole_file.h"

#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orvane {

namespace {

QMutex& writeFunctionLock()
{
    static QMutex lock;
    return lock;
}

WholeFileWriteFunction& writeFunction()
{
    static WholeFileWriteFunction write;
    return write;
}

qint64 writeThrough(QFileDevice& file, const char* data, qint64 size)
{
    WholeFileWriteFunction write;
    {
        QMutexLocker locker(&writeFunctionLock());
        write = writeFunction();
    }
    return write ? write(file, data, size) : file.write(data, size);
}

QString failureText(const QFileDevice& file, const QString& fallback)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : fallback;
}

} // namespace

std::optional<WholeFileFailure> ReplaceFileWhole(
    const QString& path, const QByteArray& content, const WholeFileOptions& options)
{
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so a full disk shows
    // in the result of the write that hit it, not in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WholeFileFailure {WholeFileFailure::Open, file.errorString()};
    if (options.permissions && !file.setPermissions(*options.permissions)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return WholeFileFailure {WholeFileFailure::Open, reason};
    }

    const qint64 size = content.size();
    qint64 done = 0;
    while (done < size) {
        const qint64 written = writeThrough(file, content.constData() + done, size - done);
        if (written <= 0 || written > size - done) {
            const QString reason = failureText(file,
                QStringLiteral("only %1 of %2 bytes could be written (is the disk full?)").arg(done).arg(size));
            file.cancelWriting();
            return WholeFileFailure {WholeFileFailure::Write, reason};
        }
        done += written; // a short write is followed by another, which reports the cause
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = failureText(file, QStringLiteral("the data could not be flushed"));
        file.cancelWriting();
        return WholeFileFailure {WholeFileFailure::Write, reason};
    }
    // Space some file systems allocate only now, and late write errors,
    // show up here rather than after the rename.
    if (const int fd = file.handle(); fd >= 0 && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return WholeFileFailure {WholeFileFailure::Write, reason};
    }
    if (!file.commit())
        return WholeFileFailure {WholeFileFailure::Commit, file.errorString()};
    return std::nullopt;
}

WholeFileWriteFunction SetWholeFileWriteFunction(WholeFileWriteFunction write)
{
    QMutexLocker locker(&writeFunctionLock());
    std::swap(writeFunction(), write);
    return write;
}

} // namespace orvane
