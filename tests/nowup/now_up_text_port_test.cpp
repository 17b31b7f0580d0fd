// Feed 2 on a free port of 127.0.0.1, with real datagrams.
#include "now_up_feed_fixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

namespace {

// Starts both feeds on ports chosen by the system, with a 50 ms retry interval. It checks that
// feed 2 really listens on a port before any test runs.
class TextFeedOnItsPort : public NowUpFeedsFixture {
protected:
    void SetUp() override
    {
        startFeeds({.xmlPort = 0, .textPort = 0, .retryIntervalMs = 50});
        ASSERT_TRUE(listener(2)->isListening());
        ASSERT_NE(listener(2)->localPort(), 0);
    }
};

} // namespace

// Each line goes to feed 2 as a real datagram. Every expected call has 1 as its second value and
// an empty team, since text lines carry none. Ignored and dropped lines must give no call.
TEST_F(TextFeedOnItsPort, EdgeCases)
{
    struct Case {
        QByteArray line;
        std::vector<NowUpCall> calls;
    };
    const Case cases[] = {
        {"QUORVANE,a,3,123,Smith", {{3, 1, "123", "Smith", ""}}},
        {"QUORVANE,a,3,123,Ann Smith", {{3, 1, "123", "Ann", ""}}},
        {"QUORVANE,a,3,123,\"Ann Smith\"", {{3, 1, "123", "Ann Smith", ""}}},
        {"QUORVANE,a,3,123,Smith\r\n", {{3, 1, "123", "Smith", ""}}},
        {"QUORVANE-LAST,a,3", {{3, 1, "", "", ""}}},
        {"QUORVANE,a,0,123,Smith", {}},
        {"QUORVANE,a,x,123,Smith", {}},
        {" QUORVANE,a,3,123,Smith", {}},
        {"QUORVANE,a,3,123", {}},
        {"QUORVANE-LAST,a", {}},
    };
    for (const Case& c : cases)
        expectCalls(2, c.line, c.calls);
}

TEST_F(TextFeedOnItsPort, GarbageChangesNothingAndTheFeedListensOn)
{
    // A fixed seed makes the noise the same on every run, so a failure repeats.
    QRandomGenerator random(23467);
    QByteArray noise(2000, '\0');
    for (char& b : noise)
        b = static_cast<char>(random.bounded(256));
    // These lines test 60,000 empty items behind event 0, a 60,000-byte fourth item with no fifth,
    // and a quote that never closes. None of them may reach the operation.
    QByteArray huge = "QUORVANE,a,0,"; // event 0 among 60,000 empty items
    huge += QByteArray(60000, ',');
    QByteArray hugeItem = "QUORVANE,a,3,"; // one 60,000-byte fourth item, no fifth
    hugeItem += QByteArray(60000, 'x');
    QByteArray hugeQuoted = "QUORVANE,a,3,\""; // a quote that never closes
    hugeQuoted += QByteArray(60000, 'q');
    // A zero byte cuts the line after "a", leaving too few items. The XML document does not start
    // with the tag, so it is not a text line.
    const QByteArray garbage[] = {
        noise,
        "QUORVANE," + noise,
        huge,
        hugeItem,
        hugeQuoted,
        QByteArray(),
        QByteArray("QUORVANE,a\0,3,1,Smith", 22),
        R"(<NowUp Ev_Num="3" FName="Ann" LName="Berg" Num="17"/>)",
    };
    for (const QByteArray& g : garbage) {
        calls.clear();
        const NowUpFeeds::Outcome outcome = deliver(2, g);
        EXPECT_NE(outcome, NowUpFeeds::Sent) << g.left(80).toStdString();
        EXPECT_TRUE(calls.empty()) << g.left(80).toStdString();
    }
    EXPECT_TRUE(listener(2)->isListening());
    // After all the garbage, a good line must still give exactly its call.
    expectCalls(2, "QUORVANE,a,5,9,Berg", {{5, 1, "9", "Berg", ""}});
}

// A socket bound without address sharing holds the port. StartListen then opens feed 1 but not
// feed 2. Feed 2's retry timer, found as its child, must fire at least twice without binding. Once
// the blocker is gone, a later retry binds the same port, and a -LAST line yields event 2.
TEST(TextFeedPortTaken, ListensOnceThePortIsFree)
{
    // Another program holds the port: the feed keeps trying and takes over
    // when it is released.
    auto blocker = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(blocker->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    const quint16 port = blocker->localPort();
    std::vector<std::int32_t> events;
    test::ActionFeeds feeds([&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&,
                         const QByteArray&) { events.push_back(e); },
        [] { return 0; },
        {.bindAddress = QHostAddress(QHostAddress::LocalHost), .xmlPort = 0, .textPort = port, .retryIntervalMs = 50});
    feeds.StartListen();
    EXPECT_TRUE(feeds.RtcUdpServer1->isListening());
    EXPECT_FALSE(feeds.RtcUdpServer2->isListening());
    // Retries while the port is still held fail and change nothing.
    auto* retryTimer = feeds.RtcUdpServer2->findChild<QTimer*>();
    ASSERT_NE(retryTimer, nullptr);
    QSignalSpy retried(retryTimer, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retried.size() >= 2; }, 10000));
    EXPECT_FALSE(feeds.RtcUdpServer2->isListening());

    blocker.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feeds.RtcUdpServer2->isListening(); }, 10000));
    EXPECT_EQ(feeds.RtcUdpServer2->localPort(), port);
    QSignalSpy handled(&feeds, &NowUpFeeds::datagramHandled);
    QUdpSocket sender;
    sender.writeDatagram("QUORVANE-LAST,a,2", QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(handled.wait(10000));
    EXPECT_EQ(events, std::vector<std::int32_t> {2});
}
