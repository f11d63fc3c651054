// The one entry point of tp_bench; each benchmark file only registers its benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
