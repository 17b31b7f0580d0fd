#pragma once
// The two UDP now-up feeds: other stations at the meet announce who is up
// next on an event and when that competitor's score arrives. Each datagram
// becomes one now-up line for generator side 1 on the slot writer the pollers
// use too (EventSlotWriter::SendNowUpLine), which fills or blanks the event's
// now-up slot and sends it.
//
//  - `RtcUdpServer1`, UDP 51521: one XML document per datagram;
//  - `RtcUdpServer2`, UDP 23467: one "QUORVANE," / "QUORVANE-LAST," line.
//
// A datagram that fails anywhere is dropped (nothing is written or sent) and
// listening goes on. Dropped and ignored datagrams are counted; the log
// (category "orvane.nowup") gets at most one line per feed and interval: the
// first such datagram in full, then a summary of the ones after it. The
// feeds run on the thread that owns them (the GUI thread), whether or not
// scoring has been started.
#include "display/event_slot_writer.h"
#include "display/now_up_messages.h"
#include "platform/log_categories.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <cstdint>
#include <functional>

class QTimer;
class QUdpSocket;

namespace orvane {

inline constexpr std::uint16_t NowUpXmlPort = 51521;
inline constexpr std::uint16_t NowUpTextPort = 23467;

// The `NameFormat` setting, read anew for every XML datagram.
using NameFormatSource = std::function<std::int32_t()>;

// One UDP port that listens on its own: when binding fails (the port is
// taken) or the socket is lost, it tries again every retry interval until it
// is stopped. Datagrams are taken from the socket in batches of at most
// DrainBatch per event-loop turn and handed on one at a time in the next
// turn: whatever the senders do, no more than about two batches wait here
// (the rest waits in the system's socket buffer, which drops what does not
// fit), and timers, windows and the other feed get their turn between
// batches. A handler that waits in a modal box does not hold up the next
// datagram: it is handed on inside that box's event loop.
class NowUpListener : public QObject {
    Q_OBJECT
public:
    NowUpListener(
        QString feedName, QHostAddress address, std::uint16_t port, int retryIntervalMs, QObject* parent = nullptr);
    ~NowUpListener() override;

    // Starts listening (again); true when the port is bound now. When it is
    // not, the listener keeps trying.
    bool StartListen();
    // Stops listening; datagrams received but not yet handed on are dropped.
    void StopListen();

    static constexpr int DrainBatch = 64;

    bool isListening() const;
    // The bound port (differs from the configured one only when that is 0).
    std::uint16_t localPort() const;
    const QString& feedName() const { return feedName_; }

signals:
    // One datagram as received.
    void dataReceived(const QNetworkDatagram& datagram);
    // The port could not be bound (`reason`) / is bound again.
    void listenFailed(const QString& reason);
    void listening();

private:
    bool bindSocket();
    void scheduleRetry();
    void readBatch();
    void handOn();

    QString feedName_;
    QHostAddress address_;
    std::uint16_t port_;
    int retryIntervalMs_;
    QUdpSocket* socket_ = nullptr;
    QTimer* retryTimer_ = nullptr;
    bool active_ = false;
    bool bindFailureLogged_ = false;
    bool handOnQueued_ = false;
    QQueue<QNetworkDatagram> pending_; // read, not yet handed on: one batch or two
    quint64 generation_ = 0; // counts starts and stops; stale deliveries are dropped
};

struct NowUpFeedsConfig {
    // Every local interface by default; tests use 127.0.0.1.
    QHostAddress bindAddress = QHostAddress(QHostAddress::Any);
    // 0 binds any free port (tests that must not touch a fixed port).
    std::uint16_t xmlPort = NowUpXmlPort;
    std::uint16_t textPort = NowUpTextPort;
    // How soon a port that could not be bound, or was lost, is tried again.
    int retryIntervalMs = 5000;
    // At most one log line per feed in this interval for dropped and
    // ignored datagrams.
    int logIntervalMs = 60000;
};

class NowUpFeeds : public QObject {
    Q_OBJECT
public:
    enum Outcome {
        Sent, // the now-up line went to the writer
        Ignored, // nothing addressed to the board
        Dropped, // malformed; logged
    };
    Q_ENUM(Outcome)

    // The now-up lines go to `writer` (event, side, number, name, team; the
    // texts in Windows-1252), which must outlive the feeds. Whatever it
    // throws (a file error of the debug copy) is not caught here: it ends the
    // handling of that datagram and goes on to the application's handler.
    NowUpFeeds(EventSlotWriter& writer, NameFormatSource nameFormat, NowUpFeedsConfig config = {},
        QObject* parent = nullptr);

    // Feed 1 first, then feed 2.
    void StartListen();
    void StopListen();

    // Datagrams of feed 1 or 2 ignored (not addressed to the board) and
    // dropped (malformed) since the feeds were made.
    quint64 ignoredCount(int feed) const;
    quint64 droppedCount(int feed) const;

    // What the operator should know about the listeners: the ports that
    // cannot be bound now, one sentence each; empty while all are bound.
    QString listenProblem() const;

    NowUpListener* const RtcUdpServer1; // XML feed
    NowUpListener* const RtcUdpServer2; // text feed

    // The handlers of one received datagram each; the listeners call them.
    Outcome RtcUdpServer1DataReceived(const QNetworkDatagram& datagram);
    Outcome RtcUdpServer2DataReceived(const QNetworkDatagram& datagram);

signals:
    // After each datagram: feed 1 or 2 and what became of it.
    void datagramHandled(int feed, orvane::NowUpFeeds::Outcome outcome);
    // listenProblem() changed.
    void listenProblemChanged(const QString& problem);

private:
    Outcome carryOut(int feed, const QNetworkDatagram& datagram, const NowUpDecision& decision);
    void noteSkipped(int feed, Outcome outcome, const QString& description);
    void writeSummary(int feed);
    void setListenProblem(int feed, const QString& problem);

    // Skipped datagrams of one feed and what of them the log has not shown.
    struct Tally {
        quint64 ignored = 0;
        quint64 dropped = 0;
        quint64 ignoredSinceLine = 0;
        quint64 droppedSinceLine = 0;
        QString lastUnlogged;
        qint64 lastLineAt = -1; // ms on the feeds' clock; -1: no line yet
        QTimer* summary = nullptr;
    };

    EventSlotWriter& writer_;
    NameFormatSource nameFormat_;
    int logIntervalMs_;
    QElapsedTimer clock_;
    Tally tally_[2];
    QString listenProblem_[2];
};

} // namespace orvane
