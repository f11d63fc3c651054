// Per-frame wall times of a benchmark, in milliseconds, summed up as counters: the mean, the 95th
// percentile and the slowest frame.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench
{
// Sorts `ms`; returns the mean (0 for no frames).
inline double ReportFrameTimes(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return 0;
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::sort(ms.begin(), ms.end());
    const double mean = sum / double(ms.size());
    state.counters["meanMs"] = mean;
    state.counters["p95Ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["maxMs"] = ms.back();
    return mean;
}
} // namespace bench
