// The program from its start to its main window on screen, on the
// 100,000-face library with the real agent under Xvfb, against the anchor:
// the same start stopping after the SDK's start and the agent link
// (StartupAnchorProgram). The difference is the GUI's part; goal: under
// 1 s. Wall time: the children's work is not this process's CPU time.
//
// On screen means mapped and viewable as xwininfo reports it, polled; the
// first paint follows within the frame. Each run quits the program (SIGTERM)
// and waits for its end outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "FcAgentProcess.h"
#include "FmBenchSupport.h"
#include "GSdkLibraryFixture.h"
#include "UiQtProgramProcess.h"
#include "UiQtXvfb.h"

namespace
{
using namespace fm_program;

struct SSetting
{
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<FcAgentProcess> agent;
    bool ready = false;
};

SSetting& Setting()
{
    static SSetting setting = []
    {
        SSetting s;
        sqlite3* raw = nullptr;
        std::string path;
        if (!fm_bench::StartSdkOnFilledLibrary(raw, path, [](sqlite3*) { return true; }))
            return s;
        sqlite3_close(raw);
        GOrchidraSdk::ReleaseDatabase();
        s.xvfb = std::make_unique<XvfbServer>();
        if (!s.xvfb->Start())
            return s;
        ::setenv("DISPLAY", s.xvfb->Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        if (!PrepareHomeForTheMainWindow(FM_UI_INSTALLER_RESOURCES))
            return s;
        s.agent = std::make_unique<FcAgentProcess>();
        s.ready = s.agent->StartService();
        return s;
    }();
    return setting;
}

void BM_StartToMainWindow(benchmark::State& state)
{
    SSetting& s = Setting();
    if (!s.ready)
    {
        state.SkipWithError("no library, display or agent");
        return;
    }
    for (auto _ : state)
    {
        ProgramProcess program;
        const auto start = std::chrono::steady_clock::now();
        if (!program.Start({}))
        {
            state.SkipWithError("the program did not start");
            return;
        }
        const bool shown =
            EventuallyTrue([&] { return MainWindows(s.xvfb->Display()) == 1 || program.HasExited(); }, 60000) &&
            !program.HasExited();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        program.Signal(SIGTERM);
        const int status = program.WaitForExit(60000);
        if (!shown || status != 0)
        {
            state.SkipWithError("no main window, or no clean end");
            return;
        }
    }
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);

void BM_StartToMainWindow_AnchorSdkAndAgentLink(benchmark::State& state)
{
    if (!Setting().ready)
    {
        state.SkipWithError("no library, display or agent");
        return;
    }
    SFmChildRun run;
    for (auto _ : state)
    {
        if (!FmBenchRunChild({FM_STARTUP_ANCHOR_PATH}, run, true) || run.exitCode != 0)
        {
            state.SkipWithError(("the anchor failed: " + std::to_string(run.exitCode) + " " + run.output).c_str());
            return;
        }
    }
}
BENCHMARK(BM_StartToMainWindow_AnchorSdkAndAgentLink)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3);
}  // namespace

BENCHMARK_MAIN();
