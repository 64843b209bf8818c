#include "ShellApplication.h"

#include <semaphore.h>
#include <unistd.h>

#include <cstdlib>

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "GLogger.h"

namespace
{
// Long enough for an agent at work to take the end's requests; short
// enough that a quit is over before the user starts the program again.
constexpr unsigned kEndLimitMs = 3000;

// The watch is started with the program's event loop and woken once, by the
// first end request; a signal handler may wake it (sem_post is
// async-signal-safe), so a quit asked while the window's thread is held
// is bounded all the same.
sem_t gEndAsked;
std::atomic<bool> gWatchRuns{false};
std::atomic<bool> gEndLimited{false};
std::atomic<int> gEndStatus{0};
// Set once the program's own end has run, before main returns.
std::atomic<bool> gEndRan{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// The end's log line and the logs' close take the logger's lock, which a
// thread writing a line holds (into a stalled file system, say): they run on
// a thread of their own, and the end waits for them no longer than this.
constexpr auto kLogCloseLimit = std::chrono::milliseconds(500);
std::atomic<bool> gLogClosed{false};

// The line is logged and the logs are written out before the process ends
// without its exit handlers.
[[noreturn]] void EndNow(int status, std::string line)
{
    try
    {
        std::thread(
            [line = std::move(line)]
            {
                GLogger::GetSharedInstance().LogWarning("Miscellaneous", "%s", line.c_str());
                GLogger::GetSharedInstance().RemoveAllAppenders();
                gLogClosed = true;
            })
            .detach();
        const auto end = std::chrono::steady_clock::now() + kLogCloseLimit;
        while (!gLogClosed && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the end goes without its line.
    }
    ::_exit(status);
}

// An exit() that is not the program's own end: Qt's, when the X connection
// breaks. The window, its controllers and their threads still live while
// the static destructors run, and they crashed on objects already
// destroyed. Such an exit ends at once; the handler is not told the status,
// and 1 is Qt's.
void EndAnExitFromWithin()
{
    if (!gEndRan)
        EndNow(1, "The program ends from within a library (its display went away, say)");
}
}  // namespace

// A process ends once each of its threads has run its exit, and its last
// thread gives its memory and files back. Mesa's shader cache writers run at
// nice 19: on a busy machine one was that last thread, and the process and
// its window stayed for seconds past the limit. The program compiles few
// shaders; a value the user set is kept.
void ShellApplication::keepTheEndPrompt()
{
    (void)::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

void ShellApplication::watchTheEnd()
{
    if (gWatchRuns.exchange(true) || ::sem_init(&gEndAsked, 0, 0) != 0)
        return;
    std::thread(
        []
        {
            while (::sem_wait(&gEndAsked) != 0)
            {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kEndLimitMs));
            EndNow(gEndStatus.load(), "The program's end waited " + std::to_string(kEndLimitMs) +
                                          " ms for the agent, which does not answer; it ends now");
        })
        .detach();
}

// Exit handlers run in the reverse order of their registration, static
// destructors among them: a handler registered again once the window is
// made runs before those of the objects made until then.
void ShellApplication::endExitsFromWithinAtOnce()
{
    (void)std::atexit(&EndAnExitFromWithin);
}

void ShellApplication::endRan()
{
    gEndRan = true;
}

// The end of the program tells the agent the program goes (the
// notifications' end, the writes handed on): an agent that is stopped or
// stuck holds the process no longer than the limit, counted from the first
// request to end. The agent's session is the agent's to end: it sees the
// link go.
bool ShellApplication::endAsked()
{
    return gEndLimited.load();
}

void ShellApplication::limitTheEnd(int status)
{
    if (!gWatchRuns || gEndLimited.exchange(true))
        return;
    gEndStatus = status;
    (void)::sem_post(&gEndAsked);
}
