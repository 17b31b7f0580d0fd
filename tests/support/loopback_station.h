#pragma once
// The now-up feeds and a station that sends to them, all on 127.0.0.1 and on
// free ports, never the program's fixed ones; and a Barco board on a serial
// port. Core only, without the test framework, so that the benchmarks under
// tools/ set things up the same way as the tests.
#include "display/display_context.h"
#include "display/now_up_feeds.h"
#include "support/action_feeds.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <arpa/inet.h>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

namespace orvane::test {

// The now-up feeds on 127.0.0.1, each on a free port, already listening.
inline std::unique_ptr<NowUpFeeds> StartLoopbackFeeds(NowUpAction action, NameFormatSource nameFormat)
{
    NowUpFeedsConfig config;
    config.bindAddress = QHostAddress(QHostAddress::LocalHost);
    config.xmlPort = 0;
    config.textPort = 0;
    auto feeds = std::make_unique<ActionFeeds>(std::move(action), std::move(nameFormat), config);
    feeds->StartListen();
    return feeds;
}

// A Barco board on the serial port COM1, which is the device `devicePath`,
// showing event 1 ("Vault") of side 1; its now-up slot is side 1's.
inline void ShowVaultOnBarcoAt(DisplayContext& dc, const QString& devicePath)
{
    dc.link.Serial().SetDevicePath(QStringLiteral("COM1"), devicePath);
    dc.link.ComPortName = QStringLiteral("COM1");
    dc.link.PortBaseAddr = 0x3F8;
    dc.generator.output = OutputType::Barco;
    dc.generator.EventDisp1.NumEvents = 1;
    dc.generator.EventDisp1.Event[0] = "Vault";
    dc.generator.setChkEvent(1, 1, true);
}

// A plain UDP socket bound to 127.0.0.1 on a free port, for threads without
// an event loop (a station sending datagrams, a board receiving packets).
class LoopbackUdpSocket {
public:
    // A receive gives up after `receiveTimeoutSeconds` (0: waits for ever).
    explicit LoopbackUdpSocket(int receiveTimeoutSeconds = 0)
        : fd_(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in a = loopback(0);
        socklen_t length = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            close();
            return;
        }
        port_ = ntohs(a.sin_port);
        if (receiveTimeoutSeconds > 0) {
            const timeval tv {receiveTimeoutSeconds, 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        }
    }
    ~LoopbackUdpSocket() { close(); }
    LoopbackUdpSocket(const LoopbackUdpSocket&) = delete;
    LoopbackUdpSocket& operator=(const LoopbackUdpSocket&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::uint16_t port() const { return port_; }

    // Sends `datagram` to `port` on 127.0.0.1; false unless all of it went.
    bool sendTo(std::uint16_t port, const QByteArray& datagram) const
    {
        const sockaddr_in to = loopback(port);
        return ::sendto(fd_, datagram.constData(), std::size_t(datagram.size()), 0,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to)
            == datagram.size();
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    static sockaddr_in loopback(std::uint16_t port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace orvane::test
