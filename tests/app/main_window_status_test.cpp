// What the main window's status bar tells the operator.
#include "main_window_fixture.h"

#include <QStatusBar>
#include <QTest>
#include <QUdpSocket>

using namespace orvane;
using namespace orvane::test;

// Another program holds the now-up port: the status bar says so until the
// port is free and the feed listens on it.
TEST_F(MainWindowTest, ANowUpPortThatCannotBeBoundShowsInTheStatusBarUntilBound)
{
    auto holder = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(holder->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder->localPort();
    adjustOptions = [port](MainWindowOptions& options) {
        options.feeds.xmlPort = port;
        options.feeds.retryIntervalMs = 50;
    };
    start();
    ASSERT_FALSE(window->Closing());
    QStatusBar* bar = window->statusBar();
    EXPECT_FALSE(window->Feeds().RtcUdpServer1->isListening());
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("UDP port %1").arg(port)))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("Now-up feed 1"))) << bar->currentMessage().toStdString();

    holder.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Feeds().RtcUdpServer1->isListening(); }, 30000));
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();
}
