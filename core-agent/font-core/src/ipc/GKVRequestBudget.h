#pragma once

// GKVRequestBudget: the room the requests the intake has taken and not yet
// finished (scheduled, queued or running) hold, each as its frame's bytes:
// a task keeps its whole message, and a client sending slow requests
// faster than they run would otherwise grow the agent without end. One
// client (the process holding the receiver a request names, or that name
// when none is known) holds at most kMaxRequestsPerClient requests and
// kMaxBytesPerClient bytes, all clients together kMaxRequests and kMaxBytes;
// a request past a bound is refused, not kept.
//
// Threads: any; one mutex guards the counts. One instance per process.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <boost/noncopyable.hpp>

class GKVRequestBudget : private boost::noncopyable
{
public:
    // A client waits for a reply before most of its next requests; a GUI's
    // burst of previews is a few dozen.
    static constexpr size_t kMaxRequestsPerClient = 256;
    static constexpr size_t kMaxBytesPerClient = 128u * 1024 * 1024;
    static constexpr size_t kMaxRequests = 4096;
    static constexpr size_t kMaxBytes = 512u * 1024 * 1024;

    // Gives its request's room back when the last copy goes.
    typedef std::shared_ptr<void> THold;

    static GKVRequestBudget& GetSharedInstance();

    // The room of one request of that many bytes from the client, or null
    // when it would pass a bound.
    THold Take(const std::string& client, size_t bytes);
    // Requests holding room now.
    size_t GetCount();

private:
    void Give(const std::string& client, size_t bytes);

    std::mutex mLock;
    // Client -> its requests and bytes, for the clients holding any.
    std::map<std::string, std::pair<size_t, size_t>> mClients;
    size_t mRequests = 0;
    size_t mBytes = 0;
};
