// The program from its start to its main window on screen, on the
// 100,000-face library with the real agent under Xvfb, against the anchor:
// the same start stopping after the SDK's start and the agent link
// (StartupAnchorProgram). The difference is the GUI's part; goal: under
// 1 s. Wall time: the children's work is not this process's CPU time.
//
// On screen means mapped and viewable as one look at the X server finds it
// (UiQtWindowLook.h), polled; the first paint follows within the frame. Each
// run quits the program (SIGTERM) and waits for its end outside the timing. The first start in the prepared
// home is its own figure (cold: nothing of the program's is in the home yet,
// and the agent started just before, its start-up pass over the library
// still running, as after a login; the page cache is whatever the machine
// has); the repeated starts follow.
// A start that never reaches the main window records no time: the run
// stops and says what stood on screen instead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "FcAgentProcess.h"
#include "FmBenchSupport.h"
#include "GSdkLibraryFixture.h"
#include "UiQtProgramProcess.h"
#include "FmXvfbServer.h"

namespace
{
using namespace fm_program;

struct SSetting
{
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<FcAgentProcess> agent;
    bool ready = false;
    int starts = 0;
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

// Why a start did not reach the main window: the program's end, or the
// windows it shows instead (an alert carries the bare application name).
std::string WhyNoMainWindow(ProgramProcess& program, const std::string& display)
{
    if (program.HasExited())
        return "the program ended before its main window showed, status " + std::to_string(program.WaitForExit(0));
    std::string waiting;
    for (const SWindow& window : Windows(display))
        if (!IsMainWindowTitle(window.name) && window.viewable)
            waiting += " [" + window.name + "]";
    if (!waiting.empty())
        return "a window other than the main window is waiting for the user:" + waiting;
    return "no main window within 60 s";
}

// One start to the main window, timed into the state; false (and the state
// skipped with the reason) when it failed or did not end cleanly.
bool TimeOneStart(benchmark::State& state, SSetting& s)
{
    ProgramProcess program;
    ++s.starts;
    const auto start = std::chrono::steady_clock::now();
    if (!program.Start({}))
    {
        state.SkipWithError("the program did not start");
        return false;
    }
    const bool shown =
        EventuallyTrue([&] { return MainWindows(s.xvfb->Display()) == 1 || program.HasExited(); }, 60000) &&
        !program.HasExited();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string why = shown ? std::string() : WhyNoMainWindow(program, s.xvfb->Display());
    program.Signal(SIGTERM);
    const int status = program.WaitForExit(60000);
    if (!shown)
    {
        state.SkipWithError(why.c_str());
        return false;
    }
    if (status != 0)
    {
        state.SkipWithError(("the program did not end cleanly on SIGTERM, status " + std::to_string(status)).c_str());
        return false;
    }
    state.SetIterationTime(seconds);
    return true;
}

// The first start in the home; registered first, so it runs first unless
// the run interleaves the benchmarks.
void BM_StartToMainWindow_FirstInFreshHome(benchmark::State& state)
{
    SSetting& s = Setting();
    if (!s.ready)
    {
        state.SkipWithError("no library, display or agent");
        return;
    }
    if (s.starts != 0)
    {
        state.SkipWithError("the home has seen a start already: run without interleaving to time the first");
        return;
    }
    for (auto _ : state)
        if (!TimeOneStart(state, s))
            return;
}
BENCHMARK(BM_StartToMainWindow_FirstInFreshHome)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

void BM_StartToMainWindow(benchmark::State& state)
{
    SSetting& s = Setting();
    if (!s.ready)
    {
        state.SkipWithError("no library, display or agent");
        return;
    }
    for (auto _ : state)
        if (!TimeOneStart(state, s))
            return;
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
