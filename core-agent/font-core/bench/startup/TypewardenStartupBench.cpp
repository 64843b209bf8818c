// From the start of the real agent to a fresh fontconfig client listing
// 5,000 user-permanent faces that the last stop parked (goal: at most the
// anchor's time), beside the anchor: fc-cache -f over the same 5,000 files
// and fc-list, in this program.
// The files are hard links of one DejaVu copy, so that fontconfig sees 5,000
// files without 5,000 copies on disk.

#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

#include "FcAgentProcess.h"
#include "FcVaultFaces.h"
#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFontActivationTableDef.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"

namespace
{
typedef std::chrono::steady_clock TClock;
constexpr int kFaces = 5000;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// How many of the files a fontconfig client that starts now lists.
int CountListed(const std::set<std::string>& files)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcFontSet* fonts = config != nullptr ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    int listed = 0;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        char real[PATH_MAX];
        if (::realpath(reinterpret_cast<const char*>(file), real) != nullptr && files.count(real) != 0)
            ++listed;
    }
    if (config != nullptr)
        FcConfigDestroy(config);
    return listed;
}

bool RunProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SFixture
{
    std::string folder;
    std::set<std::string> files;
    bool ready = false;

    SFixture()
    {
        FmTestSandboxInstall();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        if (GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true) != 0 || !FcMakeVaultWithAFirstRun())
            return;
        folder = FmTestMakeTempFolder("startup-bench");
        const std::string first = folder + "/face0.ttf";
        std::filesystem::copy_file(kDejaVu, first);
        FcVaultFaces vault;
        if (!vault.Open())
            return;
        for (int i = 0; i < kFaces; ++i)
        {
            const std::string path = folder + "/face" + std::to_string(i) + ".ttf";
            if (i != 0)
                std::filesystem::create_hard_link(first, path);
            files.insert(path);
            (void)vault.Add("DejaVuSans", path, kActivationMode_inactiveUserPermanent);
        }
        ready = vault.Commit();
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

// Agent and anchor alternate; the ratio is the median of the per-pair ratios.
void BM_AgentStartToPermanentFacesListed(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready)
    {
        state.SkipWithError("fixture not ready");
        return;
    }
    std::vector<double> agentSeconds;
    std::vector<double> anchorSeconds;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const TClock::time_point start = TClock::now();
        FcAgentProcess agent;
        if (!agent.Start({"-standalone"}))
        {
            state.SkipWithError("agent did not start");
            return;
        }
        int listed = 0;
        while (SecondsSince(start) < 120 && (listed = CountListed(fixture.files)) < kFaces)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        agentSeconds.push_back(SecondsSince(start));
        state.counters["listed"] = listed;
        // The stop parks them again for the next start.
        agent.Signal(SIGTERM);
        (void)agent.WaitForExit(120000);

        const TClock::time_point anchor = TClock::now();
        SFmChildRun run;
        if (!RunProgram({"fc-cache", "-f", fixture.folder}) || !FmBenchRunChild({"fc-list"}, run, false))
            state.SkipWithError("fc-cache or fc-list failed");
        anchorSeconds.push_back(SecondsSince(anchor));
        ratios.push_back(agentSeconds.back() / anchorSeconds.back());
    }
    state.counters["agent_s"] = FmBenchPercentile(agentSeconds, 50);
    state.counters["fc_cache_f_fc_list_s"] = FmBenchPercentile(anchorSeconds, 50);
    state.counters["ratio"] = FmBenchPercentile(ratios, 50);
}
BENCHMARK(BM_AgentStartToPermanentFacesListed)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace
