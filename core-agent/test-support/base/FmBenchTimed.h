#pragma once

// A benchmark loop timed against an anchor measured first in the same
// program: each run's time gives the median ("p50_ms"), what the run returns
// is reported as "items", and the measured side gets its mean's ratio to the
// anchor's ("ratio"). Benchmarks only.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "FmBenchSupport.h"

template <typename FRun>
void FmBenchTimedAgainstAnchor(benchmark::State& state, bool anchor, double& anchorSeconds, FRun run)
{
    std::vector<double> samples;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const size_t items = run();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += elapsed;
        samples.push_back(elapsed * 1000.0);
        state.counters["items"] = static_cast<double>(items);
    }
    if (state.iterations() == 0)
        return;
    state.counters["p50_ms"] = FmBenchPercentile(samples, 50);
    if (anchor)
        anchorSeconds = seconds / state.iterations();
    else if (anchorSeconds > 0)
        state.counters["ratio"] = (seconds / state.iterations()) / anchorSeconds;
}
