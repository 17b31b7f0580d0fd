/*
 * Builds the texts the operator sees when connecting fails, and runs ServerConnection's connect
 * loop. ConnectToServer looks the chosen server up in the registered list and sets the account.
 * TryConnect then activates transport, engine and session. The loop checks the meet alias and
 * reads the DBVersion table. Each failure shows one of the dialogs built here, and a Yes answer
 * sends the operator to SelectServer before the next pass. TearDownChain runs before every new
 * attempt, and AppException later stops the registered timers and restarts the program when an
 * exception counts as a lost connection.
 */
#include "database/server_connection.h"

#include "database/database_version.h"
#include "platform/errors.h"
#include "platform/log_categories.h"
#include "platform/version_info.h"

namespace orvane {

namespace {

const QString Quote = QStringLiteral("\"");
const QString WouldYouLikeToSelect = QStringLiteral("Would you like to select a different server?");
const QString WouldYouLikeToLocate = QStringLiteral(
    "Would you like to try to locate a different server?  If not, please run Tallyra to create a new database.");

// Assembles one dialog from its four parts; every dialog of this file is built through it.
TaskDialogContent Dialog(const QString& title, TaskDialogIcon icon, const QString& instruction, const QString& content)
{
    TaskDialogContent d;
    d.title = title;
    d.icon = icon;
    d.instruction = instruction;
    d.content = content;
    return d;
}

// The body of both version dialogs: the version found, the version expected, then cause and advice
// joined with no separator, so `likelyCause` must end in its own spaces, and the closing question.
QString VersionMismatchContent(const QString& versionText, const QString& likelyCause, const QString& advice)
{
    const QString lineBreak = QStringLiteral("\\n");
    return QStringLiteral("Database version accessed: ") + versionText + lineBreak
        + QStringLiteral("Database version expected: ") + DatabaseVersionText() + lineBreak + lineBreak + likelyCause
        + advice + lineBreak + lineBreak
        + QStringLiteral("Would you like to select a different Tallyra Database on a different server?");
}

} // namespace

TaskDialogContent ServerNotRegisteredDialog(const QString& serverName)
{
    return Dialog(ServerConnectionCaption, TaskDialogIcon::Error,
        QStringLiteral("Orvane was unable to find the server ") + Quote + serverName + Quote
            + QStringLiteral(" in the list of registered servers."),
        WouldYouLikeToSelect);
}

TaskDialogContent ServerUnreachableDialog(const QString& serverName, const QString& reason)
{
    // The reason is what the operator acts on (a wrong port, a missing
    // account), so it is part of the message, not hidden behind a toggle.
    const QString why
        = reason.isEmpty() ? QString() : QStringLiteral("The reason is: ") + reason + QStringLiteral("\n\n");
    return Dialog(ServerConnectionCaption, TaskDialogIcon::Error,
        QStringLiteral("Orvane was unable to connect to the server ") + Quote + serverName + Quote
            + QStringLiteral("."),
        why + WouldYouLikeToSelect);
}

TaskDialogContent AliasMissingDialog(const QString& serverName)
{
    return Dialog(ServerConnectionCaption, TaskDialogIcon::Question,
        QStringLiteral("The ") + Quote + MeetDatabaseAlias + Quote
            + QStringLiteral(" database alias could not be found on the server ") + Quote + serverName + Quote
            + QStringLiteral("."),
        WouldYouLikeToLocate);
}

TaskDialogContent DatabaseUnusableDialog(const QString& serverName)
{
    return Dialog(ServerConnectionCaption, TaskDialogIcon::Question,
        QStringLiteral("The ") + Quote + MeetDatabaseAlias + Quote + QStringLiteral(" database alias on the server ")
            + Quote + serverName + Quote + QStringLiteral(" is not properly configured and cannot be used."),
        WouldYouLikeToLocate);
}

namespace {

// The database is `databaseIs` ("older", "newer") than this program expects,
// most likely because this program is `programIs` than the Tallyra that
// made it.
TaskDialogContent VersionMismatchDialog(const QString& serverName, const QString& versionText, QLatin1String databaseIs,
    QLatin1String programIs, const QString& advice)
{
    // For DatabaseOlderDialog this reads "... is older than the database version ..." and "...
    // your version of Orvane is newer than the version ...", followed by the advice to update the
    // database.
    return Dialog(QStringLiteral("Database Version Mismatch"), TaskDialogIcon::Warning,
        QStringLiteral("The database version you are accessing on the server ") + Quote + serverName + Quote
            + QStringLiteral(" is ") + databaseIs
            + QStringLiteral(" than the database version that Orvane is expecting."),
        VersionMismatchContent(versionText,
            QStringLiteral("It is most likely because your version of Orvane is ") + programIs
                + QStringLiteral(" than the version of Tallyra that was used to create the database.  "),
            advice));
}

} // namespace

TaskDialogContent DatabaseOlderDialog(const QString& serverName, const QString& versionText)
{
    return VersionMismatchDialog(serverName, versionText, QLatin1String("older"), QLatin1String("newer"),
        QStringLiteral("You should run Tallyra to update the database to the current version."));
}

TaskDialogContent DatabaseNewerDialog(const QString& serverName, const QString& versionText)
{
    return VersionMismatchDialog(serverName, versionText, QLatin1String("newer"), QLatin1String("older"),
        QStringLiteral("You should consider updating Orvane to the most current version."));
}

QString ConnectionLostText(const QString& serverName)
{
    return QStringLiteral("Orvane is no longer able to communicate with the server ") + Quote + serverName + Quote
        + QStringLiteral(".") + QStringLiteral("\nThe connection to the server has been lost.")
        + QStringLiteral("\n\nOrvane will now be restarted.");
}

QString ServerCaption(const QString& productVersion, const QString& serverName)
{
    return QStringLiteral("Orvane v") + productVersion + QStringLiteral(" - Vidmura Display Generator")
        + QStringLiteral(", Server: ") + serverName;
}

// Only links the chain: transport to engine, engine to session, session to database, and the
// DBVersion table to the database; nothing is activated here.
ServerConnection::ServerConnection(RegistryIniFile& registry, ServerConnectionUi& ui, MeetServerSettings settings)
    : registry_(registry)
    , ui_(ui)
    , transport_(std::move(settings))
    , dbVersion_(&database_, QStringLiteral("DBVersion"))
{
    engine_.SetTransport(&transport_);
    session_.SetServerEngine(&engine_);
    database_.SetSession(&session_);
    database_.SetAliasName(MeetDatabaseAlias);
}

ServerConnection::~ServerConnection()
{
    TearDownChain();
}

// Closes the table first, then database, session, engine and transport, so each layer is shut
// before the one it sits on: the reverse of the order TryConnect activates them.
void ServerConnection::TearDownChain()
{
    dbVersion_.Close();
    database_.SetActive(false);
    session_.SetActive(false);
    engine_.SetActive(false);
    transport_.SetActive(false);
}

int ServerConnection::ShowDialog(const TaskDialogContent& content)
{
    return ui_.ShowTaskDialog(content);
}

void ServerConnection::ConnectToServer(bool& Abort)
{
    // Starts empty so a reason from an earlier call cannot appear in this call's dialogs; only
    // TryConnect's catch sets it.
    reasonText_.clear();
    // Each pass reads the server list again, since Manage Servers may have changed it; when Abort
    // is already true, nothing runs.
    while (!Abort) {
        int answer = 0;

        // The first entry of that exact name; a later namesake is never used.
        const QList<RegisteredServer> entries = ReadServerEntries(registry_);
        const RegisteredServer* entry = nullptr;
        for (const RegisteredServer& e : entries) {
            if (e.Name == serverName_) {
                entry = &e;
                break;
            }
        }

        if (!entry) {
            answer = ShowDialog(ServerNotRegisteredDialog(serverName_));
        } else {
            bool connected = false;
            // The port and account set for this server in Manage Servers.
            ServerAccount account;
            // ServerPortNumber gives 0 for an empty or out-of-range port; the password is read
            // only for an entry that names a user.
            account.port = ServerPortNumber(*entry);
            account.user = entry->User;
            if (!account.user.isEmpty())
                account.password = ReadServerPassword(registry_, entry->Name);
            // A password typed in Manage Servers: stored once it works, let
            // go when it does not, so the good one stays for the next try.
            const bool typed = !account.user.isEmpty() && TypedServerPassword(registry_, entry->Name);
            transport_.SetAccount(account);
            // The IP is tried first, the host name only when the IP is empty or failed; an entry
            // with neither stays unconnected and gets the unreachable dialog.
            if (!entry->IP.isEmpty())
                connected = TryConnect(entry->IP);
            if (!connected && !entry->Host.isEmpty())
                connected = TryConnect(entry->Host);
            if (typed && !connected) {
                DropTypedServerPassword(registry_, entry->Name);
            } else if (typed) {
                try {
                    KeepTypedServerPassword(registry_, entry->Name);
                } catch (const FileError&) {
                    // The store cannot take it (the program names what is
                    // wrong with the file); it works for this run.
                }
            }

            if (!connected) {
                answer = ShowDialog(ServerUnreachableDialog(serverName_, reasonText_));
            } else if (session_.GetAliasPath(MeetDatabaseAlias).isEmpty()) {
                answer = ShowDialog(AliasMissingDialog(serverName_));
            } else {
                // A trial open and close of DBVersion: an exception of any type here means the
                // alias exists but the database cannot be used. The database is then shut again so
                // the next pass starts from a closed table.
                bool usable = true;
                try {
                    database_.SetActive(true);
                    dbVersion_.Open();
                    dbVersion_.Close();
                } catch (...) {
                    dbVersion_.Close();
                    database_.SetActive(false);
                    usable = false;
                }
                if (!usable) {
                    answer = ShowDialog(DatabaseUnusableDialog(serverName_));
                } else {
                    // The second open reads the version outside any try, so a failure that appears
                    // only now passes to the caller.
                    database_.SetActive(true);
                    dbVersion_.Open();
                    const QVariant stored = dbVersion_.FieldByName(QStringLiteral("Version"));
                    // A null Version is taken as 0; any other value is cut to 32 bits. Example:
                    // with DatabaseVersion 5, a stored 4 gives the older dialog and 6 the newer
                    // one. Only 5 ends the loop, with the chain left active.
                    const std::uint32_t version = stored.isNull() ? 0 : std::uint32_t(stored.toLongLong());
                    dbVersion_.Close();
                    if (DatabaseVersion > version)
                        answer = ShowDialog(DatabaseOlderDialog(serverName_, VersionText(version)));
                    else if (DatabaseVersion == version) {
                        // Verified: the chain stays active, and from now on
                        // this is the server the program starts with.
                        WriteChosenServer(registry_, serverName_);
                        return;
                    }
                    else
                        answer = ShowDialog(DatabaseNewerDialog(serverName_, VersionText(version)));
                }
            }
        }

        // Only Yes leads to Manage Servers and another pass; cancelling there, or any other
        // answer, sets Abort and ends the loop.
        if (answer == TaskDialogResultYes)
            Abort = !SelectServer();
        else
            Abort = true;
    }
}

bool ServerConnection::TryConnect(const QString& Address)
{
    // Tearing down first lets the transport take the new server name while inactive; the engine is
    // then bound to the transport again.
    TearDownChain();
    transport_.SetServerName(QStringLiteral("NexusDB@") + Address);
    engine_.SetTransport(&transport_);
    // Only TransportError counts as a failed attempt, and its message becomes the reason; any
    // other exception from activation passes up through ConnectToServer. Layers activated before a
    // failure stay active until the next TearDownChain.
    try {
        transport_.SetActive(true);
        engine_.SetActive(true);
        session_.SetActive(true);
        return true;
    } catch (const TransportError& e) {
        reasonText_ = e.message();
        return false;
    }
}

bool ServerConnection::SelectServer()
{
    // The chain is shut before Manage Servers runs; on cancel, the server name and caption stay
    // unchanged.
    TearDownChain();
    QString selected;
    if (!ui_.RunManageServers(registry_, &selected))
        return false;
    // Recorded as the chosen server only once its meet database is verified:
    // a server that fails leaves the one that works for the next start.
    serverName_ = selected;
    UpdateCaption();
    return true;
}

void ServerConnection::UpdateCaption()
{
    ui_.SetCaption(ServerCaption(ProductVersion(), serverName_));
}

void ServerConnection::AddTimer(QTimer* timer)
{
    // Held through QPointer, so a timer destroyed later reads as null and AppException passes over
    // it.
    timers_.append(QPointer<QTimer>(timer));
}

void ServerConnection::AppException(QObject* Sender, std::exception_ptr E)
{
    Q_UNUSED(Sender);
    // A null exception pointer is ignored.
    if (!E)
        return;
    // IsConnectionLost picks the path: any other exception gets only the standard display, and the
    // connection is left as it is.
    if (!IsConnectionLost(E)) {
        ui_.ShowException(ExceptionMessage(E));
        return;
    }
    // Stop everything that would touch the dead connection before the
    // operator is told; nothing is saved on this path.
    for (const QPointer<QTimer>& timer : std::as_const(timers_)) {
        if (timer)
            timer->stop();
    }
    qCWarning(lcQueue).noquote() << "Connection to the meet server" << serverName_
                                 << "lost; the program restarts:" << ExceptionMessage(E);
    ui_.ShowErrorMessage(ServerConnectionCaption, ConnectionLostText(serverName_));
    // Restarts with the arguments given to SetRestartArguments, an empty list if it was never
    // called.
    ui_.RestartProgram(restartArguments_);
}

} // namespace orvane
