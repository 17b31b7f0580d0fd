#pragma once
// Ports on 127.0.0.1 where nothing answers, held for as long as the object
// lives.
//
// A port merely found free (bound to port 0 and let go again) is free only
// for that moment: another test's listener, a relay or a responder started
// on port 0, or the local end of any outgoing connection, may take it before
// the test uses it, and a connection meant to be refused then reaches a
// stranger that may answer, or accept and never greet. These keep a socket
// bound on the port without listening or reading (and without
// SO_REUSEADDR), so no other socket can take it: a TCP connection there is
// refused at once, and a UDP datagram sent there is never answered.
#include <cstdint>

namespace orvane::test {

class ClosedPort {
public:
    enum Protocol { Tcp, Udp };
    explicit ClosedPort(Protocol protocol = Tcp);
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // The port (0 when no socket could be bound: tests check it).
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace orvane::test
