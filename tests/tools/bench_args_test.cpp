#include "bench_args.h"

#include <QFileInfo>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using bench::CommandLine;

// Runs `take` on a command line of `args` (after the program's name).
template<typename Take> void Parse(std::vector<std::string> args, Take take)
{
    std::vector<char*> argv;
    std::string program = "bench";
    argv.push_back(program.data());
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    CommandLine line(argc, argv.data(), "[--n=N]");
    take(line);
}

TEST(BenchArguments, ValuesAreTakenAndTheRestIsChecked)
{
    Parse({"--x", "--n=7", "--s=a=b"}, [](CommandLine& line) {
        EXPECT_EQ(line.Int("n", 3), 7);
        EXPECT_EQ(line.Int("m", 3), 3);
        EXPECT_EQ(line.Value("s"), QByteArray("a=b"));
        EXPECT_TRUE(line.Switch("x"));
        EXPECT_FALSE(line.Switch("x"));
        EXPECT_EQ(line.argc, 1);
        line.RefuseTheRest(); // nothing left
    });
}

TEST(BenchArgumentsDeathTest, WhatIsNotTakenEndsWithTheUsage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--n=abc"}, "--n takes a whole number of at least 1, not \"abc\""},
        {{"--n="}, "--n takes a whole number"},
        {{"--n=0"}, "--n takes a whole number"},
        {{"--n=12x"}, "--n takes a whole number"},
        {{"--n= 5"}, "--n takes a whole number"},
        {{"--n=99999999999"}, "--n takes a whole number"},
        {{"--seconds=5"}, "unknown argument \"--seconds=5\""},
        {{"--n=2", "extra"}, "unknown argument \"extra\""},
    };
    for (const auto& c : refused) {
        EXPECT_EXIT(Parse(c.args,
                        [](CommandLine& line) {
                            line.Int("n", 3);
                            line.RefuseTheRest();
                        }),
            testing::ExitedWithCode(2), testing::HasSubstr(c.message))
            << c.args.front();
    }
    EXPECT_EXIT(Parse({"--n=2", "--help"}, [](CommandLine&) { std::exit(3); }), testing::ExitedWithCode(0), "");
}

// Every benchmark program built: an unknown argument or a malformed value
// ends it with its usage and exit code 2, "--help" with its usage and 0, and
// neither runs a benchmark.
TEST(BenchArguments, EveryBenchmarkRefusesBeforeItWorks)
{
    const QStringList benches = QString::fromUtf8(BENCH_PATHS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ASSERT_GE(benches.size(), 2); // the output benchmarks are always built
    for (const QString& bench : benches) {
        const QString name = QFileInfo(bench).fileName();
        const struct {
            QStringList args;
            int exitCode;
        } cases[] = {
            {{"--help"}, 0},
            {{"--no-such-option"}, 2},
            {{"--defaults-file=/nonexistent.cnf", "--seconds=abc", "--writes=abc", "--rows=abc", "--repeats=abc"}, 2},
        };
        for (const auto& c : cases) {
            QProcess p;
            p.start(bench, c.args);
            ASSERT_TRUE(p.waitForFinished(60000)) << name.toStdString();
            const QString said = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << name.toStdString();
            EXPECT_EQ(p.exitCode(), c.exitCode) << name.toStdString() << " " << c.args.join(' ').toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("usage: "))) << name.toStdString() << said.toStdString();
        }
    }
}

} // namespace
} // namespace orvane::test
