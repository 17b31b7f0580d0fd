#include "database/ui/find_nx_server.h"

#include "support/closed_port.h"
#include "support/meet_responder.h"

#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using orvane::test::ClosedPort;
using orvane::test::Responder;

namespace {

QStringList Entries(QListWidget* list)
{
    // The texts of all entries, in list order.
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

} // namespace

TEST(LocateServerDialog, ScansAsSoonAsVisible)
{
    struct Case {
        const char* what;
        bool localServer; // a meet server listens on 127.0.0.1
        bool responder; // a responder answers the discovery
        QStringList entries;
        QString address;
    };
    const Case cases[] = {
        {"local and responder", true, true, {QStringLiteral("NexusDB@127.0.0.1"), QStringLiteral("Main@192.168.1.20")},
            QStringLiteral("127.0.0.1")},
        {"responder only", false, true, {QStringLiteral("Main@192.168.1.20")}, QStringLiteral("192.168.1.20")},
        {"local only", true, false, {QStringLiteral("NexusDB@127.0.0.1")}, QStringLiteral("127.0.0.1")},
        {"nothing", false, false, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTcpServer meetServer;
        const ClosedPort closedTcp;
        const ClosedPort closedUdp(ClosedPort::Udp);
        // A port of 0 means none was found, and every case below relies on both.
        ASSERT_TRUE(closedTcp.port() != 0 && closedUdp.port() != 0);
        std::unique_ptr<Responder> responder;
        MeetServerSettings settings = MeetServerSettings::Defaults();
        settings.discoveryAddress = QStringLiteral("127.0.0.1");
        if (c.localServer) {
            ASSERT_TRUE(meetServer.listen(QHostAddress::LocalHost, 0));
            settings.port = meetServer.serverPort();
        } else {
            settings.port = closedTcp.port();
        }
        if (c.responder) {
            responder = std::make_unique<Responder>(QStringLiteral("Main"), QStringLiteral("192.168.1.20"));
            ASSERT_NE(responder->Port(), 0);
            settings.discoveryPort = responder->Port();
        } else {
            settings.discoveryPort = closedUdp.port();
        }

        TfrmFindNXServer dialog(nullptr, settings);
        dialog.ScanTimeoutMs = 300;
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstServers"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK"));
        ASSERT_TRUE(list && ok);
        EXPECT_FALSE(ok->isEnabled());
        dialog.show();
        // The checks that follow expect the whole scan, within ScanTimeoutMs, to have run inside
        // this call.
        QCoreApplication::processEvents(); // the posted start of the scan

        EXPECT_EQ(Entries(list), c.entries);
        EXPECT_EQ(ok->isEnabled(), !c.entries.isEmpty());
        EXPECT_EQ(list->currentRow(), c.entries.isEmpty() ? -1 : 0);
        EXPECT_EQ(dialog.SelectedServerAddress(), c.address);
        EXPECT_FALSE(QApplication::overrideCursor()); // the hourglass is gone
        // The dialog keeps a fixed size of 329 by 303.
        EXPECT_EQ(dialog.size(), QSize(329, 303));
    }
}

TEST(LocateServerDialog, SelectedAddressOfAnEntryAndOk)
{
    const ClosedPort closedTcp;
    const ClosedPort closedUdp(ClosedPort::Udp);
    ASSERT_TRUE(closedTcp.port() != 0 && closedUdp.port() != 0);
    MeetServerSettings settings = MeetServerSettings::Defaults();
    settings.discoveryAddress = QStringLiteral("127.0.0.1");
    settings.discoveryPort = closedUdp.port();
    settings.port = closedTcp.port();
    TfrmFindNXServer dialog(nullptr, settings);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstServers"));
    list->addItems({QStringLiteral("NexusDB@127.0.0.1"), QStringLiteral("Main@192.168.1.20")});
    // No current row yet, so the address is empty; row 1 then gives the part after its @.
    EXPECT_EQ(dialog.SelectedServerAddress(), QString());
    list->setCurrentRow(1);
    EXPECT_EQ(dialog.SelectedServerAddress(), QStringLiteral("192.168.1.20"));
}
