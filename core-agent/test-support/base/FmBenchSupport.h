#pragma once

// Helpers of the benchmark programs: running a command-line tool as a child
// process (the anchor a benchmark compares against), peak memory of this
// process and of a child, and latency percentiles. Benchmarks only; header
// only, so the test libraries stay as they are.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct SFmChildRun
{
    int exitCode = -1;
    // Standard output, when asked to keep it; its line count in any case.
    std::string output;
    size_t outputLines = 0;
    // Peak resident memory of the child's program, KiB, sampled from its
    // /proc status while it runs (the rusage figure would count this
    // process's memory, which the child holds until its exec).
    long maxRssKiB = 0;
};

// Whether the program is found on PATH.
inline bool FmBenchHasTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Runs argv (no shell), standard output read through a pipe, standard error
// dropped, in workDir when given. False when the child could not be started.
inline bool FmBenchRunChild(const std::vector<std::string>& argv, SFmChildRun& run, bool bKeepOutput,
                            const std::string& workDir = std::string())
{
    run = SFmChildRun();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    std::atomic<bool> bDone(false);
    std::atomic<long> peak(0);
    std::thread sampler([&] {
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        while (!bDone.load()) {
            std::ifstream in(status);
            std::string line;
            while (std::getline(in, line))
                if (line.compare(0, 6, "VmHWM:") == 0)
                    peak.store(std::max(peak.load(), std::atol(line.c_str() + 6)));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        run.outputLines += static_cast<size_t>(std::count(buffer, buffer + n, '\n'));
        if (bKeepOutput)
            run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // The child's pid stays reserved until it is reaped, so the sampler
    // never reads another process.
    siginfo_t info{};
    (void)::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    bDone.store(true);
    sampler.join();
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return false;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKiB = peak.load();
    return true;
}

// Starts a fresh peak-memory count for this process (Linux clear_refs).
// The files in folder whose names end in extension, sorted (none when the
// folder is missing): the fonts of a Debian font package, for instance.
inline std::vector<std::string> FmBenchFilesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                files.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline void FmBenchResetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A memory figure of this process from /proc/self/status ("VmRSS:" now,
// "VmHWM:" the peak since the last reset), KiB.
inline long FmBenchStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::char_traits<char>::length(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n);
    return 0;
}

// Milliseconds since start.
inline double FmBenchMsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One pair of a benchmark's project path and its anchor, each run once:
// the path first in even pairs, the anchor first in odd ones, so that a
// slower spell of the host falls on both sides of the pair's ratio. Each
// run returns false on failure, which ends the pair.
template <typename FPath, typename FAnchor>
inline bool FmBenchRunPair(int pair, FPath&& path, FAnchor&& anchor)
{
    return pair % 2 == 0 ? path() && anchor() : anchor() && path();
}

// The p-th percentile (0..100) of the samples, sorting them.
inline double FmBenchPercentile(std::vector<double>& samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(p / 100.0 * samples.size()));
    return samples[index];
}
