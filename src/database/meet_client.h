#pragma once
// The client chain to the meet server: transport -> remote engine -> session
// -> database -> tables and queries. The meet server is a MariaDB/MySQL
// server reached with Qt's QMYSQL driver; the chain keeps the roles the rest
// of the program is written against:
//
// - Transport: addressed as "NexusDB@" + address (an IP address or a host
//   name, optionally followed by ":" and a port). Activating it logs in. A server that cannot be reached or refuses
//   the login raises TransportError with the driver's message.
// - RemoteServerEngine and Session: active only on an active transport. The
//   session answers the path of an alias, which exists exactly when the
//   server holds a database of that name.
// - Database: opened by alias on the session's connection.
// - Table: a whole table read into a record set on an open database, on the
//   database's connection.
//
// An established connection that is lost (the server went away, or the
// connection broke during a query) raises DatabaseError with the code
// DatabaseError::ConnectionLost (11276); the application's exception handler
// restarts the program on it.
//
// The account is never part of the program. For each server the operator
// may set port, user and password in "Manage Servers" (ServerAccount below);
// what the server's entry leaves out comes from the section "MeetServer" of
// the program's settings (the port) and from the MySQL option file named
// there (user and password; see README.md).
#include "database/record_set.h"
#include "database/sql_errors.h"
#include "platform/errors.h"
#include "platform/setting_catalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace orvane {

class RegistryIniFile;

// A meet server could not be reached, or it refused the login.
class TransportError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// How the client reaches meet servers. Kept in the program key's settings,
// section "MeetServer"; names, defaults and limits are those of
// meet_server_keys.
struct MeetServerSettings {
    static inline const QString Section = setting_catalogue::MeetServer.Name();

    int port = meet_server_keys::Port.number; // TCP port of the meet server
    QString optionFile; // Defaults(): ~/.my.cnf
    QString optionGroup = meet_server_keys::OptionGroup.DefaultText();
    int connectTimeoutSeconds = meet_server_keys::ConnectTimeout.number; // 1 to MaxConnectTimeoutSeconds
    int readTimeoutSeconds = DefaultReadTimeoutSeconds;
    static constexpr int DefaultReadTimeoutSeconds = meet_server_keys::ReadTimeout.number;
    static constexpr int MinReadTimeoutSeconds = meet_server_keys::ReadTimeout.min;
    static constexpr int MaxReadTimeoutSeconds = meet_server_keys::ReadTimeout.max;
    QString discoveryAddress = meet_server_keys::DiscoveryAddress.DefaultText();
    int discoveryPort = meet_server_keys::DiscoveryPort.number; // UDP port of the responders

    static constexpr int MaxConnectTimeoutSeconds = meet_server_keys::ConnectTimeout.max;

    static MeetServerSettings Defaults();
    // Reads the section. Ports outside 1..65535 read as their defaults and a
    // connect timeout outside 1..MaxConnectTimeoutSeconds as the nearest
    // limit, with a warning in the log.
    static MeetServerSettings Load(const RegistryIniFile& programKey);
    // Reads the program key's settings file of the current user.
    static MeetServerSettings LoadUser();
    void Save(RegistryIniFile& programKey) const;
};

// Seconds the meet server lets a statement of this program wait for a lock
// (its session's lock_wait_timeout and innodb_lock_wait_timeout), below the
// read time-out: a statement that merely waits on another program's lock (a
// backup's FLUSH TABLES WITH READ LOCK, LOCK TABLES, a long transaction)
// then fails on the server with error 1205, an ordinary error, before the
// client would take the silence for a lost connection. Never more than
// MaxLockWaitSeconds: the statements run on the window's thread, and the
// caller tries again later.
inline constexpr int MaxLockWaitSeconds = 1;
int LockWaitSeconds(int readTimeoutSeconds);
// Sets those two session variables on an open connection. Raises
// DatabaseError.
void LimitLockWaits(QSqlDatabase db, int readTimeoutSeconds);

// What a registered server's entry sets for reaching it. Whatever it leaves
// out comes from elsewhere:
// - the port: a ":port" in the address itself first, then `port`, then
//   MeetServerSettings::port;
// - the account: a `user` comes with `password` (which may be empty, for an
//   account without one); without a user, user and password come from the
//   MySQL option file. The two are never mixed: an option file's password
//   is not sent for the entry's user.
struct ServerAccount {
    int port = 0; // 0: not set
    QString user; // empty: not set
    QString password;
};

// Splits a transport address into host and port: "host", "host:port",
// "[IPv6]" or "[IPv6]:port"; without a port the default is used. A host
// "localhost" given with a port comes back as 127.0.0.1 (TcpHostName).
void SplitServerAddress(const QString& address, int defaultPort, QString* host, int* port);
// The host to reach over TCP when a port is given: 127.0.0.1 for
// "localhost" (which the MySQL client library would reach through its local
// socket, whatever the port), any other host as it is.
QString TcpHostName(const QString& host);

// `name` quoted as a MariaDB identifier (backticks, inner backticks doubled),
// for the names a statement cannot take as bound values.
QString QuoteIdentifier(const QString& name);

class Transport {
public:
    explicit Transport(MeetServerSettings settings = MeetServerSettings::LoadUser());
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    const MeetServerSettings& Settings() const { return settings_; }

    // "NexusDB@" + address; changing it while active is refused.
    void SetServerName(const QString& serverName);
    const QString& ServerName() const { return serverName_; }
    // The part after the first "@" (the whole name when it has none).
    QString Address() const;

    // The entry's port and account for the next activation.
    void SetAccount(const ServerAccount& account) { account_ = account; }
    const ServerAccount& Account() const { return account_; }

    // With probe-only set, activating merely checks that the meet server's
    // port answers at the address; no login is made.
    void SetProbeOnly(bool probeOnly) { probeOnly_ = probeOnly; }

    void SetActive(bool active);
    bool Active() const { return active_; }

    // The logged-in connection (valid while active and not probe-only).
    QSqlDatabase Connection() const;

    // Sends one discovery datagram to the configured discovery address and
    // collects, until `timeoutMs` passes, one entry per answering server in
    // the form name + "@" + address, in the order the answers came.
    void GetServerNames(QStringList& list, int timeoutMs);

private:
    MeetServerSettings settings_;
    ServerAccount account_;
    QString serverName_;
    QString connectionName_;
    bool probeOnly_ = false;
    bool active_ = false;
};

class RemoteServerEngine {
public:
    void SetTransport(Transport* transport);
    Transport* GetTransport() const { return transport_; }
    void SetActive(bool active);
    bool Active() const;

private:
    Transport* transport_ = nullptr;
    bool active_ = false;
};

class Session {
public:
    void SetServerEngine(RemoteServerEngine* engine);
    RemoteServerEngine* ServerEngine() const { return engine_; }
    void SetActive(bool active);
    bool Active() const;

    // The path of `alias` on the server: non-empty exactly when the server
    // holds a database of that name (matched exactly).
    QString GetAliasPath(const QString& alias) const;

    QSqlDatabase Connection() const;

private:
    RemoteServerEngine* engine_ = nullptr;
    bool active_ = false;
};

class Database {
public:
    void SetSession(Session* session) { session_ = session; }
    void SetAliasName(const QString& alias) { alias_ = alias; }
    const QString& AliasName() const { return alias_; }
    void SetActive(bool active);
    bool Active() const;

    // The connection, with the alias's database as its default database.
    QSqlDatabase Connection() const;

private:
    Session* session_ = nullptr;
    QString alias_;
    bool active_ = false;
};

// A whole table read into a record set, opened by name.
class Table : public RecordSet {
public:
    Table(Database* database, const QString& tableName);
    ~Table() override;
    void Open();
    void Close();
    // Reads the table again (raises when the connection is gone).
    void Refresh();

private:
    Database* database_;
    QString tableName_;
};

} // namespace orvane
