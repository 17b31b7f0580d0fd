/*
 * Finds meet servers over UDP and answers such searches. DiscoverServers broadcasts the request
 * and gathers answers parsed by ParseDiscoveryAnswer until its deadline. DiscoveryResponder
 * answers each exact request, from its socket's readyRead, with a DiscoveryAnswer built from its
 * fixed name and address.
 */
#include "platform/server_discovery.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace orvane {

QByteArray DiscoveryAnswer(const QString& name, const QString& address)
{
    return QByteArray(DiscoveryAnswerTag) + '\n' + name.toUtf8() + '\n' + address.toUtf8();
}

bool ParseDiscoveryAnswer(const QByteArray& datagram, QString* name, QString* address)
{
    const QList<QByteArray> parts = datagram.split('\n');
    // Exactly three lines: "MEETSERVER\nHall\n" splits into tag, "Hall" and an empty address,
    // which is accepted; a trailing newline after the address makes four parts and is refused.
    if (parts.size() != 3 || parts[0] != DiscoveryAnswerTag)
        return false;
    *name = QString::fromUtf8(parts[1]).trimmed();
    *address = QString::fromUtf8(parts[2]).trimmed();
    // The entry is name@address: neither part may hold the separator's role
    // for the address, and the name must not be empty.
    return !name->isEmpty() && !address->contains(QLatin1Char('@'));
}

QStringList DiscoverServers(const QHostAddress& address, quint16 port, int timeoutMs)
{
    QStringList entries;
    QUdpSocket socket;
    // An ephemeral IPv4 port, so the responders' direct replies to the sender's port come back to
    // this socket.
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return entries;
    if (socket.writeDatagram(QByteArray(DiscoveryRequest), address, port) < 0)
        return entries;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The wait is at least 1 ms, never 0 or negative; a wait that ends without data loops back
        // to the deadline check.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram(4096);
            QString name;
            QString from;
            if (!ParseDiscoveryAnswer(datagram.data(), &name, &from))
                continue;
            if (from.isEmpty()) {
                const QHostAddress sender = datagram.senderAddress();
                bool ok = false;
                const QHostAddress v4(sender.toIPv4Address(&ok));
                from = ok ? v4.toString() : sender.toString();
            }
            const QString entry = name + QLatin1Char('@') + from;
            if (!entries.contains(entry))
                entries.append(entry);
        }
    }
    return entries;
}

DiscoveryResponder::DiscoveryResponder(QString name, QString address, QObject* parent)
    : QObject(parent)
    , name_(std::move(name))
    , address_(std::move(address))
    , socket_(new QUdpSocket(this))
{
    connect(socket_, &QUdpSocket::readyRead, this, &DiscoveryResponder::ReadPending);
}

DiscoveryResponder::~DiscoveryResponder() = default;

bool DiscoveryResponder::Listen(const QHostAddress& bindAddress, quint16 port)
{
    // ShareAddress with ReuseAddressHint lets other sockets bind the same port beside this
    // responder.
    return socket_->bind(bindAddress, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

quint16 DiscoveryResponder::Port() const
{
    return socket_->localPort();
}

QString DiscoveryResponder::ErrorString() const
{
    return socket_->errorString();
}

void DiscoveryResponder::ReadPending()
{
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram(512);
        // Only the exact request bytes, newline included, get an answer; anything else is skipped
        // silently.
        if (datagram.data() != DiscoveryRequest)
            continue;
        // Answer the sender directly; the answer never goes to a broadcast.
        socket_->writeDatagram(DiscoveryAnswer(name_, address_), datagram.senderAddress(), datagram.senderPort());
    }
}

} // namespace orvane
