// Reading the registered server list as the connection procedure and the
// "Manage Servers" dialog do, from a settings file written for each case (a
// count far beyond the entries present, and lists of real entries), and
// rewriting it as the dialog does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "../benchmark_args.h"
#include "database/server_list.h"
#include "platform/registry_ini.h"

using namespace orvane;

namespace {

// A settings file with `entries` servers and the count `count`.
QString WriteList(const QTemporaryDir& dir, int count, int entries)
{
    const QString path = dir.filePath(QStringLiteral("Tallyra-%1-%2.conf").arg(count).arg(entries));
    QByteArray text = "TallyraServerName=Server 1\n\n[Servers]\nNumServers=" + QByteArray::number(count) + "\n";
    for (int n = 1; n <= entries; ++n) {
        const QByteArray num = QByteArray::number(n);
        text += "\n[Servers\\Server" + num + "]\nName=Server " + num + "\nIP=10.0.0." + QByteArray::number(n % 250)
            + "\nHost=host" + num + "\nLocation=LAN / WAN\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void ReadList(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString path = WriteList(dir, int(state.range(0)), int(state.range(1)));
    const RegistryIniFile registry = RegistryIniFile::FromFile(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadServers(registry));
}

// Rewriting a list of `entries` servers, as the "Manage Servers" dialog does
// after every change.
void SaveList(benchmark::State& state)
{
    const QTemporaryDir dir;
    const int entries = int(state.range(0));
    RegistryIniFile registry = RegistryIniFile::FromFile(WriteList(dir, entries, entries));
    const QList<RegisteredServer> servers = LoadServers(registry);
    for (auto _ : state)
        SaveServers(registry, servers);
}

} // namespace

BENCHMARK(SaveList)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
// {NumServers, entries present}
BENCHMARK(ReadList)->Args({100000, 3})->Args({100, 100})->Args({1000, 1000})->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::CommandLine args(argc, argv, "[--benchmark_* options]");
    bench::InitializeBenchmark(args);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
