#pragma once
// The program's link to the meet server: look the chosen server up in the
// registered server list, connect the client chain, check the "Tallyra" alias
// and the meet database's version, and ask the operator what to do at every
// failure; plus the application's exception hook that restarts the program
// when an established connection is lost.
//
// Everything the operator sees goes through ServerConnectionUi, so the whole
// procedure runs (and is tested) without a window. The program's one
// ServerConnection lives in the link that ProgramLife owns
// (app/server_connection_link.h), which gives it a UI implementation that
// shows real dialogs (database/ui/server_connection_ui.h).
#include "database/server_list.h"
#include "database/meet_client.h"
#include "platform/task_dialog_content.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <exception>

namespace orvane {

inline const QString MeetDatabaseAlias = QStringLiteral("Tallyra");
inline const QString ServerConnectionCaption = QStringLiteral("Tallyra Server Connection");

class ServerConnectionUi {
public:
    virtual ~ServerConnectionUi() = default;
    // Shows a Yes/No task dialog modally; TaskDialogResultYes means Yes.
    virtual int ShowTaskDialog(const TaskDialogContent& content) = 0;
    // Runs "Manage Servers" on `registry`; true (with the chosen name) when
    // the operator left it with OK.
    virtual bool RunManageServers(RegistryIniFile& registry, QString* selectedName) = 0;
    // Sets the main window's caption and the application title.
    virtual void SetCaption(const QString& caption) = 0;
    // The application's standard display of an exception.
    virtual void ShowException(const QString& message) = 0;
    // A modal message box with the error icon.
    virtual void ShowErrorMessage(const QString& caption, const QString& text) = 0;
    // Starts the program's own executable again, with `arguments`, and
    // requests the end of this one.
    virtual void RestartProgram(const QStringList& arguments) = 0;
};

// The six connection dialogs.
TaskDialogContent ServerNotRegisteredDialog(const QString& serverName); // D1
TaskDialogContent ServerUnreachableDialog(const QString& serverName, const QString& reason); // D2
TaskDialogContent AliasMissingDialog(const QString& serverName); // D3
TaskDialogContent DatabaseUnusableDialog(const QString& serverName); // D4
TaskDialogContent DatabaseOlderDialog(const QString& serverName, const QString& versionText); // D5
TaskDialogContent DatabaseNewerDialog(const QString& serverName, const QString& versionText); // D6

// The text of the lost-connection message box.
QString ConnectionLostText(const QString& serverName);


// The window title: "Orvane v<version> - Vidmura Display Generator, Server: <name>".
QString ServerCaption(const QString& productVersion, const QString& serverName);

class ServerConnection {
public:
    // `registry` is the family key (the server list and the chosen server);
    // neither it nor `ui` is owned. The transport uses `settings`.
    ServerConnection(RegistryIniFile& registry, ServerConnectionUi& ui,
        MeetServerSettings settings = MeetServerSettings::LoadUser());
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const QString& ServerName() const { return serverName_; }
    void SetServerName(const QString& name) { serverName_ = name; }

    // Connects to ServerName until the meet database is verified (Abort
    // stays False; ServerName is then written as TallyraServerName) or the
    // operator gives up (Abort becomes True; TallyraServerName keeps the
    // server that worked last). Returns at once when Abort is True on entry.
    // Exceptions other than a failed connection attempt pass to the caller.
    void ConnectToServer(bool& Abort);
    // Points the chain at "NexusDB@" + Address and activates transport,
    // remote engine and session. False (with the reason text kept) when the
    // server cannot be reached or refuses the login.
    bool TryConnect(const QString& Address);
    // Runs "Manage Servers"; on OK makes the chosen server the one to
    // connect to (ServerName, caption) and returns true. It is written as
    // TallyraServerName by the ConnectToServer that verifies it.
    bool SelectServer();
    // Puts version and server into the window caption and application title.
    void UpdateCaption();

    // The application's exception hook. An exception carrying the error code
    // 11276 (connection lost) stops the timers, tells the operator and
    // restarts the program; any other exception is shown normally.
    void AppException(QObject* Sender, std::exception_ptr E);
    // Timers that AppException stops on a lost connection (the main window's
    // four, the results window's cycle timer). Destroyed timers are skipped.
    void AddTimer(QTimer* timer);
    // What the program restarted by AppException is started with.
    void SetRestartArguments(const QStringList& arguments) { restartArguments_ = arguments; }

    // The reason text of the current (or last) ConnectToServer call: the
    // message of the last failed connection attempt.
    const QString& ReasonText() const { return reasonText_; }

    // The client chain; after a successful ConnectToServer all four are
    // active and the table DBVersion is closed.
    Transport& nxWinsockTransport1() { return transport_; }
    RemoteServerEngine& nxRemoteServerEngine1() { return engine_; }
    Session& nxSession1() { return session_; }
    Database& nxdbRemote() { return database_; }

private:
    void TearDownChain();
    int ShowDialog(const TaskDialogContent& content);

    RegistryIniFile& registry_;
    ServerConnectionUi& ui_;
    QString serverName_;
    QString reasonText_;
    Transport transport_;
    RemoteServerEngine engine_;
    Session session_;
    Database database_;
    Table dbVersion_;
    QList<QPointer<QTimer>> timers_;
    QStringList restartArguments_;
};

} // namespace orvane
