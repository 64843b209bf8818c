#pragma once

// GClientActivations: the faces each client process auto-activated for its
// documents and asked the agent to release once it ends (a plug-in whose
// preferences close its fonts at its host's quit), and the watch that
// releases them when that process is gone, however it ended: a host killed
// (kill -9) or crashed lets its faces go as its quit would have. A request
// carried out after its client ended (the agent was stopped meanwhile) is
// released as soon as it lands.
//
// A client is the process whose id its link's name carries
// ("<stem>.<session>.<pid>.<thread>.<n>"), taken only for a running process
// of the agent's own user; a face the client deactivated itself is no
// longer held by it. The watch is one thread blocked in poll() on a pidfd
// per client and an eventfd that tells it of a new one. The faces of an
// ended client that no running client holds are released by a task of
// their own, which deactivates those still auto-activated (a user's
// activation since stays).
//
// Threads: any thread; one lock guards the clients.

#include <sys/types.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GTypes.h"

class GClientActivations
{
public:
    // Processes watched at most: a few hosts run at once; past it a new
    // client's faces are not watched (its own quit still releases them).
    static constexpr size_t kMaxClients = 256;

    // The agent's watch, started on first use, never destroyed (its thread
    // sleeps in poll() until the process exits).
    static GClientActivations& GetSharedInstance();

    // The client named by the link name sender auto-activated the faces.
    void Hold(const std::string& sender, const std::vector<TUInt32>& fontIDs);
    // The client released the faces itself.
    void Release(const std::string& sender, const std::vector<TUInt32>& fontIDs);

    // The process id a link's name carries; false for a name of another
    // form.
    static bool ProcessOfSender(const std::string& sender, pid_t& pid);

private:
    struct SClient
    {
        int pidfd = -1;
        std::set<TUInt32> fontIDs;
    };

    GClientActivations();
    // Watches the clients' pidfds until the process exits.
    void Watch();
    // The ended client's faces that no running client holds, released by a
    // task; under mLock.
    void ReleaseEnded(pid_t pid, const std::set<TUInt32>& fontIDs);

    std::mutex mLock;
    std::map<pid_t, SClient> mClients;
    int mWake = -1;
};
