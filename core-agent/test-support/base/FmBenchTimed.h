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

// One timed call a run, each after an untimed prepare() (timing paused): for
// calls too short or too irregular for a mean, the figures are the median
// ("p50_ms"), the 99th percentile ("p99_ms") and, on the measured side, the
// latter's ratio to the anchor's ("p99_ratio"). prepare() and run() return
// false on failure; the benchmark then stops with an error.
template <typename FPrepare, typename FRun>
void FmBenchTimedCallsAgainstAnchor(benchmark::State& state, bool anchor, double& anchorP99Ms, FPrepare prepare,
                                    FRun run)
{
    std::vector<double> samples;
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool prepared = prepare();
        state.ResumeTiming();
        if (!prepared)
        {
            state.SkipWithError("the benchmark's state could not be made");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ran = run();
        samples.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000.0);
        if (!ran)
        {
            state.SkipWithError("the timed call failed");
            return;
        }
    }
    if (samples.empty())
        return;
    state.counters["p50_ms"] = FmBenchPercentile(samples, 50);
    const double p99 = FmBenchPercentile(samples, 99);
    state.counters["p99_ms"] = p99;
    if (anchor)
        anchorP99Ms = p99;
    else if (anchorP99Ms > 0)
        state.counters["p99_ratio"] = p99 / anchorP99Ms;
}
