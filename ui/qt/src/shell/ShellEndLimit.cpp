#include "ShellApplication.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "GLogger.h"

namespace
{
// Long enough for an agent at work to take the end's requests; short
// enough that a quit is over before the user starts the program again.
constexpr unsigned kEndLimitMs = 3000;
}  // namespace

// The end of the program tells the agent the program goes (the
// notifications' end, the writes handed on): an agent that is stopped or
// stuck holds the process no longer than the limit, counted from the quit's
// request, so the window's own teardown on a busy machine counts too. The
// first call sets the limit; the agent's session is the agent's to end: it
// sees the link go.
void ShellApplication::limitTheEnd(int status)
{
    static std::atomic<bool> sLimited{false};
    if (sLimited.exchange(true))
        return;
    std::thread(
        [status]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(kEndLimitMs));
            GLogger::GetSharedInstance().LogWarning(
                "Miscellaneous", "The program's end waited %u ms for the agent, which does not answer; it ends now",
                kEndLimitMs);
            // The logs are written out before the process ends without its
            // exit handlers.
            GLogger::GetSharedInstance().RemoveAllAppenders();
            ::_exit(status);
        })
        .detach();
}
