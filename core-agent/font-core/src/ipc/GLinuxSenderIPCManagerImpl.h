#pragma once

// The agent's cache of open sender connections, one per recipient (a
// client's receiver name). A connection is made on the first send to a
// recipient and reused for every later one; an entry unused for more than
// kIdleSeconds is dropped by a later lookup, checked no more often
// than every kPurgeIntervalSeconds, and a recipient whose send failed is
// released so that the next send connects again. Once StartSweeping has
// run, a thread of the cache also closes, every kSweepIntervalMs, the idle
// connections whose client has ended them (a fontctl that has quit) and
// those idle too long, without waiting for a later lookup: a client that
// has gone costs the agent no descriptor. Connecting makes one attempt:
// clients register their receiver before they ask, so a name registered
// nowhere belongs to no one who waits. The mutex guards the map
// only: connects and sends run outside it (each sender serialises its own
// sends), so a recipient that has gone delays only the sends to it. Time
// comes from an injectable clock (seconds since 1970). Log lines go to
// "AgentKernelIPC".

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "GAgentIPCManager.h"
#include "GIPCSender.h"
#include "GMutex.h"
#include "GTypes.h"

class GLinuxSenderIPCManagerImpl : public GAgentIPCSenderManagerImpl
{
public:
    // An idle connection older than this is closed.
    static constexpr TUInt64 kIdleSeconds = 10;
    // Purges run at most this often.
    static constexpr TUInt64 kPurgeIntervalSeconds = 5;
    // How long a delivery waits for a client to take its bytes, its
    // acknowledgement or its connection. A client's receiver acknowledges
    // as it reads, before it handles anything; one silent for this long has
    // stopped reading, and the messages queued behind it would wait as long.
    static constexpr TUInt32 kClientWaitLimitMs = 5000;

    // How often the sweeping thread looks at the idle connections.
    static constexpr TUInt32 kSweepIntervalMs = 500;

    typedef std::function<TUInt64()> TClock;

    // The system clock unless another is given.
    explicit GLinuxSenderIPCManagerImpl(const TClock& clock = TClock());
    ~GLinuxSenderIPCManagerImpl() override;

    // Starts the sweeping thread (once); the destructor ends it.
    void StartSweeping();
    // One sweep: drops the entries no send holds whose client has ended
    // the connection, or that are idle longer than kIdleSeconds; how many.
    size_t SweepIdleSenders();

    TUInt32 GetRecipientIPCSender(const std::string& recipient, std::shared_ptr<GIPCSender>& sender) override;
    TUInt32 ReleaseRecipientIPCSender(const std::string& recipient) override;
    // Whether a connection to the recipient is cached.
    bool HasRecipient(const std::string& recipient);

private:
    TUInt64 Now() const;
    void PurgeIdleSenders(TUInt64 now);

    TClock mClock;
    GMutex mLock;
    std::mutex mSweepLock;
    std::condition_variable mSweepWake;
    bool mStopSweeping = false;
    std::thread mSweeper;
    TUInt64 mLastPurge;
    std::map<std::string, std::pair<std::shared_ptr<GIPCSender>, TUInt64>> mSenders;
};
