#pragma once
// Finding meet servers on the local network. A client sends one datagram to
// a broadcast address; every responder (tools/meet-responder, running beside
// a meet server) answers with the server's name and address.
//
//   request:  "MEETSERVER-DISCOVER\n"
//   answer:   "MEETSERVER\n" + name + "\n" + address     (UTF-8)
//
// An answer with an empty address stands for the address it came from.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

class QUdpSocket;

namespace orvane {

inline constexpr char DiscoveryRequest[] = "MEETSERVER-DISCOVER\n";
inline constexpr char DiscoveryAnswerTag[] = "MEETSERVER";

// Sends the request to `address`:`port` and collects the answers until
// `timeoutMs` passes: one "name@address" entry per answering server, in the
// order they came, repeats dropped. Waits on the calling thread.
QStringList DiscoverServers(const QHostAddress& address, quint16 port, int timeoutMs);

// The answer datagram; parsing returns false for anything else.
QByteArray DiscoveryAnswer(const QString& name, const QString& address);
bool ParseDiscoveryAnswer(const QByteArray& datagram, QString* name, QString* address);

// Answers discovery requests on a UDP port with a fixed name and address.
class DiscoveryResponder : public QObject {
    Q_OBJECT
public:
    DiscoveryResponder(QString name, QString address, QObject* parent = nullptr);
    ~DiscoveryResponder() override;
    // Binds `bindAddress`:`port` (0: any free port). False with errorString().
    bool Listen(const QHostAddress& bindAddress, quint16 port);
    quint16 Port() const;
    QString ErrorString() const;

private:
    void ReadPending();

    QString name_;
    QString address_;
    QUdpSocket* socket_;
};

} // namespace orvane
