// fontctl -version from start to exit, beside fc-list spawned the same way,
// in one program so the ratio comes from one run. Goal: median under 20 ms.
// Wall time: the children's work is not this process's CPU time.
#include <benchmark/benchmark.h>

#include "FmBenchSupport.h"

namespace
{
void BM_FontctlVersion(benchmark::State& state)
{
    SFmChildRun run;
    for (auto _ : state)
    {
        if (!FmBenchRunChild({FM_FONTCTL_PATH, "-version"}, run, false) || run.exitCode != 0)
            state.SkipWithError("fontctl -version failed");
    }
}
BENCHMARK(BM_FontctlVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FontctlVersion_AnchorFcList(benchmark::State& state)
{
    if (!FmBenchHasTool("fc-list"))
    {
        state.SkipWithError("fc-list is not installed");
        return;
    }
    SFmChildRun run;
    for (auto _ : state)
    {
        if (!FmBenchRunChild({"fc-list"}, run, false) || run.exitCode != 0)
            state.SkipWithError("fc-list failed");
    }
}
BENCHMARK(BM_FontctlVersion_AnchorFcList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
