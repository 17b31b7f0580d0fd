#include "app/server_connection_link.h"

#include <QTimer>

namespace orvane {

ServerConnectionLink::ServerConnectionLink(
    std::unique_ptr<ServerConnectionUi> ui, AppExceptionInstaller installer, MeetServerSettings settings)
    : registry_(FamilyKey)
    , ui_(std::move(ui))
    , installer_(std::move(installer))
    , connection_(registry_, *ui_, std::move(settings))
{
}

ServerConnectionLink::~ServerConnectionLink()
{
    if (installer_)
        installer_({});
}

void ServerConnectionLink::InstallAppException(const QList<QTimer*>& timers)
{
    for (QTimer* timer : timers)
        connection_.AddTimer(timer);
    if (installer_)
        installer_([this](QObject* sender, std::exception_ptr e) { connection_.AppException(sender, e); });
}

} // namespace orvane
