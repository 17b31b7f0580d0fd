#pragma once
// Replacing an output file that other programs read while it is rewritten:
// the new content goes to a temporary file beside it, which is then renamed
// over the old one, so a reader sees the old file or the new one, never a
// half-written one.
#include <QByteArray>
#include <QString>
#include <functional>

namespace orvane {

// Replaces the file at `path` with `content`, whole or not at all. Throws
// FileError when the file cannot be written (no name, missing folder, no
// permission, a full disk); the old file then stays as it was.
void ReplaceOutputFile(const QString& path, const QByteArray& content);

// Runs `attempt` until it returns without throwing, at most `attempts` times
// back to back. True when one attempt succeeded; the errors are discarded.
bool AttemptRepeatedly(int attempts, const std::function<void()>& attempt);

} // namespace orvane
