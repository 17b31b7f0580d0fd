/*
 * Tests ServerConnection, which connects the program to a registered meet server and checks the
 * meet database there. The dialog texts it builds are checked word for word. Against a throwaway
 * test server, the tests run the connect loop. The loop looks up the server entry by name, tries
 * its IP and then its Host address, finds the meet database and compares its version, and on a
 * problem shows one of six dialogs. FakeUi records every dialog, caption, message and restart, and
 * answers dialogs and Manage Servers from a script. TallyraDatabase puts the meet database into
 * the state a case needs and drops it afterwards. Later tests cover which account and port win,
 * when a typed password and a chosen server are stored, and how AppException treats a lost
 * connection versus other errors.
 */
#include "database/server_connection.h"

#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/statement.h"
#include "database/sql_text.h"
#include "support/closed_port.h"
#include "support/stalling_proxy.h"
#include "support/temp_env.h"
#include "support/testdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace orvane;
using namespace orvane::test;

namespace {

// Records what the operator would see and answers from a script.
class FakeUi : public ServerConnectionUi {
public:
    // Keeps every dialog it is shown. Once the scripted answers run out it answers No, so a test
    // that scripts nothing ends the connect loop at its first dialog.
    int ShowTaskDialog(const TaskDialogContent& content) override
    {
        dialogs.push_back(content);
        if (answers.empty())
            return TaskDialogResultNo;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Counts each run. With no scripted manageServers it behaves like Cancel and returns false.
    // Otherwise the chosen name is written back only when the script returns one, and the return
    // value says whether it did.
    bool RunManageServers(RegistryIniFile& registry, QString* selectedName) override
    {
        ++manageServersRuns;
        if (!manageServers)
            return false;
        const std::optional<QString> chosen = manageServers(registry);
        if (chosen)
            *selectedName = *chosen;
        return chosen.has_value();
    }
    void SetCaption(const QString& caption) override { captions.push_back(caption); }
    void ShowException(const QString& message) override { exceptions.push_back(message); }
    void ShowErrorMessage(const QString& caption, const QString& text) override
    {
        // Caption and text are joined with " | " into one string, so a test can check both with a
        // single comparison, as the lost-connection test does.
        errorMessages.push_back(caption + QStringLiteral(" | ") + text);
    }
    void RestartProgram(const QStringList&) override { ++restarts; }

    // Answers to dialogs, consumed from the front; TaskDialogResultYes leads into Manage Servers.
    std::deque<int> answers;
    // Stands in for the Manage Servers dialog: it may change the registry it is given and returns
    // the chosen name, or nothing for Cancel.
    std::function<std::optional<QString>(RegistryIniFile&)> manageServers;
    std::vector<TaskDialogContent> dialogs;
    std::vector<QString> captions;
    std::vector<QString> exceptions;
    std::vector<QString> errorMessages;
    int manageServersRuns = 0;
    int restarts = 0;
};

// Program defaults aimed at the test server's port and option file, with discovery kept on the
// loopback address.
MeetServerSettings TestDbSettings()
{
    MeetServerSettings s = MeetServerSettings::Defaults();
    s.port = testDb().port;
    s.optionFile = testDb().optionFile;
    s.discoveryAddress = QStringLiteral("127.0.0.1");
    return s;
}

// Drops the meet database "Tallyra". The ones made here have no triggers, so
// they go without the server's trigger lock: every test that creates a meet
// database holds that lock while it creates the triggers, and queuing for it
// twice per case kept a table of cases waiting for minutes on a busy machine.
// Only one with triggers (another test's sample meet, left over) waits for it.
void DropTallyra(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ?"));
    q.addBindValue(QStringLiteral("Tallyra"));
    // An ASSERT in a void helper returns only from this helper, so a failed trigger count skips
    // the drop but lets the calling test go on.
    ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    if (q.value(0).toInt() > 0) {
        EXPECT_NO_THROW(DropDatabaseIfExists(db, QStringLiteral("Tallyra")));
        return;
    }
    EXPECT_TRUE(q.exec(QStringLiteral("DROP DATABASE IF EXISTS Tallyra"))) << q.lastError().text().toStdString();
}

// The meet database "Tallyra" on the throwaway server, in one of the states
// the check tells apart. Dropped again at the end.
class TallyraDatabase {
public:
    // Each state builds on the one before: Absent only drops, WithoutVersionTable creates the
    // database, EmptyVersionTable adds DBVersion, and WithVersion also inserts one row.
    enum State { Absent, WithoutVersionTable, EmptyVersionTable, WithVersion };

    TallyraDatabase(State state, std::uint32_t version = 0)
    {
        // Opens a connection of its own under connection_, which the destructor and Admin look up
        // again by the same name.
        QSqlDatabase db = openTestConnection(connection_);
        QSqlQuery q(db);
        // A metadata lock that is never let go fails the case with the
        // server's message instead of holding it for good (a year, by default).
        EXPECT_TRUE(q.exec(QStringLiteral("SET SESSION lock_wait_timeout = 30"))) << q.lastError().text().toStdString();
        DropTallyra(db);
        if (state == Absent)
            return;
        // Created with the latin1 character set.
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE DATABASE Tallyra CHARACTER SET latin1")));
        if (state == WithoutVersionTable)
            return;
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE Tallyra.DBVersion (Version INT UNSIGNED)")));
        if (state == EmptyVersionTable)
            return;
        q.prepare(QStringLiteral("INSERT INTO Tallyra.DBVersion (Version) VALUES (?)"));
        // Bound as an unsigned 64-bit number, so a version such as 0xFF000000, which does not fit
        // a signed 32-bit int, reaches the INT UNSIGNED column unchanged.
        q.addBindValue(qulonglong(version));
        EXPECT_TRUE(q.exec());
    }
    // Runs at the end of each loop pass or test. The next case therefore never sees the database a
    // previous one built, and the named connection is removed so it can be opened again.
    ~TallyraDatabase()
    {
        DropTallyra(QSqlDatabase::database(connection_, false));
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    // A connection separate from the one under test, used to kill that one from outside.
    QSqlDatabase Admin() const { return QSqlDatabase::database(connection_, false); }

private:
    // A fixed name: only one TallyraDatabase may exist at a time, or the second would take over
    // the first's connection.
    QString connection_ = QStringLiteral("tallyra_admin");
};

// Builds an entry with name, IP and Host only; Port and User stay empty, so the program's settings
// and option file supply them unless a test sets them.
RegisteredServer Entry(const QString& name, const QString& ip, const QString& host)
{
    return {name, ip, host, serverlist::LocationLanWan};
}

class Connection : public ::testing::Test {
protected:
    // Every test in this fixture needs the test server, and the macro stops the test before it
    // runs without one.
    void SetUp() override { ORVANE_REQUIRE_TESTDB(); }

    ScopedConfigHome home;
    // A registry file under the scoped config home, so saved servers, passwords and the chosen
    // server start empty in each test.
    RegistryIniFile registry {FamilyKey};
    FakeUi ui;
};

const QString Main = QStringLiteral("Main");
const QString Local = QStringLiteral("127.0.0.1");

} // namespace

TEST(ConnectionDialogs, TextsWordForWord)
{
    // D1: the name is not among the registered servers.
    const TaskDialogContent d1 = ServerNotRegisteredDialog(Main);
    EXPECT_EQ(d1.title, QStringLiteral("Tallyra Server Connection"));
    EXPECT_EQ(d1.icon, TaskDialogIcon::Error);
    EXPECT_EQ(d1.instruction,
        QStringLiteral("Orvane was unable to find the server \"Main\" in the list of registered servers."));
    EXPECT_EQ(d1.content, QStringLiteral("Would you like to select a different server?"));
    EXPECT_TRUE(d1.expandedText.isEmpty() && d1.collapsedControlText.isEmpty() && d1.expandedControlText.isEmpty());

    // D2: the server could not be reached; the reason text is passed in and shown in the content.
    const TaskDialogContent d2 = ServerUnreachableDialog(Main, QStringLiteral("Can't connect"));
    EXPECT_EQ(d2.title, QStringLiteral("Tallyra Server Connection"));
    EXPECT_EQ(d2.icon, TaskDialogIcon::Error);
    EXPECT_EQ(d2.instruction, QStringLiteral("Orvane was unable to connect to the server \"Main\"."));
    // The reason is in the message itself, not behind a toggle.
    EXPECT_EQ(
        d2.content, QStringLiteral("The reason is: Can't connect\n\nWould you like to select a different server?"));
    EXPECT_TRUE(d2.expandedText.isEmpty() && d2.collapsedControlText.isEmpty() && d2.expandedControlText.isEmpty());

    const QString locate = QStringLiteral("Would you like to try to locate a different server?  If not, please run "
                                          "Tallyra to create a new database.");
    // D3 and D4 share the question text in locate and use the Question icon rather than Error.
    const TaskDialogContent d3 = AliasMissingDialog(Main);
    EXPECT_EQ(d3.title, QStringLiteral("Tallyra Server Connection"));
    EXPECT_EQ(d3.icon, TaskDialogIcon::Question);
    EXPECT_EQ(
        d3.instruction, QStringLiteral("The \"Tallyra\" database alias could not be found on the server \"Main\"."));
    EXPECT_EQ(d3.content, locate);
    EXPECT_TRUE(d3.expandedText.isEmpty());

    const TaskDialogContent d4 = DatabaseUnusableDialog(Main);
    EXPECT_EQ(d4.icon, TaskDialogIcon::Question);
    EXPECT_EQ(d4.instruction,
        QStringLiteral("The \"Tallyra\" database alias on the server \"Main\" is not properly configured and cannot "
                       "be used."));
    EXPECT_EQ(d4.content, locate);

    // D5 and D6 carry a literal backslash-n, not a line break, in their content; TaskDialogLines
    // turns it into real line breaks.
    const TaskDialogContent d5 = DatabaseOlderDialog(Main, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(d5.title, QStringLiteral("Database Version Mismatch"));
    EXPECT_EQ(d5.icon, TaskDialogIcon::Warning);
    EXPECT_EQ(d5.instruction,
        QStringLiteral("The database version you are accessing on the server \"Main\" is older than the database "
                       "version that Orvane is expecting."));
    EXPECT_EQ(d5.content,
        QStringLiteral("Database version accessed: 0.0.0.0\\nDatabase version expected: 5.10.5.0\\n\\nIt is most "
                       "likely because your version of Orvane is newer than the version of Tallyra that was used to "
                       "create the database.  You should run Tallyra to update the database to the current "
                       "version.\\n\\nWould you like to select a different Tallyra Database on a different server?"));
    EXPECT_TRUE(d5.expandedText.isEmpty());

    const TaskDialogContent d6 = DatabaseNewerDialog(Main, QStringLiteral("5.10.5.1"));
    EXPECT_EQ(d6.title, QStringLiteral("Database Version Mismatch"));
    EXPECT_EQ(d6.icon, TaskDialogIcon::Warning);
    EXPECT_EQ(d6.instruction,
        QStringLiteral("The database version you are accessing on the server \"Main\" is newer than the database "
                       "version that Orvane is expecting."));
    EXPECT_EQ(d6.content,
        QStringLiteral("Database version accessed: 5.10.5.1\\nDatabase version expected: 5.10.5.0\\n\\nIt is most "
                       "likely because your version of Orvane is older than the version of Tallyra that was used to "
                       "create the database.  You should consider updating Orvane to the most current "
                       "version.\\n\\nWould you like to select a different Tallyra Database on a different server?"));
    // Six lines once the dialog breaks them.
    EXPECT_EQ(TaskDialogLines(d6.content).split(QLatin1Char('\n')).size(), 6);
}

TEST(ConnectionDialogs, CaptionAndLostConnectionText)
{
    // The caption is the program version followed by the server name.
    EXPECT_EQ(ServerCaption(QStringLiteral("5.10.5"), Main),
        QStringLiteral("Orvane v5.10.5 - Vidmura Display Generator, Server: Main"));
    // An empty server name still leaves the trailing "Server: " in the caption.
    EXPECT_EQ(ServerCaption(QStringLiteral("5.10.5"), QString()),
        QStringLiteral("Orvane v5.10.5 - Vidmura Display Generator, Server: "));
    EXPECT_EQ(ConnectionLostText(Main),
        QStringLiteral("Orvane is no longer able to communicate with the server \"Main\".\nThe connection to the "
                       "server has been lost.\n\nOrvane will now be restarted."));
}

// One pass of ConnectToServer against the throwaway server, answered No.
TEST_F(Connection, OnePassAgainstTheServer)
{
    const QString serverPort = QString::number(testDb().port);
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    const QString closedHost = Local + QStringLiteral(":") + QString::number(closed.port());
    const QString openHost = Local + QStringLiteral(":") + serverPort;
    // None means the connection is expected to succeed; D1 to D6 name the dialog builders checked
    // above, in the same order.
    enum Dialog { None, D1, D2, D3, D4, D5, D6 };
    struct Case {
        const char* what;
        QList<RegisteredServer> entries;
        QString serverName;
        // With closedPort set, an address without its own port uses the closed port and fails. An
        // address written as host:port carries its own port and can still answer.
        bool closedPort; // the transport's port setting points at nothing
        TallyraDatabase::State state;
        std::uint32_t version;
        Dialog dialog;
        QString versionShown; // D5/D6
        QString lastAddress; // the address of the last connection attempt
    };
    const Case cases[] = {
        {"not in the list", {Entry(Main, Local, {})}, QStringLiteral("Other"), false, TallyraDatabase::WithVersion,
            DatabaseVersion, D1, {}, {}},
        {"match is case-sensitive", {Entry(Main, Local, {})}, QStringLiteral("main"), false,
            TallyraDatabase::WithVersion, DatabaseVersion, D1, {}, {}},
        {"first of two names wins (it has no address)", {Entry(Main, {}, {}), Entry(Main, Local, {})}, Main, false,
            TallyraDatabase::WithVersion, DatabaseVersion, D2, {}, {}},
        {"first of two names wins (it answers)", {Entry(Main, Local, {}), Entry(Main, {}, {})}, Main, false,
            TallyraDatabase::WithVersion, DatabaseVersion, None, {}, Local},
        {"no answer at either address", {Entry(Main, Local, closedHost)}, Main, true, TallyraDatabase::WithVersion,
            DatabaseVersion, D2, {}, closedHost},
        {"IP fails, Host answers", {Entry(Main, Local, openHost)}, Main, true, TallyraDatabase::WithVersion,
            DatabaseVersion, None, {}, openHost},
        {"IP answers, Host not tried", {Entry(Main, openHost, closedHost)}, Main, false, TallyraDatabase::WithVersion,
            DatabaseVersion, None, {}, openHost},
        {"only a Host", {Entry(Main, {}, openHost)}, Main, false, TallyraDatabase::WithVersion, DatabaseVersion, None,
            {}, openHost},
        {"no Tallyra database", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::Absent, 0, D3, {}, Local},
        {"no DBVersion table", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::WithoutVersionTable, 0, D4, {},
            Local},
        {"empty DBVersion", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::EmptyVersionTable, 0, D5,
            QStringLiteral("0.0.0.0"), Local},
        {"older version", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::WithVersion, 0x050A0400, D5,
            QStringLiteral("5.10.4.0"), Local},
        {"newer version", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::WithVersion, 0x050A0501, D6,
            QStringLiteral("5.10.5.1"), Local},
        {"much newer version", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::WithVersion, 0xFF000000, D6,
            QStringLiteral("255.0.0.0"), Local},
        {"exact version", {Entry(Main, Local, {})}, Main, false, TallyraDatabase::WithVersion, DatabaseVersion, None,
            {}, Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveServers(registry, c.entries);
        // Built inside the loop, so the database is rebuilt for each case and dropped at the end
        // of each pass, including passes that end early with continue.
        TallyraDatabase tallyra(c.state, c.version);
        MeetServerSettings settings = TestDbSettings();
        if (c.closedPort)
            settings.port = closed.port();
        // Shadows the fixture's ui, so each case starts with no recorded dialogs and no scripted
        // answers, which means every dialog is answered No.
        FakeUi ui;
        ServerConnection connection(registry, ui, settings);
        connection.SetServerName(c.serverName);

        bool abort = false;
        connection.ConnectToServer(abort);

        if (!c.lastAddress.isEmpty()) {
            // The transport's server name is a fixed prefix followed by the address last tried,
            // which shows whether the Host was reached or skipped.
            EXPECT_EQ(connection.nxWinsockTransport1().ServerName(), QStringLiteral("NexusDB@") + c.lastAddress);
        }
        if (c.dialog == None) {
            EXPECT_FALSE(abort);
            EXPECT_TRUE(ui.dialogs.empty());
            // On success, all four links of the connection chain must be active.
            EXPECT_TRUE(connection.nxWinsockTransport1().Active());
            EXPECT_TRUE(connection.nxRemoteServerEngine1().Active());
            EXPECT_TRUE(connection.nxSession1().Active());
            EXPECT_TRUE(connection.nxdbRemote().Active());
            continue;
        }
        // Answered No: the loop ends with Abort and without Manage Servers.
        EXPECT_TRUE(abort);
        EXPECT_EQ(ui.manageServersRuns, 0);
        ASSERT_EQ(ui.dialogs.size(), 1u);
        const TaskDialogContent& shown = ui.dialogs.front();
        switch (c.dialog) {
        case D1:
            EXPECT_EQ(shown, ServerNotRegisteredDialog(c.serverName));
            break;
        case D2:
            // The expected dialog is rebuilt from the connection's own reason text. When an
            // attempt was made, that text must be non-empty and name the address.
            EXPECT_EQ(shown, ServerUnreachableDialog(c.serverName, connection.ReasonText()));
            if (!c.lastAddress.isEmpty()) {
                EXPECT_FALSE(connection.ReasonText().isEmpty());
                EXPECT_TRUE(connection.ReasonText().contains(Local)) << connection.ReasonText().toStdString();
            }
            break;
        case D3:
            EXPECT_EQ(shown, AliasMissingDialog(c.serverName));
            break;
        case D4:
            EXPECT_EQ(shown, DatabaseUnusableDialog(c.serverName));
            // After D4, the remote database must not be left open on the unusable database.
            EXPECT_FALSE(connection.nxdbRemote().Active());
            break;
        case D5:
            EXPECT_EQ(shown, DatabaseOlderDialog(c.serverName, c.versionShown));
            break;
        case D6:
            EXPECT_EQ(shown, DatabaseNewerDialog(c.serverName, c.versionShown));
            break;
        case None:
            break;
        }
    }
}

// The port and account set for a server in Manage Servers win over the
// program's settings and the option file; what the entry leaves out still
// comes from them. A refused or missing account is named in the message.
TEST_F(Connection, ServerEntryAccountAndOptionFile)
{
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("absent.cnf"));
    const QString wrong = dir.filePath(QStringLiteral("wrong.cnf"));
    {
        // An option file that names the right user with a wrong password. The marker 4711 in it
        // and in other wrong passwords lets the test check that no password text reaches a
        // message.
        QFile f(wrong);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[client]\nuser=" + testDb().user.toUtf8() + "\npassword=not-the-password-4711\n");
    }
    const QString serverPort = QString::number(testDb().port);
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    struct Case {
        const char* what;
        QString optionFile;
        // When false, the settings' port is the closed one, so only a port from the server entry
        // can connect.
        bool settingsPortOpen;
        QString entryPort;
        QString entryUser;
        QString entryPassword;
        bool connects;
        QStringList reasonSays;
    };
    const Case cases[] = {
        {"option file only (as before)", testDb().optionFile, true, {}, {}, {}, true, {}},
        {"entry account, no option file, entry port", absent, false, serverPort, testDb().user, testDb().password, true,
            {}},
        {"entry account wins over a wrong option file", wrong, true, {}, testDb().user, testDb().password, true, {}},
        {"entry port wins over the settings' port", testDb().optionFile, false, serverPort, {}, {}, true, {}},
        {"no account anywhere", absent, true, {}, {}, {}, false,
            {QStringLiteral("refused the login"), absent, QStringLiteral("does not exist"),
                QStringLiteral("Manage Servers")}},
        {"entry's password wrong: the option file's is not mixed in", testDb().optionFile, true, {}, testDb().user,
            QStringLiteral("wrong-4711"), false,
            {QStringLiteral("refused the login"), QStringLiteral("Manage Servers")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisteredServer entry = Entry(Main, Local, {});
        entry.Port = c.entryPort;
        entry.User = c.entryUser;
        SaveServers(registry, {entry});
        // Cases without an entry password write an empty one, so a password from an earlier case
        // is never reused.
        WriteServerPassword(registry, Main, c.entryPassword);
        TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
        MeetServerSettings settings = TestDbSettings();
        settings.optionFile = c.optionFile;
        if (!c.settingsPortOpen)
            settings.port = closed.port();
        FakeUi ui;
        ServerConnection connection(registry, ui, settings);
        connection.SetServerName(Main);
        bool abort = false;
        connection.ConnectToServer(abort);
        EXPECT_EQ(abort, !c.connects);
        if (c.connects) {
            EXPECT_TRUE(ui.dialogs.empty());
            continue;
        }
        ASSERT_EQ(ui.dialogs.size(), 1u);
        // The reason is in the message the operator reads.
        const QString shown = TaskDialogLines(ui.dialogs.front().content);
        for (const QString& part : c.reasonSays)
            EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("4711"))) << shown.toStdString();
    }
    // The password never went into the settings file.
    QFile settingsFile(registry.FileName());
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settingsFile.readAll().contains(testDb().password.toUtf8()));
}

// A password typed in Manage Servers is stored only once a connection with it
// works: a mistyped one, refused and answered with "No", leaves the good one
// in the store for the next start; a right one replaces a stale one.
TEST_F(Connection, ATypedPasswordIsStoredOnlyOnceItWorks)
{
    QTemporaryDir dir;
    RegisteredServer entry = Entry(Main, Local, {});
    entry.Port = QString::number(testDb().port);
    entry.User = testDb().user;
    SaveServers(registry, {entry});
    TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
    MeetServerSettings settings = TestDbSettings();
    // No option file exists, so the entry's user and the stored or typed password are the only
    // account.
    settings.optionFile = dir.filePath(QStringLiteral("absent.cnf"));
    // Builds a fresh connection for each call, so every call stands for a separate program start
    // against the same registry.
    const auto connect = [&](FakeUi& ui) {
        ServerConnection connection(registry, ui, settings);
        connection.SetServerName(Main);
        bool abort = false;
        connection.ConnectToServer(abort);
        return !abort;
    };

    // A good stored password with a mistyped one pending, as Manage Servers leaves it.
    WriteServerPassword(registry, Main, testDb().password);
    SetTypedServerPassword(registry, Main, QStringLiteral("mistyped-4711"));
    {
        FakeUi ui; // "No" to choosing another server: the program would end
        EXPECT_FALSE(connect(ui));
        ASSERT_EQ(ui.dialogs.size(), 1u);
        EXPECT_TRUE(TaskDialogLines(ui.dialogs.front().content).contains(QStringLiteral("refused the login")));
    }
    // The refused attempt keeps the stored password and discards the typed one.
    EXPECT_EQ(StoredServerPassword(registry, Main), testDb().password);
    EXPECT_EQ(TypedServerPassword(registry, Main), std::nullopt);
    {
        FakeUi ui; // the next start
        EXPECT_TRUE(connect(ui));
        EXPECT_TRUE(ui.dialogs.empty());
    }

    // The reverse case: a stale stored password with the right one typed.
    WriteServerPassword(registry, Main, QStringLiteral("stale-4711"));
    SetTypedServerPassword(registry, Main, testDb().password);
    EXPECT_EQ(StoredServerPassword(registry, Main), QStringLiteral("stale-4711")) << "not stored before it is tried";
    {
        FakeUi ui;
        EXPECT_TRUE(connect(ui));
        EXPECT_TRUE(ui.dialogs.empty());
    }
    // Only after the typed password connects does it replace the stored one, and the pending copy
    // is cleared.
    EXPECT_EQ(StoredServerPassword(registry, Main), testDb().password);
    EXPECT_EQ(TypedServerPassword(registry, Main), std::nullopt);
}

TEST_F(Connection, AbortOnEntryReturnsAtOnce)
{
    // No server is saved. With abort already true, ConnectToServer must not try anything at all.
    ServerConnection connection(registry, ui, TestDbSettings());
    connection.SetServerName(Main);
    bool abort = true;
    connection.ConnectToServer(abort);
    EXPECT_TRUE(abort);
    EXPECT_TRUE(ui.dialogs.empty());
    // The transport was never started.
    EXPECT_FALSE(connection.nxWinsockTransport1().Active());
}

TEST_F(Connection, YesThenCancelInManageServersGivesUp)
{
    // No servers are saved in this test, so the first attempt fails at once and shows one dialog.
    ServerConnection connection(registry, ui, TestDbSettings());
    connection.SetServerName(Main);
    // Yes opens Manage Servers, and the script then cancels it, which ends the loop with abort
    // set.
    ui.answers = {TaskDialogResultYes};
    ui.manageServers = [](RegistryIniFile&) { return std::nullopt; };
    bool abort = false;
    connection.ConnectToServer(abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.manageServersRuns, 1);
    // Cancel records no chosen server and keeps the name the connection started with.
    EXPECT_TRUE(ReadChosenServer(registry).isEmpty());
    EXPECT_EQ(connection.ServerName(), Main);
}

TEST_F(Connection, YesThenOkStartsOverWithTheChosenServer)
{
    TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
    // Old has no address, so each attempt on it fails with the same D2 dialog.
    SaveServers(registry, {Entry(QStringLiteral("Old"), {}, {})});
    ServerConnection connection(registry, ui, TestDbSettings());
    connection.SetServerName(QStringLiteral("Old"));
    // Two Yes answers: one for each failure on Old before Main is reached.
    ui.answers = {TaskDialogResultYes, TaskDialogResultYes};
    int round = 0;
    // The first round returns Old unchanged, which restarts the loop on the same failing server.
    // The second saves Main with a local address and returns it, and that connects.
    ui.manageServers = [&](RegistryIniFile& reg) -> std::optional<QString> {
        // The operator first picks the same server again, then adds Main.
        if (++round == 1)
            return QStringLiteral("Old");
        SaveServers(reg, {Entry(Main, Local, {}), Entry(QStringLiteral("Old"), {}, {})});
        return Main;
    };
    bool abort = false;
    connection.ConnectToServer(abort);

    EXPECT_FALSE(abort);
    ASSERT_EQ(ui.dialogs.size(), 2u); // D2 for Old (no address), twice
    EXPECT_EQ(ui.dialogs[0].instruction, ui.dialogs[1].instruction);
    EXPECT_EQ(connection.ServerName(), Main);
    // The new server is recorded as chosen only after it connected, and the window caption follows
    // it.
    EXPECT_EQ(ReadChosenServer(registry), Main);
    ASSERT_FALSE(ui.captions.empty());
    EXPECT_EQ(ui.captions.back(), QStringLiteral("Orvane v5.10.5 - Vidmura Display Generator, Server: Main"));
    EXPECT_TRUE(connection.nxdbRemote().Active());
}

// A server chosen in Manage Servers that cannot be reached, given up with No
// or Escape (the program then ends), is not recorded as the chosen server:
// the next start connects to the one that worked, without a question.
TEST_F(Connection, AServerIsRecordedAsTheChosenOneOnlyOnceItWorks)
{
    TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    RegisteredServer dead = Entry(QStringLiteral("Spare"), Local, {});
    // Spare points at a closed port, so choosing it always ends in the unreachable dialog.
    dead.Port = QString::number(closed.port());
    SaveServers(registry, {Entry(Main, Local, {}), dead});
    {
        // A first start on Main records it as the chosen server once the connection is verified.
        ServerConnection first(registry, ui, TestDbSettings());
        first.SetServerName(Main);
        bool abort = false;
        first.ConnectToServer(abort);
        ASSERT_FALSE(abort);
        EXPECT_EQ(ReadChosenServer(registry), Main) << "recorded once verified";
    }
    const struct {
        const char* name;
        int answer;
    } cases[] = {{"No", TaskDialogResultNo}, {"Escape", TaskDialogResultCancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUi changing;
        changing.manageServers = [](RegistryIniFile&) { return QStringLiteral("Spare"); };
        changing.answers = {c.answer};
        ServerConnection connection(registry, changing, TestDbSettings());
        connection.SetServerName(ReadChosenServer(registry));
        // SelectServer runs Manage Servers, which picks Spare, and reports a change. The registry
        // must still hold Main until Spare has been tried.
        ASSERT_TRUE(connection.SelectServer());
        EXPECT_EQ(ReadChosenServer(registry), Main) << "not before it is tried";
        bool abort = false;
        connection.ConnectToServer(abort);
        EXPECT_TRUE(abort);
        ASSERT_EQ(changing.dialogs.size(), 1u);
        // Compared by instruction only, because the reason part of the content depends on the
        // refused address.
        EXPECT_EQ(changing.dialogs[0].instruction, ServerUnreachableDialog(QStringLiteral("Spare"), {}).instruction);
        EXPECT_EQ(ReadChosenServer(registry), Main);

        FakeUi next;
        ServerConnection restarted(registry, next, TestDbSettings());
        // A restart reads the chosen server from the registry and must reach Main without any
        // dialog.
        restarted.SetServerName(ReadChosenServer(registry));
        abort = false;
        restarted.ConnectToServer(abort);
        EXPECT_FALSE(abort);
        EXPECT_TRUE(next.dialogs.empty());
        EXPECT_EQ(restarted.ServerName(), Main);
    }
}

TEST_F(Connection, SelectServerTearsTheChainDown)
{
    TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
    SaveServers(registry, {Entry(Main, Local, {})});
    ServerConnection connection(registry, ui, TestDbSettings());
    connection.SetServerName(Main);
    bool abort = false;
    connection.ConnectToServer(abort);
    ASSERT_FALSE(abort);
    bool chainActiveInDialog = true;
    // Samples the chain's state while Manage Servers is open, so the test sees whether
    // SelectServer tore the chain down before showing it.
    ui.manageServers = [&](RegistryIniFile&) -> std::optional<QString> {
        chainActiveInDialog = connection.nxWinsockTransport1().Active() || connection.nxdbRemote().Active();
        return std::nullopt;
    };
    EXPECT_FALSE(connection.SelectServer());
    EXPECT_FALSE(chainActiveInDialog);
    EXPECT_EQ(connection.ServerName(), Main);
    // Cancel leaves the server name as it was, and no caption is set.
    EXPECT_TRUE(ui.captions.empty()); // nothing changes on Cancel
}

TEST_F(Connection, LostConnectionRestartsThroughAppException)
{
    TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
    SaveServers(registry, {Entry(Main, Local, {})});
    ServerConnection connection(registry, ui, TestDbSettings());
    connection.SetServerName(Main);
    bool abort = false;
    connection.ConnectToServer(abort);
    ASSERT_FALSE(abort);

    // Five running timers handed to the connection, which must stop them all when the connection
    // is lost.
    QTimer timers[5];
    for (QTimer& t : timers) {
        t.start(60000);
        connection.AddTimer(&t);
    }
    {
        // Added and then destroyed at the end of this block, so AppException must cope with a
        // timer that no longer exists.
        QTimer gone; // a results window that has closed meanwhile
        connection.AddTimer(&gone);
    }

    // Opens a table through the live connection, which can then be made to fail by refreshing it.
    Table scores(&connection.nxdbRemote(), QStringLiteral("DBVersion"));
    scores.Open();
    qulonglong connectionId = 0;
    {
        // Reads the server's id for this very connection, so the admin connection can kill exactly
        // it.
        Statement id(connection.nxdbRemote().Connection(), SqlText {{QStringLiteral("SELECT CONNECTION_ID()")}, {}},
            QStringLiteral("CONNECTION_ID"));
        ASSERT_TRUE(id.next());
        connectionId = qulonglong(id.integer(0));
    }
    QSqlQuery kill(tallyra.Admin());
    // Kills the connection from the admin side, so the next refresh fails as if the server had
    // dropped it.
    ASSERT_TRUE(kill.exec(QStringLiteral("KILL %1").arg(connectionId)));

    std::exception_ptr caught;
    try {
        scores.Refresh();
    } catch (...) {
        caught = std::current_exception();
    }
    ASSERT_TRUE(caught);
    // Handing the caught exception to AppException must stop every timer, show one error with the
    // connection-lost text and restart once. The exception itself is not shown.
    connection.AppException(nullptr, caught);

    for (const QTimer& t : timers)
        EXPECT_FALSE(t.isActive());
    ASSERT_EQ(ui.errorMessages.size(), 1u);
    EXPECT_EQ(ui.errorMessages.front(),
        QStringLiteral("Tallyra Server Connection | Orvane is no longer able to communicate with the server "
                       "\"Main\".\nThe connection to the server has been lost.\n\nOrvane will now be restarted."));
    EXPECT_EQ(ui.restarts, 1);
    EXPECT_TRUE(ui.exceptions.empty());
}

TEST_F(Connection, OtherExceptionsAreShownAndNothingRestarts)
{
    // No connection is made; AppException is only fed exceptions built by hand.
    ServerConnection connection(registry, ui, TestDbSettings());
    QTimer timer;
    timer.start(60000);
    connection.AddTimer(&timer);
    struct Case {
        std::exception_ptr e;
        QString shown;
    };
    // Each error type must show its own message. An exception that is not one of these, here a
    // bare int, gets the generic text.
    const Case cases[] = {
        {std::make_exception_ptr(DatabaseError(QStringLiteral("Duplicate entry"), 0, QStringLiteral("1062"))),
            QStringLiteral("Duplicate entry")},
        {std::make_exception_ptr(TransportError(QStringLiteral("Can't connect"))), QStringLiteral("Can't connect")},
        {std::make_exception_ptr(FileError(QStringLiteral("Cannot write x"), QStringLiteral("x"))),
            QStringLiteral("Cannot write x")},
        {std::make_exception_ptr(std::runtime_error("error 11276")), QStringLiteral("error 11276")},
        {std::make_exception_ptr(11276), QStringLiteral("An unknown error occurred.")},
    };
    for (const Case& c : cases)
        connection.AppException(nullptr, c.e);
    ASSERT_EQ(ui.exceptions.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ui.exceptions[i], cases[i].shown);
    // None of these errors counts as a lost connection: the timer keeps running, nothing restarts,
    // and no error message is shown.
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(ui.restarts, 0);
    EXPECT_TRUE(ui.errorMessages.empty());
}

// A server that stops answering takes the same path as a dropped connection:
// the timers stop, the operator is told, the program restarts.
TEST_F(Connection, ServerThatStopsAnsweringRestartsThroughAppException)
{
    TallyraDatabase tallyra(TallyraDatabase::WithVersion, DatabaseVersion);
    // The proxy forwards to the test server, and the server entry points at the proxy's port
    // instead of the server's.
    StallingProxy proxy(testDb().port);
    ASSERT_NE(proxy.port(), 0);
    SaveServers(registry, {Entry(Main, QStringLiteral("127.0.0.1:%1").arg(proxy.port()), {})});
    MeetServerSettings settings = TestDbSettings();
    // A one-second read timeout, so a statement that gets no reply ends in an exception instead of
    // waiting.
    settings.readTimeoutSeconds = 1;
    ServerConnection connection(registry, ui, settings);
    connection.SetServerName(Main);
    bool abort = false;
    connection.ConnectToServer(abort);
    ASSERT_FALSE(abort);
    QTimer poller;
    poller.start(60000);
    connection.AddTimer(&poller);

    // From here the proxy no longer passes answers through, so the statement below gets no reply.
    proxy.Stall();
    std::exception_ptr caught;
    try {
        Statement scores(connection.nxdbRemote().Connection(),
            SqlText {{QStringLiteral("SELECT Version FROM DBVersion WHERE Version > ?")}, {0}},
            QStringLiteral("DBVersion"));
        scores.next();
    } catch (...) {
        caught = std::current_exception();
    }
    EXPECT_FALSE(proxy.WatchdogFired()) << "the statement returned only when the connection was closed under it";
    ASSERT_TRUE(caught);
    connection.AppException(nullptr, caught);
    // The stalled server is handled like a killed connection: the timer stops, one message is
    // shown and one restart follows.
    EXPECT_FALSE(poller.isActive());
    ASSERT_EQ(ui.errorMessages.size(), 1u);
    EXPECT_TRUE(ui.errorMessages.front().contains(QStringLiteral("The connection to the server has been lost.")));
    EXPECT_EQ(ui.restarts, 1);
    EXPECT_TRUE(ui.exceptions.empty());
}
