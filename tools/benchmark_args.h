#pragma once
// The command line of a benchmark program built on Google Benchmark: after
// the program has taken its own options (bench_args.h), Google Benchmark
// takes its --benchmark_* options, and whatever neither took is refused with
// the usage.
#include "bench_args.h"

#include <benchmark/benchmark.h>

namespace orvane::bench {

inline void InitializeBenchmark(CommandLine& args)
{
    benchmark::Initialize(&args.argc, args.argv);
    args.RefuseTheRest();
}

} // namespace orvane::bench
