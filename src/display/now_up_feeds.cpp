#include "display/now_up_feeds.h"

#include <QTimer>
#include <QUdpSocket>

namespace orvane {

Q_LOGGING_CATEGORY(lcNowUpFeeds, "orvane.nowup")

NowUpListener::NowUpListener(
    QString feedName, QHostAddress address, std::uint16_t port, int retryIntervalMs, QObject* parent)
    : QObject(parent)
    , feedName_(std::move(feedName))
    , address_(std::move(address))
    , port_(port)
    , retryIntervalMs_(retryIntervalMs)
    , retryTimer_(new QTimer(this))
{
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, [this] {
        if (active_ && !isListening() && !bindSocket())
            scheduleRetry();
    });
}

NowUpListener::~NowUpListener() = default;

bool NowUpListener::StartListen()
{
    StopListen();
    active_ = true;
    bindFailureLogged_ = false;
    if (bindSocket())
        return true;
    scheduleRetry();
    return false;
}

void NowUpListener::StopListen()
{
    active_ = false;
    ++generation_;
    retryTimer_->stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->close();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

bool NowUpListener::isListening() const
{
    return socket_ && socket_->state() == QAbstractSocket::BoundState;
}

std::uint16_t NowUpListener::localPort() const
{
    return isListening() ? socket_->localPort() : 0;
}

bool NowUpListener::bindSocket()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->deleteLater();
    }
    socket_ = new QUdpSocket(this);
    // Exclusive: a second program on the same port must fail visibly rather
    // than share the port and take some of the datagrams.
    if (!socket_->bind(address_, port_, QAbstractSocket::DontShareAddress)) {
        if (!bindFailureLogged_) {
            qCWarning(lcNowUpFeeds).noquote()
                << feedName_ << "cannot listen on" << address_.toString() << "port" << port_ << ":"
                << socket_->errorString() << "- trying again every" << retryIntervalMs_ << "ms";
            bindFailureLogged_ = true;
        }
        socket_->deleteLater();
        socket_ = nullptr;
        return false;
    }
    if (bindFailureLogged_)
        qCInfo(lcNowUpFeeds).noquote() << feedName_ << "listening on port" << socket_->localPort();
    bindFailureLogged_ = false;
    connect(socket_, &QUdpSocket::readyRead, this, &NowUpListener::readPending);
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (isListening())
            return; // a failed read of one datagram; the port is still ours
        qCWarning(lcNowUpFeeds).noquote() << feedName_ << "lost its port:" << error;
        scheduleRetry();
    });
    return true;
}

void NowUpListener::scheduleRetry()
{
    if (active_ && !retryTimer_->isActive())
        retryTimer_->start(retryIntervalMs_);
}

void NowUpListener::readPending()
{
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        if (!datagram.isValid())
            break;
        QMetaObject::invokeMethod(
            this,
            [this, datagram, generation = generation_] {
                if (active_ && generation == generation_)
                    emit dataReceived(datagram);
            },
            Qt::QueuedConnection);
    }
}

NowUpFeeds::NowUpFeeds(NowUpAction action, NameFormatSource nameFormat, NowUpFeedsConfig config, QObject* parent)
    : QObject(parent)
    , RtcUdpServer1(new NowUpListener(
          QStringLiteral("Now-up feed 1 (XML)"), config.bindAddress, config.xmlPort, config.retryIntervalMs, this))
    , RtcUdpServer2(new NowUpListener(
          QStringLiteral("Now-up feed 2 (text)"), config.bindAddress, config.textPort, config.retryIntervalMs, this))
    , action_(std::move(action))
    , nameFormat_(std::move(nameFormat))
{
    connect(RtcUdpServer1, &NowUpListener::dataReceived, this, &NowUpFeeds::RtcUdpServer1DataReceived);
    connect(RtcUdpServer2, &NowUpListener::dataReceived, this, &NowUpFeeds::RtcUdpServer2DataReceived);
}

void NowUpFeeds::StartListen()
{
    RtcUdpServer1->StartListen();
    RtcUdpServer2->StartListen();
}

void NowUpFeeds::StopListen()
{
    RtcUdpServer1->StopListen();
    RtcUdpServer2->StopListen();
}

NowUpFeeds::Outcome NowUpFeeds::RtcUdpServer1DataReceived(const QNetworkDatagram& datagram)
{
    const std::int32_t nameFormat = nameFormat_ ? nameFormat_() : 0;
    return carryOut(1, datagram, DecodeNowUpXml(datagram.data(), nameFormat));
}

NowUpFeeds::Outcome NowUpFeeds::RtcUdpServer2DataReceived(const QNetworkDatagram& datagram)
{
    return carryOut(2, datagram, DecodeNowUpText(datagram.data()));
}

namespace {
// The start of a datagram for the log, control and high bytes escaped.
QString Preview(const QByteArray& data)
{
    constexpr int Shown = 48;
    QString out;
    for (char c : data.left(Shown)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127 && b != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    if (data.size() > Shown)
        out += QStringLiteral("...");
    return out;
}
} // namespace

NowUpFeeds::Outcome NowUpFeeds::carryOut(int feed, const QNetworkDatagram& datagram, const NowUpDecision& decision)
{
    const QString from
        = datagram.senderAddress().toString() + QLatin1Char(':') + QString::number(datagram.senderPort());
    Outcome outcome = Ignored;
    switch (decision.kind) {
    case NowUpDecision::Send: {
        const NowUpCommand& c = decision.command;
        if (action_)
            action_(c.event, NowUpFeedSide, c.number, c.name, c.team);
        outcome = Sent;
        break;
    }
    case NowUpDecision::Ignore:
        qCDebug(lcNowUpFeeds).noquote() << "feed" << feed << "ignored a datagram from" << from << ":"
                                        << decision.reason;
        outcome = Ignored;
        break;
    case NowUpDecision::Drop:
        qCWarning(lcNowUpFeeds).noquote()
            << "feed" << feed << "dropped a datagram of" << datagram.data().size() << "bytes from" << from << ":"
            << decision.reason << "[" + Preview(datagram.data()) + "]";
        outcome = Dropped;
        break;
    }
    emit datagramHandled(feed, outcome);
    return outcome;
}

} // namespace orvane
