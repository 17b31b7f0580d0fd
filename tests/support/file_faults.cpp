/*
 * Test helpers that make file writes fail. WritesFailAfter gives the whole-file writer a write
 * function that passes bytes to the real file until a byte budget is spent. SmallFilesystem mounts
 * a tmpfs of a given size on a temporary folder, can fill it with page-sized files, and unmounts
 * it when destroyed.
 */
#include "support/file_faults.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace orvane::test {

WritesFailAfter::WritesFailAfter(qint64 bytes)
    : left_(bytes)
{
}

WholeFileWriteFunction WritesFailAfter::function()
{
    // Example with left_ 10 and two writes of 6 bytes: the first writes 6 and leaves 4, the second
    // writes only 4, and any later write returns -1. attempted_ still counts all 12 requested
    // bytes.
    return [this](QFileDevice& file, const char* data, qint64 size) -> qint64 {
        attempted_ += size;
        const qint64 n = qMin(size, left_);
        if (n <= 0)
            return -1;
        // The bytes that fit really reach the file, as on a full disk.
        const qint64 written = file.write(data, n);
        if (written > 0)
            left_ -= written;
        return written;
    };
}

WholeFileOptions WritesFailAfter::options()
{
    WholeFileOptions options;
    options.write = function();
    return options;
}

SmallFilesystem::SmallFilesystem(qint64 bytes, bool readOnly)
{
    if (!dir_.isValid()) {
        reason_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    const QByteArray target = QFile::encodeName(dir_.path());
    // On failure mounted_ stays false, so the destructor unmounts nothing and fill() returns
    // false.
    if (::mount("tmpfs", target.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) != 0) {
        reason_ = QStringLiteral("cannot mount a small tmpfs here (%1); the injected-writer tests cover this")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallFilesystem::~SmallFilesystem()
{
    if (!mounted_)
        return;
    const QByteArray target = QFile::encodeName(dir_.path());
    if (::umount(target.constData()) != 0)
        ::umount2(target.constData(), MNT_DETACH); // still busy: gone once released
}

bool SmallFilesystem::fill(int freePages)
{
    if (!mounted_)
        return false;
    const QByteArray page(PageSize, 'f');
    int count = 0;
    // Stops at the first file that cannot be created or fully written, and removes that partial
    // file. This leaves count equal to the number of full filler pages.
    for (;; ++count) {
        QFile filler(filePath(QStringLiteral("filler%1").arg(count)));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            break;
        if (filler.write(page) != page.size()) {
            filler.close();
            filler.remove();
            break;
        }
    }
    if (count < freePages)
        return false;
    // Removes the newest fillers. For example, with count 5 and freePages 2, it removes filler4
    // and filler3.
    for (int i = 0; i < freePages; ++i)
        QFile::remove(filePath(QStringLiteral("filler%1").arg(count - 1 - i)));
    return true;
}

} // namespace orvane::test
