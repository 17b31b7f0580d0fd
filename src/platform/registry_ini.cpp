#include "platform/registry_ini.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

namespace orvane {

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool NeedsQuotes(const QString& value)
{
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

QString Unquote(const QString& quoted)
{
    QString out;
    const QString body = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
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
            bool ok = false;
            const QString hex = body.mid(i + 1, 2);
            const int code = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2) {
                out += QChar(code);
                i += 2;
            } else {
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

RegistryIniFile::RegistryIniFile(const QString& keyPath)
    : fileName_(FileNameForKey(keyPath))
{
}

RegistryIniFile RegistryIniFile::FromFile(const QString& filePath)
{
    RegistryIniFile f;
    f.fileName_ = filePath;
    return f;
}

QString RegistryIniFile::FileNameForKey(const QString& keyPath)
{
    QStringList parts = NormalizeSection(keyPath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && SameName(parts.front(), QStringLiteral("Software")))
        parts.removeFirst();
    if (parts.isEmpty())
        parts << QStringLiteral("Orvane");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".conf");
}

QString RegistryIniFile::NormalizeSection(const QString& section)
{
    const QStringList parts = section.trimmed().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

QList<RegistryIniFile::Section> RegistryIniFile::Load() const
{
    QList<Section> sections;
    sections.append(Section {}); // the key's own values
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            throw FileError(
                QStringLiteral("Cannot read the settings file %1: %2").arg(fileName_, file.errorString()), fileName_);
        return sections;
    }
    const QString text = QString::fromUtf8(file.readAll());
    Section* current = &sections.front();
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = NormalizeSection(line.mid(1, line.size() - 2));
            current = nullptr;
            for (Section& s : sections) {
                if (SameName(s.name, name))
                    current = &s;
            }
            if (!current) {
                sections.append(Section {name, {}});
                current = &sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = Unquote(value);
        bool replaced = false;
        for (Value& v : current->values) {
            if (SameName(v.name, name)) {
                v.text = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.append(Value {name, value});
    }
    return sections;
}

void RegistryIniFile::Store(const QList<Section>& sections)
{
    QString text;
    for (const Section& s : sections) {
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
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("Cannot write the settings file %1: %2").arg(fileName_, file.errorString()), fileName_);
    // Settings can hold account details: keep them to their owner.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(
            QStringLiteral("Cannot write the settings file %1: %2").arg(fileName_, file.errorString()), fileName_);
}

QList<RegistryIniFile::Section> RegistryIniFile::Current() const
{
    return pending_ ? pendingSections_ : Load();
}

void RegistryIniFile::Change(QList<Section> sections)
{
    if (updateDepth_ > 0) {
        pendingSections_ = std::move(sections);
        dirty_ = true;
        return;
    }
    Store(sections);
}

const RegistryIniFile::Value* RegistryIniFile::FindValue(
    const QList<Section>& sections, const QString& section, const QString& name)
{
    const QString wanted = NormalizeSection(section);
    for (const Section& s : sections) {
        if (!SameName(s.name, wanted))
            continue;
        for (const Value& v : s.values) {
            if (SameName(v.name, name))
                return &v;
        }
    }
    return nullptr;
}

QString RegistryIniFile::ReadString(const QString& section, const QString& name, const QString& defaultValue) const
{
    const QList<Section> sections = Current();
    const Value* v = FindValue(sections, section, name);
    return v ? v->text : defaultValue;
}

int RegistryIniFile::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    const QList<Section> sections = Current();
    const Value* v = FindValue(sections, section, name);
    if (!v)
        return defaultValue;
    bool ok = false;
    const int value = v->text.trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool RegistryIniFile::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

bool RegistryIniFile::SectionExists(const QString& section) const
{
    const QString wanted = NormalizeSection(section);
    const QList<Section> sections = Current();
    for (const Section& s : sections) {
        if (InSection(s.name, wanted) && (!s.name.isEmpty() || !s.values.isEmpty()))
            return true;
    }
    return false;
}

bool RegistryIniFile::ValueExists(const QString& section, const QString& name) const
{
    return FindValue(Current(), section, name) != nullptr;
}

QStringList RegistryIniFile::ReadSection(const QString& section) const
{
    const QString wanted = NormalizeSection(section);
    QStringList names;
    for (const Section& s : Current()) {
        if (SameName(s.name, wanted)) {
            for (const Value& v : s.values)
                names << v.name;
        }
    }
    return names;
}

void RegistryIniFile::WriteString(const QString& section, const QString& name, const QString& value)
{
    const QString wanted = NormalizeSection(section);
    QList<Section> sections = Current();
    Section* target = nullptr;
    for (Section& s : sections) {
        if (SameName(s.name, wanted))
            target = &s;
    }
    if (!target) {
        sections.append(Section {wanted, {}});
        target = &sections.back();
    }
    bool replaced = false;
    for (Value& v : target->values) {
        if (SameName(v.name, name)) {
            v.text = value;
            replaced = true;
        }
    }
    if (!replaced)
        target->values.append(Value {name, value});
    Change(std::move(sections));
}

void RegistryIniFile::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}

void RegistryIniFile::WriteBool(const QString& section, const QString& name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void RegistryIniFile::DeleteKey(const QString& section, const QString& name)
{
    const QString wanted = NormalizeSection(section);
    QList<Section> sections = Current();
    bool changed = false;
    for (Section& s : sections) {
        if (SameName(s.name, wanted))
            changed |= s.values.removeIf([&](const Value& v) { return SameName(v.name, name); }) > 0;
    }
    if (changed)
        Change(std::move(sections));
}

void RegistryIniFile::EraseSection(const QString& section)
{
    const QString wanted = NormalizeSection(section);
    QList<Section> sections = Current();
    bool changed = false;
    for (qsizetype i = sections.size() - 1; i >= 0; --i) {
        if (!InSection(sections[i].name, wanted))
            continue;
        if (sections[i].name.isEmpty()) {
            changed |= !sections[i].values.isEmpty();
            sections[i].values.clear(); // the key's own values; the key stays
        } else {
            sections.removeAt(i);
            changed = true;
        }
    }
    if (changed)
        Change(std::move(sections));
}

RegistryIniFile::UpdateScope::UpdateScope(RegistryIniFile& file)
    : file_(file)
{
    if (file_.updateDepth_++ == 0) {
        file_.pendingSections_ = file_.Load();
        file_.pending_ = true;
        file_.dirty_ = false;
    }
}

RegistryIniFile::UpdateScope::~UpdateScope() noexcept(false)
{
    if (--file_.updateDepth_ > 0)
        return;
    QList<Section> sections = std::move(file_.pendingSections_);
    file_.pendingSections_.clear();
    file_.pending_ = false;
    // An exception already on its way out wins; the changes are dropped then.
    if (file_.dirty_ && std::uncaught_exceptions() == 0)
        file_.Store(sections);
}

} // namespace orvane
