/*
 * Reruns the current test program as a child limited to one test, and either kills it partway
 * through its work or lets it finish. Both ways of starting go through SpawnChild, but only the
 * kill path hands over a pipe. The child half writes one byte to that pipe through FmChildReady;
 * the parent waits for the byte, sleeps a random time, then kills and reaps. A child from
 * FmStartChild stays unreaped until FmWaitForChild is called with its pid.
 */
#include "FmKillChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "FmTestSandbox.h"

extern "C" char** environ;

namespace
{
const char* const kReadyFdVariable = "FM_KILL_READY_FD";
// The child's end of the ready pipe; high, so that no descriptor the child
// opens at start-up takes it.
const int kChildReadyFd = 198;
// A child that is not ready by then is stuck: the round fails.
const int kReadyTimeoutMs = 30000;

// Spawns this program running only the named test, with its sandbox inside
// ours and the ready descriptor (when readyFd >= 0) at kChildReadyFd.
pid_t SpawnChild(const std::string& strTestName, const std::vector<std::string>& vEnv, int readyFd)
{
    // The child's sandbox lies inside ours, so it goes when ours goes, also
    // after a kill that never let the child clean up.
    const std::string childBase = FmTestSandboxRoot() + "/children";
    ::mkdir(childBase.c_str(), 0700);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), vEnv.begin(), vEnv.end());
    if (readyFd >= 0)
        env.push_back(std::string(kReadyFdVariable) + "=" + std::to_string(kChildReadyFd));
    env.push_back("FM_TEST_TMP_BASE=" + childBase);
    // These pointers lead into the strings of env, so env must be complete by now: a later
    // push_back could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + strTestName;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec; the duplicate made here is not, so it alone survives into
    // the child's program.
    if (readyFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, readyFd, kChildReadyFd);
    if (std::getenv("FM_KILL_VERBOSE") == nullptr)
    {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = -1;
    const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}
} // namespace

FmChildOutcome FmRunChildAndKill(const std::string& strTestName, const std::vector<std::string>& vEnv,
                                 unsigned nMaxRunMicroseconds, std::mt19937& rng)
{
    FmChildOutcome outcome;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    // Once the parent closes its own write end, a child that ends without reporting closes the
    // pipe: poll wakes at once, read gives 0, and bReady stays false without the full timeout.
    const pid_t child = SpawnChild(strTestName, vEnv, ready[1]);
    ::close(ready[1]);
    if (child < 0)
    {
        ::close(ready[0]);
        throw std::runtime_error("posix_spawn failed");
    }

    pollfd pfd = {ready[0], POLLIN, 0};
    char byte = 0;
    if (::poll(&pfd, 1, kReadyTimeoutMs) == 1 && ::read(ready[0], &byte, 1) == 1)
        outcome.bReady = true;
    ::close(ready[0]);

    if (outcome.bReady && nMaxRunMicroseconds > 0)
    {
        // Both bounds are included: 5000 gives 0 to 5000 microseconds. A child that never got
        // ready skips the delay and draws nothing from rng.
        std::uniform_int_distribution<unsigned> delay(0, nMaxRunMicroseconds);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    }
    int status = 0;
    // 0 means the child still runs. One that has already ended is reaped by this call, so its pid
    // must not be signalled afterwards.
    if (::waitpid(child, &status, WNOHANG) == 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        // The child may end by itself just before the signal, so the status decides, not the
        // sending.
        outcome.bKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    outcome.nStatus = status;
    return outcome;
}

void FmChildReady()
{
    const char* fdText = std::getenv(kReadyFdVariable);
    // Without the variable, as under FmStartChild or when run by hand, there is no one to tell.
    if (fdText == nullptr)
        return;
    const int fd = std::atoi(fdText);
    const char byte = 'R';
    (void)!::write(fd, &byte, 1);
    ::close(fd);
}

pid_t FmStartChild(const std::string& strTestName, const std::vector<std::string>& vEnv)
{
    return SpawnChild(strTestName, vEnv, -1);
}

int FmWaitForChild(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

unsigned FmKillRounds(unsigned nDefault)
{
    return FmRounds("FM_KILL_ROUNDS", nDefault);
}

unsigned FmRounds(const char* szVariable, unsigned nDefault)
{
    const char* text = std::getenv(szVariable);
    if (text == nullptr || *text == '\0')
        return nDefault;
    const long rounds = std::strtol(text, nullptr, 10);
    // Text without a leading number parses as 0 and, like a negative number, gives nDefault.
    return rounds > 0 ? static_cast<unsigned>(rounds) : nDefault;
}
