#pragma once
// Replacing an output file that other programs read while it is rewritten:
// the new content goes to a temporary file beside it, which is then renamed
// over the old one, so a reader sees the old file or the new one, never a
// half-written one.
#include <QByteArray>
#include <QString>

namespace orvane {

// Replaces the file at `path` with `content`. Throws FileError when the file
// cannot be written (no name, missing folder, no permission); the old file
// then stays as it was.
void ReplaceOutputFile(const QString& path, const QByteArray& content);

} // namespace orvane
