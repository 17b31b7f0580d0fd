/*
 * Tests the client chain against the throwaway MariaDB: settings read from the program's ini
 * section with their range fallbacks, Transport address parsing and connect errors, Session alias
 * lookup, and Database tables and Statements on both row paths. It also covers how a killed or
 * stalled connection and socket error codes become ConnectionLost. Chain wires Transport into
 * RemoteServerEngine, that into Session, and Session into Database; Connect activates them in that
 * order. Tests that need a database set the alias and activate it afterwards.
 */
#include "database/meet_client.h"

#include "database/statement.h"
#include "database/sql_text.h"
#include "platform/registry_ini.h"
#include "support/closed_port.h"
#include "support/temp_env.h"
#include "support/stalling_proxy.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// The test server's port and option file, read under group "client", with discovery sent to
// 127.0.0.1.
MeetServerSettings TestDbSettings()
{
    MeetServerSettings s = MeetServerSettings::Defaults();
    s.port = testDb().port;
    s.optionFile = testDb().optionFile;
    s.optionGroup = QStringLiteral("client");
    s.discoveryAddress = QStringLiteral("127.0.0.1");
    return s;
}

// The client chain of the program, wired in its order.
struct Chain {
    explicit Chain(const MeetServerSettings& settings)
        : transport(settings)
    {
        // Each layer is handed the one below it before anything goes active.
        engine.SetTransport(&transport);
        session.SetServerEngine(&engine);
        database.SetSession(&session);
    }
    // Names the server, then activates transport, engine and session in that order; the database
    // is left for the caller.
    void Connect(const QString& address)
    {
        transport.SetServerName(QStringLiteral("NexusDB@") + address);
        transport.SetActive(true);
        engine.SetActive(true);
        session.SetActive(true);
    }
    Transport transport;
    RemoteServerEngine engine;
    Session session;
    Database database;
};

} // namespace

TEST(MeetServerSettings, DefaultsAndProgramKeySection)
{
    ScopedConfigHome home;
    // With nothing written yet: port 3306, .my.cnf in the home directory, group client, and
    // discovery to the broadcast address.
    const MeetServerSettings d = MeetServerSettings::LoadUser();
    EXPECT_EQ(d.port, 3306);
    EXPECT_EQ(d.optionFile, QDir::homePath() + QStringLiteral("/.my.cnf"));
    EXPECT_EQ(d.optionGroup, QStringLiteral("client"));
    EXPECT_EQ(d.discoveryAddress, QStringLiteral("255.255.255.255"));

    RegistryIniFile program(ProgramKey);
    // Section and key are written in a different case from MeetServer and Port and still read
    // back, so both are matched regardless of case.
    IniFile::FromFile(program.FileName()).WriteString(QStringLiteral("meetserver"), QStringLiteral("PORT"), QStringLiteral("3310"));
    IniFile::FromFile(program.FileName()).WriteString(QStringLiteral("MeetServer"), QStringLiteral("OptionFile"), QStringLiteral("/etc/meet.cnf"));
    IniFile::FromFile(program.FileName()).WriteString(QStringLiteral("MeetServer"), QStringLiteral("DiscoveryAddress"), QStringLiteral("127.0.0.1"));
    const MeetServerSettings s = MeetServerSettings::LoadUser();
    EXPECT_EQ(s.port, 3310);
    EXPECT_EQ(s.optionFile, QStringLiteral("/etc/meet.cnf"));
    EXPECT_EQ(s.discoveryAddress, QStringLiteral("127.0.0.1"));
}

TEST(MeetServerSettings, NumbersOutsideTheirRangesFallBack)
{
    struct Case {
        const char* name;
        const char* text;
        int MeetServerSettings::*field;
        int expected;
    };
    // Worked: 2147484 seconds times 1000 is 2147484000 ms, beyond the 2147483647 a 32-bit int
    // holds, so it becomes 3600, and 0 rises to 1. Port and DiscoveryPort out of range fall back
    // to their defaults, 3306 and 27436, not to a bound.
    const Case cases[] = {
        {"ConnectTimeout", "0", &MeetServerSettings::connectTimeoutSeconds, 1},
        {"ConnectTimeout", "2147484", &MeetServerSettings::connectTimeoutSeconds, 3600}, // x 1000 overflows
        {"ConnectTimeout", "30", &MeetServerSettings::connectTimeoutSeconds, 30},
        {"Port", "70000", &MeetServerSettings::port, 3306},
        {"Port", "0", &MeetServerSettings::port, 3306},
        {"DiscoveryPort", "-1", &MeetServerSettings::discoveryPort, 27436},
        {"DiscoveryPort", "27437", &MeetServerSettings::discoveryPort, 27437},
    };
    for (const Case& c : cases) {
        // A fresh config home per case, so only this case's value is in the file.
        ScopedConfigHome home;
        IniFile(ProgramKey)
            .WriteString(QStringLiteral("MeetServer"), QString::fromLatin1(c.name), QString::fromLatin1(c.text));
        // c.field is a pointer to member that picks which setting this case reads.
        EXPECT_EQ(MeetServerSettings::LoadUser().*c.field, c.expected) << c.name << "=" << c.text;
    }
}

TEST(Transport, AddressIsThePartAfterTheAt)
{
    Transport t(MeetServerSettings::Defaults());
    // A name with no @ is taken whole, and "NexusDB@" gives an empty address.
    const std::pair<const char*, const char*> cases[] = {
        {"NexusDB@192.168.1.20", "192.168.1.20"},
        {"NexusDB@meet-pc", "meet-pc"},
        {"Main@10.0.0.1", "10.0.0.1"},
        {"meet-pc", "meet-pc"},
        {"NexusDB@", ""},
    };
    for (const auto& [name, address] : cases) {
        t.SetServerName(QString::fromLatin1(name));
        EXPECT_EQ(t.Address(), QString::fromLatin1(address)) << name;
    }
}

TEST(Transport, SplitServerAddressTakesThePortAndReachesLocalhostOverTcp)
{
    const struct {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        {"meet-pc", "meet-pc", 3306},
        {"meet-pc:3307", "meet-pc", 3307},
        {"localhost", "localhost", 3306}, // no port given: the local server as the client library finds it
        {"localhost:35102", "127.0.0.1", 35102},
        {"LocalHost:35102", "127.0.0.1", 35102},
        {"127.0.0.1:35102", "127.0.0.1", 35102},
        {"[::1]:35102", "::1", 35102},
        {"localhost:0", "localhost:0", 3306}, // not a port
    };
    for (const auto& c : cases) {
        QString host;
        int port = 0;
        // 3306 is the port used when the address names none.
        SplitServerAddress(QString::fromLatin1(c.address), 3306, &host, &port);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }
}

// "localhost" with a port reaches that port over TCP, not the client
// library's local socket; a closed port there is told in plain words.
TEST(Transport, LocalhostWithAPortConnectsOverTcpToThatPort)
{
    ORVANE_REQUIRE_TESTDB();
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    MeetServerSettings s = TestDbSettings();
    s.port = closed.port(); // only the port given with the host leads to the server
    {
        Chain chain(s);
        // The port given after localhost is the test server's, and it must connect even though
        // s.port is closed.
        ASSERT_NO_THROW(chain.Connect(QStringLiteral("localhost:%1").arg(testDb().port)));
        QSqlQuery q(chain.transport.Connection());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@port")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), testDb().port);
    }
    {
        Chain chain(s);
        // The account carries the test server's port with its other two parts empty, and plain
        // localhost must then connect without throwing.
        chain.transport.SetAccount({testDb().port, {}, {}});
        EXPECT_NO_THROW(chain.Connect(QStringLiteral("localhost")));
    }
    Chain chain(s);
    try {
        chain.Connect(QStringLiteral("localhost:%1").arg(closed.port()));
        ADD_FAILURE() << "connected to a closed port";
    } catch (const TransportError& e) {
        // The refusal is told in words, and the word socket must not appear.
        EXPECT_TRUE(e.message().contains(QStringLiteral("refused the connection"))) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("socket"))) << e.what();
    }
}

TEST(Transport, UnreachableServerRaisesTransportErrorWithTheDriversMessage)
{
    ORVANE_REQUIRE_TESTDB();
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    MeetServerSettings s = TestDbSettings();
    s.port = closed.port();
    Chain chain(s);
    try {
        chain.Connect(QStringLiteral("127.0.0.1"));
        FAIL() << "connected to a closed port";
    } catch (const TransportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1"))) << e.what();
        // A failure to connect is a TransportError naming the address, with a code other than
        // ConnectionLost, and the layers it touched are left inactive.
        EXPECT_NE(e.code(), DatabaseError::ConnectionLost);
    }
    EXPECT_FALSE(chain.transport.Active());
    EXPECT_FALSE(chain.session.Active());
}

TEST(Transport, RefusedLoginRaisesTransportErrorWithoutThePassword)
{
    ORVANE_REQUIRE_TESTDB();
    QTemporaryDir dir;
    const QString cnf = dir.filePath(QStringLiteral("bad.cnf"));
    const QByteArray secret = "not-the-password-4711";
    {
        QFile f(cnf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The real user with a wrong password, under group meet, which s.optionGroup names below.
        f.write("[meet]\nuser=" + testDb().user.toUtf8() + "\npassword=" + secret + "\n");
    }
    MeetServerSettings s = TestDbSettings();
    s.optionFile = cnf;
    s.optionGroup = QStringLiteral("meet");
    Chain chain(s);
    try {
        chain.Connect(QStringLiteral("127.0.0.1"));
        FAIL() << "a wrong password was accepted";
    } catch (const TransportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Access denied"))) << e.what();
        EXPECT_FALSE(e.message().contains(QString::fromLatin1(secret)));
        // 1045 is the server's native code, carried in nativeCode(); the password text must not
        // appear in the message.
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1045"));
    }
}

TEST(Transport, ProbeOnlyChecksThatThePortAnswers)
{
    ORVANE_REQUIRE_TESTDB();
    Transport open(TestDbSettings());
    // In probe-only mode activation succeeds on an open port and throws TransportError on a closed
    // one, as the two halves show.
    open.SetProbeOnly(true);
    open.SetServerName(QStringLiteral("NexusDB@127.0.0.1"));
    EXPECT_NO_THROW(open.SetActive(true));
    open.SetActive(false);

    const ClosedPort nothingListens;
    ASSERT_NE(nothingListens.port(), 0);
    MeetServerSettings s = TestDbSettings();
    s.port = nothingListens.port();
    Transport closed(s);
    closed.SetProbeOnly(true);
    closed.SetServerName(QStringLiteral("NexusDB@127.0.0.1"));
    EXPECT_THROW(closed.SetActive(true), TransportError);
}

TEST(Session, AliasPathExistsExactlyForADatabaseOfThatName)
{
    ORVANE_REQUIRE_TESTDB();
    ScratchDatabase scratch(QStringLiteral("Alias"));
    Chain chain(TestDbSettings());
    chain.Connect(QStringLiteral("127.0.0.1"));
    // Only the exact name matches: the lower-cased name, an extra letter or quoting text each give
    // an empty path.
    EXPECT_FALSE(chain.session.GetAliasPath(scratch.name()).isEmpty());
    EXPECT_TRUE(chain.session.GetAliasPath(scratch.name().toLower()).isEmpty());
    EXPECT_TRUE(chain.session.GetAliasPath(scratch.name() + QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(chain.session.GetAliasPath(QStringLiteral("' OR '1'='1")).isEmpty());
}

TEST(Database, TablesAndQueriesOnTheAlias)
{
    ORVANE_REQUIRE_TESTDB();
    ScratchDatabase scratch;
    {
        QSqlQuery q(scratch.connect());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE DBVersion (Version INT UNSIGNED)")));
        // 84542720 is 0x050A0500, the value read back through the Table below.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DBVersion VALUES (84542720)")));
    }
    Chain chain(TestDbSettings());
    chain.Connect(QStringLiteral("127.0.0.1"));
    chain.database.SetAliasName(scratch.name());
    chain.database.SetActive(true);

    Table table(&chain.database, QStringLiteral("DBVersion"));
    table.Open();
    ASSERT_FALSE(table.IsEmpty());
    EXPECT_EQ(table.FieldByName(QStringLiteral("Version")).toUInt(), 0x050A0500u);
    table.Close();

    Statement insert(chain.database.Connection(), QStringLiteral("INSERT INTO DBVersion (Version) VALUES (?)"),
        QStringLiteral("DBVersion"), RowPath::ThroughQt);
    insert.exec({7});
    EXPECT_EQ(insert.rowsAffected(), 1);

    // Both row paths must give the same answers: a COUNT(*) of 1, column "N" found at index 0
    // despite the alias n, and -1 for a column not in the result.
    for (RowPath path : {RowPath::Fastest, RowPath::ThroughQt}) {
        Statement select(chain.database.Connection(),
            SqlText {{QStringLiteral("SELECT COUNT(*) AS n FROM DBVersion WHERE Version = ?")}, {7}},
            QStringLiteral("DBVersion"), path);
        ASSERT_TRUE(select.next());
        EXPECT_EQ(select.integer(0), 1);
        EXPECT_EQ(select.column(QStringLiteral("N")), 0);
        EXPECT_EQ(select.column(QStringLiteral("Version")), -1);
    }

    Table missing(&chain.database, QStringLiteral("NoSuchTable"));
    try {
        missing.Open();
        FAIL() << "a missing table opened";
    } catch (const DatabaseError& e) {
        // A missing table is a DatabaseError with code 0 and native code 1146, not a lost
        // connection.
        EXPECT_EQ(e.code(), 0);
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1146"));
    }

    Database other;
    other.SetSession(&chain.session);
    // A Database on a working session still fails to activate when no database stands behind its
    // alias.
    other.SetAliasName(scratch.name() + QStringLiteral("_absent"));
    EXPECT_THROW(other.SetActive(true), DatabaseError);
}

// A row read by name through Qt's driver is the record Qt's own query gives:
// the same fields, types and values.
TEST(Database, RowsByNameAreQtsRecords)
{
    ORVANE_REQUIRE_TESTDB();
    ScratchDatabase scratch;
    QSqlDatabase db = scratch.connect();
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (Id INT UNSIGNED, Score FLOAT, Name VARCHAR(10), Gone INT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (84542720, 9.0875, 'O''K', NULL)")));
    }
    const QString sql = QStringLiteral("SELECT * FROM T WHERE Id = ?");
    QSqlQuery qt(db);
    // Forward-only, and finish() once the record is taken, so this query holds no result while the
    // Statement runs on the same connection.
    qt.setForwardOnly(true);
    ASSERT_TRUE(qt.prepare(sql));
    qt.addBindValue(84542720);
    ASSERT_TRUE(qt.exec());
    ASSERT_TRUE(qt.next());
    const QSqlRecord expected = qt.record();
    qt.finish();

    Statement rows(db, SqlText {{sql}, {84542720}}, QStringLiteral("T"), RowPath::ThroughQt);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.record(), expected);
    // FLOAT 9.0875 must read back as that same text through the Qt path.
    EXPECT_EQ(rows.record().value(QStringLiteral("Score")).toString(), QStringLiteral("9.0875"));
    EXPECT_TRUE(rows.record().isNull(QStringLiteral("Gone")));

    // The client library's rows name the same columns with its own values.
    Statement binary(db, SqlText {{sql}, {84542720}}, QStringLiteral("T"));
    ASSERT_TRUE(binary.next());
    const QSqlRecord record = binary.record();
    ASSERT_EQ(record.count(), 4);
    for (int i = 0; i < record.count(); ++i) {
        EXPECT_EQ(record.fieldName(i), expected.fieldName(i));
        EXPECT_EQ(record.value(i), binary.value(i));
    }
}

TEST(Database, KilledConnectionUnderAnOpenTableRaisesConnectionLost)
{
    ORVANE_REQUIRE_TESTDB();
    ScratchDatabase scratch;
    QSqlDatabase admin = scratch.connect();
    {
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE DBVersion (Version INT UNSIGNED)")));
    }
    Chain chain(TestDbSettings());
    chain.Connect(QStringLiteral("127.0.0.1"));
    chain.database.SetAliasName(scratch.name());
    chain.database.SetActive(true);
    Table table(&chain.database, QStringLiteral("DBVersion"));
    table.Open();

    qulonglong connectionId = 0;
    {
        // The id of the chain's own connection, asked on that connection, so the KILL from admin
        // below hits it.
        Statement id(chain.database.Connection(), SqlText {{QStringLiteral("SELECT CONNECTION_ID()")}, {}},
            QStringLiteral("CONNECTION_ID"));
        ASSERT_TRUE(id.next());
        connectionId = qulonglong(id.integer(0));
    }
    QSqlQuery kill(admin);
    ASSERT_TRUE(kill.exec(QStringLiteral("KILL %1").arg(connectionId)));

    // Every later use of the connection reports the loss with code 11276.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            table.Refresh();
            FAIL() << "the killed connection still answered";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), DatabaseError::ConnectionLost) << e.what();
        }
    }
}

TEST(MeetServerSettings, ReadTimeoutHasASoundDefaultAndIsHeldToItsRange)
{
    ScopedConfigHome home;
    // With nothing set, the read timeout is DefaultReadTimeoutSeconds.
    EXPECT_EQ(MeetServerSettings::LoadUser().readTimeoutSeconds, MeetServerSettings::DefaultReadTimeoutSeconds);
    // Worked: 7 stays 7, 0 and -5 rise to the minimum, 100000 falls to the maximum, and text that
    // is not a number gives the default. The key is written in lower case and is still read.
    const std::pair<const char*, int> cases[] = {
        {"7", 7},
        {"0", MeetServerSettings::MinReadTimeoutSeconds},
        {"-5", MeetServerSettings::MinReadTimeoutSeconds},
        {"100000", MeetServerSettings::MaxReadTimeoutSeconds},
        {"soon", MeetServerSettings::DefaultReadTimeoutSeconds},
    };
    for (const auto& [text, expected] : cases) {
        IniFile(ProgramKey).WriteString(QStringLiteral("MeetServer"), QStringLiteral("readtimeout"),
            QString::fromLatin1(text));
        EXPECT_EQ(MeetServerSettings::LoadUser().readTimeoutSeconds, expected) << text;
    }
}

// A server that stops answering in the middle of the session (stopped, or
// its cable pulled) is a lost connection, not a wait without end.
TEST(Database, ServerThatStopsAnsweringRaisesConnectionLost)
{
    ORVANE_REQUIRE_TESTDB();
    ScratchDatabase scratch;
    {
        QSqlQuery q(scratch.connect());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE DBVersion (Version INT UNSIGNED)")));
    }
    // The proxy forwards to the test server, and its port is the one the chain connects to.
    StallingProxy proxy(testDb().port);
    ASSERT_NE(proxy.port(), 0);
    MeetServerSettings s = TestDbSettings();
    s.port = proxy.port();
    // A one-second read timeout, so a stalled read gives up quickly.
    s.readTimeoutSeconds = 1;
    Chain chain(s);
    chain.Connect(QStringLiteral("127.0.0.1"));
    chain.database.SetAliasName(scratch.name());
    chain.database.SetActive(true);
    Table table(&chain.database, QStringLiteral("DBVersion"));
    table.Open();

    // From here on the proxy passes nothing on; the table was opened through it before this.
    proxy.Stall();
    // Every way the program reads: a table and a statement with bound
    // values, through the client library and through Qt's driver.
    auto statement = [&](RowPath path) {
        Statement q(chain.database.Connection(),
            SqlText {{QStringLiteral("SELECT Version FROM DBVersion WHERE Version = ?")}, {1}},
            QStringLiteral("DBVersion"), path);
        // next() runs the statement, and that is where the stalled read happens.
        q.next();
    };
    const std::function<void()> reads[] = {
        [&] { table.Refresh(); },
        [&] { statement(RowPath::Fastest); },
        [&] { statement(RowPath::ThroughQt); },
    };
    // Each read is tried in turn: any that returns is a failure, and each throw must be
    // ConnectionLost.
    for (const auto& read : reads) {
        try {
            read();
            ADD_FAILURE() << "the stalled server answered";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), DatabaseError::ConnectionLost) << e.what();
        }
    }
    // The proxy's watchdog must not have fired; per this message, that would mean a read returned
    // only because the connection was closed under it.
    EXPECT_FALSE(proxy.WatchdogFired()) << "the read returned only when the connection was closed under it";
}

// The reason the operator reads in the connection dialog says what went
// wrong in words: a port where no server listens is refused (not a number
// from the client library), and a refused login names the option file that
// holds the account.
TEST(Transport, FailedConnectionsSayWhatWentWrong)
{
    ORVANE_REQUIRE_TESTDB();
    QTemporaryDir dir;
    const QString wrong = dir.filePath(QStringLiteral("wrong.cnf"));
    {
        QFile f(wrong);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same user with a wrong password, under [client], the group TestDbSettings reads.
        f.write("[client]\nuser=" + testDb().user.toUtf8() + "\npassword=not-the-password-4711\n");
    }
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    struct Case {
        const char* what;
        std::function<void(MeetServerSettings&)> fault;
        QStringList says;
    };
    // A refused login must name the option file and where it is set, [MeetServer] and OptionFile;
    // a missing file must be named and said not to exist.
    const Case cases[] = {
        {"nothing listens on the port", [&](MeetServerSettings& s) { s.port = closed.port(); },
            {QStringLiteral("refused the connection"), QStringLiteral("127.0.0.1 port")}},
        {"wrong password", [&](MeetServerSettings& s) { s.optionFile = wrong; },
            {QStringLiteral("Access denied"), wrong, QStringLiteral("[MeetServer]"), QStringLiteral("OptionFile")}},
        {"no option file", [&](MeetServerSettings& s) { s.optionFile = dir.filePath(QStringLiteral("absent.cnf")); },
            {dir.filePath(QStringLiteral("absent.cnf")), QStringLiteral("does not exist")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeetServerSettings s = TestDbSettings();
        c.fault(s);
        Chain chain(s);
        try {
            chain.Connect(QStringLiteral("127.0.0.1"));
            ADD_FAILURE() << "connected";
        } catch (const TransportError& e) {
            for (const QString& part : c.says)
                EXPECT_TRUE(e.message().contains(part)) << e.what();
            // No case may leave the client library's raw (115) in the message, nor any part of the
            // password.
            EXPECT_FALSE(e.message().contains(QStringLiteral("(115)"))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("not-the-password"))) << e.what();
        }
    }
}

// The codes of a connection that went away, the client library's own socket
// read and write failures among them, count as a lost connection; a
// statement's own error does not.
TEST(Errors, SocketFailuresCountAsALostConnection)
{
    // Codes 2006, 2013, 2055, 5013 and 5014 count as lost; 1062 and 1205 are a statement's own
    // errors, and an empty code does not count as lost either.
    const struct {
        const char* code;
        bool lost;
    } cases[] = {{"2006", true}, {"2013", true}, {"2055", true}, {"5013", true}, {"5014", true}, {"1062", false},
        {"1205", false}, {"", false}};
    for (const auto& c : cases) {
        const QSqlError error(
            QString(), QStringLiteral("failed"), QSqlError::StatementError, QString::fromLatin1(c.code));
        // IsConnectionLostError and the code of the DatabaseError that ThrowDatabaseError raises
        // must agree for each code.
        EXPECT_EQ(IsConnectionLostError(error), c.lost) << c.code;
        try {
            ThrowDatabaseError(error, QStringLiteral("Reading"));
            ADD_FAILURE() << "nothing thrown";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code() == DatabaseError::ConnectionLost, c.lost) << c.code;
        }
    }
}
