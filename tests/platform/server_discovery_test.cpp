#include "database/meet_client.h"
#include "platform/server_discovery.h"
#include "support/closed_port.h"
#include "support/meet_responder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using orvane::test::ClosedPort;
using orvane::test::Responder;

namespace {

MeetServerSettings LocalDiscovery(quint16 port)
{
    // Starting from the defaults means only the discovery target differs, and every other field
    // keeps its default.
    MeetServerSettings s = MeetServerSettings::Defaults();
    s.discoveryAddress = QStringLiteral("127.0.0.1");
    s.discoveryPort = port;
    return s;
}

} // namespace

TEST(ServerDiscovery, ResponderAnswersWithNameAndAddress)
{
    struct Case {
        QStringList args;
        QString entry;
    };
    const Case cases[] = {
        {{QStringLiteral("--name"), QStringLiteral("Main"), QStringLiteral("--address"),
             QStringLiteral("192.168.1.20")},
            QStringLiteral("Main@192.168.1.20")},
        // Without an address the answer stands for the address it came from.
        {{QStringLiteral("--name"), QStringLiteral("Gym PC")}, QStringLiteral("Gym PC@127.0.0.1")},
    };
    for (const Case& c : cases) {
        Responder responder(c.args);
        ASSERT_NE(responder.Port(), 0);
        Transport transport(LocalDiscovery(responder.Port()));
        // The list starts with a "stale" entry, so the expectation also proves that GetServerNames
        // replaces the list rather than appending to it.
        QStringList list {QStringLiteral("stale")};
        transport.GetServerNames(list, 300);
        EXPECT_EQ(list, QStringList {c.entry});
    }
}

TEST(ServerDiscovery, NoAnswerGivesAnEmptyListAfterTheTimeout)
{
    // Nothing listens on this UDP port, so no answer can come and the call has to run out its
    // whole timeout.
    const ClosedPort closed(ClosedPort::Udp);
    ASSERT_NE(closed.port(), 0);
    Transport transport(LocalDiscovery(closed.port()));
    QStringList list;
    QElapsedTimer clock;
    clock.start();
    transport.GetServerNames(list, 200);
    EXPECT_TRUE(list.isEmpty());
    // Checking for 190 rather than 200 leaves a little slack for timer granularity.
    EXPECT_GE(clock.elapsed(), 190); // it waited for answers the whole time
}

TEST(ServerDiscovery, AnswerParsing)
{
    struct Case {
        QByteArray datagram;
        bool ok;
        const char* name;
        const char* address;
    };
    // A name is required and the address may be empty. An address holding '@' is refused. A header
    // followed by only one field, the request itself and a different first line are refused too.
    const Case cases[] = {
        {DiscoveryAnswer(QStringLiteral("Main"), QStringLiteral("10.0.0.5")), true, "Main", "10.0.0.5"},
        {DiscoveryAnswer(QStringLiteral("Main"), QString()), true, "Main", ""},
        {DiscoveryAnswer(QString(), QStringLiteral("10.0.0.5")), false, "", ""},
        {DiscoveryAnswer(QStringLiteral("Main"), QStringLiteral("a@b")), false, "", ""},
        {QByteArray("MEETSERVER\nMain"), false, "", ""},
        {QByteArray(DiscoveryRequest), false, "", ""},
        {QByteArray("OTHER\nMain\n10.0.0.5"), false, "", ""},
    };
    for (const Case& c : cases) {
        QString name;
        QString address;
        // The datagram goes into the failure message, so a failing case names itself.
        EXPECT_EQ(ParseDiscoveryAnswer(c.datagram, &name, &address), c.ok) << c.datagram.toStdString();
        if (c.ok) {
            EXPECT_EQ(name, QString::fromLatin1(c.name));
            EXPECT_EQ(address, QString::fromLatin1(c.address));
        }
    }
}
