#pragma once

// gimp-console driven from a test: one GIMP process in the sandbox (its own
// GIMP2_DIRECTORY under HOME, the adapter's folder on its plug-in path, no
// data, no interface), fed Script-Fu one expression at a time on its
// standard input; what the expressions print with gimp-message comes back
// on its error output, where Eval waits for it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FmProcessFiles.h"

extern char** environ;

// The gimp-console program, or empty when GIMP is not installed.
inline std::string GimpConsolePath()
{
    for (const char* path : {"/usr/bin/gimp-console-2.10", "/usr/bin/gimp-console"})
        if (::access(path, X_OK) == 0)
            return path;
    return std::string();
}

// The adapter's resident runs (not GIMP's queries of its procedures)
// started in this process's home.
inline std::vector<pid_t> AdapterProcesses()
{
    std::vector<pid_t> pids;
    const std::string home = std::getenv("HOME");
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (error || exe.filename() != "CorvantaAutoActivationGIMP210")
            continue;
        const pid_t pid = static_cast<pid_t>(std::stoi(name));
        const std::string environment = FmReadProcessFile(pid, "environ");
        const std::string arguments = FmReadProcessFile(pid, "cmdline");
        if (environment.find("HOME=" + home + '\0') != std::string::npos &&
            arguments.find(std::string("\0-run\0", 6)) != std::string::npos)
            pids.push_back(pid);
    }
    return pids;
}

// The process's user and system time so far, seconds (from /proc).
inline double ProcessCpuSeconds(pid_t pid)
{
    const std::string stat = FmReadProcessFile(pid, "stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index == 14 || index == 15)
            ticks += std::atol(field.c_str());
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The process's resident memory, KiB.
inline long ResidentKiB(pid_t pid)
{
    return FmProcessFileNumber(pid, "status", "VmRSS:");
}

// Starts the process's peak resident memory (VmHWM) afresh from what it
// holds now.
inline void ResetPeak(pid_t pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

class GimpSession
{
public:
    // pluginFolder holds the adapter's folder; GIMP's own plug-ins stay on
    // the path.
    explicit GimpSession(const std::string& pluginFolder)
    {
        const std::string home = std::getenv("HOME");
        const std::string gimpDirectory = home + "/gimp-2.10";
        ::mkdir(gimpDirectory.c_str(), 0700);
        std::ofstream(gimpDirectory + "/gimprc")
            << "(plug-in-path \"${gimp_plug_in_dir}/plug-ins:" << pluginFolder << "\")\n";
        ::setenv("GIMP2_DIRECTORY", gimpDirectory.c_str(), 1);
        mGimpDirectory = gimpDirectory;
        // GIMP asks each of its hundred plug-ins for its procedures when its
        // folder has no plug-in cache, which takes most of a start: the
        // cache of the previous session is taken over (GIMP asks again those
        // plug-ins that changed since, the adapter among them).
        CopyFile(std::string(FM_GIMP_PROFILE_CACHE) + "/pluginrc", gimpDirectory + "/pluginrc");
        int in[2], out[2];
        // A GIMP that ended must not end the test with the next write.
        ::signal(SIGPIPE, SIG_IGN);
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<std::string> args = {GimpConsolePath(),        "-i", "-d", "--batch-interpreter",
                                         "plug-in-script-fu-eval", "-b", "-"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        mIn = in[1];
        mOut = out[0];
    }

    ~GimpSession() { Quit(); }

    bool Started() const { return mPid > 0; }

    // Evaluates expression; the lines it printed with gimp-message, once
    // GIMP printed "DONE <n>" after them; empty lines only when it did not
    // within the time.
    std::vector<std::string> Eval(const std::string& expression, int timeoutMs = 60000)
    {
        const std::string marker = "DONE " + std::to_string(++mCount);
        const std::string text = expression + "\n(gimp-message \"" + marker + "\")\n";
        if (::write(mIn, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return {};
        std::vector<std::string> said;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            const std::size_t newline = mBuffer.find('\n');
            if (newline != std::string::npos)
            {
                std::string line = mBuffer.substr(0, newline);
                mBuffer.erase(0, newline + 1);
                mTranscript += line + "\n";
                const std::string prefix = "script-fu-Warning: ";
                const std::size_t at = line.find(prefix);
                if (at == std::string::npos)
                    continue;
                line = line.substr(at + prefix.size());
                if (line == marker)
                    return said;
                said.push_back(line);
                continue;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return said;
            pollfd wait = {mOut, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                return said;
            char chunk[4096];
            const ssize_t n = ::read(mOut, chunk, sizeof(chunk));
            if (n <= 0)
                return said;
            mBuffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Asks GIMP to quit and waits for it; the process's exit status.
    int Quit(int timeoutMs = 60000)
    {
        if (mPid <= 0)
            return -1;
        const std::string text = "(gimp-quit 0)\n";
        (void)!::write(mIn, text.data(), text.size());
        ::close(mIn);
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (::waitpid(mPid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill(mPid, SIGKILL);
                ::waitpid(mPid, &status, 0);
                break;
            }
            char chunk[4096];
            pollfd wait = {mOut, POLLIN, 0};
            ssize_t n = 0;
            if (::poll(&wait, 1, 50) > 0 && (n = ::read(mOut, chunk, sizeof(chunk))) > 0)
                mTranscript.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(mOut);
        mPid = -1;
        ::mkdir(FM_GIMP_PROFILE_CACHE, 0700);
        const std::string cached = std::string(FM_GIMP_PROFILE_CACHE) + "/pluginrc";
        if (CopyFile(mGimpDirectory + "/pluginrc", cached + ".new." + std::to_string(::getpid())))
            ::rename((cached + ".new." + std::to_string(::getpid())).c_str(), cached.c_str());
        return status;
    }

    const std::string& Transcript() const { return mTranscript; }

private:
    static bool CopyFile(const std::string& from, const std::string& to)
    {
        std::ifstream in(from, std::ios::binary);
        if (!in)
            return false;
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        return static_cast<bool>(out);
    }

    std::string mGimpDirectory;
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    int mCount = 0;
    std::string mBuffer;
    std::string mTranscript;
};
