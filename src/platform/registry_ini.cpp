/*
 * Reads and writes one registry-style INI file. Load parses the whole file into Contents, which
 * holds the sections in file order and indexes them by case-folded name; Store turns Contents back
 * into text and replaces the file whole. Every read goes through Current, which prefers the
 * pending contents of an open UpdateScope, then the snapshot of a ReadScope, then a fresh Load.
 * Every change goes through Modify, which edits the pending contents inside a scope or otherwise
 * loads, edits and stores at once. RegistryIniFile turns catalogue keys into section and value
 * names and forwards to these string-named calls.
 */
#include "platform/registry_ini.h"

#include "platform/errors.h"
#include "platform/log_categories.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

// Used where names are compared one by one; lookups through an index use NameKey instead.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The form under which names that match without regard to case are one.
QString NameKey(const QString& name)
{
    return name.toCaseFolded();
}

// Only C0 controls and DEL count here; characters above 0x7F are written as they are.
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// A value is quoted when Load could not give it back bare. Load trims both ends, so "  a" is
// quoted. Load unquotes a value that both begins and ends with a double quote, so a leading quote
// forces quoting. A control character such as a newline would break the line.
bool NeedsQuotes(const QString& value)
{
    // An empty value is written as "name=" and loads back as the empty string.
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('"'))
        return true;
    for (QChar c : value) {
        if (IsControl(c))
            return true;
    }
    return false;
}

// Backslash and double quote are escaped so that Unquote gives back the same text. Other control
// characters become \x and two lowercase hex digits, e.g. 0x1B becomes \x1b.
QString Quote(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (IsControl(c))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Expects a string that begins and ends with a double quote and has at least two characters; Load
// checks this before calling.
QString Unquote(const QString& quoted)
{
    QString out;
    const QString body = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= body.size()) {
            out += c;
            continue;
        }
        const QChar e = body[++i];
        switch (e.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x': {
            // Exactly two hex digits, no sign: one character 0x00..0xFF.
            const int high = i + 2 < body.size() ? HexDigit(body[i + 1]) : -1;
            // The low digit is read only when the high one is valid; the bound check above already
            // covers both positions.
            const int low = high >= 0 ? HexDigit(body[i + 2]) : -1;
            if (low >= 0) {
                // "\x1b" gives high 1 and low 11, so the character 0x1B; i then skips past both
                // digits.
                out += QChar(char16_t(high * 16 + low));
                i += 2;
            } else {
                // A bad escape such as "\xZ" drops the backslash, keeps the x, and reads Z
                // normally on the next pass.
                out += e;
            }
            break;
        }
        default:
            out += e; // \\ and \" and anything unknown: the character itself
        }
    }
    return out;
}

// Both names must already be normalized. An empty section holds every section. "Servers" holds
// "Servers" and "servers\Server3" but not "ServersOld", because the character after the prefix
// must be a backslash.
bool InSection(const QString& candidate, const QString& section)
{
    if (section.isEmpty())
        return true;
    if (SameName(candidate, section))
        return true;
    return candidate.size() > section.size() && candidate.at(section.size()) == QLatin1Char('\\')
        && SameName(candidate.left(section.size()), section);
}

} // namespace

IniFile::IniFile(const QString& keyPath)
    : fileName_(FileNameForKey(keyPath))
{
}

// The file path is used as given, with no key-to-path mapping.
IniFile IniFile::FromFile(const QString& filePath)
{
    IniFile f;
    f.fileName_ = filePath;
    return f;
}

// "Software\Halvorn\Tallyra" splits to Software, Halvorn, Tallyra. Software is dropped, which
// gives <config>/Halvorn/Tallyra.conf. An empty path, or "Software" alone, gives
// <config>/Orvane.conf.
QString IniFile::FileNameForKey(const QString& keyPath)
{
    QStringList parts = NormalizeSection(keyPath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // Only a leading Software part is dropped, matched without regard to case.
    if (!parts.isEmpty() && SameName(parts.front(), QStringLiteral("Software")))
        parts.removeFirst();
    if (parts.isEmpty())
        parts << QStringLiteral("Orvane");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".conf");
}

QString IniFile::NormalizeSection(const QString& section)
{
    const QStringList parts = section.trimmed().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

// The unnamed root section always sits at position 0. Load starts its values there, and
// EraseSection relies on it being front; it is never removed.
IniFile::Contents::Contents()
{
    sections.append(Section {}); // the key's own values
    index.insert(QString(), 0);
}

const IniFile::Section* IniFile::Contents::Find(const QString& normalizedName) const
{
    const auto it = index.constFind(NameKey(normalizedName));
    return it == index.constEnd() ? nullptr : &sections[*it];
}

// The first spelling of a name is kept; a later lookup in another case returns the same section.
IniFile::Section& IniFile::Contents::Obtain(const QString& normalizedName)
{
    const QString key = NameKey(normalizedName);
    if (const auto it = index.constFind(key); it != index.constEnd())
        return sections[*it];
    // The index holds positions, so removing sections needs Reindex afterwards.
    index.insert(key, sections.size());
    sections.append(Section {normalizedName, {}});
    return sections.back();
}

void IniFile::Contents::Reindex()
{
    index.clear();
    for (qsizetype i = 0; i < sections.size(); ++i)
        index.insert(NameKey(sections[i].name), i);
}

// A missing file gives contents holding only the empty root section, with no error. A file that
// exists but cannot be opened raises FileError.
IniFile::Contents IniFile::Load() const
{
    Contents contents;
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            throw FileError(
                QStringLiteral("Cannot read the settings file %1: %2").arg(fileName_, file.errorString()), fileName_);
        return contents;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // One pass over the file, each name looked up by hash: the time grows
    // with the size of the file, however many sections and values it holds.
    qsizetype current = 0;
    // Keyed by section position, which stays valid because no section is removed while loading.
    QHash<qsizetype, QHash<QString, qsizetype>> valueIndex; // section -> value key -> position
    // A trailing carriage return is removed by trimmed, so files with CRLF line ends parse the
    // same way.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Only whole lines are comments; a semicolon inside a value stays part of the value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // Repeated headers, in any case, merge into the first section of that name. "[]" or "[ ]"
        // normalizes to the empty name, so the values after it go to the root.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = NormalizeSection(line.mid(1, line.size() - 2).toString());
            contents.Obtain(name);
            current = contents.index.value(NameKey(name));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or nothing before it is ignored. The value may itself contain '=',
        // since only the first one splits the line.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed().toString();
        QString value = line.mid(eq + 1).trimmed().toString();
        // A lone double quote is too short to unquote and stays as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = Unquote(value);
        QList<Value>& values = contents.sections[current].values;
        QHash<QString, qsizetype>& positions = valueIndex[current];
        const QString key = NameKey(name);
        if (const auto it = positions.constFind(key); it != positions.constEnd()) {
            values[*it].text = value; // a later line of the same name wins
        } else {
            positions.insert(key, values.size());
            values.append(Value {name, value});
        }
    }
    return contents;
}

// Loads only for the exception it may raise; the contents are discarded.
void IniFile::CheckReadable() const
{
    Load();
}

// The root values come first with no header. Every named section gets a header even when it has no
// values, and a blank line separates it from the text before it.
void IniFile::Store(const Contents& contents)
{
    QString text;
    for (const Section& s : contents.sections) {
        if (!s.name.isEmpty()) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        }
        for (const Value& v : s.values)
            text += v.name + QLatin1Char('=') + (NeedsQuotes(v.text) ? Quote(v.text) : v.text) + QLatin1Char('\n');
    }

    const QFileInfo info(fileName_);
    if (!QDir().mkpath(info.absolutePath()))
        throw FileError(QStringLiteral("Cannot create the settings folder %1").arg(info.absolutePath()), fileName_);
    // Settings can hold account details: keep them to their owner.
    WholeFileOptions options;
    options.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // An empty write function means the plain write.
    options.write = write_;
    // A returned failure carries the reason that goes into the FileError.
    if (const auto failure = ReplaceFileWhole(fileName_, text.toUtf8(), options))
        throw FileError(QStringLiteral("Cannot write the settings file %1: %2").arg(fileName_, failure->reason), fileName_);
    // Refreshes the snapshot so that reads in an open ReadScope see this change.
    if (readDepth_ > 0)
        readContents_ = contents; // what is in the file now
}

// Returns a copy, so every read call pays for one copy of the contents.
IniFile::Contents IniFile::Current() const
{
    if (pending_)
        return pendingContents_;
    if (readDepth_ > 0 && readContents_)
        return *readContents_;
    return Load();
}

void IniFile::Modify(const std::function<bool(Contents&)>& edit)
{
    if (updateDepth_ > 0) {
        // In place: a scope of many changes costs one change each.
        dirty_ |= edit(pendingContents_);
        return;
    }
    Contents contents = Load(); // a change starts from the file as it is now
    // An edit that reports no change leaves the file untouched.
    if (edit(contents))
        Store(contents);
}

// Scans the section's values in order and returns the first match; Load keeps one value per
// case-folded name.
const IniFile::Value* IniFile::FindValue(
    const Contents& contents, const QString& section, const QString& name)
{
    const Section* s = contents.Find(NormalizeSection(section));
    if (!s)
        return nullptr;
    for (const Value& v : s->values) {
        if (SameName(v.name, name))
            return &v;
    }
    return nullptr;
}

// A value stored as empty is returned as empty, not as the default.
QString IniFile::ReadString(const QString& section, const QString& name, const QString& defaultValue) const
{
    const Contents contents = Current();
    const Value* v = FindValue(contents, section, name);
    return v ? v->text : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    const Contents contents = Current();
    const Value* v = FindValue(contents, section, name);
    if (!v)
        return defaultValue;
    bool ok = false;
    // Only decimal digits with an optional sign are accepted: "0x10", "12abc" or a number beyond
    // int reads as the default.
    const int value = v->text.trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

// The text is parsed as a 64-bit number so that values beyond int are still compared with the
// limits. With limits 1..10 and Nearest, "0" gives 1, and a string of twenty digits gives 10.
// "abc" gives the default with no warning.
int IniFile::ReadIntegerInRange(
    const QString& section, const QString& name, int defaultValue, int min, int max, OutOfRange outside) const
{
    const Contents contents = Current();
    const Value* v = FindValue(contents, section, name);
    if (!v)
        return defaultValue;
    const QString text = v->text.trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    bool below = false;
    if (ok) {
        if (number >= min && number <= max)
            return int(number);
        // Fails when the number has more digits than a 64-bit integer holds.
        below = number < min;
    } else {
        // Digits too many for any integer type are out of range too.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(text).hasMatch())
            return defaultValue;
        // The sign decides the side: too many digits after '-' counts as below min.
        below = text.startsWith(QLatin1Char('-'));
    }
    // The warning is written only for numbers outside the range, never for missing or non-number
    // values.
    const int used = outside == OutOfRange::Default ? defaultValue : below ? min : max;
    qCWarning(lcSettings).noquote() << QStringLiteral("%1: [%2] %3=%4 is outside %5..%6; %7 is used instead")
                                           .arg(fileName_, NormalizeSection(section), name, text)
                                           .arg(min)
                                           .arg(max)
                                           .arg(used);
    return used;
}

// "2" reads as true; "yes" or "true" is no integer, so it reads as the default.
bool IniFile::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

// A named section counts even with no values, so "Servers" exists when only "Servers\Server3" is
// in the file. The root section counts only when it holds values.
bool IniFile::SectionExists(const QString& section) const
{
    const QString wanted = NormalizeSection(section);
    const Contents contents = Current();
    for (const Section& s : contents.sections) {
        if (InSection(s.name, wanted) && (!s.name.isEmpty() || !s.values.isEmpty()))
            return true;
    }
    return false;
}

bool IniFile::ValueExists(const QString& section, const QString& name) const
{
    return FindValue(Current(), section, name) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    const Contents contents = Current();
    QStringList names;
    if (const Section* s = contents.Find(NormalizeSection(section))) {
        for (const Value& v : s->values)
            names << v.name;
    }
    return names;
}

// Under "Servers", the sections "Servers\Server1\Ports" and "servers\Server1" both give "Server1",
// listed once with its first spelling.
QStringList IniFile::ReadSubKeys(const QString& section) const
{
    const QString wanted = NormalizeSection(section);
    const Contents contents = Current();
    QStringList names;
    QSet<QString> seen;
    for (const Section& s : contents.sections) {
        // The root section and the section asked for are not subkeys of it.
        if (s.name.isEmpty() || SameName(s.name, wanted) || !InSection(s.name, wanted))
            continue;
        // Skips the parent name and its backslash, or nothing when listing from the root.
        const qsizetype start = wanted.isEmpty() ? 0 : wanted.size() + 1;
        const QString child = s.name.mid(start).section(QLatin1Char('\\'), 0, 0);
        if (!seen.contains(NameKey(child))) {
            seen.insert(NameKey(child));
            names << child;
        }
    }
    return names;
}

// The section is created if missing. Every value with a matching name gets the new text, and the
// file's spelling of the name is kept. The edit always reports a change, so the file is rewritten
// even when the text is the same.
void IniFile::WriteString(const QString& section, const QString& name, const QString& value)
{
    const QString wanted = NormalizeSection(section);
    Modify([&](Contents& contents) {
        Section& target = contents.Obtain(wanted);
        bool replaced = false;
        for (Value& v : target.values) {
            if (SameName(v.name, name)) {
                v.text = value;
                replaced = true;
            }
        }
        if (!replaced)
            target.values.append(Value {name, value});
        return true;
    });
}

void IniFile::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes every value of that name. The section stays in the file even if it becomes empty.
void IniFile::DeleteKey(const QString& section, const QString& name)
{
    const QString key = NameKey(NormalizeSection(section));
    Modify([&](Contents& contents) {
        const auto it = contents.index.constFind(key);
        // A missing section or no matching value reports no change, so the file is not rewritten.
        return it != contents.index.constEnd()
            && contents.sections[*it].values.removeIf([&](const Value& v) { return SameName(v.name, name); }) > 0;
    });
}

// With an empty name, every root value is cleared and every named section is removed.
void IniFile::EraseSection(const QString& section)
{
    const QString wanted = NormalizeSection(section);
    Modify([&](Contents& contents) {
        bool changed = false;
        Section& root = contents.sections.front(); // the key's own values; the key stays
        if (wanted.isEmpty() && !root.values.isEmpty()) {
            root.values.clear();
            changed = true;
        }
        // Removes the section and every section below it; the empty-name check keeps the root.
        if (contents.sections.removeIf(
                [&](const Section& s) { return !s.name.isEmpty() && InSection(s.name, wanted); })
            > 0) {
            // Removal shifts positions, so the index must be rebuilt.
            contents.Reindex();
            changed = true;
        }
        return changed;
    });
}

// Only the outermost scope takes a snapshot, and it goes through Current, so inside an UpdateScope
// it copies the pending contents. Nested scopes share that snapshot.
IniFile::ReadScope::ReadScope(const IniFile& file)
    : file_(file)
{
    if (file_.readDepth_ == 0)
        file_.readContents_ = file_.Current();
    ++file_.readDepth_;
}

IniFile::ReadScope::~ReadScope()
{
    // After the outermost scope ends, the next read loads the file again.
    if (--file_.readDepth_ == 0)
        file_.readContents_.reset();
}

// Only the outermost scope loads the file; nested scopes just count. Changes inside them edit the
// same pending contents.
IniFile::UpdateScope::UpdateScope(IniFile& file)
    : file_(file)
{
    if (file_.updateDepth_++ == 0) {
        file_.pendingContents_ = file_.Load();
        file_.pending_ = true;
        file_.dirty_ = false;
    }
}

// The destructor can throw, because Store raises FileError.
IniFile::UpdateScope::~UpdateScope() noexcept(false)
{
    if (--file_.updateDepth_ > 0)
        return;
    // The scope state is reset before Store, so the object is back outside a scope even if the
    // write throws.
    Contents contents = std::move(file_.pendingContents_);
    file_.pendingContents_ = Contents();
    file_.pending_ = false;
    // An exception already on its way out wins; the changes are dropped then.
    if (file_.dirty_ && std::uncaught_exceptions() == 0)
        file_.Store(contents);
}

// ---- The program's settings ----------------------------------------------------

namespace {

// Q_ASSERT checks that an entry number is given exactly when the section is numbered.
QString SectionName(const options::Key& key, const options::At& at)
{
    Q_ASSERT(key.section && (at.entry > 0) == key.section->numbered);
    return key.section->numbered ? key.section->Name(at.entry) : key.section->Name();
}

// key.numbers is 0, 1 or 2 and picks how many of at.first and at.second go into the name.
QString ValueName(const options::Key& key, const options::At& at)
{
    Q_ASSERT((at.first > 0) == (key.numbers >= 1) && (at.second > 0) == (key.numbers == 2));
    switch (key.numbers) {
    case 1:
        return key.Name(at.first);
    case 2:
        return key.Name(at.first, at.second);
    default:
        return key.Name();
    }
}

} // namespace

RegistryIniFile RegistryIniFile::FromFile(const QString& filePath)
{
    RegistryIniFile f;
    // Only the IniFile part is replaced; RegistryIniFile adds no state of its own.
    static_cast<IniFile&>(f) = IniFile::FromFile(filePath);
    return f;
}

QString RegistryIniFile::Read(const options::TextKey& key, options::At at) const
{
    return ReadString(SectionName(key, at), ValueName(key, at), key.DefaultText());
}

int RegistryIniFile::Read(const options::IntegerKey& key, options::At at) const
{
    const QString section = SectionName(key, at);
    const QString name = ValueName(key, at);
    // An entry with no limits reads like any plain integer.
    if (!key.Limited())
        return ReadInteger(section, name, key.number);
    // A quiet entry applies the same limits without the log warning. With limits 1..10 and
    // Nearest, 15 gives 10. A non-number still reads as the default through ReadInteger.
    if (key.quiet) {
        const int v = ReadInteger(section, name, key.number);
        if (v >= key.min && v <= key.max)
            return v;
        return key.outside == options::Outside::Default ? key.number : std::clamp(v, key.min, key.max);
    }
    return ReadIntegerInRange(section, name, key.number, key.min, key.max,
        key.outside == options::Outside::Default ? OutOfRange::Default : OutOfRange::Nearest);
}

bool RegistryIniFile::Read(const options::BoolKey& key, options::At at) const
{
    return ReadBool(SectionName(key, at), ValueName(key, at), key.DefaultBool());
}

bool RegistryIniFile::Exists(const options::Key& key, options::At at) const
{
    return ValueExists(SectionName(key, at), ValueName(key, at));
}

void RegistryIniFile::Write(const options::TextKey& key, const QString& value, options::At at)
{
    WriteString(SectionName(key, at), ValueName(key, at), value);
}

void RegistryIniFile::Write(const options::IntegerKey& key, int value, options::At at)
{
    WriteInteger(SectionName(key, at), ValueName(key, at), value);
}

void RegistryIniFile::Write(const options::BoolKey& key, bool value, options::At at)
{
    WriteBool(SectionName(key, at), ValueName(key, at), value);
}

void RegistryIniFile::Delete(const options::Key& key, options::At at)
{
    DeleteKey(SectionName(key, at), ValueName(key, at));
}

bool RegistryIniFile::Exists(const setting_catalogue::Section& section) const
{
    return SectionExists(section.Name());
}

void RegistryIniFile::Erase(const setting_catalogue::Section& section)
{
    EraseSection(section.Name());
}

// For "Servers\Server" the parent is "Servers" and the prefix "Server". The subkeys "Server3",
// "Server12" and "ServerX" give 3 and 12.
QList<int> RegistryIniFile::Numbers(const setting_catalogue::Section& numbered) const
{
    const QString path = numbered.Name();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    const QString parent = slash < 0 ? QString() : path.left(slash);
    const QString prefix = path.mid(slash + 1); // "Server"
    QList<int> numbers;
    // With no backslash the parent is empty, and the subkeys of the root are searched.
    for (const QString& key : ReadSubKeys(parent)) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // "Server3" and "Server03" are different subkeys but both give 3.
        const int n = key.mid(prefix.size()).toInt(&ok, 10);
        if (ok)
            numbers << n;
    }
    return numbers;
}

} // namespace orvane
