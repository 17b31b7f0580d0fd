#pragma once
// The data dictionary of one meet database table: its fields in order, its
// indexes in order (index 0 is always the sequential access index, in record
// order), its default index, its references to other tables, the
// auto-increment seed and step and the block size of its data file.
//
// A dictionary is built step by step (fields, then indexes, the default index
// and the references) and then validated. Every step that is given an invalid
// or repeated name, or a key field or source that names no field, throws
// DictionaryError; so does validate(). A dictionary is a plain value: copies
// are independent (they share only the probe, if any).
#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace orvane {

// A dictionary step failed, or a finished dictionary is not valid.
class DictionaryError : public AppError {
public:
    using AppError::AppError;
};

// The field types of the meet database.
enum class FieldType {
    Boolean, // true or false
    Int8, // signed 8-bit integer
    Int16, // signed 16-bit integer
    Int32, // signed 32-bit integer
    Word32, // unsigned 32-bit integer
    AutoInc, // 32-bit number the engine assigns when a row is inserted without one
    Single, // 4-byte floating point
    Currency, // fixed point with 4 decimals
    Date, // calendar date
    Time, // time of day
    DateTime, // date and time of day
    ShortString, // text of at most `units` single-byte characters (1 to 255)
    NullString, // zero-terminated text of at most `units` single-byte characters
    Blob, // binary large object
    BlobMemo, // large text
};

// "Boolean", "Int8", ... (for messages and listings).
QString FieldTypeName(FieldType type);
// The units a field of this type normally carries: the digit count of numeric
// types, 16 for Currency, 0 for the rest (text types carry their length).
int StandardUnits(FieldType type);
bool IsTextType(FieldType type);

// How an index treats equal keys.
enum class Duplicates {
    Unique, // no two rows with equal keys, nulls included
    UniqueIgnoreNulls, // equal keys refused unless the key holds a null
    AllowDups, // equal keys allowed
};

// "Unique", "Unique (ignore nulls)", "Allow Dups".
QString DuplicatesText(Duplicates duplicates);

// How a key field compares text.
enum class KeyCase {
    Standard, // the standard key field of the field's type (text: case counts)
    IgnoreCase, // extended text key, ignoring case
    IgnoreCasePlain, // plain text key, ignoring case
    CaseKept, // extended text key with case kept
};

// The actions of a reference.
enum class RefAction {
    TargetRequired, // a row of this table needs a matching row of the target table
    CascadeModify, // a change of the source fields is carried into the matching target rows
    BlockDelete, // a row cannot be deleted while matching target rows exist
    CascadeDelete, // deleting a row deletes the matching target rows
};

QString RefActionText(RefAction action);

inline constexpr bool Required = true;
inline constexpr std::uint32_t DefaultBlockSize = 4096;

// Names and descriptions the database engine gives its generated keys.
inline const QString PrimaryKeyIndex = QStringLiteral("$SQL$PRIMARYKEY$INDEX#0");
inline const QString SqlGeneratedKey = QStringLiteral("SQL generated key");
inline const QString SequentialAccessIndex = QStringLiteral("Sequential Access Index");

struct FieldDesc {
    QString name;
    QString description; // always empty in the meet database
    FieldType type = FieldType::Int32;
    int units = 0;
    int decimals = 0; // 4 for Currency, 0 otherwise
    bool required = false;
};

struct KeyField {
    KeyField(const char* f, KeyCase c = KeyCase::Standard)
        : field(QString::fromLatin1(f))
        , keyCase(c)
    {
    }
    KeyField(const QString& f, KeyCase c = KeyCase::Standard)
        : field(f)
        , keyCase(c)
    {
    }
    QString field;
    KeyCase keyCase = KeyCase::Standard;
    bool ignoresCase() const { return keyCase == KeyCase::IgnoreCase || keyCase == KeyCase::IgnoreCasePlain; }
    bool operator==(const KeyField&) const = default;
};

struct IndexDesc {
    QString name;
    Duplicates duplicates = Duplicates::AllowDups;
    QString description;
    std::vector<KeyField> keyFields; // empty for the sequential access index
    bool sequentialAccess = false; // true only for index 0
};

struct ActionDesc {
    ActionDesc(RefAction a, bool m = true)
        : action(a)
        , marked(m)
    {
    }
    RefAction action;
    // The mark the engine's SQL layer puts on the parts of a reference it
    // created for a REFERENCES clause. Carried, not acted on.
    bool marked = true;
    bool operator==(const ActionDesc&) const = default;
};

// An action without the SQL mark.
inline ActionDesc Unmarked(RefAction action)
{
    return ActionDesc(action, false);
}

struct ReferenceDesc {
    QStringList sources; // fields of this table, in key order
    bool sourcesMarked = true; // the SQL mark on every source
    QString targetTable; // the other table
    QString targetIndex; // the index of the other table that finds matching rows
    std::vector<ActionDesc> actions;
    bool has(RefAction action) const;
};

// Watches the dictionaries made with it, so that a test can fail a table
// builder part-way and check that no dictionary is left behind: it counts the
// live ones (copies included) and can make one building step fail, as an
// engine error would. It must outlive those dictionaries and serves one thread.
class DictionaryProbe {
public:
    DictionaryProbe() = default;
    DictionaryProbe(const DictionaryProbe&) = delete;
    DictionaryProbe& operator=(const DictionaryProbe&) = delete;

    // The `n`-th building step from now on (1 = the next one) of the
    // dictionaries made with this probe fails with a DictionaryError.
    // 0 switches that off.
    void failAt(int n) { countdown_ = n < 0 ? 0 : n; }
    // How many dictionaries made with this probe, or copied from one, exist.
    int live() const { return live_; }

private:
    friend class DataDictionary;
    void step();

    int countdown_ = 0;
    int live_ = 0;
};

class DataDictionary {
public:
    // A new dictionary: 4 KB blocks, auto-increment seed 1 step 1, and index 0,
    // the sequential access index. `probe`, when given, watches it and its copies.
    DataDictionary()
        : DataDictionary(nullptr)
    {
    }
    explicit DataDictionary(DictionaryProbe* probe);

    void setBlockSize(std::uint32_t bytes);
    std::uint32_t blockSize() const { return blockSize_; }

    // Seed and step of the table's auto-increment field (1 and 1 unless set).
    void setAutoIncrement(std::uint32_t seed, std::uint32_t step);
    std::uint32_t autoIncSeed() const { return autoIncSeed_; }
    std::uint32_t autoIncStep() const { return autoIncStep_; }
    bool hasAdvancedAutoInc() const { return advancedAutoInc_; }

    // Appends a field. Decimals follow the type (4 for Currency).
    void addField(const QString& name, FieldType type, int units, bool required = false);

    // Appends an index with its key fields in order (each naming a field).
    void addIndex(const QString& name, std::initializer_list<KeyField> keyFields, Duplicates duplicates,
        const QString& description = {});
    void addIndex(const QString& name, const std::vector<KeyField>& keyFields, Duplicates duplicates,
        const QString& description = {});

    // Selects the default index by name.
    void setDefaultIndex(const QString& name);

    // Appends a reference from `sources` (fields of this table) to the
    // table `targetTable` through its index `targetIndex`.
    void addReference(const QStringList& sources, const QString& targetTable, const QString& targetIndex,
        std::initializer_list<ActionDesc> actions);
    void addReference(const QStringList& sources, const QString& targetTable, const QString& targetIndex,
        const std::vector<ActionDesc>& actions);

    // Checks the finished dictionary; throws DictionaryError naming the fault.
    void validate() const;

    const std::vector<FieldDesc>& fields() const { return fields_; }
    // All indexes, index 0 (the sequential access index) first.
    const std::vector<IndexDesc>& indexes() const { return indexes_; }
    const std::vector<ReferenceDesc>& references() const { return references_; }
    // Empty when no default index is set.
    const QString& defaultIndex() const { return defaultIndex_; }

    // Look-ups by name (names compare without regard to case); -1 / null when absent.
    int fieldNumber(const QString& name) const;
    const FieldDesc* field(const QString& name) const;
    int indexNumber(const QString& name) const;
    const IndexDesc* index(const QString& name) const;

private:
    void step() const; // one building step (the probe may fail it)

    // Ties a dictionary and each of its copies to the probe, which counts them.
    class ProbeLink {
    public:
        explicit ProbeLink(DictionaryProbe* probe);
        ProbeLink(const ProbeLink& other);
        ProbeLink& operator=(const ProbeLink& other);
        ~ProbeLink();
        DictionaryProbe* probe() const { return probe_; }

    private:
        DictionaryProbe* probe_;
    };

    ProbeLink probe_;
    std::uint32_t blockSize_ = DefaultBlockSize;
    std::uint32_t autoIncSeed_ = 1;
    std::uint32_t autoIncStep_ = 1;
    bool advancedAutoInc_ = false;
    std::vector<FieldDesc> fields_;
    std::vector<IndexDesc> indexes_;
    QString defaultIndex_;
    std::vector<ReferenceDesc> references_;
};

// A plain-text listing of a dictionary, one line per field, index and
// reference, for by-hand checks and comparisons:
//   F|<name>|<type>|<units>|R (required) or empty
//   I|<name>|<key field>[~ic|~icp|~ck],...|<duplicates>|<description>
//   R|<source>,...|<target table>|<target index>|<action>[ (unmarked)], ...
// plus a header line with the block size, auto-increment seed and step and
// the default index. Index 0 is not listed.
QStringList DescribeDictionary(const DataDictionary& dictionary);

} // namespace orvane
