/*
 * Keeps secrets in an owner-only file beside a settings file, with the same base name and the
 * suffix .secret, in the INI layout IniFile handles. Each read opens the file fresh, and a missing
 * or unreadable file gives an empty answer instead of an error. Each write makes sure the file
 * exists with owner-only mode before IniFile rewrites it, and sets that mode again afterwards.
 */
#include "platform/secret_store.h"

#include "platform/errors.h"
#include "platform/registry_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

SecretStore::SecretStore(const RegistryIniFile& settings)
    : fileName_(FileNameFor(settings.FileName()))
{
}

SecretStore SecretStore::FromFile(const QString& filePath)
{
    SecretStore store;
    store.fileName_ = filePath;
    return store;
}

QString SecretStore::FileNameFor(const QString& settingsFileName)
{
    const QFileInfo info(settingsFileName);
    // ".../Halvorn/Tallyra.conf" gives ".../Halvorn/Tallyra.secret"; only the last suffix is
    // replaced.
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".secret"));
}

void SecretStore::CheckReadable() const
{
    IniFile::FromFile(fileName_).CheckReadable();
}

// Returns an empty string when the file is missing or readable, or a message saying what is wrong
// with it.
QString SecretStore::Problem() const
{
    const QFileInfo info(fileName_);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("The password file %1 is a folder, not a file.").arg(fileName_);
    try {
        CheckReadable();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

bool SecretStore::Contains(const QString& section, const QString& name) const
{
    // A missing file answers false without parsing anything.
    if (!QFile::exists(fileName_))
        return false;
    try {
        return IniFile::FromFile(fileName_).ValueExists(section, name);
    } catch (const FileError&) {
        return false;
    }
}

QString SecretStore::Read(const QString& section, const QString& name) const
{
    if (!QFile::exists(fileName_))
        return {};
    try {
        return IniFile::FromFile(fileName_).ReadString(section, name);
    } catch (const FileError&) {
        return {};
    }
}

void SecretStore::MakeOwnerOnly() const
{
    const QFileInfo info(fileName_);
    if (!QDir().mkpath(info.absolutePath()))
        throw FileError(QStringLiteral("Cannot create the settings folder %1").arg(info.absolutePath()), fileName_);
    // Created owner-only from the first byte; the rewrite below keeps the
    // mode of the file it replaces, so its temporary copy is owner-only too.
    const QByteArray path = QFile::encodeName(fileName_);
    // O_NOFOLLOW refuses a symbolic link at this name. Without O_TRUNC, an existing file keeps its
    // contents.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    // The creation mode applies only to a new file, so fchmod also tightens a file that already
    // existed.
    if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw FileError(QStringLiteral("Cannot write the settings file %1").arg(fileName_), fileName_);
    }
    ::close(fd);
}

void SecretStore::Write(const QString& section, const QString& name, const QString& value)
{
    MakeOwnerOnly();
    IniFile file = IniFile::FromFile(fileName_);
    file.SetWriteFunction(write_);
    file.WriteString(section, name, value);
    // Run again after the rewrite so that the file now at this name ends owner-only as well.
    MakeOwnerOnly();
}

void SecretStore::Remove(const QString& section, const QString& name)
{
    MakeOwnerOnly();
    IniFile file = IniFile::FromFile(fileName_);
    file.SetWriteFunction(write_);
    file.DeleteKey(section, name);
    MakeOwnerOnly();
}

} // namespace orvane
