/*
 * Builds and checks a table's data dictionary: block size, auto-increment settings, fields,
 * indexes and references are added one call at a time, and each call rejects bad input at once
 * with DictionaryError. validate then re-checks the whole set. The constructor places the
 * sequential access index first, and validate requires that it stays there, so described indexes
 * start at position 1. Each call that adds or sets something first calls step, which lets an
 * attached DictionaryProbe throw after a set number of steps, and ProbeLink counts the links that
 * point at a probe. DescribeDictionary renders the result as pipe-separated lines, one line each
 * for the header, every field, every index after the first, and every reference.
 */
#include "database/dictionary.h"

#include <QSet>

namespace orvane {

namespace {

// Wraps a name in double quotes for error messages.
QString describeName(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(name);
}

// Names are compared the way the engine does: without regard to case.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Rejects blank or whitespace-only names, names longer than 128 UTF-16 units, and any character
// below 32 or above 126. For example, "Heat-1" passes, while a name holding a tab fails on the
// tab.
void checkName(const QString& what, const QString& name)
{
    if (name.trimmed().isEmpty())
        throw DictionaryError(QStringLiteral("%1 without a name").arg(what));
    if (name.size() > 128)
        throw DictionaryError(QStringLiteral("%1 name %2 is too long").arg(what, describeName(name)));
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() > 126)
            throw DictionaryError(
                QStringLiteral("%1 name %2 holds a character outside printable ASCII").arg(what, describeName(name)));
    }
}

} // namespace

QString FieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Int8:
        return QStringLiteral("Int8");
    case FieldType::Int16:
        return QStringLiteral("Int16");
    case FieldType::Int32:
        return QStringLiteral("Int32");
    case FieldType::Word32:
        return QStringLiteral("Word32");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    case FieldType::Single:
        return QStringLiteral("Single");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::ShortString:
        return QStringLiteral("ShortString");
    case FieldType::NullString:
        return QStringLiteral("NullString");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::BlobMemo:
        return QStringLiteral("BlobMemo");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("?");
}

// Gives a fixed unit count to each integer type and to Currency, and 0 to every other type,
// including the text types, whose units are the length passed to addField.
int StandardUnits(FieldType type)
{
    switch (type) {
    case FieldType::Int8:
        return 3;
    case FieldType::Int16:
        return 5;
    case FieldType::Int32:
    case FieldType::Word32:
    case FieldType::AutoInc:
        return 10;
    case FieldType::Currency:
        return 16;
    default:
        return 0;
    }
}

bool IsTextType(FieldType type)
{
    return type == FieldType::ShortString || type == FieldType::NullString;
}

QString DuplicatesText(Duplicates duplicates)
{
    switch (duplicates) {
    case Duplicates::Unique:
        return QStringLiteral("Unique");
    case Duplicates::UniqueIgnoreNulls:
        return QStringLiteral("Unique (ignore nulls)");
    case Duplicates::AllowDups:
        return QStringLiteral("Allow Dups");
    }
    return QStringLiteral("?");
}

QString RefActionText(RefAction action)
{
    switch (action) {
    case RefAction::TargetRequired:
        return QStringLiteral("target required");
    case RefAction::CascadeModify:
        return QStringLiteral("cascade modify");
    case RefAction::BlockDelete:
        return QStringLiteral("block delete");
    case RefAction::CascadeDelete:
        return QStringLiteral("cascade delete");
    }
    return QStringLiteral("?");
}

bool ReferenceDesc::has(RefAction action) const
{
    for (const ActionDesc& a : actions) {
        if (a.action == action)
            return true;
    }
    return false;
}

void DictionaryProbe::step()
{
    // A countdown of 0 means the probe is disarmed. Otherwise each step decrements it, and the
    // step that brings it to 0 throws: a countdown of 3 lets two steps pass and fails the third.
    // After that the countdown stays at 0, so later steps pass.
    if (countdown_ > 0 && --countdown_ == 0)
        throw DictionaryError(QStringLiteral("injected dictionary failure"));
}

// live_ counts the links that point at the probe. Each construction and each copy of a link raises
// it, and each destruction lowers it.
DataDictionary::ProbeLink::ProbeLink(DictionaryProbe* probe)
    : probe_(probe)
{
    if (probe_)
        ++probe_->live_;
}

DataDictionary::ProbeLink::ProbeLink(const ProbeLink& other)
    : ProbeLink(other.probe_)
{
}

DataDictionary::ProbeLink& DataDictionary::ProbeLink::operator=(const ProbeLink& other)
{
    // When both links already share the probe, nothing changes, so self-assignment leaves the
    // count as it was.
    if (probe_ != other.probe_) {
        if (probe_)
            --probe_->live_;
        probe_ = other.probe_;
        if (probe_)
            ++probe_->live_;
    }
    return *this;
}

DataDictionary::ProbeLink::~ProbeLink()
{
    if (probe_)
        --probe_->live_;
}

void DataDictionary::step() const
{
    if (DictionaryProbe* probe = probe_.probe())
        probe->step();
}

DataDictionary::DataDictionary(DictionaryProbe* probe)
    : probe_(probe)
{
    // The sequential access index gets no key fields; validate exempts position 0 from the
    // key-field rule.
    IndexDesc sequential;
    sequential.name = SequentialAccessIndex;
    sequential.duplicates = Duplicates::Unique;
    sequential.sequentialAccess = true;
    indexes_.push_back(sequential);
}

void DataDictionary::setBlockSize(std::uint32_t bytes)
{
    step();
    // bytes & (bytes - 1) is zero only for powers of two, so exactly 4096, 8192, 16384, 32768 and
    // 65536 pass.
    if (bytes < 4096 || bytes > 65536 || (bytes & (bytes - 1)) != 0)
        throw DictionaryError(QStringLiteral("block size %1 is not a power of two from 4096 to 65536").arg(bytes));
    blockSize_ = bytes;
}

void DataDictionary::setAutoIncrement(std::uint32_t seed, std::uint32_t step_)
{
    step();
    // A step of 0 is refused. Any accepted pair marks the dictionary as using advanced
    // auto-increment settings.
    if (step_ == 0)
        throw DictionaryError(QStringLiteral("auto-increment step 0"));
    autoIncSeed_ = seed;
    autoIncStep_ = step_;
    advancedAutoInc_ = true;
}

void DataDictionary::addField(const QString& name, FieldType type, int units, bool required)
{
    step();
    checkName(QStringLiteral("field"), name);
    // fieldNumber compares without regard to case, so "meetid" counts as a second definition of
    // "MeetID".
    if (fieldNumber(name) >= 0)
        throw DictionaryError(QStringLiteral("field %1 is defined twice").arg(describeName(name)));
    if (type == FieldType::ShortString && (units < 1 || units > 255))
        throw DictionaryError(QStringLiteral("text field %1 has length %2 (1 to 255 allowed)").arg(name).arg(units));
    if (type == FieldType::NullString && (units < 1 || units > 8192))
        throw DictionaryError(QStringLiteral("text field %1 has length %2 (1 to 8192 allowed)").arg(name).arg(units));
    // This check comes after the text length ranges, so for the other types it is the only bound
    // on units, and 0 is accepted.
    if (units < 0)
        throw DictionaryError(QStringLiteral("field %1 has negative units").arg(name));
    FieldDesc f;
    f.name = name;
    f.type = type;
    f.units = units;
    // Currency fields always get four decimals; every other type gets none.
    f.decimals = type == FieldType::Currency ? 4 : 0;
    f.required = required;
    fields_.push_back(f);
}

void DataDictionary::addIndex(
    const QString& name, std::initializer_list<KeyField> keyFields, Duplicates duplicates, const QString& description)
{
    // Forwards to the vector overload, so both forms run the same checks.
    addIndex(name, std::vector<KeyField>(keyFields), duplicates, description);
}

void DataDictionary::addIndex(
    const QString& name, const std::vector<KeyField>& keyFields, Duplicates duplicates, const QString& description)
{
    step();
    checkName(QStringLiteral("index"), name);
    if (indexNumber(name) >= 0)
        throw DictionaryError(QStringLiteral("index %1 is defined twice").arg(describeName(name)));
    IndexDesc index;
    index.name = name;
    index.duplicates = duplicates;
    index.description = description;
    for (const KeyField& k : keyFields) {
        // One step runs for each key field, so a probe can fail partway through an index. Because
        // the index is appended only at the end, a throw here or below leaves indexes_ unchanged.
        step();
        const FieldDesc* f = field(k.field);
        if (!f)
            throw DictionaryError(QStringLiteral("index %1 names the key field %2, which is no field")
                                      .arg(describeName(name), describeName(k.field)));
        // A key case other than Standard is allowed only on ShortString and NullString fields.
        if (k.keyCase != KeyCase::Standard && !IsTextType(f->type))
            throw DictionaryError(QStringLiteral("index %1: text key on the non-text field %2")
                                      .arg(describeName(name), describeName(k.field)));
        if (f->type == FieldType::Blob || f->type == FieldType::BlobMemo)
            throw DictionaryError(QStringLiteral("index %1: the blob field %2 cannot be a key")
                                      .arg(describeName(name), describeName(k.field)));
        for (const KeyField& earlier : index.keyFields) {
            if (sameName(earlier.field, k.field))
                throw DictionaryError(QStringLiteral("index %1 names the key field %2 twice")
                                          .arg(describeName(name), describeName(k.field)));
        }
        // Stores the field's defined spelling, so a key given as "meetid" is kept as "MeetID".
        index.keyFields.push_back(KeyField(f->name, k.keyCase));
    }
    // Checked after the loop, so an empty key list fails only once every named key field has been
    // checked.
    if (index.keyFields.empty())
        throw DictionaryError(QStringLiteral("index %1 has no key fields").arg(describeName(name)));
    indexes_.push_back(index);
}

void DataDictionary::setDefaultIndex(const QString& name)
{
    step();
    const IndexDesc* i = index(name);
    if (!i)
        throw DictionaryError(QStringLiteral("the default index %1 does not exist").arg(describeName(name)));
    // Stores the index's own spelling, not the spelling of the name passed in.
    defaultIndex_ = i->name;
}

void DataDictionary::addReference(const QStringList& sources, const QString& targetTable, const QString& targetIndex,
    std::initializer_list<ActionDesc> actions)
{
    addReference(sources, targetTable, targetIndex, std::vector<ActionDesc>(actions));
}

void DataDictionary::addReference(const QStringList& sources, const QString& targetTable, const QString& targetIndex,
    const std::vector<ActionDesc>& actions)
{
    step();
    // Only the names of the target table and index are checked here; whether they exist is not
    // checked.
    checkName(QStringLiteral("referenced table"), targetTable);
    checkName(QStringLiteral("referenced index"), targetIndex);
    ReferenceDesc r;
    r.targetTable = targetTable;
    r.targetIndex = targetIndex;
    for (const QString& s : sources) {
        step();
        const FieldDesc* f = field(s);
        if (!f)
            throw DictionaryError(QStringLiteral("the reference to %1 has the source %2, which is no field")
                                      .arg(describeName(targetTable), describeName(s)));
        // Sources are compared without regard to case, and the field's defined spelling is stored.
        if (r.sources.contains(f->name, Qt::CaseInsensitive))
            throw DictionaryError(QStringLiteral("the reference to %1 names the source %2 twice")
                                      .arg(describeName(targetTable), describeName(s)));
        r.sources.append(f->name);
    }
    for (const ActionDesc& a : actions) {
        step();
        // Each action may appear once per reference.
        if (r.has(a.action))
            throw DictionaryError(QStringLiteral("the reference to %1 holds the action \"%2\" twice")
                                      .arg(describeName(targetTable), RefActionText(a.action)));
        r.actions.push_back(a);
    }
    references_.push_back(r);
}

// Also enforces rules that no single add call can enforce: at least one field, at most one AutoInc
// field, the sequential access index at position 0, and no reference that both blocks and cascades
// deletes.
void DataDictionary::validate() const
{
    step();
    QSet<QString> names;
    int autoIncs = 0;
    for (const FieldDesc& f : fields_) {
        checkName(QStringLiteral("field"), f.name);
        // checkName has already limited names to printable ASCII, so toLower matches the
        // case-insensitive comparison of sameName.
        if (names.contains(f.name.toLower()))
            throw DictionaryError(QStringLiteral("field %1 is defined twice").arg(describeName(f.name)));
        names.insert(f.name.toLower());
        if (f.type == FieldType::AutoInc)
            ++autoIncs;
    }
    if (fields_.empty())
        throw DictionaryError(QStringLiteral("the dictionary has no fields"));
    if (autoIncs > 1)
        throw DictionaryError(QStringLiteral("the dictionary has %1 auto-increment fields").arg(autoIncs));

    // The set is cleared so that index names are checked only against each other; a field and an
    // index may share a name.
    names.clear();
    if (indexes_.empty() || !indexes_.front().sequentialAccess)
        throw DictionaryError(QStringLiteral("index 0 is not the sequential access index"));
    for (std::size_t i = 0; i < indexes_.size(); ++i) {
        const IndexDesc& index = indexes_[i];
        if (names.contains(index.name.toLower()))
            throw DictionaryError(QStringLiteral("index %1 is defined twice").arg(describeName(index.name)));
        names.insert(index.name.toLower());
        // Position 0 is still in the duplicate check, so no later index may reuse the sequential
        // access index's name.
        if (i == 0)
            continue;
        if (index.keyFields.empty())
            throw DictionaryError(QStringLiteral("index %1 has no key fields").arg(describeName(index.name)));
        for (const KeyField& k : index.keyFields) {
            if (!field(k.field))
                throw DictionaryError(QStringLiteral("index %1 names the key field %2, which is no field")
                                          .arg(describeName(index.name), describeName(k.field)));
        }
    }
    // An empty default index name is allowed.
    if (!defaultIndex_.isEmpty() && !index(defaultIndex_))
        throw DictionaryError(QStringLiteral("the default index %1 does not exist").arg(describeName(defaultIndex_)));

    for (const ReferenceDesc& r : references_) {
        if (r.sources.isEmpty())
            throw DictionaryError(
                QStringLiteral("the reference to %1 has no sources").arg(describeName(r.targetTable)));
        if (r.actions.empty())
            throw DictionaryError(
                QStringLiteral("the reference to %1 has no actions").arg(describeName(r.targetTable)));
        for (const QString& s : r.sources) {
            if (!field(s))
                throw DictionaryError(QStringLiteral("the reference to %1 has the source %2, which is no field")
                                          .arg(describeName(r.targetTable), describeName(s)));
        }
        if (r.has(RefAction::BlockDelete) && r.has(RefAction::CascadeDelete))
            throw DictionaryError(QStringLiteral("the reference to %1 both blocks and cascades deletes")
                                      .arg(describeName(r.targetTable)));
    }
}

// Returns the first match in definition order, or -1 when the name is absent.
int DataDictionary::fieldNumber(const QString& name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name))
            return int(i);
    }
    return -1;
}

const FieldDesc* DataDictionary::field(const QString& name) const
{
    const int n = fieldNumber(name);
    // The pointer points into fields_, and a later addField can reallocate the vector and leave
    // the pointer dangling.
    return n < 0 ? nullptr : &fields_[std::size_t(n)];
}

int DataDictionary::indexNumber(const QString& name) const
{
    for (std::size_t i = 0; i < indexes_.size(); ++i) {
        if (sameName(indexes_[i].name, name))
            return int(i);
    }
    return -1;
}

const IndexDesc* DataDictionary::index(const QString& name) const
{
    const int n = indexNumber(name);
    return n < 0 ? nullptr : &indexes_[std::size_t(n)];
}

// Each field gives a line like F|MeetID|Int32|10|R. A field that is not required leaves the last
// column empty, as in F|MeetID|Int32|10|.
QStringList DescribeDictionary(const DataDictionary& dictionary)
{
    QStringList lines;
    lines << QStringLiteral("D|block %1|autoinc %2/%3|default %4")
                 .arg(dictionary.blockSize())
                 .arg(dictionary.autoIncSeed())
                 .arg(dictionary.autoIncStep())
                 .arg(dictionary.defaultIndex());
    for (const FieldDesc& f : dictionary.fields()) {
        lines << QStringLiteral("F|%1|%2|%3|%4")
                     .arg(f.name, FieldTypeName(f.type))
                     .arg(f.units)
                     .arg(f.required ? QStringLiteral("R") : QString());
    }
    // Starts at 1, so the sequential access index is never described.
    for (std::size_t i = 1; i < dictionary.indexes().size(); ++i) {
        const IndexDesc& index = dictionary.indexes()[i];
        QStringList keys;
        for (const KeyField& k : index.keyFields) {
            // The suffix is chosen by the underlying value of the KeyCase, so this table must
            // follow the enumerator order and cover every enumerator.
            static const char* const suffix[] = {"", "~ic", "~icp", "~ck"};
            keys << k.field + QLatin1String(suffix[int(k.keyCase)]);
        }
        lines << QStringLiteral("I|%1|%2|%3|%4")
                     .arg(index.name, keys.join(QLatin1Char(',')), DuplicatesText(index.duplicates), index.description);
    }
    for (const ReferenceDesc& r : dictionary.references()) {
        QStringList actions;
        for (const ActionDesc& a : r.actions)
            actions << RefActionText(a.action) + (a.marked ? QString() : QStringLiteral(" (unmarked)"));
        lines << QStringLiteral("R|%1|%2|%3|%4")
                     .arg(r.sources.join(QLatin1Char(',')), r.targetTable, r.targetIndex,
                         actions.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace orvane
