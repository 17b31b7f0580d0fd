#pragma once
// The main window's meet-server link on the connection procedure of the
// database layer: the registered server list in the family key, the client
// chain, the connection dialogs (through `ui`) and the lost-connection hook.
#include "app/meet_server_link.h"
#include "database/server_connection.h"
#include "platform/registry_ini.h"

#include <exception>
#include <functional>
#include <memory>

class QObject;

namespace orvane {

// Makes a handler the application's exception handler (the application
// object offers it; tests pass their own).
using AppExceptionInstaller = std::function<void(std::function<void(QObject*, std::exception_ptr)> handler)>;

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

    ServerConnection& Connection() { return connection_; }

private:
    RegistryIniFile registry_;
    std::unique_ptr<ServerConnectionUi> ui_;
    AppExceptionInstaller installer_;
    ServerConnection connection_;
};

} // namespace orvane
