#include "platform/udp_display_client.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QUdpSocket>
#include <sys/socket.h>

namespace orvane {

namespace {

QHostAddress resolve(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    QHostAddress literal;
    if (literal.setAddress(trimmed))
        return literal;
    const QHostInfo info = QHostInfo::fromName(trimmed);
    if (info.error() != QHostInfo::NoError)
        return {};
    for (const QHostAddress& candidate : info.addresses())
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
            return candidate;
    return info.addresses().value(0);
}

} // namespace

UdpDisplayClient::~UdpDisplayClient()
{
    disconnectFromServer();
}

void UdpDisplayClient::setServer(const QString& address, std::uint16_t port)
{
    address_ = address;
    port_ = port;
}

bool UdpDisplayClient::connectToServer()
{
    disconnectFromServer();
    const QHostAddress target = resolve(address_);
    if (target.isNull() || port_ == 0)
        return false;
    const bool ipv4 = target.protocol() == QAbstractSocket::IPv4Protocol;
    auto* socket = new QUdpSocket(QCoreApplication::instance());
    if (!socket->bind(ipv4 ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::AnyIPv6), 0)) {
        delete socket;
        return false;
    }
    if (ipv4) {
        // Broadcast targets need SO_BROADCAST; allow it on every IPv4 socket.
        const int on = 1;
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    resolved_ = target;
    socket_ = socket;
    return true;
}

void UdpDisplayClient::disconnectFromServer()
{
    delete socket_.data();
    socket_ = nullptr;
    resolved_.clear();
}

bool UdpDisplayClient::isConnected() const
{
    return socket_ && socket_->state() == QAbstractSocket::BoundState;
}

bool UdpDisplayClient::write(const QByteArray& frame)
{
    if (!isConnected())
        return false;
    if (socket_->writeDatagram(frame, resolved_, port_) == frame.size())
        return true;
    // A network that went down, an address no longer reachable, a socket in
    // error: a new socket is made once the network is back. A frame too large
    // and a send buffer full for the moment say nothing about the socket.
    const QAbstractSocket::SocketError error = socket_->error();
    if (error != QAbstractSocket::DatagramTooLargeError && error != QAbstractSocket::TemporaryError)
        disconnectFromServer();
    return false;
}

qintptr UdpDisplayClient::socketDescriptor() const
{
    return socket_ ? socket_->socketDescriptor() : -1;
}

} // namespace orvane
