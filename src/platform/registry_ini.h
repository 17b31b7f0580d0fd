#pragma once
// Settings of the current user, kept per registry-style key in one INI file.
//
// A key path such as "Software\Halvorn\Tallyra" becomes the file
// <config>/Halvorn/Tallyra.conf (<config> is the user's configuration folder,
// $XDG_CONFIG_HOME or ~/.config). Inside the file each subkey is a section
// named by its path relative to the key ("Servers", "Servers\Server3"); the
// key's own values come before the first section header. Every value is a
// string: integers are written in decimal, Booleans as "1" and "0".
//
// Names of values and subkeys match without regard to case, as registry
// names do: "ComPort" and "COMPort" are one value. Deleting a subkey deletes
// its subkeys too. Every change is written at once, through a temporary file
// that replaces the old one, so a crash never leaves a half-written file.
// Several changes can be grouped with UpdateScope so they land together.
//
// Values that begin or end with blanks, hold control characters or begin with
// a double quote are written quoted with backslash escapes; everything else is
// written as it is, so an operator can read and edit the file.
#include "platform/setting_catalogue.h"
#include "platform/whole_file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvane {

inline const QString FamilyKey = QStringLiteral("Software\\Halvorn\\Tallyra");
inline const QString ProgramKey = QStringLiteral("Software\\Halvorn\\Orvane");

// The file itself, its values named by plain strings: what the settings
// below are kept in, and the layout of the owner-only password store
// (platform/secret_store.h), whose names are made from the servers' names.
// The program's settings go through RegistryIniFile and its catalogue.
class IniFile {
public:
    // Opens the settings of `keyPath` (e.g. FamilyKey) in the user's
    // configuration folder. The file is created at the first write.
    explicit IniFile(const QString& keyPath);

    // Opens the file `filePath` directly.
    static IniFile FromFile(const QString& filePath);

    // The file name that holds a key, e.g. <config>/Halvorn/Tallyra.conf.
    static QString FileNameForKey(const QString& keyPath);

    const QString& FileName() const { return fileName_; }
    // How the file is handed its bytes when it is rewritten (empty: the plain
    // write).
    void SetWriteFunction(WholeFileWriteFunction write) { write_ = std::move(write); }

    // Reading. A missing value reads as `defaultValue`. An integer value that
    // is not a decimal number reads as the default; a Boolean is True for any
    // nonzero integer.
    QString ReadString(const QString& section, const QString& name, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& name, int defaultValue = 0) const;
    bool ReadBool(const QString& section, const QString& name, bool defaultValue = false) const;

    // An integer held to the range [min, max] its dialog allows. A number
    // outside the range reads as the nearest limit (OutOfRange::Nearest) or
    // as `defaultValue` (OutOfRange::Default), and a warning naming the file,
    // the value and what is used instead goes to the log. A value that is not
    // a number reads as `defaultValue`, as with ReadInteger.
    enum class OutOfRange { Nearest, Default };
    int ReadIntegerInRange(const QString& section, const QString& name, int defaultValue, int min, int max,
        OutOfRange outside = OutOfRange::Nearest) const;

    // Reads the file: throws FileError when it exists but cannot be read.
    void CheckReadable() const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& name) const;
    // Names of the values of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // Names of the direct subkeys of a section ("Server1" for the section
    // "Servers\Server1\..." under "Servers"), each once, in file order.
    QStringList ReadSubKeys(const QString& section) const;

    // Writing. Each call rewrites the file (or marks it for the end of the
    // current UpdateScope). Write failures raise FileError.
    void WriteString(const QString& section, const QString& name, const QString& value);
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteBool(const QString& section, const QString& name, bool value);
    // Deletes one value.
    void DeleteKey(const QString& section, const QString& name);
    // Deletes a subkey with all its values and all its subkeys. The empty
    // section name deletes everything.
    void EraseSection(const QString& section);

    // Reads several values from one reading of the file: while a scope is
    // open, every read uses what was read when the outermost scope began (and
    // the changes made through this object since).
    class ReadScope {
    public:
        explicit ReadScope(const IniFile& file);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        const IniFile& file_;
    };

    // Groups changes: the file is written once, when the outermost scope ends.
    class UpdateScope {
    public:
        explicit UpdateScope(IniFile& file);
        ~UpdateScope() noexcept(false);
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        IniFile& file_;
    };

protected:
    IniFile() = default;

private:
    struct Value {
        QString name;
        QString text;
    };
    struct Section {
        QString name; // path relative to the key; empty for the key itself
        QList<Value> values;
    };

    // The parsed file: sections in file order, each name once, and an index
    // of the sections by their case-folded names.
    struct Contents {
        QList<Section> sections;
        QHash<QString, qsizetype> index;

        Contents();
        const Section* Find(const QString& normalizedName) const;
        Section& Obtain(const QString& normalizedName); // appends a missing section
        void Reindex();
    };

    static QString NormalizeSection(const QString& section);
    Contents Load() const;
    void Store(const Contents& contents);
    Contents Current() const;
    // Applies `edit` (true when it changed something) and writes the file,
    // or keeps the change for the end of the current UpdateScope.
    void Modify(const std::function<bool(Contents&)>& edit);
    static const Value* FindValue(const Contents& contents, const QString& section, const QString& name);

    QString fileName_;
    WholeFileWriteFunction write_;
    int updateDepth_ = 0;
    bool pending_ = false; // inside an UpdateScope: pending_ contents are the truth
    bool dirty_ = false;
    Contents pendingContents_;
    mutable int readDepth_ = 0;
    mutable std::optional<Contents> readContents_; // inside a ReadScope
};

// The program's settings in one of its files: every value is read and
// written through its entry of the settings catalogue
// (platform/setting_catalogue.h), which gives its section, name, type,
// default and limits. A value of a numbered section or of a family is
// placed with options::At ({.entry = 3} for "Servers\Server3",
// {.first = side, .second = box} for "Session1_2").
class RegistryIniFile : private IniFile {
public:
    explicit RegistryIniFile(const QString& keyPath)
        : IniFile(keyPath)
    {
    }
    static RegistryIniFile FromFile(const QString& filePath);

    using IniFile::CheckReadable;
    using IniFile::FileName;
    using IniFile::FileNameForKey;
    using IniFile::SetWriteFunction;

    // A missing value reads as the entry's default. An integer that is not a
    // decimal number reads as the default; one outside the entry's limits as
    // its limit or its default, as the entry says (a warning in the log
    // unless the entry is quiet). A Boolean is true for any nonzero integer.
    QString Read(const options::TextKey& key, options::At at = {}) const;
    int Read(const options::IntegerKey& key, options::At at = {}) const;
    bool Read(const options::BoolKey& key, options::At at = {}) const;
    bool Exists(const options::Key& key, options::At at = {}) const;

    // Integers are written in decimal, Booleans as "1" and "0". Write
    // failures raise FileError.
    void Write(const options::TextKey& key, const QString& value, options::At at = {});
    void Write(const options::IntegerKey& key, int value, options::At at = {});
    void Write(const options::BoolKey& key, bool value, options::At at = {});
    void Delete(const options::Key& key, options::At at = {});

    // A section with a value (or a subkey with one).
    bool Exists(const setting_catalogue::Section& section) const;
    // Deletes a section with its values and its subkeys.
    void Erase(const setting_catalogue::Section& section);
    // The numbers of a numbered section's sections in the file, in file order.
    QList<int> Numbers(const setting_catalogue::Section& numbered) const;

    class ReadScope {
    public:
        explicit ReadScope(const RegistryIniFile& file)
            : scope_(file)
        {
        }

    private:
        IniFile::ReadScope scope_;
    };
    class UpdateScope {
    public:
        explicit UpdateScope(RegistryIniFile& file)
            : scope_(file)
        {
        }

    private:
        IniFile::UpdateScope scope_;
    };

private:
    RegistryIniFile() = default;
};

} // namespace orvane
