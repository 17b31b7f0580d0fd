#pragma once
// Passwords of the current user, kept apart from the settings file.
//
// The settings file of a key (e.g. Halvorn/Orvane.conf) is meant to be read
// and edited by people; a password must not sit there in the clear. Each key
// therefore has a second file beside it, <base>.secret (Halvorn/Orvane.secret),
// readable and writable by its owner only (mode 0600). It has the same layout
// as the settings file: sections and values, names matched without regard
// to case.
#include "platform/whole_file.h"

#include <QString>

namespace orvane {

class RegistryIniFile;

class SecretStore {
public:
    // The store that belongs to the settings file of `settings`.
    explicit SecretStore(const RegistryIniFile& settings);
    // The store kept in `filePath` directly.
    static SecretStore FromFile(const QString& filePath);

    // <folder of the settings file>/<its base name>.secret
    static QString FileNameFor(const QString& settingsFileName);
    const QString& FileName() const { return fileName_; }
    // How the file is handed its bytes when it is rewritten (empty: the plain
    // write).
    void SetWriteFunction(WholeFileWriteFunction write) { write_ = std::move(write); }

    // Reads the file: throws FileError when it exists but cannot be read.
    void CheckReadable() const;
    // What is wrong with the file, in words for the operator (a folder in
    // its place, a file that cannot be read); empty when it can be read or
    // does not exist.
    QString Problem() const;
    // A file that cannot be read holds nothing here: a program that needs no
    // password goes on (Problem says why a password is missing).
    bool Contains(const QString& section, const QString& name) const;
    QString Read(const QString& section, const QString& name) const;
    // Writes the value; the file is (re)made owner-only before and after.
    // Failures raise FileError.
    void Write(const QString& section, const QString& name, const QString& value);
    // Removes the value; failures raise FileError.
    void Remove(const QString& section, const QString& name);

private:
    SecretStore() = default;
    void MakeOwnerOnly() const;

    QString fileName_;
    WholeFileWriteFunction write_;
};

} // namespace orvane
