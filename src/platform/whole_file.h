#pragma once
// Replacing a file whole or not at all.
//
// Every file the program rewrites (the output text and XML files, the
// settings files and the password store) goes through ReplaceFileWhole: the
// new content is written to a temporary file beside the old one, every write
// is checked, the data is flushed and synced once, and only then is the
// temporary file renamed over the old one. A full disk, a quota or an I/O
// error leaves the old file exactly as it was and is reported; a short file
// never takes its place. (Qt's QSaveFile is not used: its commit() can succeed
// after a buffered write ran out of space, and it syncs a second time while
// ignoring that sync's result.) A name that is a symbolic link keeps the link;
// the file it points to is replaced.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

namespace orvane {

struct WholeFileFailure {
    enum Stage {
        Open, // the temporary file could not be created
        Write, // writing, flushing or syncing the content failed
        Commit, // the temporary file could not take the old one's place
    };
    Stage stage;
    QString reason; // the system's text
};

// Hands bytes to the file; returns the number of bytes written or -1, as
// QIODevice::write does.
using WholeFileWriteFunction = std::function<qint64(QFileDevice& file, const char* data, qint64 size)>;

struct WholeFileOptions {
    // Permissions of the new file; without them it keeps those of the file it
    // replaces (or the usual ones for a new file).
    std::optional<QFileDevice::Permissions> permissions;
    // The one place where the content is handed to the file; empty for the
    // plain write. Tests give one that makes writes fail part-way.
    WholeFileWriteFunction write;
};

// Replaces the file at `path` with `content`. Nothing when the new file is in
// place; otherwise what failed, with the old file (or its absence) unchanged.
std::optional<WholeFileFailure> ReplaceFileWhole(
    const QString& path, const QByteArray& content, const WholeFileOptions& options = {});

} // namespace orvane
