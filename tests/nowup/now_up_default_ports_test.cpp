// The feeds' own ports: 51521 (XML) and 23467 (text) unless configured
// otherwise. Every other feed test uses free ports; this one needs the two
// fixed ports and is skipped when another program holds them.
#include "now_up_feed_fixture.h"

#include <algorithm>

using namespace orvane;
using namespace orvane::test;

TEST(NowUpDefaultPorts, FeedsListenOnTheirOwnPortsUnlessConfigured)
{
    EXPECT_EQ(NowUpXmlPort, 51521);
    EXPECT_EQ(NowUpTextPort, 23467);
    // A default-constructed config must take the same two ports.
    const NowUpFeedsConfig defaults;
    EXPECT_EQ(defaults.xmlPort, NowUpXmlPort);
    EXPECT_EQ(defaults.textPort, NowUpTextPort);

    std::vector<std::int32_t> events;
    // Records only the event number, uses name format 0, binds to loopback and keeps the default
    // ports; the retry interval is longer than the test runs.
    test::ActionFeeds feeds([&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&,
                         const QByteArray&) { events.push_back(e); },
        [] { return 0; }, {.bindAddress = QHostAddress(QHostAddress::LocalHost), .retryIntervalMs = 60000});
    feeds.StartListen();
    QStringList taken;
    // A port that could not be bound means another program holds it, so the test is skipped rather
    // than failed.
    if (!feeds.RtcUdpServer1->isListening())
        taken << QString::number(NowUpXmlPort);
    if (!feeds.RtcUdpServer2->isListening())
        taken << QString::number(NowUpTextPort);
    if (!taken.isEmpty())
        GTEST_SKIP() << "UDP port " << taken.join(" and ").toStdString()
                     << " of 127.0.0.1 is held by another program (a running orvane?)";

    EXPECT_EQ(feeds.RtcUdpServer1->localPort(), NowUpXmlPort);
    EXPECT_EQ(feeds.RtcUdpServer2->localPort(), NowUpTextPort);
    QUdpSocket sender;
    QSignalSpy handled(&feeds, &NowUpFeeds::datagramHandled);
    // One datagram per feed: the XML feed should report event 2 and the text feed event 3.
    sender.writeDatagram(R"(<NewScore Ev_Num="2"/>)", QHostAddress(QHostAddress::LocalHost), NowUpXmlPort);
    sender.writeDatagram("QUORVANE-LAST,a,3", QHostAddress(QHostAddress::LocalHost), NowUpTextPort);
    // Waits up to 100 rounds of 100 ms for both datagrams to be handled.
    for (int i = 0; i < 100 && handled.size() < 2; ++i)
        handled.wait(100);
    ASSERT_EQ(handled.size(), 2);
    // The two feeds may be handled in either order, so the events are sorted before comparing.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::int32_t> {2, 3}));
}
