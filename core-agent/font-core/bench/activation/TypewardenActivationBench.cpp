// The real agent with 10,000 user-permanent faces active: one face more,
// from the request to the first `fc-list` that lists it (goal under 100 ms
// and at most half the anchor), beside the anchor in the same run: a new
// folder with one font, `fc-cache` over it and the same `fc-list`. Pairs
// alternate, back to back and then spaced out by a second; the ratios are
// the medians of the per-pair ratios, with one fc-list alone, which both
// include; fc-list alone over the anchor ("floor_ratio") is the ratio a
// reply that took no time would give. Also the agent's memory, idle (an
// empty vault) and with the 10,000 faces active, each taken once the
// start-up sequence has ended and the task threads went idle; idle also
// once the pool's idle threads have left it ("settled").
// The 10,000 files are hard links of one DejaVu copy; the faces asked for
// one by one are renamed copies of another, so that they conflict with
// nothing, and of that other family, as intake would file them: the family
// states a request broadcasts count that family's faces, not the 10,000.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "FcVaultFaces.h"
#include "FmBenchSupport.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "GAgentConstants.h"
#include "GFontActivationTableDef.h"
#include "GKVMessage_ActivateFonts.h"
#include "GLogger.h"
#include "SfTestFonts.h"

namespace
{
typedef std::chrono::steady_clock TClock;
constexpr int kActive = 10000;
constexpr int kPairs = 12;
const char* const kActiveSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kExtraSource = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string Name(const char* prefix, int i)
{
    char text[64];
    snprintf(text, sizeof text, "%s%04d", prefix, i);
    return text;
}

void WriteRenamed(const std::vector<TByte>& font, const std::string& name, const std::string& path)
{
    SfWriteFile(path, SfWithNameTexts(font, {{6, std::u32string(name.begin(), name.end())}}));
}

bool FcListLists(const std::string& postScriptName)
{
    SFmChildRun run;
    return FmBenchRunChild({"fc-list", "-q", ":postscriptname=" + postScriptName}, run, false) && run.exitCode == 0;
}

// The anchor's folder in the home, listed for fontconfig by a file of its
// own (the agent takes no folder inside the home for a system one).
std::string ListedAnchorFolder(const std::string& name)
{
    const std::string folder = std::string(getenv("HOME")) + "/" + name;
    std::filesystem::create_directories(folder);
    const std::string confFolder = std::string(getenv("XDG_CONFIG_HOME")) + "/fontconfig/conf.d";
    std::filesystem::create_directories(confFolder);
    std::ofstream(confFolder + "/40-" + name + ".conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << folder << "</dir>\n</fontconfig>\n";
    return folder;
}

// Whether a fresh fc-list lists count files for the pattern within timeoutMs:
// the agent's start-up has made the parked faces active again.
bool ListsWithin(const std::string& pattern, size_t count, double timeoutMs)
{
    const TClock::time_point start = TClock::now();
    SFmChildRun listing;
    while (FmBenchMsSince(start) < timeoutMs &&
           (!FmBenchRunChild({"fc-list", pattern, "file"}, listing, false) || listing.outputLines < count))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return listing.outputLines >= count;
}

// A figure of a process from /proc/<pid>/<file> (memory in KiB).
long ProcNumber(pid_t pid, const char* file, const char* field)
{
    return FmProcessFileNumber(pid, file, field);
}

// What holds a process's resident memory: Rss by mapping name (anonymous
// mappings as "[anon]"), largest first, as lines for the benchmark's output.
std::string LargestMappings(pid_t pid, size_t count)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> byName;
    std::string line;
    std::string name;
    while (std::getline(in, line))
    {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' '))
        {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode;
            fields >> range >> perms >> offset >> device >> inode;
            name.clear();
            std::getline(fields >> std::ws, name);
            if (name.empty())
                name = "[anon]";
        }
        else if (line.compare(0, 4, "Rss:") == 0)
            byName[name] += std::atol(line.c_str() + 4);
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& entry : byName)
        sorted.emplace_back(entry.second, entry.first);
    std::sort(sorted.rbegin(), sorted.rend());
    std::string text;
    for (size_t i = 0; i < sorted.size() && i < count; ++i)
        text += "  " + std::to_string(sorted[i].first / 1024) + " MiB  " + sorted[i].second + "\n";
    return text;
}

struct SMemory
{
    double rssMiB = 0;
    double peakMiB = 0;
    double anonMiB = 0;
    // Each task thread keeps a database connection; their number varies
    // with how many tasks overlapped, and so does the memory.
    long threads = 0;
};

SMemory MemoryOf(pid_t pid)
{
    SMemory m;
    m.rssMiB = ProcNumber(pid, "status", "VmRSS:") / 1024.0;
    m.peakMiB = ProcNumber(pid, "status", "VmHWM:") / 1024.0;
    m.anonMiB = ProcNumber(pid, "smaps_rollup", "Anonymous:") / 1024.0;
    m.threads = ProcNumber(pid, "status", "Threads:");
    return m;
}

// Makes the sandbox's agents log the tasks they complete, once.
bool LogAgentTasks()
{
    static const bool sLogging = FcLogAgentTasks();
    return sLogging;
}

// Waits for the agents of the sandbox to have ended `count` start-up
// sequences, and then for the task threads to go idle and give back what
// the sequence used: memory read earlier, at a fixed time, would count
// start-up work still under way on a loaded machine.
bool SettledAfterStartups(size_t count)
{
    const TClock::time_point start = TClock::now();
    while (FcAgentProcess::CompletedStartups() < count)
    {
        if (FmBenchMsSince(start) > 120000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return true;
}

struct SFixture
{
    std::string anchorFolder;
    std::vector<TByte> extraFont;
    std::vector<TUInt32> extraIDs;  // the faces asked for one by one
    SMemory idle;
    SMemory idleSettled;
    bool ready = false;

    SFixture()
    {
        FmTestSandboxInstall();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        if (GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true) != 0)
            return;
        anchorFolder = ListedAnchorFolder("bench-anchor");
        if (!LogAgentTasks())
            return;
        {
            // A first run makes the vault and its database; idle, it is the
            // agent's memory without fonts.
            const size_t starts = FcAgentProcess::CompletedStartups();
            FcAgentProcess agent;
            if (!agent.StartService() || !SettledAfterStartups(starts + 1))
                return;
            idle = MemoryOf(agent.GetPid());
            // Again once the allocator trims of the start-up's last tasks
            // and the launch tasks of the processes it met have passed.
            std::this_thread::sleep_for(std::chrono::seconds(11));
            idleSettled = MemoryOf(agent.GetPid());
            fprintf(stderr, "Agent memory idle, settled, by mapping:\n%s",
                    LargestMappings(agent.GetPid(), 10).c_str());
            agent.Signal(SIGTERM);
            const int status = agent.WaitForExit();
            if (status != 0)
            {
                fprintf(stderr, "The first agent ended with %d\n", status);
                return;
            }
        }
        const std::string folder = FmTestMakeTempFolder("activation-bench");
        const std::string first = folder + "/face0.ttf";
        std::filesystem::copy_file(kActiveSource, first);
        extraFont = SfReadFile(kExtraSource);
        FcVaultFaces vault;
        if (!vault.Open())
            return;
        for (int i = 0; i < kActive; ++i)
        {
            const std::string path = folder + "/face" + std::to_string(i) + ".ttf";
            if (i != 0)
                std::filesystem::create_hard_link(first, path);
            // Parked by a stop: the next start makes them user-permanent again.
            (void)vault.Add("DejaVuSans", path, kActivationMode_inactiveUserPermanent);
        }
        constexpr int kExtraFamily = 902;
        if (!vault.AddFamily(kExtraFamily, "Bench Serif"))
        {
            fprintf(stderr, "The second family could not be written\n");
            return;
        }
        for (int i = 0; i < 2 * kPairs; ++i)
        {
            const std::string path = folder + "/" + Name("BnchOne", i) + ".ttf";
            WriteRenamed(extraFont, Name("BnchOne", i), path);
            extraIDs.push_back(static_cast<TUInt32>(vault.Add(Name("BnchOne", i), path, -1, kExtraFamily)));
        }
        ready = vault.Commit();
        if (!ready)
            fprintf(stderr, "The faces could not be written\n");
    }
};

void BM_OneMoreFaceWithTenThousandActive(benchmark::State& state)
{
    static SFixture fixture;
    if (!fixture.ready)
    {
        state.SkipWithError("fixture not ready");
        return;
    }
    const size_t starts = FcAgentProcess::CompletedStartups();
    FcAgentProcess agent;
    if (!agent.StartService())
    {
        state.SkipWithError("agent did not start");
        return;
    }
    // Started: every parked face is listed again.
    if (!ListsWithin(":postscriptname=DejaVuSans", kActive, 120000) || !SettledAfterStartups(starts + 1))
    {
        state.SkipWithError("the active faces are not listed");
        return;
    }
    const SMemory active = MemoryOf(agent.GetPid());
    fprintf(stderr, "Agent memory with %d faces active, by mapping:\n%s", kActive,
            LargestMappings(agent.GetPid(), 10).c_str());

    FcTestClient client;
    // floorRatios: one fc-list over the anchor, the ratio of a reply that took no time.
    std::vector<double> replyMs[2], agentMs[2], anchorMs[2], ratios[2], fcListMs[2], floorRatios[2];
    int next = 0;
    for (auto _ : state)
    {
        for (int spaced = 0; spaced < 2; ++spaced)
            for (int pair = 0; pair < kPairs; ++pair, ++next)
            {
                if (spaced)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                const TClock::time_point request = TClock::now();
                GKVMessage_ActivateFonts activate;
                GKVMessage reply;
                if (activate.SetFontIDs({fixture.extraIDs[next]}) != 0 ||
                    activate.SetActivationMode("user-permanent") != 0 || !client.Request(activate, reply, 60000) ||
                    reply.GetMessageAction() != GAgentConstants::kStrFault_successOK)
                {
                    state.SkipWithError("the request failed");
                    return;
                }
                replyMs[spaced].push_back(FmBenchMsSince(request));
                while (!FcListLists(Name("BnchOne", next)) && FmBenchMsSince(request) < 60000)
                    ;
                agentMs[spaced].push_back(FmBenchMsSince(request));
                // The floor of both figures: one fc-list that finds a face.
                const TClock::time_point listing = TClock::now();
                (void)FcListLists(Name("BnchOne", next));
                fcListMs[spaced].push_back(FmBenchMsSince(listing));

                const TClock::time_point anchor = TClock::now();
                const std::string newFolder = fixture.anchorFolder + "/" + std::to_string(next);
                std::filesystem::create_directories(newFolder);
                WriteRenamed(fixture.extraFont, Name("BnchAnc", next), newFolder + "/anchor.ttf");
                SFmChildRun run;
                if (!FmBenchRunChild({"fc-cache", fixture.anchorFolder}, run, false) || !FcListLists(Name("BnchAnc", next)))
                    state.SkipWithError("the anchor's face is not listed");
                anchorMs[spaced].push_back(FmBenchMsSince(anchor));
                ratios[spaced].push_back(agentMs[spaced].back() / anchorMs[spaced].back());
                floorRatios[spaced].push_back(fcListMs[spaced].back() / anchorMs[spaced].back());
            }
    }
    const char* const kinds[2] = {"back_to_back", "spaced"};
    for (int spaced = 0; spaced < 2; ++spaced)
    {
        const std::string kind = kinds[spaced];
        state.counters[kind + "_reply_ms"] = FmBenchPercentile(replyMs[spaced], 50);
        state.counters[kind + "_request_to_listed_ms"] = FmBenchPercentile(agentMs[spaced], 50);
        state.counters[kind + "_request_to_listed_max_ms"] = FmBenchPercentile(agentMs[spaced], 100);
        state.counters[kind + "_anchor_ms"] = FmBenchPercentile(anchorMs[spaced], 50);
        state.counters[kind + "_ratio"] = FmBenchPercentile(ratios[spaced], 50);
        state.counters[kind + "_fc_list_ms"] = FmBenchPercentile(fcListMs[spaced], 50);
        state.counters[kind + "_floor_ratio"] = FmBenchPercentile(floorRatios[spaced], 50);
    }
    const SMemory after = MemoryOf(agent.GetPid());
    state.counters["rss_idle_mib"] = fixture.idle.rssMiB;
    state.counters["anon_idle_mib"] = fixture.idle.anonMiB;
    state.counters["rss_idle_settled_mib"] = fixture.idleSettled.rssMiB;
    state.counters["threads_idle_settled"] = fixture.idleSettled.threads;
    state.counters["rss_10k_active_mib"] = active.rssMiB;
    state.counters["anon_10k_active_mib"] = active.anonMiB;
    state.counters["rss_after_requests_mib"] = after.rssMiB;
    state.counters["peak_rss_mib"] = after.peakMiB;
    state.counters["threads_idle"] = fixture.idle.threads;
    state.counters["threads_10k_active"] = active.threads;
    state.counters["threads_after_requests"] = after.threads;
    agent.Signal(SIGTERM);
    (void)agent.WaitForExit(120000);
}
BENCHMARK(BM_OneMoreFaceWithTenThousandActive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same request as a user makes it: the real fontctl process, with
// 10,000 faces active in 10,000 families of their own (a user's library
// has distinct families; one family of hard links hides whatever grows
// with the number of families). The faces are renamed copies of one small
// real face, so that the 10,000 files take a few tens of MB.
const char* const kSmallSource = "/usr/share/fonts/truetype/noto/NotoSansLycian-Regular.ttf";
const char* const kFamiliesStyle = "Benchfamilies";

struct SFamiliesFixture
{
    std::vector<TByte> font;
    std::vector<TUInt32> extraIDs;
    bool ready = false;

    static std::vector<TByte> Renamed(const std::vector<TByte>& font, const std::string& family,
                                      const std::string& style)
    {
        const std::string full = family + " " + style;
        const std::string ps = family + "-" + style;
        return SfWithNameTexts(font, {{1, std::u32string(family.begin(), family.end())},
                                      {2, std::u32string(style.begin(), style.end())},
                                      {4, std::u32string(full.begin(), full.end())},
                                      {6, std::u32string(ps.begin(), ps.end())}});
    }

    SFamiliesFixture()
    {
        FmTestSandboxInstall();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        if (GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true) != 0 ||
            !std::filesystem::exists(kSmallSource) || !LogAgentTasks() || !FcMakeVaultWithAFirstRun())
            return;
        font = SfReadFile(kSmallSource);
        const std::string folder = FmTestMakeTempFolder("families-bench");
        FcVaultFaces vault;
        if (!vault.Open())
            return;
        constexpr int kFirstFamily = 10000;
        for (int i = 0; i < kActive + 2 * kPairs; ++i)
        {
            const bool extra = i >= kActive;
            const std::string family = Name(extra ? "BnchExtra" : "BnchFam", i);
            const std::string style = extra ? "Extra" : kFamiliesStyle;
            const std::string path = folder + "/" + family + ".ttf";
            SfWriteFile(path, Renamed(font, family, style));
            if (!vault.AddFamily(kFirstFamily + i, family))
                return;
            const int id = vault.Add(family + "-" + style, path, extra ? -1 : kActivationMode_inactiveUserPermanent,
                                     kFirstFamily + i);
            if (extra)
                extraIDs.push_back(static_cast<TUInt32>(id));
        }
        ready = vault.Commit();
    }
};

void BM_OneMoreFaceThroughFontctlWithTenThousandFamilies(benchmark::State& state)
{
    static SFamiliesFixture fixture;
    if (!fixture.ready)
    {
        state.SkipWithError("fixture not ready");
        return;
    }
    const std::string anchorFolder = ListedAnchorFolder("families-anchor");
    const size_t starts = FcAgentProcess::CompletedStartups();
    FcAgentProcess agent;
    if (!agent.StartService())
    {
        state.SkipWithError("agent did not start");
        return;
    }
    if (!ListsWithin(std::string(":style=") + kFamiliesStyle, kActive, 180000) ||
        !SettledAfterStartups(starts + 1))
    {
        state.SkipWithError("the active faces are not listed");
        return;
    }
    const SMemory active = MemoryOf(agent.GetPid());
    std::vector<double> requestMs, listedMs, anchorMs, ratios, fcListMs, floorRatios;
    int next = 0;
    for (auto _ : state)
    {
        for (int pair = 0; pair < 2 * kPairs; ++pair, ++next)
        {
            const std::string ps = Name("BnchExtra", kActive + next) + "-Extra";
            const bool ok = FmBenchRunPair(
                pair,
                [&] {
                    const TClock::time_point request = TClock::now();
                    SFmChildRun run;
                    if (!FmBenchRunChild({FM_FONTCTL_PATH, "-standalone", "-activateFonts",
                                          "ids=" + std::to_string(fixture.extraIDs[next]), "mode=permanent"},
                                         run, false) ||
                        run.exitCode != 0)
                        return false;
                    requestMs.push_back(FmBenchMsSince(request));
                    while (!FcListLists(ps) && FmBenchMsSince(request) < 60000)
                        ;
                    listedMs.push_back(FmBenchMsSince(request));
                    const TClock::time_point list = TClock::now();
                    (void)FcListLists(ps);
                    fcListMs.push_back(FmBenchMsSince(list));
                    return true;
                },
                [&] {
                    const TClock::time_point anchor = TClock::now();
                    const std::string family = Name("BnchAnchor", next);
                    const std::string newFolder = anchorFolder + "/" + std::to_string(next);
                    std::filesystem::create_directories(newFolder);
                    SfWriteFile(newFolder + "/anchor.ttf", SFamiliesFixture::Renamed(fixture.font, family, "Anchor"));
                    SFmChildRun run;
                    if (!FmBenchRunChild({"fc-cache", anchorFolder}, run, false) || !FcListLists(family + "-Anchor"))
                        return false;
                    anchorMs.push_back(FmBenchMsSince(anchor));
                    return true;
                });
            if (!ok)
            {
                state.SkipWithError("a request or its anchor failed");
                return;
            }
            ratios.push_back(listedMs.back() / anchorMs.back());
            floorRatios.push_back(fcListMs.back() / anchorMs.back());
        }
    }
    state.counters["fontctl_exit_ms"] = FmBenchPercentile(requestMs, 50);
    state.counters["request_to_listed_ms"] = FmBenchPercentile(listedMs, 50);
    state.counters["request_to_listed_max_ms"] = FmBenchPercentile(listedMs, 100);
    state.counters["anchor_ms"] = FmBenchPercentile(anchorMs, 50);
    state.counters["ratio"] = FmBenchPercentile(ratios, 50);
    state.counters["fc_list_ms"] = FmBenchPercentile(fcListMs, 50);
    state.counters["floor_ratio"] = FmBenchPercentile(floorRatios, 50);
    state.counters["rss_10k_families_active_mib"] = active.rssMiB;
    state.counters["threads_10k_families_active"] = active.threads;
    agent.Signal(SIGTERM);
    (void)agent.WaitForExit(120000);
}
BENCHMARK(BM_OneMoreFaceThroughFontctlWithTenThousandFamilies)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace
