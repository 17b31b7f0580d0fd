// The feeds under a flood of datagrams, on free ports of 127.0.0.1: valid
// announcements still get through while the flood goes on, and the log gets
// counts instead of one line per datagram.
#include "now_up_feed_fixture.h"

#include <QRegularExpression>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace {

QStringList captured; // messages of the feeds' category
void Capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("orvane.nowup"))
        captured.append(message);
}

// Sends datagrams to a port of 127.0.0.1 from a thread of its own.
class Flood {
public:
    // Sends `garbage` over and over, and `valid` after every `every`
    // datagrams, until stopped or `limit` datagrams went out.
    Flood(quint16 port, QByteArray garbage, QByteArray valid, int every, long limit)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        thread_ = std::thread([this, to, garbage = std::move(garbage), valid = std::move(valid), every, limit] {
            for (long n = 1; n <= limit && !stop_; ++n) {
                const QByteArray& d = n % every == 0 ? valid : garbage;
                ::sendto(fd_, d.constData(), size_t(d.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                sent_ = n;
            }
            running_ = false;
        });
    }
    ~Flood()
    {
        Stop();
        ::close(fd_);
    }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Running() const { return running_; }
    long Sent() const { return sent_; }

private:
    int fd_;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> running_ {true};
    std::atomic<long> sent_ {0};
    std::thread thread_;
};

class NowUpFlood : public NowUpFeedsFixture {
protected:
    void SetUp() override { previous = qInstallMessageHandler(Capture); }
    void TearDown() override
    {
        feeds.reset();
        qInstallMessageHandler(previous);
        captured.clear();
    }
    QtMessageHandler previous = nullptr;
};

} // namespace

// The board keeps getting now-ups while a feed is flooded: a valid datagram
// sent in the middle of the flood is carried out while the flood goes on.
TEST_F(NowUpFlood, AValidDatagramGetsThroughWhileTheFloodGoesOn)
{
    std::atomic<bool> floodRunning {true};
    bool seenDuringFlood = false;
    feeds = std::make_unique<test::ActionFeeds>(
        [&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&, const QByteArray&) {
            if (e == 3 && !seenDuringFlood)
                seenDuringFlood = floodRunning;
        },
        [] { return 0; },
        NowUpFeedsConfig {.bindAddress = QHostAddress(QHostAddress::LocalHost), .xmlPort = 0, .textPort = 0});
    feeds->StartListen();
    ASSERT_TRUE(listener(1)->isListening());

    // Several senders, so the flood outruns any reader. It goes on until the
    // board got the now-up (or the wait below gives up): a count would end
    // it before a slow reader (a busy machine, the sanitizers) got its turn.
    std::vector<std::unique_ptr<Flood>> floods;
    for (int i = 0; i < 4; ++i)
        floods.push_back(std::make_unique<Flood>(listener(1)->localPort(), QByteArray(200, '\x7f'),
            R"(<NowUp Ev_Num="3" FName="A" LName="B" Num="7"/>)", 500, std::numeric_limits<long>::max()));
    const auto flooding = [&] {
        for (const auto& f : floods)
            if (f->Running())
                return true;
        return false;
    };
    const bool done = QTest::qWaitFor([&] { return seenDuringFlood || !flooding(); }, 120000);
    floodRunning = false;
    long sent = 0;
    for (const auto& f : floods) {
        f->Stop();
        sent += f->Sent();
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(seenDuringFlood) << "the now-up was carried out only after " << sent
                                 << " datagrams, when the flood had ended";
    EXPECT_GT(feeds->droppedCount(1), 0u);
}

// A flooded feed takes from its socket only what it hands on in one turn of
// the event loop: a now-up for the other feed, sent after the whole flood,
// is carried out before the flood's last datagram.
TEST_F(NowUpFlood, AFloodedFeedDoesNotHoldUpTheOtherFeed)
{
    std::vector<std::int32_t> events;
    feeds = std::make_unique<test::ActionFeeds>(
        [&](std::int32_t e, std::int32_t, const QByteArray&, const QByteArray&, const QByteArray&) {
            events.push_back(e);
        },
        [] { return 0; },
        NowUpFeedsConfig {.bindAddress = QHostAddress(QHostAddress::LocalHost), .xmlPort = 0, .textPort = 0});
    feeds->StartListen();
    // All of it is in the system's buffers before the event loop runs again;
    // few enough that none is dropped there.
    constexpr int Garbage = 2 * NowUpListener::DrainBatch + 1;
    const QHostAddress local(QHostAddress::LocalHost);
    for (int i = 0; i < Garbage; ++i)
        sender.writeDatagram("<x", local, listener(1)->localPort());
    sender.writeDatagram(R"(<NowUp Ev_Num="1" FName="A" LName="B" Num="1"/>)", local, listener(1)->localPort());
    sender.writeDatagram("QUORVANE,x,2,22,Name", local, listener(2)->localPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 30000))
        << feeds->droppedCount(1) << " dropped, " << feeds->ignoredCount(1) << " ignored, " << events.size() << " events";
    ASSERT_EQ(feeds->droppedCount(1), quint64(Garbage)) << "the system dropped some; the order says nothing";
    EXPECT_EQ(events, (std::vector<std::int32_t> {2, 1}));
}

// Every skipped datagram is counted; the log shows the first one of an
// interval in full and then one summary line, never a line per datagram.
TEST_F(NowUpFlood, SkippedDatagramsAreCountedAndLoggedAsASummary)
{
    startFeeds({.xmlPort = 0, .textPort = 0, .logIntervalMs = 1000});
    const quint16 xmlPort = listener(1)->localPort();
    const quint16 textPort = listener(2)->localPort();
    // In small bursts, so the system's buffer never has to drop one.
    constexpr int Bursts = 10, PerBurst = 20;
    for (int burst = 0; burst < Bursts; ++burst) {
        for (int i = 0; i < PerBurst; ++i) {
            sender.writeDatagram("<broken", QHostAddress(QHostAddress::LocalHost), xmlPort);
            sender.writeDatagram("HELLO", QHostAddress(QHostAddress::LocalHost), textPort);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return feeds->droppedCount(1) == quint64((burst + 1) * PerBurst)
                    && feeds->ignoredCount(2) == quint64((burst + 1) * PerBurst);
            },
            30000));
    }
    EXPECT_EQ(feeds->ignoredCount(1), 0u);
    EXPECT_EQ(feeds->droppedCount(2), 0u);

    // Wait until the lines of each feed account for every datagram: the
    // first of an interval alone, the others in the summaries.
    const auto accounted = [](int feed) {
        long n = 0;
        const QRegularExpression summary(QStringLiteral("^feed %1: (\\d+) more datagrams dropped and (\\d+) ignored").arg(feed));
        for (const QString& line : std::as_const(captured)) {
            if (line.startsWith(QStringLiteral("feed %1 ").arg(feed)))
                ++n;
            else if (const auto m = summary.match(line); m.hasMatch())
                n += m.captured(1).toLong() + m.captured(2).toLong();
        }
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return accounted(1) == Bursts * PerBurst && accounted(2) == Bursts * PerBurst; },
        30000))
        << captured.join('\n').toStdString();
    EXPECT_LT(captured.size(), Bursts * PerBurst / 4) << "one line per datagram";
    EXPECT_TRUE(captured.first().contains("<broken")) << captured.first().toStdString();
}
