#pragma once
// Test helpers for the device link: a display context of the test's own,
// catching what the link sends over UDP on 127.0.0.1, and pseudo-terminals
// that stand in for serial ports.
#include "display/device_link.h"
#include "display/display_context.h"
#include "platform/serial_port.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUdpSocket>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace orvane::test {

// A display context of the test's own (generator state, image, device link,
// XML lines); a test points its link's serial ports where it needs them
// (link.Serial()).
class TestDisplayContext : public DisplayContext {
};

// A UDP socket on 127.0.0.1 (ephemeral port) that `link` is pointed at:
// ComPortName "UDP", the target set and the client connected.
class UdpFrameCapture {
public:
    explicit UdpFrameCapture(DeviceLink& link)
    {
        socket_.bind(QHostAddress::LocalHost, 0);
        link.ComPortName = QStringLiteral("UDP");
        link.SetUdpTarget(QStringLiteral("127.0.0.1"), socket_.localPort());
        link.ConnectUdpClient();
    }
    quint16 port() const { return socket_.localPort(); }

    // The datagrams that arrive, one entry each, until `count` have come or
    // `timeoutMs` passed; then whatever else arrives within a short pause.
    QList<QByteArray> receive(int count, int timeoutMs = 10000)
    {
        QList<QByteArray> datagrams;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (datagrams.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (socket_.hasPendingDatagrams() || socket_.waitForReadyRead(50))
                takePending(datagrams);
        }
        if (socket_.waitForReadyRead(20) || socket_.hasPendingDatagrams())
            takePending(datagrams);
        return datagrams;
    }
    // Whatever arrives within a short pause.
    QList<QByteArray> receiveAll() { return receive(0); }

private:
    void takePending(QList<QByteArray>& datagrams)
    {
        while (socket_.hasPendingDatagrams()) {
            QByteArray datagram(static_cast<qsizetype>(socket_.pendingDatagramSize()), '\0');
            socket_.readDatagram(datagram.data(), datagram.size());
            datagrams.append(datagram);
        }
    }

    QUdpSocket socket_;
};

// A pseudo-terminal pair: the slave side is what the link opens as a serial
// port, the master side reads what was written to it.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0)
            slavePath_ = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        closeMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return !slavePath_.isEmpty(); }
    QString slavePath() const { return slavePath_; }
    int slaveFd() const { return slave_; }
    int masterFd() const { return master_; }
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // Reads from the master side until `count` bytes came or nothing more
    // arrived for `quietMs`.
    QByteArray read(qsizetype count, int quietMs = 2000)
    {
        QByteArray bytes;
        char buffer[4096];
        while (bytes.size() < count) {
            pollfd p {master_, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
                break;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }
    // Whatever arrives within a short pause.
    QByteArray readAvailable(int quietMs = 50) { return read(1 << 20, quietMs); }
    // Bytes from the far end (the board) to the port.
    bool send(const QByteArray& bytes) { return ::write(master_, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

// A board on a pseudo-terminal's master side that reads no faster than a
// serial line at `bytesPerSecond` carries (19,200 baud 8N1: 1,920), on a
// thread of its own, and keeps what it read.
class SlowBoard {
public:
    SlowBoard(PseudoTerminal& pty, int bytesPerSecond)
        : thread_([this, fd = pty.masterFd(), bytesPerSecond] {
            // A bucket of bytes the line may carry, filled at the line's rate;
            // an idle line saves up no more than a tenth of a second.
            using Clock = std::chrono::steady_clock;
            const double capacity = bytesPerSecond / 10.0;
            double allowance = 0;
            Clock::time_point last = Clock::now();
            char buffer[4096];
            while (!stop_) {
                const Clock::time_point now = Clock::now();
                allowance = std::min(capacity,
                    allowance + bytesPerSecond * std::chrono::duration<double>(now - last).count());
                last = now;
                if (allowance < 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                pollfd p {fd, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
                    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                const auto want = std::min<std::size_t>(static_cast<std::size_t>(allowance), sizeof buffer);
                const ssize_t n = ::read(fd, buffer, want);
                if (n <= 0)
                    continue;
                allowance -= static_cast<double>(n);
                std::lock_guard lock(mutex_);
                received_.append(buffer, n);
            }
        })
    {
    }
    ~SlowBoard()
    {
        stop_ = true;
        thread_.join();
    }
    SlowBoard(const SlowBoard&) = delete;
    SlowBoard& operator=(const SlowBoard&) = delete;

    QByteArray received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    mutable std::mutex mutex_;
    QByteArray received_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

// Bounds a call that may block: unless Done() comes first, `release` runs on a
// thread of its own once `bound` has passed (and again every 100 ms until
// Done()), so the blocked call can return and the test can report it.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds bound, std::function<void()> release)
        : thread_([this, bound, release = std::move(release)] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, bound, [this] { return finished_; }))
                return;
            fired_ = true;
            while (!finished_) {
                lock.unlock();
                release();
                lock.lock();
                done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; });
            }
        })
    {
    }
    ~Watchdog() { Done(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    void Done()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> fired_ {false};
    std::thread thread_;
};

} // namespace orvane::test
