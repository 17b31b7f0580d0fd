// Now-up latency while the pollers run on a long queue: a datagram goes to
// the text now-up feed on 127.0.0.1 and the time until the now-up slot's
// Vireon packet arrives on a UDP board port on 127.0.0.1 is measured, with
// 100,000 queued rows and side 1's poller ticking every 4 seconds on the GUI
// thread, as in the program. The datagrams come from another thread at
// random moments; reports min, median and p99.
//
//   nowup_latency --defaults-file=FILE [--samples=N] [--rows=N]
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../bench_args.h"
#include "display/board_output.h"
#include "display/output_types.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/generator_state.h"
#include "display/now_up_feeds.h"
#include "display/slot_composition.h"
#include "queue_meet.h"
#include "support/loopback_station.h"

using namespace orvane;

int main(int argc, char** argv)
{
    bench::CommandLine args(argc, argv, "--defaults-file=FILE [--samples=N] [--rows=N]");
    const QString cnf = bench::OptionFileArgument(args);
    const int samples = args.Int("samples", 2000);
    const int rows = args.Int("rows", 100000);
    args.RefuseTheRest();
    QCoreApplication app(argc, argv);
    DisplayContext dc;
    QSqlDatabase db = bench::CreateScratch(bench::ReadOptionFile(cnf),
        QStringLiteral("nowup_latency_%1").arg(QCoreApplication::applicationPid()));
    bench::FillQueueMeet(db, rows);

    // The board: Vireon packets over UDP to a port of our own; a receive
    // gives up after two quiet seconds.
    test::LoopbackUdpSocket board(2);
    if (!board.isOpen()) {
        std::perror("bind");
        return 1;
    }
    ScoringChoices choices;
    GeneratorStatus status;
    bench::SetUpSide1(dc.generator, choices, QString());
    ChooseOutput(dc, OutputType::Vireon);
    dc.link.ComPortName = QStringLiteral("UDP");
    dc.link.SetUdpTarget(QStringLiteral("127.0.0.1"), board.port());
    dc.link.ConnectUdpClient();

    CompositionWriter writer(dc);
    ScorePoller poller(dc.generator, choices, status, writer);
    poller.SetDatabase(db);
    // Start: where the program prepares its statements afresh.
    [](auto& p) {
        if constexpr (requires { p.Restart(); })
            p.Restart();
    }(poller);
    poller.Tick(1);
    QTimer timer1;
    timer1.setInterval(4000);
    QObject::connect(&timer1, &QTimer::timeout, [&] { poller.Tick(1); });
    timer1.start();

    const auto feeds = test::StartLoopbackFeeds(
        [&dc](std::int32_t e, std::int32_t side, const QByteArray& number, const QByteArray& name,
            const QByteArray& team) { SendNowUpLine(dc, e, side, number, name, team); },
        [&dc] { return dc.generator.NameFormat; });
    const std::uint16_t feedPort = feeds->RtcUdpServer2->localPort();

    // Datagrams go out on a schedule of their own (every 0 to 40 ms), not
    // after the previous packet came back: those sent while a tick holds the
    // GUI thread wait, as a station's datagrams do.
    const auto epoch = std::chrono::steady_clock::now();
    std::vector<double> sentAt(std::size_t(samples), -1), arrivedAt(std::size_t(samples), -1);
    const auto since = [&epoch] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch).count();
    };
    std::atomic<bool> sending {true};
    std::thread receiver([&] {
        char buffer[8192];
        while (true) {
            const ssize_t n = ::recv(board.fd(), buffer, sizeof buffer, 0);
            if (n < 0) {
                if (!sending)
                    break; // two quiet seconds after the last datagram
                continue;
            }
            const double t = since();
            // Our packets carry "ANN <sample>"; the blanks of idle slots do not.
            const QByteArray packet = QByteArray(buffer, int(n)).toUpper();
            const qsizetype at = packet.indexOf("ANN ");
            if (at < 0)
                continue;
            qsizetype end = at + 4;
            while (end < packet.size() && packet.at(end) >= '0' && packet.at(end) <= '9')
                ++end;
            bool ok = false;
            const int i = packet.mid(at + 4, end - at - 4).toInt(&ok);
            if (ok && i >= 0 && i < samples && arrivedAt[std::size_t(i)] < 0)
                arrivedAt[std::size_t(i)] = t;
        }
    });
    std::thread sender([&] {
        test::LoopbackUdpSocket station(2);
        if (!station.isOpen()) {
            std::perror("bind");
            std::exit(1);
        }
        std::mt19937 rng(20261213);
        std::uniform_int_distribution<int> pause(0, 40);
        for (int i = 0; i < samples; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
            // A new competitor every time, so the slot changes and is sent.
            const QByteArray datagram = QByteArray("QUORVANE,x,1,") + QByteArray::number(100 + i % 500) + ",\"ANN "
                + QByteArray::number(i) + "\"";
            sentAt[std::size_t(i)] = since();
            station.sendTo(feedPort, datagram);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        sending = false;
        station.close();
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    sender.join();
    receiver.join();
    std::vector<double> latencies;
    int lost = 0;
    for (std::size_t i = 0; i < sentAt.size(); ++i) {
        if (arrivedAt[i] < 0)
            ++lost;
        else
            latencies.push_back(arrivedAt[i] - sentAt[i]);
    }
    timer1.stop();
    feeds->StopListen();
    dc.link.DisconnectUdpClient();
    board.close();
    bench::Exec(db, QStringLiteral("DROP DATABASE `%1`").arg(db.databaseName()));

    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::fprintf(stderr, "no packet arrived\n");
        return 1;
    }
    const auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, std::size_t(q * double(latencies.size())))]; };
    std::printf("now-up datagram to board packet, %zu samples (%d lost), %d queued rows, tick every 4 s:\n",
        latencies.size(), lost, rows);
    std::printf("  min %.3f ms   median %.3f ms   p99 %.3f ms   max %.3f ms\n", latencies.front(), at(0.5), at(0.99),
        latencies.back());
    return 0;
}
