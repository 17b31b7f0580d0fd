#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString failureText(const QFileDevice& file, const QString& fallback)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : fallback;
}

// A link is followed to the file it names, so the link stays and its target
// is replaced.
QString replacedPath(const QString& path)
{
    QString target = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        mode |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        mode |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

// The new content's file beside the one it replaces (a rename never crosses
// file systems), removed again unless it took the old one's place.
class TemporaryFile {
public:
    ~TemporaryFile()
    {
        closeHandle();
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }

    // Created with `mode` (less the umask) from the first moment: the content
    // of a file meant for its owner only is never open to others, not even
    // before its permissions are set. 0 or the system's error number.
    int create(const QString& besides, mode_t mode)
    {
        const QByteArray base = QFile::encodeName(besides) + '.';
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray candidate = base;
            for (int i = 0; i < 6; ++i)
                candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
            fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ >= 0) {
                path_ = candidate;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    int handle() const { return fd_; }
    // 0 or the system's error number (some file systems report write errors
    // only here).
    int closeHandle()
    {
        if (fd_ < 0)
            return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 || errno == EINTR ? 0 : errno;
    }
    // 0 or the system's error number; on success the file is no longer ours
    // to remove.
    int renameOver(const QString& target)
    {
        if (::rename(path_.constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        path_.clear();
        return 0;
    }

private:
    int fd_ = -1;
    QByteArray path_;
};

} // namespace

std::optional<WholeFileFailure> ReplaceFileWhole(
    const QString& path, const QByteArray& content, const WholeFileOptions& options)
{
    const QString target = replacedPath(path);

    // The new file gets the permissions asked for, or else those of the file
    // it replaces (or the usual ones for a new file).
    std::optional<mode_t> mode;
    if (options.permissions) {
        mode = modeOf(*options.permissions);
    } else {
        struct stat old {};
        if (::stat(QFile::encodeName(target).constData(), &old) == 0)
            mode = old.st_mode & 07777;
    }
    TemporaryFile temporary;
    if (const int error = temporary.create(target, mode ? *mode & 0777 : 0666))
        return WholeFileFailure {WholeFileFailure::Open, systemText(error)};
    const int fd = temporary.handle();
    // The umask may have taken bits the new file is to have (and a mode may
    // hold bits open() does not set); the file never has more than asked for.
    if (mode) {
        struct stat created {};
        if (::fstat(fd, &created) != 0)
            return WholeFileFailure {WholeFileFailure::Open, systemText(errno)};
        if ((created.st_mode & 07777) != *mode && ::fchmod(fd, *mode) != 0)
            return WholeFileFailure {WholeFileFailure::Open, systemText(errno)};
    }

    {
        // Unbuffered: every write reaches the system at once, so a full disk
        // shows in the result of the write that hit it, not in a later flush.
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            return WholeFileFailure {WholeFileFailure::Open, file.errorString()};
        const qint64 size = content.size();
        qint64 done = 0;
        while (done < size) {
            const qint64 written = options.write ? options.write(file, content.constData() + done, size - done)
                                                : file.write(content.constData() + done, size - done);
            if (written <= 0 || written > size - done) {
                return WholeFileFailure {WholeFileFailure::Write,
                    failureText(file,
                        QStringLiteral("only %1 of %2 bytes could be written (is the disk full?)").arg(done).arg(size))};
            }
            done += written; // a short write is followed by another, which reports the cause
        }
        if (!file.flush() || file.error() != QFileDevice::NoError)
            return WholeFileFailure {WholeFileFailure::Write, failureText(file, QStringLiteral("the data could not be flushed"))};
    }

    // The one sync of a replacement. It comes before the rename, so the name
    // never points at data that is not yet on the disk, and it is this one
    // (not one inside a library's commit, which ignores the result) because
    // space some file systems allocate only now, and late write errors, show
    // up in its result: the old file then stays. A second sync after it would
    // only double the time a slow disk holds the caller.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return WholeFileFailure {WholeFileFailure::Write, systemText(errno)};
    if (const int error = temporary.closeHandle())
        return WholeFileFailure {WholeFileFailure::Write, systemText(error)};
    if (const int error = temporary.renameOver(target))
        return WholeFileFailure {WholeFileFailure::Commit, systemText(error)};
    return std::nullopt;
}

} // namespace orvane
