// The feeds on free ports of 127.0.0.1: both feeds at once, stopping, and the
// log of a dropped datagram.
#include "now_up_feed_fixture.h"
#include "platform/errors.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QTest>
#include <QtGlobal>

using namespace orvane;
using namespace orvane::test;

namespace {

class NowUpFeedsOnFreePorts : public NowUpFeedsFixture {
protected:
    void SetUp() override { startFeeds({.xmlPort = 0, .textPort = 0, .retryIntervalMs = 50}); }
};

QList<QPair<QString, QString>> captured; // (category, message)
void Capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    captured.append({QString::fromLatin1(context.category), message});
}

// Runs everything already posted to the event loop (and what that posts in
// turn), without waiting for anything new to arrive.
void deliverPostedEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST_F(NowUpFeedsOnFreePorts, BothFeedsReachSideOne)
{
    ASSERT_TRUE(listener(1)->isListening());
    ASSERT_TRUE(listener(2)->isListening());
    nameFormat = 1;
    expectCalls(1, R"(<NowUp Ev_Num="4" FName="Ann" LName="Berg" Num="55"><Gym>Tigers</Gym></NowUp>)",
        {{4, 1, "55", "Berg, Ann", "Tigers"}});
    expectCalls(2, "QUORVANE,x,3,123,\"Ann Berg\"", {{3, 1, "123", "Ann Berg", ""}});
    // Each feed speaks only its own format.
    expectCalls(1, "QUORVANE,x,3,123,Berg", {});
    expectCalls(2, R"(<NewScore Ev_Num="2"/>)", {});
}

TEST_F(NowUpFeedsOnFreePorts, NameFormatIsReadForEveryDatagram)
{
    const QByteArray xml = R"(<NowUp Ev_Num="1" FName="Ann" LName="Berg" Num="5"/>)";
    nameFormat = 0;
    expectCalls(1, xml, {{1, 1, "5", "Ann Berg", ""}});
    nameFormat = 2;
    expectCalls(1, xml, {{1, 1, "5", "A Berg", ""}});
}

TEST_F(NowUpFeedsOnFreePorts, NothingIsHandledAfterStopListen)
{
    // Two datagrams arrive together; the first one's handling stops the feeds
    // (the window closing), so the second, already received, is not handled.
    std::vector<std::int32_t> events;
    feeds = std::make_unique<test::ActionFeeds>(
        [&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&, const QByteArray&) {
            events.push_back(e);
            feeds->StopListen();
        },
        [] { return 0; },
        NowUpFeedsConfig {.bindAddress = QHostAddress(QHostAddress::LocalHost), .xmlPort = 0, .textPort = 0});
    feeds->StartListen();
    const quint16 port = listener(2)->localPort();
    QSignalSpy handled(feeds.get(), &NowUpFeeds::datagramHandled);
    sender.writeDatagram("QUORVANE-LAST,x,3", QHostAddress(QHostAddress::LocalHost), port);
    sender.writeDatagram("QUORVANE-LAST,x,4", QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(handled.wait(10000));
    // Both datagrams were in the socket before the first was handled (the
    // loopback queues a datagram within the send), so the second one's
    // hand-on is already posted: deliver what is pending.
    deliverPostedEvents();
    EXPECT_EQ(handled.size(), 1);
    EXPECT_EQ(events, std::vector<std::int32_t> {3});
    EXPECT_FALSE(listener(1)->isListening());
    EXPECT_FALSE(listener(2)->isListening());
    sender.writeDatagram("QUORVANE-LAST,x,5", QHostAddress(QHostAddress::LocalHost), port);
    deliverPostedEvents();
    EXPECT_EQ(handled.size(), 1);
}

TEST_F(NowUpFeedsOnFreePorts, DroppedDatagramIsLoggedUnderTheFeedsCategory)
{
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    const auto outcome = deliver(2, "QUORVANE,x,3,123");
    const auto ignored = deliver(2, "HELLO");
    qInstallMessageHandler(previous);
    EXPECT_EQ(outcome, NowUpFeeds::Dropped);
    EXPECT_EQ(ignored, NowUpFeeds::Ignored);
    ASSERT_FALSE(captured.isEmpty());
    EXPECT_EQ(captured.first().first, QStringLiteral("orvane.nowup"));
    EXPECT_TRUE(captured.first().second.contains("QUORVANE,x,3,123")) << captured.first().second.toStdString();
    EXPECT_TRUE(calls.empty());
}

TEST_F(NowUpFeedsOnFreePorts, HandlerWaitingInAModalLoopDoesNotHoldUpTheNextDatagram)
{
    // The now-up operation may open a modal error box (a nested event loop);
    // a datagram arriving meanwhile is handled inside it.
    bool nested = false;
    std::vector<std::int32_t> events;
    feeds = std::make_unique<test::ActionFeeds>(
        [&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&, const QByteArray&) {
            events.push_back(e);
            if (e == 1 && !nested) {
                nested = true;
                sender.writeDatagram(
                    "QUORVANE-LAST,x,2", QHostAddress(QHostAddress::LocalHost), feeds->RtcUdpServer2->localPort());
                EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 10000));
            }
        },
        [] { return 0; },
        NowUpFeedsConfig {.bindAddress = QHostAddress(QHostAddress::LocalHost), .xmlPort = 0, .textPort = 0});
    feeds->StartListen();
    deliver(2, "QUORVANE-LAST,x,1");
    EXPECT_EQ(events, (std::vector<std::int32_t> {1, 2}));
}

TEST_F(NowUpFeedsOnFreePorts, AFailingNowUpOperationReachesTheHandlerAndTheFeedGoesOn)
{
    // The debug copy of the frame cannot be written: the error ends that
    // datagram's handling and reaches the application's handler from the
    // feed; the next datagram is handled as usual.
    QList<std::pair<QObject*, QString>> handled;
    ScopedSlotExceptionHandler handler(
        [&](QObject* sender, std::exception_ptr e) { handled.append({sender, ExceptionMessage(e)}); });
    const int before = testApp().ExceptionsThroughDelivery();
    std::vector<std::int32_t> events;
    feeds = std::make_unique<test::ActionFeeds>(
        [&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&, const QByteArray&) {
            events.push_back(e);
            if (e == 1)
                throw FileError(QStringLiteral("Cannot open file \"DebugIOOutput.txt\"."), QStringLiteral("d"));
        },
        [] { return 0; },
        NowUpFeedsConfig {.bindAddress = QHostAddress(QHostAddress::LocalHost), .xmlPort = 0, .textPort = 0});
    feeds->StartListen();
    sender.writeDatagram("QUORVANE-LAST,x,1", QHostAddress(QHostAddress::LocalHost), feeds->RtcUdpServer2->localPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handled.isEmpty(); }, 10000));
    EXPECT_EQ(handled[0].first, feeds->RtcUdpServer2);
    EXPECT_EQ(handled[0].second, QStringLiteral("Cannot open file \"DebugIOOutput.txt\"."));
    EXPECT_EQ(deliver(2, "QUORVANE-LAST,x,2"), NowUpFeeds::Sent);
    EXPECT_EQ(events, (std::vector<std::int32_t> {1, 2}));
    EXPECT_EQ(handled.size(), 1);
    EXPECT_EQ(testApp().ExceptionsThroughDelivery(), before);
}
