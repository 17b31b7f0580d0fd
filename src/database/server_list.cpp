/*
 * Reads, writes and checks the registered server list kept in the registry file, and keeps server
 * passwords. Entries are numbered from 1 under a count. ReadServerEntries returns them with blanks
 * stripped. LoadServers turns them into a sorted, length-limited list, and SaveServers rewrites
 * the whole section from such a list. Passwords live in a secret store under a key derived from
 * the name. A password typed during this run is held in a process-wide table, preferred over the
 * stored one, and later either written to the store or dropped.
 */
#include "database/server_list.h"

#include "platform/secret_store.h"

#include <QHash>

#include <algorithm>

namespace orvane {

// Trims every character with a code of 32 or less from both ends, control characters as well as
// spaces; inner ones stay, so "\t my srv \n" becomes "my srv".
QString StripBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Uppercases only a to z; other letters, such as accented ones, are left as they are, so
// comparisons built on this ignore case for ASCII alone.
QString UpperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

bool SameTextAscii(const QString& a, const QString& b)
{
    return UpperAscii(a) == UpperAscii(b);
}

namespace {

// Reads entry `n` with every field stripped but not shortened; LoadServers applies the length
// limits.
RegisteredServer ReadEntry(const RegistryIniFile& registry, int n)
{
    namespace k = server_list_keys;
    const options::At at {.entry = n};
    return RegisteredServer {
        StripBlanks(registry.Read(k::Name, at)),
        StripBlanks(registry.Read(k::IP, at)),
        StripBlanks(registry.Read(k::Host, at)),
        StripBlanks(registry.Read(k::Location, at)),
        StripBlanks(registry.Read(k::Port, at)),
        StripBlanks(registry.Read(k::User, at)),
    };
}

} // namespace

QList<RegisteredServer> ReadServerEntries(const RegistryIniFile& registry)
{
    // One read scope covers the count, the scan of entry numbers and every entry read.
    const RegistryIniFile::ReadScope once(registry);
    const int count = registry.Read(server_list_keys::NumServers);
    // A count beyond the last entry present only adds empty entries: stop at
    // that entry, so that a damaged count costs nothing.
    int last = 0;
    // Example: a count of 10 with entries 1, 2 and 5 present gives last 5, so entries 1 to 5 come
    // back, 3 and 4 with empty fields; entries numbered above the count are never read.
    for (const int n : registry.Numbers(setting_catalogue::ServerEntry)) {
        if (n > last && n <= count)
            last = n;
    }
    QList<RegisteredServer> entries;
    for (int n = 1; n <= last; ++n)
        entries.append(ReadEntry(registry, n));
    return entries;
}

QList<RegisteredServer> LoadServers(const RegistryIniFile& registry)
{
    QList<RegisteredServer> records;
    for (const RegisteredServer& e : ReadServerEntries(registry)) {
        // Entries without a name, such as gaps in the numbering, are dropped here, though
        // ReadServerEntries returns them.
        if (e.Name.isEmpty())
            continue;
        records.append(RegisteredServer {e.Name.left(serverlist::NameSize), e.IP.left(serverlist::IPSize),
            e.Host.left(serverlist::HostSize), e.Location.left(serverlist::LocationSize),
            e.Port.left(serverlist::PortSize), e.User.left(serverlist::UserSize)});
    }
    // A stable, case-sensitive sort by name: entries with equal names keep their order from the
    // file.
    std::stable_sort(records.begin(), records.end(),
        [](const RegisteredServer& a, const RegisteredServer& b) { return a.Name.compare(b.Name) < 0; });
    return records;
}

void SaveServers(RegistryIniFile& registry, const QList<RegisteredServer>& records)
{
    RegistryIniFile::UpdateScope scope(registry);
    namespace k = server_list_keys;
    // The whole section is erased first so that no entry beyond the new count survives; entries
    // are renumbered from 1 in list order.
    registry.Erase(setting_catalogue::Servers);
    registry.Write(k::NumServers, int(records.size()));
    int n = 0;
    for (const RegisteredServer& r : records) {
        const options::At at {.entry = ++n};
        registry.Write(k::Name, r.Name, at);
        registry.Write(k::IP, r.IP, at);
        registry.Write(k::Host, r.Host, at);
        registry.Write(k::Location, r.Location, at);
        // The account values only where the entry sets them: an entry
        // without them reads exactly as before.
        if (!r.Port.isEmpty())
            registry.Write(k::Port, r.Port, at);
        if (!r.User.isEmpty())
            registry.Write(k::User, r.User, at);
    }
}

bool ServerNameExists(const RegistryIniFile& registry, const QString& name)
{
    // Compares stripped and ASCII-uppercased names, so " Main " matches an entry named "MAIN".
    const QString wanted = UpperAscii(StripBlanks(name));
    for (const RegisteredServer& e : ReadServerEntries(registry)) {
        if (UpperAscii(e.Name) == wanted)
            return true;
    }
    return false;
}

bool IsValidIPAddress(const QString& s)
{
    if (s.isEmpty() || s.size() > 15 || s.front() == QLatin1Char('.'))
        return false;
    int stops = 0;
    int groupValue = 0;
    int groupDigits = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('.')) {
            ++stops;
            groupValue = 0;
            groupDigits = 0;
            if (i + 1 >= s.size() || !(s.at(i + 1) >= QLatin1Char('0') && s.at(i + 1) <= QLatin1Char('9')))
                return false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            groupValue = groupValue * 10 + (c.unicode() - '0');
            if (++groupDigits > 3 || groupValue > 255)
                return false;
        } else {
            return false;
        }
    }
    return stops == 3;
}

int ServerPortNumber(const RegisteredServer& server)
{
    bool ok = false;
    // A port that is not a base-10 number, or lies outside 1 to 65535, gives 0.
    const int port = server.Port.toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

bool IsValidServerPort(const QString& port)
{
    // An empty port is accepted, and SaveServers then writes no Port. Otherwise only digits pass,
    // so a sign or blank is refused before the range check.
    if (port.isEmpty())
        return true;
    for (const QChar c : port)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return ServerPortNumber(RegisteredServer {{}, {}, {}, {}, port, {}}) != 0;
}

namespace {

// Names may hold any character, value names of the store may not: the key
// is the name as the list compares it, in hexadecimal.
QString PasswordKey(const QString& name)
{
    // Example: " ab " strips and uppercases to "AB", whose UTF-8 bytes in hex give the key
    // "N4142"; names that differ only in ASCII case or outer blanks share one password.
    return QStringLiteral("N") + QString::fromLatin1(UpperAscii(StripBlanks(name)).toUtf8().toHex());
}

} // namespace

namespace {

// The typed passwords of the running program, by secret store and entry.
QHash<QString, QString>& typedPasswords()
{
    // One table for the whole process, kept only in memory, so typed passwords last only for this
    // run.
    static QHash<QString, QString> typed;
    return typed;
}

QString typedKey(const RegistryIniFile& registry, const QString& name)
{
    // The store's file name and the name's key, separated by a newline, so registries with
    // different secret stores keep separate typed passwords for the same server name.
    return SecretStore(registry).FileName() + QLatin1Char('\n') + PasswordKey(name);
}

} // namespace

QString ReadServerPassword(const RegistryIniFile& registry, const QString& name)
{
    // A password typed in this run wins over the stored one.
    if (const std::optional<QString> typed = TypedServerPassword(registry, name))
        return *typed;
    return StoredServerPassword(registry, name);
}

QString StoredServerPassword(const RegistryIniFile& registry, const QString& name)
{
    return SecretStore(registry).Read(serverlist::PasswordSection, PasswordKey(name));
}

void SetTypedServerPassword(const RegistryIniFile& registry, const QString& name, const QString& password)
{
    typedPasswords().insert(typedKey(registry, name), password);
}

std::optional<QString> TypedServerPassword(const RegistryIniFile& registry, const QString& name)
{
    const auto& typed = typedPasswords();
    const auto it = typed.constFind(typedKey(registry, name));
    return it == typed.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void KeepTypedServerPassword(const RegistryIniFile& registry, const QString& name)
{
    // Writes only when a typed password exists; WriteServerPassword then drops it from the table.
    if (const std::optional<QString> typed = TypedServerPassword(registry, name))
        WriteServerPassword(registry, name, *typed);
}

void DropTypedServerPassword(const RegistryIniFile& registry, const QString& name)
{
    typedPasswords().remove(typedKey(registry, name));
}

void WriteServerPassword(const RegistryIniFile& registry, const QString& name, const QString& password)
{
    SecretStore store(registry);
    // An empty password removes the stored one, if there is one, instead of storing an empty
    // value.
    if (password.isEmpty()) {
        if (store.Contains(serverlist::PasswordSection, PasswordKey(name)))
            store.Remove(serverlist::PasswordSection, PasswordKey(name));
    } else {
        store.Write(serverlist::PasswordSection, PasswordKey(name), password);
    }
    // Stored: the typed one is not needed any more (a store that failed
    // leaves it as the one to try).
    DropTypedServerPassword(registry, name);
}

QString ReadChosenServer(const RegistryIniFile& registry)
{
    return registry.Read(server_list_keys::ChosenServer);
}

void WriteChosenServer(RegistryIniFile& registry, const QString& name)
{
    // Skips the write when the key exists and already holds this name; a missing key is always
    // written.
    if (registry.Exists(server_list_keys::ChosenServer) && ReadChosenServer(registry) == name)
        return;
    registry.Write(server_list_keys::ChosenServer, name);
}

} // namespace orvane
