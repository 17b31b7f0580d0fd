#include "database/meet_client.h"

#include "database/statement.h"
#include "platform/mysql_option_file.h"
#include "platform/registry_ini.h"
#include "platform/server_discovery.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QUuid>
#include <algorithm>

namespace orvane {

namespace {

const QString DriverName = QStringLiteral("QMYSQL");

QString NewConnectionName()
{
    // Qt keeps its named connections process-wide and a name taken twice
    // replaces the connection that has it: a fresh UUID is unique without a
    // counter shared by every client in the program.
    return QStringLiteral("meet_transport_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// What the operator reads when a connection attempt failed. The client
// library reports a refused port and an address that does not answer alike
// ("Can't connect to server on ... (115)"), so a short probe of the port
// tells them apart; a refused login says where the account came from (the
// server's entry or the option file) and where to set it.
QString ConnectFailureText(const QSqlError& error, const QString& host, int port, const MeetServerSettings& settings,
    const ServerAccount& entry)
{
    const QString code = error.nativeErrorCode();
    const QString driver = DriverMessage(error);
    const QString where = QStringLiteral("%1 port %2").arg(host).arg(port);
    if (code == QLatin1String("1045") || code == QLatin1String("1044") || code == QLatin1String("1698")) {
        if (!entry.user.isEmpty())
            return QStringLiteral("The meet server refused the login: %1. The user and password are the ones "
                                  "set for this server in Manage Servers: check them there.")
                .arg(driver);
        QString text = QStringLiteral("The meet server refused the login: %1. The account comes from the MySQL "
                                      "option file %2 (group [%3], after [client]), named by OptionFile and "
                                      "OptionGroup in the section [MeetServer] of Orvane.conf.")
                           .arg(driver, QDir::toNativeSeparators(settings.optionFile), settings.optionGroup);
        if (!QFileInfo::exists(settings.optionFile))
            text += QStringLiteral(" That file does not exist.");
        text += QStringLiteral(" Enter the user and password for this server in Manage Servers, or put them in "
                               "that file.");
        return text;
    }
    if (code == QLatin1String("2005"))
        return QStringLiteral("The server name %1 could not be found (%2).").arg(host, driver);
    if (code != QLatin1String("2002") && code != QLatin1String("2003"))
        return driver;
    const int waitSeconds = qBound(1, settings.connectTimeoutSeconds, 3);
    QTcpSocket probe;
    probe.connectToHost(host, quint16(port));
    if (probe.waitForConnected(waitSeconds * 1000)) {
        probe.abort();
        return driver; // it answers now: the driver's word is all there is
    }
    switch (probe.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("The computer at %1 refused the connection: no meet server is listening on that "
                              "port. Is the server running, and is the port right?")
            .arg(where);
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("The server name %1 could not be found.").arg(host);
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("No answer from %1: the computer is off or cannot be reached, or a firewall "
                              "drops the connection.")
            .arg(where);
    default:
        return QStringLiteral("%1 cannot be reached: %2.").arg(where, probe.errorString());
    }
}

} // namespace

QString QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

void SplitServerAddress(const QString& address, int defaultPort, QString* host, int* port)
{
    *host = address.trimmed();
    *port = defaultPort;
    if (host->startsWith(QLatin1Char('['))) { // [IPv6] or [IPv6]:port
        const qsizetype close = host->indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = host->mid(close + 1);
            bool ok = false;
            const int p = rest.mid(1).toInt(&ok);
            if (rest.startsWith(QLatin1Char(':')) && ok && p > 0 && p < 65536)
                *port = p;
            *host = host->mid(1, close - 1);
        }
        return;
    }
    if (host->count(QLatin1Char(':')) != 1)
        return; // no port, or a bare IPv6 address
    const qsizetype colon = host->indexOf(QLatin1Char(':'));
    bool ok = false;
    const int p = host->mid(colon + 1).toInt(&ok);
    if (ok && p > 0 && p < 65536) {
        *port = p;
        host->truncate(colon);
        *host = TcpHostName(*host);
    }
}

QString TcpHostName(const QString& host)
{
    // The client library takes "localhost" for its local socket and drops
    // the port.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return host;
}

// ---- Settings ---------------------------------------------------------------

MeetServerSettings MeetServerSettings::Defaults()
{
    MeetServerSettings s;
    // The default names a file under "~/", the home folder.
    s.optionFile = QDir::homePath() + meet_server_keys::OptionFile.DefaultText().mid(1);
    return s;
}

MeetServerSettings MeetServerSettings::Load(const RegistryIniFile& programKey)
{
    namespace k = meet_server_keys;
    MeetServerSettings s = Defaults();
    const RegistryIniFile::ReadScope once(programKey);
    s.port = programKey.Read(k::Port);
    if (programKey.Exists(k::OptionFile)) // none: the default with the home folder in it
        s.optionFile = programKey.Read(k::OptionFile);
    s.optionGroup = programKey.Read(k::OptionGroup);
    s.connectTimeoutSeconds = programKey.Read(k::ConnectTimeout);
    s.readTimeoutSeconds = programKey.Read(k::ReadTimeout);
    s.discoveryAddress = programKey.Read(k::DiscoveryAddress);
    s.discoveryPort = programKey.Read(k::DiscoveryPort);
    return s;
}

MeetServerSettings MeetServerSettings::LoadUser()
{
    return Load(RegistryIniFile(ProgramKey));
}

void MeetServerSettings::Save(RegistryIniFile& programKey) const
{
    namespace k = meet_server_keys;
    RegistryIniFile::UpdateScope scope(programKey);
    programKey.Write(k::Port, port);
    programKey.Write(k::OptionFile, optionFile);
    programKey.Write(k::OptionGroup, optionGroup);
    programKey.Write(k::ConnectTimeout, connectTimeoutSeconds);
    programKey.Write(k::ReadTimeout, readTimeoutSeconds);
    programKey.Write(k::DiscoveryAddress, discoveryAddress);
    programKey.Write(k::DiscoveryPort, discoveryPort);
}

int LockWaitSeconds(int readTimeoutSeconds)
{
    // Every statement runs on the window's thread, so a lock wait is a
    // frozen window: one second at most, and below the read time-out with a
    // margin for the statement's own work and the way back (with a read
    // time-out of one second nothing may wait).
    const int read = std::max(readTimeoutSeconds, 0);
    return std::min(MaxLockWaitSeconds, std::max(read - std::max(1, read / 4), 0));
}

void LimitLockWaits(QSqlDatabase db, int readTimeoutSeconds)
{
    const int seconds = LockWaitSeconds(readTimeoutSeconds);
    const QString text = QStringLiteral("SET SESSION lock_wait_timeout = ?, innodb_lock_wait_timeout = ?");
    const SqlText sql {{text}, {seconds, seconds}};
    const Statement set(db, sql, QStringLiteral("Lock wait limit"), RowPath::ThroughQt);
}

// ---- Transport ------------------------------------------------------------------

Transport::Transport(MeetServerSettings settings)
    : settings_(std::move(settings))
{
}

Transport::~Transport()
{
    SetActive(false);
}

void Transport::SetServerName(const QString& serverName)
{
    if (active_)
        throw DatabaseError(QStringLiteral("The server name cannot change while the transport is active."));
    serverName_ = serverName;
}

QString Transport::Address() const
{
    const qsizetype at = serverName_.indexOf(QLatin1Char('@'));
    return (at < 0 ? serverName_ : serverName_.mid(at + 1)).trimmed();
}

void Transport::SetActive(bool active)
{
    if (active == active_)
        return;
    if (!active) {
        if (!connectionName_.isEmpty()) {
            QSqlDatabase::database(connectionName_, false).close();
            QSqlDatabase::removeDatabase(connectionName_);
            connectionName_.clear();
        }
        active_ = false;
        return;
    }

    QString address;
    int port = 0;
    SplitServerAddress(Address(), account_.port > 0 ? account_.port : settings_.port, &address, &port);
    if (account_.port > 0)
        address = TcpHostName(address);
    if (address.isEmpty())
        throw TransportError(QStringLiteral("No server address given."));

    if (probeOnly_) {
        QTcpSocket socket;
        socket.connectToHost(address, quint16(port));
        if (!socket.waitForConnected(qMax(1, settings_.connectTimeoutSeconds) * 1000))
            throw TransportError(socket.errorString());
        socket.abort();
        active_ = true;
        return;
    }

    const QString name = NewConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(DriverName, name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            throw TransportError(QStringLiteral("The MySQL driver of Qt (QMYSQL) is not available."));
        }
        db.setHostName(address);
        db.setPort(port);
        // The entry's user with its password, or else the option file's.
        const MySqlAccount account = account_.user.isEmpty()
            ? ReadMySqlOptionFile(settings_.optionFile, settings_.optionGroup)
            : MySqlAccount {account_.user, account_.password};
        db.setUserName(account.user);
        db.setPassword(account.password);
        // Without read and write time-outs a server that stops answering
        // (stopped, or its cable pulled) holds the caller in the driver for
        // good; with them the statement fails as a lost connection.
        const int ioTimeout = std::clamp(settings_.readTimeoutSeconds, MeetServerSettings::MinReadTimeoutSeconds,
            MeetServerSettings::MaxReadTimeoutSeconds);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=%2")
                .arg(qMax(1, settings_.connectTimeoutSeconds))
                .arg(ioTimeout));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw TransportError(ConnectFailureText(error, address, port, settings_, account_), 0, error.nativeErrorCode());
        }
        try {
            LimitLockWaits(db, ioTimeout);
        } catch (const DatabaseError& e) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw TransportError(e.message(), 0, e.nativeCode());
        }
    }
    connectionName_ = name;
    active_ = true;
}

QSqlDatabase Transport::Connection() const
{
    if (!active_ || connectionName_.isEmpty())
        throw DatabaseError(QStringLiteral("The transport to the meet server is not active."));
    return QSqlDatabase::database(connectionName_, false);
}

void Transport::GetServerNames(QStringList& list, int timeoutMs)
{
    list = DiscoverServers(QHostAddress(settings_.discoveryAddress), quint16(settings_.discoveryPort), timeoutMs);
}

// ---- Remote engine and session ------------------------------------------------------

void RemoteServerEngine::SetTransport(Transport* transport)
{
    if (active_)
        throw DatabaseError(QStringLiteral("The transport cannot change while the server engine is active."));
    transport_ = transport;
}

void RemoteServerEngine::SetActive(bool active)
{
    if (active && !(transport_ && transport_->Active()))
        throw TransportError(QStringLiteral("The transport to the meet server is not active."));
    active_ = active;
}

bool RemoteServerEngine::Active() const
{
    return active_ && transport_ && transport_->Active();
}

void Session::SetServerEngine(RemoteServerEngine* engine)
{
    engine_ = engine;
}

void Session::SetActive(bool active)
{
    if (active && !(engine_ && engine_->Active()))
        throw TransportError(QStringLiteral("The server engine of the session is not active."));
    active_ = active;
}

bool Session::Active() const
{
    return active_ && engine_ && engine_->Active();
}

QSqlDatabase Session::Connection() const
{
    if (!Active())
        throw DatabaseError(QStringLiteral("The session is not active."));
    return engine_->GetTransport()->Connection();
}

QString Session::GetAliasPath(const QString& alias) const
{
    Statement q(Connection(),
        SqlText {{QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE BINARY SCHEMA_NAME = ?")},
            {alias}},
        QStringLiteral("Alias lookup"), RowPath::ThroughQt);
    if (!q.next())
        return {};
    return engine_->GetTransport()->Address() + QLatin1Char('/') + q.value(0).toString();
}

// ---- Database ---------------------------------------------------------------------------

void Database::SetActive(bool active)
{
    if (!active) {
        active_ = false;
        return;
    }
    if (active_ && Active())
        return;
    if (!session_)
        throw DatabaseError(QStringLiteral("The database has no session."));
    // Plain text in one round trip, as always: prepared on Qt's driver it would take three.
    Statement use(session_->Connection(), QStringLiteral("USE ") + QuoteIdentifier(alias_),
        QStringLiteral("Opening the database %1").arg(alias_), RowPath::PlainText);
    use.exec();
    active_ = true;
}

bool Database::Active() const
{
    return active_ && session_ && session_->Active();
}

QSqlDatabase Database::Connection() const
{
    if (!Active())
        throw DatabaseError(QStringLiteral("The database %1 is not open.").arg(alias_));
    return session_->Connection();
}

// ---- Table ----------------------------------------------------------------------------------

Table::Table(Database* database, const QString& tableName)
    : RecordSet(tableName)
    , database_(database)
    , tableName_(tableName)
{
}

Table::~Table() = default;

void Table::Open()
{
    if (Active())
        return;
    // Plain text in one round trip, as always: prepared on Qt's driver it would take three.
    Statement q(database_->Connection(), QStringLiteral("SELECT * FROM ") + QuoteIdentifier(tableName_),
        QStringLiteral("Opening the table %1").arg(tableName_), RowPath::PlainText);
    q.exec();
    QList<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    SetRows(std::move(rows));
}

void Table::Close()
{
    ClearRows();
}

void Table::Refresh()
{
    Close();
    Open();
}

} // namespace orvane
