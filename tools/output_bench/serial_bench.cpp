// The GUI thread beside a Barco board on a serial line: a whole image every
// 2 s, as the program's timer sends it, to a pseudo-terminal whose far end
// reads at 19,200 baud 8N1 (1,920 bytes a second) on a thread of its own.
// A 10 ms timer on the GUI thread measures how late the event loop serves it
// (the time the thread was held), and each send is timed. At the end the
// bytes the board read are split into frames (STX, 5,699 bytes, ETX) and the
// whole and broken ones counted.
//
// Meanwhile now-ups arrive on the text now-up feed (127.0.0.1, a port of its
// own) from another thread every 0 to 40 ms, as a station sends them; each is
// timed from the datagram's sending to the moment the now-up operation has
// put it into the display image (which the next whole image carries to the
// board), and those applied while a frame was on the line are reported apart.
// For the longest event-loop delays the GUI thread's own CPU time and context
// switches over the delay are shown: a delay the thread spent off the CPU
// while runnable (involuntary switches) is the machine's load, one it spent
// waiting in a call (voluntary switches) is a blocking call; the time it
// waited runnable for a CPU (the scheduler's run-queue wait) is shown too.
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
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../bench_args.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "display/now_up_feeds.h"
#include "display/slot_composition.h"
#include "display/barco.h"
#include "display/output_file.h"
#include "display/whole_image.h"
#include "platform/serial_port.h"
#include "support/loopback_station.h"

using namespace orvane;

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Milliseconds on one clock for both threads.
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The calling thread's CPU time (ms) and context switches.
struct ThreadUsage {
    double cpuMs = 0;
    long voluntary = 0;
    long involuntary = 0;
    double runQueueMs = 0;
};
ThreadUsage threadUsage()
{
    // Waiting runnable for a CPU: the second field of the thread's schedstat
    // (nanoseconds).
    static const int schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ThreadUsage u;
    timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    u.cpuMs = static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    rusage r {};
    ::getrusage(RUSAGE_THREAD, &r);
    u.voluntary = r.ru_nvcsw;
    u.involuntary = r.ru_nivcsw;
    char text[128] = {};
    if (schedstat >= 0 && ::pread(schedstat, text, sizeof text - 1, 0) > 0) {
        unsigned long long onCpu = 0, waiting = 0;
        if (std::sscanf(text, "%llu %llu", &onCpu, &waiting) == 2)
            u.runQueueMs = static_cast<double>(waiting) / 1e6;
    }
    return u;
}

struct Delay {
    double lateMs = 0;
    double cpuMs = 0;
    long voluntary = 0;
    long involuntary = 0;
    double runQueueMs = 0;
    bool lineBusy = false;
};

} // namespace

int main(int argc, char** argv)
{
    bench::CommandLine args(argc, argv, "[--seconds=N]     (default 20)");
    const int seconds = args.Int("seconds", 20);
    args.RefuseTheRest();
    QCoreApplication app(argc, argv);
    DisplayContext dc;

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    // The Barco board shows event 1 of side 1; its now-up slot is the one the
    // datagrams fill.
    test::ShowVaultOnBarcoAt(dc, QString::fromLocal8Bit(name));

    // The board: reads no faster than the line carries.
    std::atomic<bool> stop {false};
    // Whether bytes wait on the line for the board (the frame is still on
    // it), as the board's thread last saw it, so that the GUI thread never
    // touches the board's side.
    std::atomic<bool> onLine {false};
    std::mutex mutex;
    QByteArray received;
    std::thread board([&] {
        using Clock = std::chrono::steady_clock;
        constexpr double rate = 1920;
        double allowance = 0;
        Clock::time_point last = Clock::now();
        char buffer[4096];
        while (!stop) {
            int unread = 0;
            onLine = ::ioctl(master, FIONREAD, &unread) == 0 && unread > 0;
            const Clock::time_point now = Clock::now();
            allowance = std::min(rate / 10, allowance + rate * std::chrono::duration<double>(now - last).count());
            last = now;
            pollfd p {master, POLLIN, 0};
            if (allowance < 1 || ::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const ssize_t n
                = ::read(master, buffer, std::min<std::size_t>(static_cast<std::size_t>(allowance), sizeof buffer));
            if (n > 0) {
                allowance -= static_cast<double>(n);
                std::lock_guard lock(mutex);
                received.append(buffer, n);
            }
        }
    });

    std::vector<double> sendMs;
    std::vector<double> lateMs;
    std::vector<Delay> delays;
    QElapsedTimer probeClock;
    ThreadUsage probeUsage;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const ThreadUsage usage = threadUsage();
        if (probeClock.isValid()) {
            const double late = std::max(0.0, static_cast<double>(probeClock.nsecsElapsed()) / 1e6 - 10.0);
            lateMs.push_back(late);
            delays.push_back({late, usage.cpuMs - probeUsage.cpuMs, usage.voluntary - probeUsage.voluntary,
                usage.involuntary - probeUsage.involuntary, usage.runQueueMs - probeUsage.runQueueMs,
                dc.link.SerialLineBusy() || onLine});
        }
        probeClock.restart();
        probeUsage = threadUsage();
    });
    probe.start(10);

    // The now-up feeds and the datagrams of a station.
    std::vector<double> appliedMs; // datagram sent -> in the image
    std::vector<double> appliedOnLineMs; // the same, while a frame was on the line
    // Lock-free, so the GUI thread never waits for the station's thread.
    constexpr int maxNowUps = 1 << 16;
    const auto sentAt = std::make_unique<std::atomic<double>[]>(maxNowUps);
    std::atomic<int> sentCount {0};
    const auto feeds = test::StartLoopbackFeeds(
        [&](std::int32_t e, std::int32_t side, const QByteArray& number, const QByteArray& nowUpName,
            const QByteArray& team) {
            SendNowUpLine(dc, e, side, number, nowUpName, team);
            const double applied = nowMs();
            // The name is "N <sample>".
            bool ok = false;
            const int i = nowUpName.mid(2).toInt(&ok);
            double sent = -1;
            if (ok && i >= 0 && i < sentCount)
                sent = sentAt[std::size_t(i)];
            if (sent < 0)
                return;
            appliedMs.push_back(applied - sent);
            if (dc.link.SerialLineBusy() || onLine)
                appliedOnLineMs.push_back(applied - sent);
        },
        [] { return 0; });
    std::atomic<bool> sending {true};
    std::thread station([&, port = feeds->RtcUdpServer2->localPort()] {
        const test::LoopbackUdpSocket socket;
        std::mt19937 rng(20261214);
        std::uniform_int_distribution<int> pause(0, 40);
        for (int i = 0; sending && i < maxNowUps; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
            // A new competitor every time, so the slot changes.
            const QByteArray datagram
                = "QUORVANE,x,1," + QByteArray::number(100 + i % 500) + ",\"N " + QByteArray::number(i) + "\"";
            sentAt[std::size_t(i)] = nowMs();
            sentCount = i + 1;
            socket.sendTo(port, datagram);
        }
    });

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
    sending = false;
    station.join();
    feeds->StopListen();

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
    std::printf("  now-up in image ms:  median %.2f  p99 %.2f  max %.2f  (%zu now-ups)\n", percentile(appliedMs, 0.5),
        percentile(appliedMs, 0.99), percentile(appliedMs, 1.0), appliedMs.size());
    std::printf("    while on the line: median %.2f  p99 %.2f  max %.2f  (%zu now-ups)\n",
        percentile(appliedOnLineMs, 0.5), percentile(appliedOnLineMs, 0.99), percentile(appliedOnLineMs, 1.0),
        appliedOnLineMs.size());
    std::sort(delays.begin(), delays.end(), [](const Delay& a, const Delay& b) { return a.lateMs > b.lateMs; });
    std::printf("  longest delays:      late ms / GUI thread CPU ms / voluntary, involuntary switches / "
                "run-queue wait ms / line busy\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, delays.size()); ++i)
        std::printf("                       %6.1f / %6.2f / %ld, %ld / %6.2f / %s\n", delays[i].lateMs, delays[i].cpuMs,
            delays[i].voluntary, delays[i].involuntary, delays[i].runQueueMs, delays[i].lineBusy ? "yes" : "no");
    dc.link.ClosePort();
    ::close(master);
    ::close(slave);
    return 0;
}
