#pragma once
// The registered server list: the named meet servers the operator can choose
// from, kept in the family key's settings.
//
//   (root)               TallyraServerName  the chosen server's name
//   Servers              NumServers         number of entries
//   Servers\Server<n>    Name, IP, Host, Location   (n = 1 .. NumServers)
//                        Port, User   (only when the entry sets them)
//
// Every reader strips leading and trailing blanks and control characters.
//
// An entry may carry the account of its server: Port and User in the entry,
// the password in the family key's owner-only secret store (Tallyra.secret,
// platform/secret_store.h), never in the settings file. Where the entry
// leaves them out, the program's settings give the port and the MySQL option
// file gives user and password (see database/meet_client.h).
#include "platform/registry_ini.h"
#include "platform/setting_catalogue.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvane {

namespace serverlist {
// Field sizes of the editing table; longer values are cut when stored.
inline constexpr int NameSize = server_list_keys::Name.length;
inline constexpr int IPSize = server_list_keys::IP.length;
inline constexpr int HostSize = server_list_keys::Host.length;
inline constexpr int LocationSize = server_list_keys::Location.length;
inline constexpr int PortSize = server_list_keys::Port.length;
inline constexpr int UserSize = server_list_keys::User.length;
// Section of the secret store that holds the entries' passwords.
inline const QString PasswordSection = QString::fromLatin1(server_list_keys::PasswordSection);
// The fixed choices of Location.
inline const QString LocationLanWan = QStringLiteral("LAN / WAN");
inline const QString LocationLocalPc = QStringLiteral("Local PC");
inline const QString LocationRemote = QStringLiteral("Remote");
} // namespace serverlist

struct RegisteredServer {
    QString Name;
    QString IP;
    QString Host;
    QString Location;
    QString Port {}; // empty: the program's settings give the port
    QString User {}; // empty: the MySQL option file gives the account
    friend bool operator==(const RegisteredServer&, const RegisteredServer&) = default;
};

// Removes leading and trailing characters with codes 0 to 32.
QString StripBlanks(const QString& text);
// Upper-cases the letters a to z only.
QString UpperAscii(const QString& text);
// Equal when compared with the letters a to z taken without regard to case.
bool SameTextAscii(const QString& a, const QString& b);

// Every entry 1 .. NumServers as stored (stripped), empty names included:
// what the connection procedure searches. Entries after the last one present
// in the file are left out (they would all be empty). The file is read once.
QList<RegisteredServer> ReadServerEntries(const RegistryIniFile& registry);

// The entries with a name, cut to the field sizes and sorted by Name
// (ascending, case-sensitive; equal names keep their stored order).
QList<RegisteredServer> LoadServers(const RegistryIniFile& registry);

// Rewrites the whole list from `records` (already in table order): the key
// "Servers" with its subkeys is deleted, NumServers written, and the entries
// numbered from 1 with all four values each. The rewrite lands as one file
// write.
void SaveServers(RegistryIniFile& registry, const QList<RegisteredServer>& records);

// True when a saved entry has `name` (stripped, letters a to z without regard
// to case). Reads the registry, not any table being edited.
bool ServerNameExists(const RegistryIniFile& registry, const QString& name);

// A dotted IPv4 address: four groups of 1 to 3 digits, each at most 255,
// separated by single full stops; leading zeros allowed.
bool IsValidIPAddress(const QString& s);

// The entry's port as a number: 0 when it sets none or an unusable one.
int ServerPortNumber(const RegisteredServer& server);
// True for an empty port and for a number from 1 to 65535.
bool IsValidServerPort(const QString& port);

// The password of the entry named `name` (names match as the list's names
// do: stripped, a to z without regard to case): the one typed and not yet
// tried (SetTypedServerPassword), or else the stored one; empty when none is.
QString ReadServerPassword(const RegistryIniFile& registry, const QString& name);
// The password stored in the secret store, whatever was typed since.
QString StoredServerPassword(const RegistryIniFile& registry, const QString& name);
// Stores it in the secret store beside `registry`, in place of any typed
// one; an empty password removes the stored one.
void WriteServerPassword(const RegistryIniFile& registry, const QString& name, const QString& password);

// A password typed in Manage Servers is kept by the running program, not
// stored, until a connection with it works: a mistyped one never replaces the
// good one in the store. The connection stores it (KeepTypedServerPassword)
// or lets it go (DropTypedServerPassword).
void SetTypedServerPassword(const RegistryIniFile& registry, const QString& name, const QString& password);
std::optional<QString> TypedServerPassword(const RegistryIniFile& registry, const QString& name);
// Stores the typed password of `name`, if there is one; a store that cannot
// be written raises FileError and the password stays typed.
void KeepTypedServerPassword(const RegistryIniFile& registry, const QString& name);
void DropTypedServerPassword(const RegistryIniFile& registry, const QString& name);

// The chosen server's name at the key's root (empty when none is chosen).
QString ReadChosenServer(const RegistryIniFile& registry);
// A name that is there already is not written again: choosing the same
// server once more (a restarted program trying it again) needs no room on
// the settings disk.
void WriteChosenServer(RegistryIniFile& registry, const QString& name);

} // namespace orvane
