#pragma once
// The UDP display client: sends each frame as one datagram to a fixed
// address and port (a broadcast address such as 255.255.255.255 is allowed).
// "Connected" means the address resolved and a socket is ready to send; UDP
// itself has no connection.
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <cstdint>

class QUdpSocket;

namespace orvane {

class UdpDisplayClient {
public:
    UdpDisplayClient() = default;
    ~UdpDisplayClient();
    UdpDisplayClient(const UdpDisplayClient&) = delete;
    UdpDisplayClient& operator=(const UdpDisplayClient&) = delete;

    // The target; takes effect with the next connect.
    void setServer(const QString& address, std::uint16_t port);
    QString serverAddr() const { return address_; }
    std::uint16_t serverPort() const { return port_; }

    // Resolves the address and readies a socket. False (and not connected)
    // when the address does not resolve, the port is 0 or no socket can be
    // made.
    bool connectToServer();
    void disconnectFromServer();
    bool isConnected() const;

    // Sends `frame` as one datagram. False when not connected or when the
    // system refuses the datagram. A socket that fails (not just this frame,
    // as one too large would) is dropped: the client is then not connected,
    // and the next connect makes a new one.
    bool write(const QByteArray& frame);
    // The socket's descriptor, -1 when not connected.
    qintptr socketDescriptor() const;

private:
    QString address_;
    std::uint16_t port_ = 0;
    QHostAddress resolved_;
    // Parented to the application object when one exists, so it never
    // outlives it; the pointer then turns null.
    QPointer<QUdpSocket> socket_;
};

} // namespace orvane
