// One look of the launch watcher through /proc with 500 extra processes of
// this user running (sleeping children), in the steady state where every
// process is known: the cost it adds each second. Anchor in the same
// program: a bare readdir of /proc.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "GAppSetsManager.h"

extern char** environ;

namespace
{
const int kProcesses = 500;

class FcBenchAppSetsManager : public GAppSetsManager
{
};

// 500 sleepers in one process group, ended with the program.
struct SSleepers
{
    SSleepers()
    {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        for (int i = 0; i < kProcesses; ++i)
        {
            posix_spawnattr_setpgroup(&attributes, group);
            const char* argv[] = {"/bin/sleep", "600", nullptr};
            pid_t pid = -1;
            if (::posix_spawn(&pid, "/bin/sleep", nullptr, &attributes, const_cast<char* const*>(argv), environ) == 0)
            {
                if (group == 0)
                    group = pid;
                pids.push_back(pid);
            }
        }
        posix_spawnattr_destroy(&attributes);
    }
    ~SSleepers()
    {
        if (group > 0)
            ::kill(-group, SIGKILL);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
    }
    pid_t group = 0;
    std::vector<pid_t> pids;
};

SSleepers& Sleepers()
{
    static SSleepers sleepers;
    return sleepers;
}

void BM_LaunchWatcherLook(benchmark::State& state)
{
    Sleepers();
    FcBenchAppSetsManager manager;
    (void)manager.OSFindLaunchedApplications();
    size_t launched = 0;
    for (auto _ : state)
        launched += manager.OSFindLaunchedApplications().size();
    state.counters["processes"] = static_cast<double>(Sleepers().pids.size());
    benchmark::DoNotOptimize(launched);
}

void BM_PlainReaddirProc(benchmark::State& state)
{
    Sleepers();
    for (auto _ : state)
    {
        size_t entries = 0;
        DIR* proc = ::opendir("/proc");
        while (proc != nullptr && ::readdir(proc) != nullptr)
            ++entries;
        if (proc != nullptr)
            ::closedir(proc);
        benchmark::DoNotOptimize(entries);
    }
}
}  // namespace

BENCHMARK(BM_LaunchWatcherLook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReaddirProc)->Unit(benchmark::kMillisecond);
