// Poller ticks of one side with six events on a score queue of 1,000,
// 10,000 and 100,000 rows, with the primary session box empty and with one
// session chosen. The ratio of the 100,000-row tick to the 1,000-row tick
// shows whether a tick stays flat as a meet goes on.
#include <benchmark/benchmark.h>

#include <map>

#include "display/generator_state.h"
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

void BM_PollerTick(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString session = state.range(1) ? QStringLiteral("1") : QString();
    ResetGenerator();
    ScoringChoices choices;
    GeneratorStatus status;
    NoSlots writer;
    bench::SetUpSide1(Generator(), choices, session);
    ScorePoller poller(Generator(), choices, status, writer);
    poller.SetDatabase(meets.at(rows));
    poller.Tick(1); // the first tick after Start finds where the queue stands
    poller.Tick(1);
    for (auto _ : state)
        poller.Tick(1);
    state.SetLabel(session.isEmpty() ? "no session" : "session 1");
}

} // namespace

BENCHMARK(BM_PollerTick)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"rows", "session"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime() // a tick waits for the server, not for this process
    ->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString cnf = bench::OptionFileArgument(argc, argv);
    if (cnf.isEmpty()) {
        std::fprintf(stderr, "usage: %s --defaults-file=FILE [benchmark options] (a MariaDB server to fill)\n", argv[0]);
        return 2;
    }
    const bench::ServerAccount account = bench::ReadOptionFile(cnf);
    const qint64 pid = QCoreApplication::applicationPid();
    for (int rows : {1000, 10000, 100000}) {
        QSqlDatabase db = bench::CreateScratch(account, QStringLiteral("poller_bench_%1_%2").arg(pid).arg(rows));
        bench::FillQueueMeet(db, rows);
        meets[rows] = db;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [rows, db] : meets) {
        bench::Exec(db, QStringLiteral("DROP DATABASE `%1`").arg(db.databaseName()));
        db.close();
    }
    return 0;
}
