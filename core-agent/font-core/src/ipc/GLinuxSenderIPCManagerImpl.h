#pragma once

// The agent's cache of open sender connections, one per recipient (a
// client's receiver name). A connection is made on the first send to a
// recipient and reused for every later one; an entry unused for more than
// kIdleSeconds is dropped by a later lookup, checked no more often
// than every kPurgeIntervalSeconds, and a recipient whose send failed is
// released so that the next send connects again. The mutex guards the map
// only: connects and sends run outside it (each sender serialises its own
// sends), so a recipient that has gone delays only the sends to it. Time
// comes from an injectable clock (seconds since 1970). Log lines go to
// "AgentKernelIPC".

#include <functional>
#include <map>
#include <memory>
#include <string>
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

    typedef std::function<TUInt64()> TClock;

    // The system clock unless another is given.
    explicit GLinuxSenderIPCManagerImpl(const TClock& clock = TClock());
    ~GLinuxSenderIPCManagerImpl() override;

    TUInt32 GetRecipientIPCSender(const std::string& recipient, std::shared_ptr<GIPCSender>& sender) override;
    TUInt32 ReleaseRecipientIPCSender(const std::string& recipient) override;
    // Whether a connection to the recipient is cached.
    bool HasRecipient(const std::string& recipient);

private:
    TUInt64 Now() const;
    void PurgeIdleSenders(TUInt64 now);

    TClock mClock;
    GMutex mLock;
    TUInt64 mLastPurge;
    std::map<std::string, std::pair<std::shared_ptr<GIPCSender>, TUInt64>> mSenders;
};
