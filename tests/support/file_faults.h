#pragma once
// Faults of the file system for tests of the writers that replace files.
//
// WritesFailAfter is a write function for the careful writer
// (ReplaceFileWhole, through WholeFileOptions::write or a file object's
// SetWriteFunction) that behaves as on a disk with a given number of bytes
// left: writes go through until that many bytes have been written, the write
// that crosses the limit is short, and every later one fails. It works
// everywhere.
//
// SmallFilesystem mounts a tmpfs of a few kilobytes for the test (as root; it
// reports why when mounting is not permitted, and the test skips) and can
// fill it up, so the real system says "No space left on device".
#include "platform/whole_file.h"

#include <QString>
#include <QTemporaryDir>

namespace orvane::test {

class WritesFailAfter {
public:
    explicit WritesFailAfter(qint64 bytes);
    WritesFailAfter(const WritesFailAfter&) = delete;
    WritesFailAfter& operator=(const WritesFailAfter&) = delete;
    // The write function; it refers to this object, which must outlive its use.
    WholeFileWriteFunction function();
    // Options with this write function.
    WholeFileOptions options();
    // Bytes the writer tried to write so far.
    qint64 attempted() const { return attempted_; }

private:
    qint64 left_;
    qint64 attempted_ = 0;
};

class SmallFilesystem {
public:
    static constexpr qint64 PageSize = 4096; // tmpfs hands out space by pages

    // Mounts a tmpfs of `bytes` (read-only with `readOnly`).
    explicit SmallFilesystem(qint64 bytes, bool readOnly = false);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    // Why it is not mounted.
    const QString& reason() const { return reason_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Fills the file system with filler files until nothing is left, then
    // frees `freePages` pages again. False when it could not be filled.
    bool fill(int freePages);

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

} // namespace orvane::test
