// Poller ticks of one side with six events on a score queue of 1,000,
// 10,000 and 100,000 rows, with the primary session box empty and with one
// session chosen. The ratio of the 100,000-row tick to the 1,000-row tick
// shows whether a tick stays flat as a meet goes on; the 99th percentile and
// the longest tick show what periodic work a tick carries. The clock the
// poller sees moves on by the timer's 4 seconds per tick, as in a meet.
//
// BM_FirstTick is the first tick after Start (the queue marks found again).
//
// With --large, instead: ticks on queues of 100,000 and 1,000,000 rows (or
// of --rows=N rows alone), all consumed by this program or half of them
// another event group's (never consumed by it), each also with a row no
// tick can take (its competitor not in Gymnasts) at the queue's bottom, from
// the first tick after Start over long enough a meet to include the work a
// tick does only now and then: the first tick, median, 99th percentile and
// longest tick, and the server's counters per tick (statements executed,
// questions, rows and keys the server read). --ticks=N sets the number of
// ticks (default 300, a quarter of an hour of 4-second ticks); --gap=MS how
// long the bench waits between ticks (default 100), outside the timed tick:
// the program's ticks come 4,000 ms apart, and whatever the server does for
// a tick after the tick has returned has that long.
//
// With --freeze, instead: how long the window's thread is held while another
// program holds LOCK TABLES QueueDone WRITE or FLUSH TABLES WITH READ LOCK
// for --hold=S seconds (default 40), and when the server stops answering:
// the longest gap of a 100 ms timer on the thread the ticks run on.
// --sides=2 ticks both sides, as in dual-session mode (each side on its own
// 4 s timer, started together, side 1 on sessions 1 and 2 and events 1 to 3,
// side 2 on sessions 3 and 4 and events 4 to 6), and adds a case where another program holds one of side 1's rows
// (SELECT ... FOR UPDATE) while the scoring system locks side 2's next rows
// for 300 ms of every second; the tick errors are then counted by side.
//
// With --latency, instead: ticks through a relay on 127.0.0.1 that holds
// every chunk for D ms in each direction (0, 50 and 200 ms), at 1,000 and
// 100,000 rows, with the time of a tick and the server's statement counters
// per tick (Com_stmt_execute, Com_stmt_reset, Questions).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../benchmark_args.h"
#include "display/generator_state.h"
#include "database/meet_client.h"
#include "queue_meet.h"

using namespace orvane;

namespace {

class NoSlots : public EventSlotWriter {
public:
    void SendEventScore(const TDisplay_Data&, int) override { }
    void BlankEventScore(int, int) override { }
    void SendNowUpLine(int, int, const QByteArray&, const QByteArray&, const QByteArray&) override { }
};

std::map<int, QSqlDatabase> meets; // by queue rows
bench::ServerAccount account;

// The poller's clock: 4 seconds per tick.
struct MeetClock {
    std::int64_t ms = 1'000'000;
    TickClock clock()
    {
        return [this] { return ms; };
    }
};

// Side 1's poller on a meet database, started as Start leaves it: its first
// tick (which finds where the queue stands) is done and the clock moved on.
struct StartedPoller {
    GeneratorState generator;
    ScoringChoices choices;
    GeneratorStatus status;
    NoSlots writer;
    MeetClock clock;
    ScorePoller poller {generator, choices, status, writer, clock.clock()};

    // With `firstTick` false, as Start leaves it before its first tick.
    StartedPoller(QSqlDatabase db, const QString& session, bool firstTick = true)
    {
        bench::SetUpSide1(generator, choices, session);
        poller.SetDatabase(db);
        poller.Restart();
        if (!firstTick)
            return;
        poller.Tick(1);
        clock.ms += 4000;
    }

    // Times `n` ticks of side 1 in milliseconds, the meet's clock moving on
    // by the timer's 4 seconds per tick; with `gapMs`, that long passes
    // before each tick, outside its time.
    std::vector<double> timeTicks(int n, int gapMs = 0)
    {
        std::vector<double> ticks;
        for (int i = 0; i < n; ++i) {
            if (gapMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            QElapsedTimer t;
            t.start();
            poller.Tick(1);
            ticks.push_back(double(t.nsecsElapsed()) / 1e6);
            clock.ms += 4000;
        }
        return ticks;
    }
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[k];
}

void BM_PollerTick(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString session = state.range(1) ? QStringLiteral("1") : QString();
    StartedPoller side(meets.at(rows), session);
    ScorePoller& poller = side.poller;
    MeetClock& clock = side.clock;
    std::vector<double> ticks;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        poller.Tick(1);
        ticks.push_back(double(t.nsecsElapsed()) / 1e6);
        clock.ms += 4000;
    }
    state.counters["p99_ms"] = percentile(ticks, 0.99);
    state.counters["max_ms"] = ticks.empty() ? 0 : *std::max_element(ticks.begin(), ticks.end());
    state.SetLabel(session.isEmpty() ? "no session" : "session 1");
}

void BM_FirstTick(benchmark::State& state)
{
    const int rows = int(state.range(0));
    GeneratorState generator;
    ScoringChoices choices;
    GeneratorStatus status;
    NoSlots writer;
    MeetClock clock;
    bench::SetUpSide1(generator, choices, QString());
    std::vector<double> ticks;
    for (auto _ : state) {
        state.PauseTiming();
        ScorePoller poller(generator, choices, status, writer, clock.clock());
        poller.SetDatabase(meets.at(rows));
        poller.Restart();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        poller.Tick(1);
        ticks.push_back(double(t.nsecsElapsed()) / 1e6);
        clock.ms += 4000;
    }
    state.counters["p99_ms"] = percentile(ticks, 0.99);
    state.counters["max_ms"] = ticks.empty() ? 0 : *std::max_element(ticks.begin(), ticks.end());
}

// ---- Latency mode ----------------------------------------------------------

// Forwards every connection to `target` and holds each chunk for `delayMs`
// in each direction.
class DelayRelay {
public:
    DelayRelay(int target, int delayMs)
        : target_(target)
        , delay_(delayMs)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0) {
            std::perror("relay");
            std::exit(1);
        }
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~DelayRelay()
    {
        stop_ = true;
        thread_.join();
        for (Pipe& p : pipes_)
            close(p.from);
        close(listen_);
    }
    int port() const { return port_; }
    // Stops moving bytes, connections left open: a server stopped, not down.
    void Stall() { stalled_ = true; }

private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };
    struct Pipe {
        int from, to;
        std::deque<Chunk> queue;
        bool open = true;
    };

    void run()
    {
        while (!stop_) {
            std::vector<pollfd> fds {{listen_, POLLIN, 0}};
            for (Pipe& p : pipes_)
                fds.push_back({p.open ? p.from : -1, POLLIN, 0});
            int wait = 5;
            const auto now = Clock::now();
            for (Pipe& p : pipes_)
                if (!p.queue.empty())
                    wait = std::min<int>(wait,
                        int(std::max<long long>(0,
                            std::chrono::duration_cast<std::chrono::milliseconds>(p.queue.front().due - now)
                                .count())));
            poll(fds.data(), fds.size(), wait);
            if (fds[0].revents & POLLIN) {
                const int client = accept(listen_, nullptr, nullptr);
                const int server = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a {};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(quint16(target_));
                if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                    std::perror("relay connect");
                    std::exit(1);
                }
                pipes_.push_back({client, server, {}, true});
                pipes_.push_back({server, client, {}, true});
            }
            if (stalled_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            for (std::size_t i = 0; i < pipes_.size(); ++i) {
                Pipe& p = pipes_[i];
                if (p.open && (fds[i + 1].revents & (POLLIN | POLLHUP))) {
                    Chunk c {Clock::now() + std::chrono::milliseconds(delay_), std::vector<char>(65536)};
                    const ssize_t n = read(p.from, c.bytes.data(), c.bytes.size());
                    if (n <= 0) {
                        p.open = false;
                    } else {
                        c.bytes.resize(std::size_t(n));
                        p.queue.push_back(std::move(c));
                    }
                }
                while (!p.queue.empty() && p.queue.front().due <= Clock::now()) {
                    const auto& b = p.queue.front().bytes;
                    std::size_t done = 0;
                    while (done < b.size()) {
                        const ssize_t w = write(p.to, b.data() + done, b.size() - done);
                        if (w <= 0)
                            break;
                        done += std::size_t(w);
                    }
                    p.queue.pop_front();
                }
            }
        }
    }

    int listen_ = -1;
    int port_ = 0;
    int target_;
    int delay_;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> stalled_ {false};
    std::vector<Pipe> pipes_;
    std::thread thread_;
};

struct Counters {
    double execute = 0, reset = 0, questions = 0, rowsRead = 0;
};

Counters ReadCounters(QSqlDatabase& admin)
{
    Counters c;
    // As text, so that reading the counters adds one question and no
    // prepared statement to them.
    orvane::Statement q(admin,
        QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN"
                       " ('Com_stmt_execute', 'Com_stmt_reset', 'Questions', 'Handler_read_key',"
                       " 'Handler_read_next', 'Handler_read_rnd_next', 'Handler_read_first')"),
        QStringLiteral("status"), orvane::RowPath::PlainText);
    try {
        q.exec();
    } catch (const orvane::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        std::exit(1);
    }
    while (q.next()) {
        const QString name = q.text(0);
        const double v = q.value(1).toDouble();
        if (name == QLatin1String("Com_stmt_execute"))
            c.execute = v;
        else if (name == QLatin1String("Com_stmt_reset"))
            c.reset = v;
        else if (name == QLatin1String("Questions"))
            c.questions = v;
        else
            c.rowsRead += v;
    }
    return c;
}

int RunLarge(int ticksPerCase, int gapMs, int onlyRows)
{
    std::printf("%-8s %-15s %-11s %9s %10s %10s %10s %9s %10s %12s\n", "rows", "queue", "bottom", "first_ms",
        "median_ms", "p99_ms", "max_ms", "executes", "questions", "rows_read");
    QSqlDatabase admin = bench::Connect(account, QStringLiteral("large_admin"));
    const qint64 pid = QCoreApplication::applicationPid();
    const std::vector<int> sizes = onlyRows > 0 ? std::vector<int> {onlyRows} : std::vector<int> {100000, 1000000};
    for (int rows : sizes) {
        for (bool half : {false, true}) {
            const QString name = QStringLiteral("poller_large_%1_%2_%3").arg(pid).arg(rows).arg(half ? 1 : 0);
            {
                QSqlDatabase db = bench::CreateScratch(account, name);
                QElapsedTimer fill;
                fill.start();
                bench::FillQueueMeet(db, rows, half);
                std::fprintf(stderr, "filled %d rows in %.0f s\n", rows, double(fill.elapsed()) / 1000);
                for (bool untakeable : {false, true}) {
                    if (untakeable) {
                        // The queue's first row, of this program's group,
                        // unconsumed under a competitor number the meet
                        // does not have (mistyped at a station).
                        bench::Exec(db, QStringLiteral("DELETE FROM QueueDone WHERE DataID = 1"));
                        bench::Exec(db, QStringLiteral("UPDATE ScoreQueue SET Num = 9999 WHERE DataID = 1"));
                    }
                    StartedPoller side(db, QString(), /*firstTick=*/false);
                    const Counters before = ReadCounters(admin);
                    const std::vector<double> ticks = side.timeTicks(ticksPerCase, gapMs);
                    const Counters after = ReadCounters(admin);
                    const double n = ticksPerCase;
                    // The counter read itself is one question and reads its own rows.
                    std::printf("%-8d %-15s %-11s %9.2f %10.2f %10.2f %10.2f %9.2f %10.2f %12.0f\n", rows,
                        half ? "half another's" : "all consumed", untakeable ? "untakeable" : "none", ticks.front(),
                        percentile(ticks, 0.5), percentile(ticks, 0.99), *std::max_element(ticks.begin(), ticks.end()),
                        (after.execute - before.execute) / n, (after.questions - before.questions - 1) / n,
                        (after.rowsRead - before.rowsRead) / n);
                    std::fflush(stdout);
                }
                bench::Exec(db, QStringLiteral("DROP DATABASE `%1`").arg(name));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    admin.close();
    return 0;
}

int RunLatency()
{
    std::printf("%-7s %-8s %10s %10s %10s %9s %9s %10s\n", "rows", "delay", "median_ms", "p99_ms", "max_ms",
        "executes", "resets", "questions");
    QSqlDatabase admin = bench::Connect(account, QStringLiteral("latency_admin"));
    for (int rows : {1000, 100000}) {
        const QString database = meets.at(rows).databaseName();
        for (int delay : {0, 50, 200}) {
            std::unique_ptr<DelayRelay> relay;
            bench::ServerAccount via = account;
            if (delay > 0) {
                relay = std::make_unique<DelayRelay>(account.port, delay);
                via.port = relay->port();
            }
            const QString name = QStringLiteral("latency_%1_%2").arg(rows).arg(delay);
            {
                QSqlDatabase db = bench::Connect(via, name, database);
                StartedPoller side(db, QString());
                const int n = delay >= 200 ? 5 : delay > 0 ? 12 : 200;
                const Counters before = ReadCounters(admin);
                const std::vector<double> ticks = side.timeTicks(n);
                const Counters after = ReadCounters(admin);
                // The counter read itself is one question.
                std::printf("%-7d %-8d %10.1f %10.1f %10.1f %9.1f %9.1f %10.1f\n", rows, delay,
                    percentile(ticks, 0.5), percentile(ticks, 0.99), *std::max_element(ticks.begin(), ticks.end()),
                    (after.execute - before.execute) / n, (after.reset - before.reset) / n,
                    (after.questions - before.questions - 1) / n);
                std::fflush(stdout);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    admin.close();
    return 0;
}

// ---- Freeze mode -----------------------------------------------------------

// How long the window's thread is held while another program holds a lock,
// or while the server stops answering: side 1 ticks every 4 s on a
// connection made as the program makes it (its session settings), with six
// events taking a score on every tick, next to a 100 ms timer on the same
// thread; reported are the timer's longest gap, the time the ticks held the
// thread in the worst 4 s window and in all, and what the ticks met. With `sides` 2,
// side 2 ticks too, on the same event group.
int RunFreeze(const QString& cnf, int holdSeconds, int sides)
{
    std::printf("sides: %d\n", sides);
    std::printf("%-22s %8s %12s %14s %10s %10s %s\n", "case", "hold_s", "max_gap_ms", "held_per_4s_ms", "held_ms",
        "ticks", "tick errors");
    struct Case {
        const char* name;
        const char* take; // statement of the other program; null: the server stops
    };
    // The oldest unconsumed row of each event of `sessions`.
    const auto nextRows = [](const QSqlDatabase& db, const char* sessions) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT MIN(DataID) FROM ScoreQueue WHERE Session IN (%1) AND DataID NOT IN"
                              " (SELECT DataID FROM QueueDone WHERE AppID = 4) GROUP BY Event")
                   .arg(QLatin1String(sessions)));
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids.join(QLatin1Char(','));
    };
    const char* const sideRow = "side 1's row held";
    const Case cases[] = {
        {"LOCK TABLES QueueDone", "LOCK TABLES QueueDone WRITE"},
        {"FLUSH TABLES READ LOCK", "FLUSH TABLES WITH READ LOCK"},
        {sideRow, "SELECT ... FOR UPDATE"},
        {"server stopped", nullptr},
    };
    const qint64 pid = QCoreApplication::applicationPid();
    for (const Case& c : cases) {
        const bool rowCase = c.name == sideRow;
        if (rowCase && sides != 2)
            continue;
        const QString name = QStringLiteral("poller_freeze_%1").arg(pid);
        QSqlDatabase filled = bench::CreateScratch(account, name);
        bench::FillQueueMeet(filled, 60000);
        // Scores enough for every tick of the case.
        bench::Exec(filled, QStringLiteral("DELETE FROM QueueDone WHERE DataID > 59000"));
        DelayRelay relay(account.port, 0);
        MeetServerSettings settings = MeetServerSettings::Defaults();
        settings.port = relay.port();
        settings.optionFile = cnf;
        settings.optionGroup = QStringLiteral("client");
        Transport transport(settings);
        RemoteServerEngine engine;
        Session session;
        Database database;
        engine.SetTransport(&transport);
        session.SetServerEngine(&engine);
        database.SetSession(&session);
        database.SetAliasName(name);
        transport.SetServerName(QStringLiteral("NexusDB@") + account.host);
        for (int attempt = 1;; ++attempt) {
            try {
                transport.SetActive(true);
                break;
            } catch (const TransportError& e) {
                std::fprintf(stderr, "connecting (attempt %d): %s\n", attempt, qPrintable(e.message()));
                if (attempt == 3)
                    return 1;
            }
        }
        engine.SetActive(true);
        session.SetActive(true);
        database.SetActive(true);

        GeneratorState generator;
        ScoringChoices choices;
        GeneratorStatus status;
        NoSlots writer;
        bench::SetUpSide1(generator, choices, QString());
        choices.side(1).paused.fill(false);
        if (sides == 2) {
            generator.EventDisp2 = generator.EventDisp1;
            // Three events a side, so that both sides have board slots.
            for (int e = 1; e <= 6; ++e) {
                generator.setChkEvent(e, 1, e <= 3);
                generator.setChkEvent(e, 2, e > 3);
            }
            generator.chkDual = true;
            choices.side(2) = choices.side(1);
            choices.side(1).sessions = {QStringLiteral("1"), QStringLiteral("2"), QString(), QString()};
            choices.side(2).sessions = {QStringLiteral("3"), QStringLiteral("4"), QString(), QString()};
        }
        choices.Interval = 0; // every event takes its next score on every tick
        ScorePoller poller(generator, choices, status, writer);
        poller.SetDatabase(database.Connection());
        poller.Restart();

        QSqlDatabase other = bench::Connect(account, name + QStringLiteral("_other"), name);
        QElapsedTimer clock;
        clock.start();
        qint64 lastBeat = 0, maxGap = 0;
        int ticks = 0;
        std::map<QString, int> errors;
        std::vector<std::pair<qint64, qint64>> tickSpans; // start, end of every tick
        bool lost = false, held = false, released = false;
        QTimer beat;
        beat.setInterval(100);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 t = clock.elapsed();
            if (lastBeat > 0)
                maxGap = std::max(maxGap, t - lastBeat);
            lastBeat = t;
        });
        QTimer tick[2];
        for (int side = 1; side <= sides; ++side) {
            tick[side - 1].setInterval(4000);
            QObject::connect(&tick[side - 1], &QTimer::timeout, [&, side] {
                if (lost)
                    return;
                ++ticks;
                const qint64 from = clock.elapsed();
                try {
                    poller.Tick(side);
                } catch (const DatabaseError& e) {
                    ++errors[(sides == 2 ? QStringLiteral("side %1 ").arg(side) : QString())
                        + (e.code() == DatabaseError::ConnectionLost ? QStringLiteral("lost connection")
                                                                     : e.nativeCode())];
                    if (e.code() == DatabaseError::ConnectionLost) {
                        lost = true; // the program restarts here
                        QCoreApplication::exit(0);
                    }
                }
                const qint64 to = clock.elapsed();
                tickSpans.emplace_back(from, to);
                // The timer beats again after the tick at the earliest, also
                // when the tick ended the event loop (a lost connection).
                if (lastBeat > 0)
                    maxGap = std::max(maxGap, to - lastBeat);
            });
        }
        // The scoring system's short locks on side 2's next rows, from the
        // row case's start to its end.
        std::atomic<bool> stationStop {false};
        std::thread station;
        QTimer::singleShot(2000, [&] {
            held = true;
            if (!c.take) {
                relay.Stall();
                return;
            }
            if (rowCase) {
                const QString one = nextRows(other, "'1', '2'").section(QLatin1Char(','), 0, 0);
                QSqlQuery(other).exec(QStringLiteral("START TRANSACTION"));
                QSqlQuery(other).exec(
                    QStringLiteral("SELECT DataID FROM ScoreQueue WHERE DataID = %1 FOR UPDATE").arg(one));
                station = std::thread([&, nextRows] {
                    const QString conn = name + QStringLiteral("_station");
                    {
                        QSqlDatabase db = bench::Connect(account, conn, name);
                        while (!stationStop) {
                            const QString ids = nextRows(db, "'3', '4'");
                            QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));
                            QSqlQuery(db).exec(
                                QStringLiteral("SELECT DataID FROM ScoreQueue WHERE DataID IN (%1) FOR UPDATE")
                                    .arg(ids));
                            std::this_thread::sleep_for(std::chrono::milliseconds(300));
                            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
                            std::this_thread::sleep_for(std::chrono::milliseconds(700));
                        }
                    }
                    QSqlDatabase::removeDatabase(conn);
                });
                return;
            }
            try {
                orvane::Statement(other, QString::fromLatin1(c.take), QString::fromLatin1(c.take),
                    orvane::RowPath::PlainText)
                    .exec();
            } catch (const orvane::DatabaseError& e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            }
        });
        QTimer::singleShot(2000 + holdSeconds * 1000, [&] {
            if (rowCase) {
                stationStop = true;
                station.join();
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                released = true;
            } else if (c.take) {
                try {
                    orvane::Statement(other, QStringLiteral("UNLOCK TABLES"), QString(), orvane::RowPath::PlainText)
                        .exec();
                } catch (const orvane::DatabaseError&) {
                }
                released = true;
            }
        });
        QTimer::singleShot(2000 + holdSeconds * 1000 + 8000, [&] { QCoreApplication::exit(0); });
        beat.start();
        for (int side = 1; side <= sides; ++side)
            tick[side - 1].start();
        QCoreApplication::exec();
        if (station.joinable()) {
            stationStop = true;
            station.join();
        }
        QString met;
        for (const auto& [what, count] : errors)
            met += QStringLiteral("%1 x%2 ").arg(what).arg(count);
        // The most the ticks held the thread within any 4 s from a tick's start.
        qint64 heldPer4s = 0, heldAll = 0;
        for (const auto& [from, to] : tickSpans) {
            heldAll += to - from;
            qint64 sum = 0;
            for (const auto& [f, t] : tickSpans)
                if (f >= from && f < from + 4000)
                    sum += std::min(t, from + 4000) - f;
            heldPer4s = std::max(heldPer4s, sum);
        }
        std::printf("%-22s %8d %12lld %14lld %10lld %10d %s\n", c.name, holdSeconds, maxGap, heldPer4s, heldAll, ticks,
            qPrintable(met.isEmpty() ? QStringLiteral("none") : met));
        std::fflush(stdout);
        (void)held;
        (void)released;
        (void)lost;
        other.close();
        bench::Exec(filled, QStringLiteral("DROP DATABASE `%1`").arg(name));
        filled.close();
        QSqlDatabase::removeDatabase(name + QStringLiteral("_other"));
        QSqlDatabase::removeDatabase(name);
        database.SetActive(false);
        session.SetActive(false);
        engine.SetActive(false);
        transport.SetActive(false);
    }
    return 0;
}

} // namespace

BENCHMARK(BM_PollerTick)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"rows", "session"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime() // a tick waits for the server, not for this process
    ->MinTime(2.0);

BENCHMARK(BM_FirstTick)->Arg(1000)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    bench::CommandLine args(argc, argv,
        "--defaults-file=FILE [--latency | --large [--ticks=N] [--gap=MS] [--rows=N] | --freeze [--hold=S] [--sides=1|2]]"
        " [--benchmark_* options]"
        " (a MariaDB server to fill)");
    const QString cnf = bench::OptionFileArgument(args);
    const bool latency = args.Switch("latency");
    const bool large = args.Switch("large");
    const bool freeze = args.Switch("freeze");
    const int ticks = args.Int("ticks", 300);
    const int hold = args.Int("hold", 40);
    const int gap = args.Int("gap", 100);
    const int sides = std::clamp(args.Int("sides", 1), 1, 2);
    const int largeRows = args.Int("rows", 0, 0);
    if (latency || large || freeze)
        args.RefuseTheRest();
    else
        bench::InitializeBenchmark(args);
    QCoreApplication app(argc, argv);
    account = bench::ReadOptionFile(cnf);
    if (large)
        return RunLarge(ticks, gap, largeRows);
    if (freeze)
        return RunFreeze(cnf, hold, sides);
    const qint64 pid = QCoreApplication::applicationPid();
    const std::vector<int> sizes = latency ? std::vector<int> {1000, 100000} : std::vector<int> {1000, 10000, 100000};
    for (int rows : sizes) {
        QSqlDatabase db = bench::CreateScratch(account, QStringLiteral("poller_bench_%1_%2").arg(pid).arg(rows));
        bench::FillQueueMeet(db, rows);
        meets[rows] = db;
    }
    int rc = 0;
    if (latency) {
        rc = RunLatency();
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    for (auto& [rows, db] : meets) {
        bench::Exec(db, QStringLiteral("DROP DATABASE `%1`").arg(db.databaseName()));
        db.close();
    }
    return rc;
}
