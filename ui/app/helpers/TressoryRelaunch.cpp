// TressoryRelaunch <program> <pid>: waits until the process has ended, then
// starts the program again, detached in a session of its own. The program
// that asks (the GUI after a vault change, an archive, a restore or an agent
// restart) terminates right after starting this helper.
//
// Exit status 0 once the program was started; 2 for bad arguments; 1 when
// it could not be started.

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GProgramUsage.h"

extern char** environ;

namespace
{
// Waits for the process to end: its pidfd becomes readable then. Without
// pidfd_open (old kernels) the pid is polled.
void WaitForExit(pid_t pid)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0)
    {
        pollfd wait{fd, POLLIN, 0};
        while (::poll(&wait, 1, -1) < 0 && errno == EINTR)
        {
        }
        ::close(fd);
        return;
    }
    while (::kill(pid, 0) == 0 || errno == EPERM)
        ::usleep(100 * 1000);
}
}  // namespace

namespace
{
const char* const kUsage = "Usage: TressoryRelaunch PROGRAM PID\n"
                           "Starts the program again once the process PID has ended; the program asks for it.\n";
} // namespace

int main(int argc, char** argv)
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("TressoryRelaunch", argc, argv, kUsage, status))
        return status;
    // It has no options: a word with a dash where the program stands is one.
    if (argc > 1 && argv[1][0] == '-')
        return GProgramUsage::Refuse(GProgramUsage::NotTaken("TressoryRelaunch", argv[1]), kUsage);
    if (argc > 3)
        return GProgramUsage::Refuse(GProgramUsage::NotTaken("TressoryRelaunch", argv[3]), kUsage);
    if (argc != 3)
        return GProgramUsage::Refuse("TressoryRelaunch takes a program and a process id.", kUsage);
    char* end = nullptr;
    const long pid = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || pid <= 0)
        return GProgramUsage::Refuse(std::string("TressoryRelaunch does not take '") + argv[2] + "' as a process id.",
                                     kUsage);
    // Nothing to wait for when there is nothing to start.
    if (::access(argv[1], X_OK) != 0)
        return GProgramUsage::Fail(std::string("TressoryRelaunch cannot start '") + argv[1] + "': " +
                                   std::strerror(errno) + ".");
    WaitForExit(static_cast<pid_t>(pid));

    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* const arguments[] = {argv[1], nullptr};
    pid_t child = 0;
    const int err = ::posix_spawn(&child, argv[1], nullptr, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (err != 0)
        return GProgramUsage::Fail(std::string("TressoryRelaunch could not start '") + argv[1] + "': " +
                                   std::strerror(err) + ".");
    return 0;
}
