#include "display/output_file.h"

#include "platform/errors.h"

#include <QSaveFile>
#include <exception>

namespace orvane {

void ReplaceOutputFile(const QString& path, const QByteArray& content)
{
    if (path.isEmpty())
        throw FileError(QStringLiteral("No output file name has been chosen"), path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()), path);
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason), path);
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Cannot replace file \"%1\". %2").arg(path, file.errorString()), path);
}

bool AttemptRepeatedly(int attempts, const std::function<void()>& attempt)
{
    for (int i = 0; i < attempts; ++i) {
        try {
            attempt();
            return true;
        } catch (const std::exception&) {
            // Counts as a failed attempt; the next one starts at once.
        }
    }
    return false;
}

} // namespace orvane
