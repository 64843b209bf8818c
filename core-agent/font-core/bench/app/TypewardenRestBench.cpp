// The real agent at rest, fresh and after a burst, beside each other in the
// same run: a burst of fontctl commands from a dozen clients at once, a fifth
// of them killed while they wait (a designer's scripts, or a panel and two
// hosts at once), then a rest. Over a window at rest the agent's threads,
// wake-ups (the voluntary and involuntary context switches of all its
// threads), CPU (utime + stime, in percent of one core) and resident memory;
// the fresh agent, once its start-up has ended and it has rested as long, is
// the anchor (goal after the burst: within a few threads and 10 MB of it,
// fewer than 40 wake-ups a second and under 0.5% of a core).
// FM_BENCH_REST_SECONDS sets the rest (default 60), FM_BENCH_BURST the
// number of commands (default 600).

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FcAgentProcess.h"
#include "FcFontctlRun.h"
#include "FmBenchSupport.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "GLogger.h"

namespace
{
constexpr int kClients = 12;
constexpr int kKilledOneIn = 5;
constexpr int kWindowSeconds = 20;

int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Context switches of every thread the process has now, by thread id and
// name.
std::map<std::string, std::pair<std::string, long>> ThreadWakeUps(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    std::map<std::string, std::pair<std::string, long>> threads;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return threads;
    while (dirent* entry = ::readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("task/") + entry->d_name;
        std::ifstream comm(folder + "/" + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        threads[entry->d_name] = {name, FmProcessFileNumber(pid, task + "/status", "voluntary_ctxt_switches:") +
                                            FmProcessFileNumber(pid, task + "/status", "nonvoluntary_ctxt_switches:")};
    }
    ::closedir(dir);
    return threads;
}

// utime + stime in clock ticks, after the name field (which may hold blanks).
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Field 3 (state) comes first; utime is field 14, stime 15.
    for (int number = 3; number <= 15 && fields >> field; ++number)
    {
        if (number == 14)
            utime = std::atol(field.c_str());
        if (number == 15)
            stime = std::atol(field.c_str());
    }
    return utime + stime;
}

struct SRest
{
    double threads = 0;
    double wakeUpsPerSecond = 0;
    double cpuPercent = 0;
    double rssMiB = 0;
    // The threads that woke most over the window, for the output.
    std::string wakers;
};

SRest MeasureRest(pid_t pid)
{
    const auto before = ThreadWakeUps(pid);
    const long ticks = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(kWindowSeconds));
    const auto after = ThreadWakeUps(pid);
    SRest rest;
    // Each thread still there at the end counts its own wake-ups in the
    // window: one that ended meanwhile would take its earlier count off the
    // total.
    std::vector<std::pair<long, std::string>> byThread;
    long wakeUps = 0;
    for (const auto& thread : after)
    {
        const auto earlier = before.find(thread.first);
        byThread.emplace_back(thread.second.second - (earlier != before.end() ? earlier->second.second : 0),
                              thread.second.first);
        wakeUps += byThread.back().first;
    }
    rest.wakeUpsPerSecond = static_cast<double>(wakeUps) / kWindowSeconds;
    std::sort(byThread.rbegin(), byThread.rend());
    for (size_t i = 0; i < byThread.size() && i < 5 && byThread[i].first > 0; ++i)
        rest.wakers += "    " + std::to_string(byThread[i].first) + "  " + byThread[i].second + "\n";
    rest.cpuPercent =
        100.0 * static_cast<double>(CpuTicks(pid) - ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / kWindowSeconds;
    rest.threads = static_cast<double>(FmProcessFileNumber(pid, "status", "Threads:"));
    rest.rssMiB = static_cast<double>(FmProcessFileNumber(pid, "status", "VmRSS:")) / 1024.0;
    return rest;
}

pid_t SpawnQuietFontctl(const std::vector<std::string>& words)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = SpawnFontctl(words, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The burst: each client runs its share of commands one after another,
// killing every fifth while it waits for its answer.
void RunBurst(int commands)
{
    static const std::vector<std::vector<std::string>> kCommands = {
        {"-getWorkgroups"}, {"-getTopLevelSets"}, {"-getSchemaVersion"}, {"-getAgentProductMode"}};
    std::atomic<int> next{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
    {
        clients.emplace_back([&next, commands, c] {
            std::mt19937 random(static_cast<unsigned>(c));
            std::uniform_int_distribution<int> delayMs(1, 40);
            for (int i = next++; i < commands; i = next++)
            {
                const pid_t pid = SpawnQuietFontctl(kCommands[static_cast<size_t>(i) % kCommands.size()]);
                if (pid <= 0)
                    continue;
                if (i % kKilledOneIn == 0)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
                    ::kill(pid, SIGKILL);
                }
                int status = 0;
                ::waitpid(pid, &status, 0);
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
}

size_t ErrorLines()
{
    const std::string log = FcAgentProcess::LogText();
    size_t count = 0;
    for (size_t at = log.find("[Error]"); at != std::string::npos; at = log.find("[Error]", at + 1))
        ++count;
    return count;
}

void Report(benchmark::State& state, const char* prefix, const SRest& rest)
{
    const std::string p(prefix);
    state.counters[p + "_threads"] = rest.threads;
    state.counters[p + "_wakeups_per_s"] = rest.wakeUpsPerSecond;
    state.counters[p + "_cpu_percent"] = rest.cpuPercent;
    state.counters[p + "_rss_MiB"] = rest.rssMiB;
    std::fprintf(stderr, "%-12s threads %3.0f  wake-ups %6.1f/s  CPU %5.2f%%  VmRSS %6.1f MiB\n%s", prefix,
                 rest.threads, rest.wakeUpsPerSecond, rest.cpuPercent, rest.rssMiB, rest.wakers.c_str());
}

void BM_AgentAtRestFreshAndAfterABurst(benchmark::State& state)
{
    FmTestSandboxInstall();
    GLogger::GetSharedInstance().ResetAllLoggingLevels();
    const int restSeconds = EnvNumber("FM_BENCH_REST_SECONDS", 60);
    const int commands = EnvNumber("FM_BENCH_BURST", 600);
    // The agent logs the tasks it completes: the end of its start-up shows.
    (void)FcLogAgentTasks();
    FcAgentProcess agent;
    if (!agent.StartService())
    {
        state.SkipWithError("the agent did not start");
        return;
    }
    for (auto _ : state)
    {
        const auto startupDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (FcAgentProcess::CompletedStartups() < 1 && std::chrono::steady_clock::now() < startupDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::seconds(restSeconds));
        const SRest fresh = MeasureRest(agent.GetPid());

        const size_t errorsBefore = ErrorLines();
        const auto burstStart = std::chrono::steady_clock::now();
        RunBurst(commands);
        const double burstSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - burstStart).count();
        std::this_thread::sleep_for(std::chrono::seconds(restSeconds));
        const SRest after = MeasureRest(agent.GetPid());

        Report(state, "fresh", fresh);
        Report(state, "after_burst", after);
        state.counters["burst_seconds"] = burstSeconds;
        state.counters["burst_error_log_lines"] = static_cast<double>(ErrorLines() - errorsBefore);
    }
    agent.Signal(SIGTERM);
    (void)agent.WaitForExit();
}
BENCHMARK(BM_AgentAtRestFreshAndAfterABurst)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace
