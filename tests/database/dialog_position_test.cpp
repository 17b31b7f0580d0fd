/*
 * Opens each server dialog, Manage Servers and Locate Server, over a small owner standing at the
 * screen's top-left corner. It then checks that the dialog's frame centre lies within 2 pixels of
 * the centre of the screen's available area. An owner of 120 by 90 at 0,0 would put a dialog
 * centred on it far from that point, so passing shows the screen is what the dialog centres on.
 */
#include "database/ui/find_nx_server.h"
#include "database/ui/registered_servers.h"

#include <QCoreApplication>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;

// Both server dialogs open in the middle of the screen, not over their
// owner, wherever the owner stands.
TEST(ServerDialogs, OpenCentredOnTheScreen)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>(QWidget* owner)> make;
    };
    const Case cases[] = {
        {"Manage Servers", [](QWidget* owner) { return std::make_unique<TfrmRegisteredServers>(owner); }},
        {"Locate Server",
            [](QWidget* owner) {
                MeetServerSettings settings = MeetServerSettings::Defaults();
                settings.discoveryAddress = QStringLiteral("127.0.0.1");
                settings.port = 1;
                auto dialog = std::make_unique<TfrmFindNXServer>(owner, settings);
                dialog->ScanTimeoutMs = 1;
                return dialog;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        owner.setGeometry(0, 0, 120, 90);
        owner.show();
        std::unique_ptr<QDialog> dialog = c.make(&owner);
        dialog->show();
        // Lets the shown dialog take its place before its geometry is read.
        QCoreApplication::processEvents();
        const QPoint screenCentre = dialog->screen()->availableGeometry().center();
        const QPoint centre = dialog->frameGeometry().center();
        EXPECT_LE(std::abs(centre.x() - screenCentre.x()), 2) << centre.x() << " " << screenCentre.x();
        EXPECT_LE(std::abs(centre.y() - screenCentre.y()), 2) << centre.y() << " " << screenCentre.y();
        dialog->close();
    }
}
