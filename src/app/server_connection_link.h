#pragma once
// The program's meet-server link on the connection procedure of the
// database layer: the registered server list in the family key, the client
// chain, the connection dialogs (through `ui`) and the lost-connection hook.
#include "app/meet_server_link.h"
#include "database/server_connection.h"
#include "platform/registry_ini.h"

#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class QMessageBox;

namespace orvane {

// Makes a handler the application's exception handler (the application
// object offers it; tests pass their own).
using AppExceptionInstaller = std::function<void(std::function<void(QObject*, std::exception_ptr)> handler)>;

// The connection dialogs of the program restarted after a lost connection:
// while it waits for the server, a server that does not answer (or whose
// database cannot be opened yet) is not put to the operator as a question.
// A box that holds no one says that the program waits, and the same server is
// tried again after `retryMs`; "Stop Waiting" in that box brings the question
// back. Everything else goes to the wrapped UI. Once the program restarts
// itself quietly, the lost-connection box is not shown: the program it starts
// says in its status line when and why.
class ResumingConnectionUi : public ServerConnectionUi {
public:
    ResumingConnectionUi(
        std::unique_ptr<ServerConnectionUi> inner, std::function<QList<TaskDialogContent>()> transientDialogs);
    ~ResumingConnectionUi() override;

    void SetWaiting(bool on, const QString& why);
    bool Waiting() const { return waiting_; }
    void SetQuietRestart(bool on) { quietRestart_ = on; }
    // While on, the restart is left out: the program stays as it is.
    void SetRestartHeld(bool on) { restartHeld_ = on; }
    int retryMs = 5000;
    // Attempts waited for so far.
    int Attempts() const { return attempts_; }

    int ShowTaskDialog(const TaskDialogContent& content) override;
    bool RunManageServers(RegistryIniFile& registry, QString* selectedName) override;
    void SetCaption(const QString& caption) override { inner_->SetCaption(caption); }
    void ShowException(const QString& message) override { inner_->ShowException(message); }
    void ShowErrorMessage(const QString& caption, const QString& text) override;
    void RestartProgram(const QStringList& arguments) override
    {
        if (!restartHeld_)
            inner_->RestartProgram(arguments);
    }

private:
    void showWaitBox();

    std::unique_ptr<ServerConnectionUi> inner_;
    std::function<QList<TaskDialogContent>()> transientDialogs_;
    bool waiting_ = false;
    bool quietRestart_ = false;
    bool restartHeld_ = false;
    bool retrySame_ = false;
    // The server the operator chose last in Manage Servers.
    QString chosen_;
    int attempts_ = 0;
    QString why_;
    QPointer<QMessageBox> waitBox_;
};

class ServerConnectionLink : public MeetServerLink {
public:
    ServerConnectionLink(std::unique_ptr<ServerConnectionUi> ui, AppExceptionInstaller installer,
        MeetServerSettings settings = MeetServerSettings::LoadUser());
    ~ServerConnectionLink() override;

    void InstallAppException(const QList<QTimer*>& timers) override;
    QString ServerName() const override { return connection_.ServerName(); }
    void SetServerName(const QString& name) override { connection_.SetServerName(name); }
    bool SelectServer() override { return connection_.SelectServer(); }
    void ConnectToServer(bool& Abort) override { connection_.ConnectToServer(Abort); }
    void UpdateCaption() override { connection_.UpdateCaption(); }
    QSqlDatabase MeetDatabase() override { return connection_.nxdbRemote().Connection(); }
    void AddTimer(QTimer* timer) override { connection_.AddTimer(timer); }
    void SetConnectionLostHook(std::function<bool()> hook) override;
    void SetRestartArguments(const QStringList& arguments) override { connection_.SetRestartArguments(arguments); }
    void WaitForServer(bool on, const QString& why) override { ui_->SetWaiting(on, why); }

    ServerConnection& Connection() { return connection_; }
    ResumingConnectionUi& Ui() { return *ui_; }

private:
    RegistryIniFile registry_;
    std::unique_ptr<ResumingConnectionUi> ui_;
    AppExceptionInstaller installer_;
    ServerConnection connection_;
    std::function<bool()> lostHook_;
};

} // namespace orvane
