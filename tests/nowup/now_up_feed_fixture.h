#pragma once
// Runs the now-up feeds on 127.0.0.1 with a recording now-up action, and
// sends them real datagrams.
#include "display/now_up_feeds.h"
#include "support/action_feeds.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orvane::test {

struct NowUpCall {
    std::int32_t event;
    std::int32_t side;
    QByteArray number, name, team;
    friend bool operator==(const NowUpCall&, const NowUpCall&) = default;
    friend std::ostream& operator<<(std::ostream& os, const NowUpCall& c)
    {
        return os << "(" << c.event << ", " << c.side << ", \"" << c.number.toStdString() << "\", \""
                  << c.name.toStdString() << "\", \"" << c.team.toStdString() << "\")";
    }
};

class NowUpFeedsFixture : public ::testing::Test {
protected:
    void startFeeds(NowUpFeedsConfig config)
    {
        config.bindAddress = QHostAddress(QHostAddress::LocalHost);
        feeds = std::make_unique<test::ActionFeeds>(
            [this](std::int32_t e, std::int32_t side, const QByteArray& number, const QByteArray& name,
                const QByteArray& team) {
                calls.push_back({e, side, number, name, team});
            },
            [this] { return nameFormat; }, config);
        feeds->StartListen();
    }

    NowUpListener* listener(int feed) const { return feed == 1 ? feeds->RtcUdpServer1 : feeds->RtcUdpServer2; }

    // Sends one datagram to a feed and waits until it has been handled.
    NowUpFeeds::Outcome deliver(int feed, const QByteArray& datagram)
    {
        QSignalSpy handled(feeds.get(), &NowUpFeeds::datagramHandled);
        const qint64 written
            = sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), listener(feed)->localPort());
        EXPECT_EQ(written, datagram.size()) << sender.errorString().toStdString();
        if (!handled.wait(10000)) {
            ADD_FAILURE() << "datagram not handled";
            return NowUpFeeds::Ignored;
        }
        EXPECT_EQ(handled.at(0).at(0).toInt(), feed);
        return handled.at(0).at(1).value<NowUpFeeds::Outcome>();
    }

    // Sends a datagram to a feed and checks that exactly `expected` was
    // carried out (or nothing when empty).
    void expectCalls(int feed, const QByteArray& datagram, const std::vector<NowUpCall>& expected)
    {
        calls.clear();
        deliver(feed, datagram);
        EXPECT_EQ(calls, expected) << datagram.left(200).toStdString();
    }

    std::int32_t nameFormat = 0;
    std::vector<NowUpCall> calls;
    std::unique_ptr<NowUpFeeds> feeds;
    QUdpSocket sender;
};

} // namespace orvane::test
