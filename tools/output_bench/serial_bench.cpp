// The GUI thread beside a Barco board on a serial line: a whole image every
// 2 s, as the program's timer sends it, to a pseudo-terminal whose far end
// reads at 19,200 baud 8N1 (1,920 bytes a second) on a thread of its own.
// A 10 ms timer on the GUI thread measures how late the event loop serves it
// (the time the thread was held), and each send is timed. At the end the
// bytes the board read are split into frames (STX, 5,699 bytes, ETX) and the
// whole and broken ones counted.
//
//   serial_bench [--seconds=N]     (default 20)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "display/display_context.h"
#include "display/device_link.h"
#include "display/whole_image.h"
#include "platform/serial_port.h"

using namespace orvane;

namespace {

int intArgument(int argc, char** argv, const char* name, int fallback)
{
    const QByteArray prefix = QByteArray("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix))
            return QByteArray(argv[i] + prefix.size()).toInt();
    return fallback;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DisplayContext dc;
    const int seconds = intArgument(argc, argv, "seconds", 20);

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    dc.link.Serial().SetDevicePath("COM1", QString::fromLocal8Bit(name));
    dc.link.ComPortName = "COM1";
    dc.link.PortBaseAddr = 0x3F8;

    // The board: reads no faster than the line carries.
    std::atomic<bool> stop {false};
    std::mutex mutex;
    QByteArray received;
    std::thread board([&] {
        using Clock = std::chrono::steady_clock;
        constexpr double rate = 1920;
        double allowance = 0;
        Clock::time_point last = Clock::now();
        char buffer[4096];
        while (!stop) {
            const Clock::time_point now = Clock::now();
            allowance = std::min(rate / 10, allowance + rate * std::chrono::duration<double>(now - last).count());
            last = now;
            pollfd p {master, POLLIN, 0};
            if (allowance < 1 || ::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const ssize_t n = ::read(master, buffer, std::min<std::size_t>(static_cast<std::size_t>(allowance), sizeof buffer));
            if (n > 0) {
                allowance -= static_cast<double>(n);
                std::lock_guard lock(mutex);
                received.append(buffer, n);
            }
        }
    });

    std::vector<double> sendMs;
    std::vector<double> lateMs;
    QElapsedTimer probeClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (probeClock.isValid())
            lateMs.push_back(std::max(0.0, static_cast<double>(probeClock.nsecsElapsed()) / 1e6 - 10.0));
        probeClock.restart();
    });
    probe.start(10);

    int sends = 0;
    int failed = 0;
    QTimer timer2;
    const auto tick = [&] {
        QElapsedTimer t;
        t.start();
        failed += BarcoSendImage(dc) != 0 ? 1 : 0;
        sendMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        ++sends;
    };
    QObject::connect(&timer2, &QTimer::timeout, tick);
    timer2.start(2000);
    QTimer::singleShot(0, tick);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    probe.stop();
    timer2.stop();

    // Let the line hand over and the board read what is still on its way
    // before counting frames.
    qsizetype readSoFar = -1;
    for (int quiet = 0, slices = 0; quiet < 6 && slices < 120; ++slices) {
        QEventLoop drain;
        QTimer::singleShot(500, &drain, &QEventLoop::quit);
        drain.exec();
        std::lock_guard lock(mutex);
        quiet = received.size() == readSoFar ? quiet + 1 : 0;
        readSoFar = received.size();
    }
    stop = true;
    board.join();

    int whole = 0;
    int broken = 0;
    {
        std::lock_guard lock(mutex);
        qsizetype at = 0;
        while (at < received.size()) {
            const qsizetype stx = received.indexOf('\x02', at);
            if (stx < 0) {
                ++broken;
                std::printf("  %lld bytes outside a frame at the end\n", static_cast<long long>(received.size() - at));
                break;
            }
            if (stx > at) {
                ++broken; // bytes outside a frame
                std::printf("  %lld bytes outside a frame at byte %lld\n", static_cast<long long>(stx - at),
                    static_cast<long long>(at));
            }
            const qsizetype etx = received.indexOf('\x03', stx);
            if (etx < 0) {
                ++broken;
                std::printf("  a frame cut at the end: %lld bytes\n", static_cast<long long>(received.size() - stx));
                break;
            }
            if (etx - stx == 5700) {
                ++whole;
            } else {
                ++broken;
                std::printf("  broken frame at byte %lld: %lld bytes from STX to ETX\n", static_cast<long long>(stx),
                    static_cast<long long>(etx - stx + 1));
            }
            at = etx + 1;
        }
    }

    std::printf("serial_bench: %d s, %d images sent (%d failed)\n", seconds, sends, failed);
    std::printf("  send call ms:        median %.1f  max %.1f\n", percentile(sendMs, 0.5), percentile(sendMs, 1.0));
    std::printf("  event loop late ms:  median %.1f  p99 %.1f  max %.1f  (10 ms timer, %zu ticks)\n",
        percentile(lateMs, 0.5), percentile(lateMs, 0.99), percentile(lateMs, 1.0), lateMs.size());
    std::printf("  board read:          %d whole frames, %d broken\n", whole, broken);
    dc.link.ClosePort();
    ::close(master);
    ::close(slave);
    return 0;
}
