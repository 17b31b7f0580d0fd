/*
 * Takes UDP datagrams off two ports and turns each one into at most one now-up line on the slot
 * writer. Each NowUpListener owns one socket: it binds, rebinds on a timer after a failure or a
 * lost port, reads datagrams in batches and hands them on one at a time through a queued call.
 * NowUpFeeds connects each listener's dataReceived to its handler, which decodes the datagram and
 * lets carryOut send the line or count it as skipped. Skipped datagrams go to the log at a limited
 * rate, and bind problems are gathered into one operator message.
 */
#include "display/now_up_feeds.h"

#include "platform/slot_guard.h"

#include <QTimer>
#include <QUdpSocket>

namespace orvane {

// The retry timer is a child of the listener, so it lives exactly as long as the listener.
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
    // Re-checks on firing, because StopListen or a successful rebind may have happened since the
    // timer was started.
    connect(retryTimer_, &QTimer::timeout, this, [this] {
        if (active_ && !isListening() && !bindSocket())
            scheduleRetry();
    });
}

NowUpListener::~NowUpListener() = default;

bool NowUpListener::StartListen()
{
    // Stopping first clears the old socket and queue and bumps the generation, so a restart never
    // hands on datagrams read before it.
    StopListen();
    active_ = true;
    // A new start warns again about its first bind failure even if an earlier run had already
    // warned.
    bindFailureLogged_ = false;
    if (bindSocket())
        return true;
    scheduleRetry();
    return false;
}

void NowUpListener::StopListen()
{
    active_ = false;
    // Any queued handOn call captured the old generation and will now do nothing.
    ++generation_;
    handOnQueued_ = false;
    pending_.clear();
    retryTimer_->stop();
    if (socket_) {
        // Disconnecting before deleteLater keeps a late readyRead or error from the old socket
        // away from this listener.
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
    // A rebind replaces the old socket; it is deleted later because this may run inside one of its
    // own signals.
    if (socket_) {
        socket_->disconnect(this);
        socket_->deleteLater();
    }
    socket_ = new QUdpSocket(this);
    // Exclusive: a second program on the same port must fail visibly rather
    // than share the port and take some of the datagrams.
    if (!socket_->bind(address_, port_, QAbstractSocket::DontShareAddress)) {
        const QString reason = socket_->errorString();
        socket_->deleteLater();
        socket_ = nullptr;
        // Only the first failure of a run of failures is warned and signalled; later retries stay
        // silent until a bind succeeds.
        if (!bindFailureLogged_) {
            qCWarning(lcNowUpFeeds).noquote() << feedName_ << "cannot listen on" << address_.toString() << "port"
                                              << port_ << ":" << reason << "- trying again every" << retryIntervalMs_
                                              << "ms";
            bindFailureLogged_ = true;
            emit listenFailed(reason);
        }
        return false;
    }
    // The info line is logged only when the port comes back after a logged failure, not on an
    // ordinary first bind.
    if (bindFailureLogged_)
        qCInfo(lcNowUpFeeds).noquote() << feedName_ << "listening on port" << socket_->localPort();
    bindFailureLogged_ = false;
    connect(socket_, &QUdpSocket::readyRead, this, &NowUpListener::readBatch);
    // The socket stays bound after a read error on one datagram, so only an error that leaves it
    // unbound counts as a lost port and starts retrying.
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (isListening())
            return; // a failed read of one datagram; the port is still ours
        qCWarning(lcNowUpFeeds).noquote() << feedName_ << "lost its port:" << error;
        bindFailureLogged_ = true;
        emit listenFailed(socket_ ? socket_->errorString() : QString());
        scheduleRetry();
    });
    emit listening();
    return true;
}

// Does nothing once stopped; a timer that is already running is not restarted, so the retry
// interval is not pushed back.
void NowUpListener::scheduleRetry()
{
    if (active_ && !retryTimer_->isActive())
        retryTimer_->start(retryIntervalMs_);
}

void NowUpListener::readBatch()
{
    // Read here only, where the socket said it has datagrams: at most one
    // batch, the rest waits in the system's buffer for the next turn of the
    // event loop (which calls this again while datagrams wait).
    for (int n = 0; n < DrainBatch && socket_ && socket_->hasPendingDatagrams(); ++n) {
        QNetworkDatagram datagram = socket_->receiveDatagram();
        // An invalid datagram ends the batch; anything left waits for the next readyRead.
        if (!datagram.isValid())
            break;
        pending_.enqueue(std::move(datagram));
    }
    // At most one queued handOn call is outstanding; the one already queued will also take this
    // batch.
    if (pending_.isEmpty() || handOnQueued_)
        return;
    handOnQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_] {
            if (generation == generation_)
                handOn();
        },
        Qt::QueuedConnection);
}

void NowUpListener::handOn()
{
    // Cleared before anything is emitted, so a batch read inside a handler's nested event loop can
    // queue a fresh handOn there.
    handOnQueued_ = false;
    const quint64 generation = generation_;
    // One at a time from the front, so that a handler waiting in a modal
    // box lets the next ones be handed on inside its event loop.
    while (!pending_.isEmpty() && active_ && generation == generation_) {
        const QNetworkDatagram datagram = pending_.dequeue();
        emit dataReceived(datagram);
    }
}

// Both listeners are children of the feeds and share the bind address and retry interval; only the
// port differs.
NowUpFeeds::NowUpFeeds(EventSlotWriter& writer, NameFormatSource nameFormat, NowUpFeedsConfig config, QObject* parent)
    : QObject(parent)
    , RtcUdpServer1(new NowUpListener(
          QStringLiteral("Now-up feed 1 (XML)"), config.bindAddress, config.xmlPort, config.retryIntervalMs, this))
    , RtcUdpServer2(new NowUpListener(
          QStringLiteral("Now-up feed 2 (text)"), config.bindAddress, config.textPort, config.retryIntervalMs, this))
    , writer_(writer)
    , nameFormat_(std::move(nameFormat))
    , logIntervalMs_(qMax(1, config.logIntervalMs))
{
    // The clock gives lastLineAt its milliseconds; logIntervalMs_ is at least 1, so a zero or
    // negative setting still spaces the log lines.
    clock_.start();
    // What the writer throws ends the handling of that datagram
    // and goes to the application's handler.
    ConnectGuarded(RtcUdpServer1, &NowUpListener::dataReceived, this, &NowUpFeeds::RtcUdpServer1DataReceived);
    ConnectGuarded(RtcUdpServer2, &NowUpListener::dataReceived, this, &NowUpFeeds::RtcUdpServer2DataReceived);
    // Feed k uses entry k-1, which ties each listener to its feed number and configured port for
    // the messages below.
    const std::pair<NowUpListener*, std::uint16_t> listeners[] = {
        {RtcUdpServer1, config.xmlPort}, {RtcUdpServer2, config.textPort}};
    for (int feed = 1; feed <= 2; ++feed) {
        NowUpListener* listener = listeners[feed - 1].first;
        const std::uint16_t port = listeners[feed - 1].second;
        // Rounds up to whole seconds for the message, and never below 1: 5000 ms gives 5, 1500 ms
        // gives 2, 200 ms gives 1.
        const int retrySeconds = qMax(1, (config.retryIntervalMs + 999) / 1000);
        connect(listener, &NowUpListener::listenFailed, this, [this, feed, listener, port, retrySeconds](
                                                                  const QString& reason) {
            setListenProblem(feed,
                QStringLiteral("%1 cannot listen on UDP port %2 (%3): another program may hold the port. "
                               "Trying again every %4 s.")
                    .arg(listener->feedName())
                    .arg(port)
                    .arg(reason)
                    .arg(retrySeconds));
        });
        // A successful bind clears that feed's problem text.
        connect(listener, &NowUpListener::listening, this, [this, feed] { setListenProblem(feed, {}); });
        Tally& tally = tally_[feed - 1];
        // The summary timer is single-shot and is started by noteSkipped only when a skipped
        // datagram is held back from the log.
        tally.summary = new QTimer(this);
        tally.summary->setSingleShot(true);
        connect(tally.summary, &QTimer::timeout, this, [this, feed] { writeSummary(feed); });
    }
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
    // Stopped listeners no longer retry, so their problem texts are cleared as well.
    setListenProblem(1, {});
    setListenProblem(2, {});
}

quint64 NowUpFeeds::ignoredCount(int feed) const
{
    // Any feed number other than 1 or 2 gives 0 instead of indexing the tallies.
    return feed == 1 || feed == 2 ? tally_[feed - 1].ignored : 0;
}

quint64 NowUpFeeds::droppedCount(int feed) const
{
    return feed == 1 || feed == 2 ? tally_[feed - 1].dropped : 0;
}

QString NowUpFeeds::listenProblem() const
{
    QStringList problems;
    // Only the feeds with a problem contribute, joined by a space, so the result is empty while
    // both ports are bound.
    for (const QString& p : listenProblem_)
        if (!p.isEmpty())
            problems << p;
    return problems.join(QLatin1Char(' '));
}

void NowUpFeeds::setListenProblem(int feed, const QString& problem)
{
    // listenProblemChanged is emitted only on a real change, so the repeated signals of a retry
    // run stay quiet.
    if (listenProblem_[feed - 1] == problem)
        return;
    listenProblem_[feed - 1] = problem;
    emit listenProblemChanged(listenProblem());
}

void NowUpFeeds::noteSkipped(int feed, Outcome outcome, const QString& description)
{
    Tally& tally = tally_[feed - 1];
    // The running totals count every skipped datagram, whether or not it reaches the log.
    ++(outcome == Dropped ? tally.dropped : tally.ignored);
    const qint64 now = clock_.elapsed();
    // The first skip of a feed, or the first one after a full interval since the last line, is
    // logged in full.
    if (tally.lastLineAt < 0 || now - tally.lastLineAt >= logIntervalMs_) {
        // The first one in an interval is shown in full.
        if (outcome == Dropped)
            qCWarning(lcNowUpFeeds).noquote() << description;
        else
            qCDebug(lcNowUpFeeds).noquote() << description;
        tally.lastLineAt = now;
        return;
    }
    // The rest are counted; one summary line closes the interval.
    ++(outcome == Dropped ? tally.droppedSinceLine : tally.ignoredSinceLine);
    tally.lastUnlogged = description;
    // For example, with a 60000 ms interval, a line at 0 ms and a further skip at 10000 ms, the
    // summary timer is set to 50000 ms.
    if (!tally.summary->isActive())
        tally.summary->start(int(qMax<qint64>(0, tally.lastLineAt + logIntervalMs_ - now)));
}

void NowUpFeeds::writeSummary(int feed)
{
    Tally& tally = tally_[feed - 1];
    // With nothing held back there is no summary, and lastLineAt keeps its old value.
    if (tally.droppedSinceLine == 0 && tally.ignoredSinceLine == 0)
        return;
    const QString line = QStringLiteral("feed %1: %2 more datagrams dropped and %3 ignored in %4 s (%5 dropped and %6 "
                                        "ignored in all); the last: %7")
                             .arg(feed)
                             .arg(tally.droppedSinceLine)
                             .arg(tally.ignoredSinceLine)
                             .arg(double(logIntervalMs_) / 1000.0)
                             .arg(tally.dropped)
                             .arg(tally.ignored)
                             .arg(tally.lastUnlogged);
    if (tally.droppedSinceLine > 0)
        qCWarning(lcNowUpFeeds).noquote() << line;
    else
        qCDebug(lcNowUpFeeds).noquote() << line;
    tally.droppedSinceLine = 0;
    tally.ignoredSinceLine = 0;
    tally.lastUnlogged.clear();
    // The summary counts as the interval's line, so skips right after it are held back for the
    // next summary.
    tally.lastLineAt = clock_.elapsed();
}

NowUpFeeds::Outcome NowUpFeeds::RtcUdpServer1DataReceived(const QNetworkDatagram& datagram)
{
    // The setting is read for every datagram; without a source, format 0 applies.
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
    // Only the first 48 bytes are shown, followed by "..." when there are more.
    constexpr int Shown = 48;
    QString out;
    for (char c : data.left(Shown)) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a literal "\x" in the data cannot be mistaken for
        // an escape.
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
    // Only a skipped datagram is described: the ones carried out go on
    // without building texts for the log.
    const auto from = [&datagram] {
        return datagram.senderAddress().toString() + QLatin1Char(':') + QString::number(datagram.senderPort());
    };
    Outcome outcome = Ignored;
    switch (decision.kind) {
    case NowUpDecision::Send: {
        const NowUpCommand& c = decision.command;
        // The now-up line always goes to NowUpFeedSide, whichever feed it came from.
        writer_.SendNowUpLine(c.event, NowUpFeedSide, c.number, c.name, c.team);
        outcome = Sent;
        break;
    }
    case NowUpDecision::Ignore:
        outcome = Ignored;
        noteSkipped(feed, outcome,
            QStringLiteral("feed %1 ignored a datagram from %2 : %3").arg(feed).arg(from(), decision.reason));
        break;
    case NowUpDecision::Drop:
        outcome = Dropped;
        noteSkipped(feed, outcome,
            QStringLiteral("feed %1 dropped a datagram of %2 bytes from %3 : %4 [%5]")
                .arg(feed)
                .arg(datagram.data().size())
                .arg(from(), decision.reason, Preview(datagram.data())));
        break;
    }
    // Emitted for every datagram that reaches this point, sent or skipped.
    emit datagramHandled(feed, outcome);
    return outcome;
}

} // namespace orvane
