#pragma once

// GOrchidraAgentLink: the little that the configuration code needs of the
// SDK's link to the running agent: send one request without data and read
// the data of its reply. The SDK's agent link plugs in through
// GOrchidraConfig::SetAgentLinkFactory; until one is installed, asking the
// agent fails with CoreErrorCodes::kNotSupported.
//
// Threads: every thread that asks the agent calls the installed factory,
// outside any lock, so the factory may run on several threads at once. Each
// link it makes is used by the thread that asked for it, one request at a
// time, and then dropped.

#include <functional>
#include <memory>
#include <string>

#include "GErrorCodeTable.h"
#include "GKVTree.h"
#include "GTypes.h"

class GOrchidraAgentLink
{
public:
    // The code with which a link reports that the agent has shut down
    // (GAgentIF::kShutdown); such an agent counts as not running.
    static const TUInt32 kAgentShutdown = FM_REGISTERED_ERROR_CODE(GAgentIF, kShutdown);

    virtual ~GOrchidraAgentLink() = default;

    // Sends a request whose "msg.action" is action and which carries no data,
    // and waits up to timeoutMS for the reply. On success replyData holds the
    // reply's "msg.data" (every reply carries "TModuleErrorCode"); on failure
    // it is left as it was.
    virtual TUInt32 SendRequest(const std::string& action, TUInt32 timeoutMS, GKVTree& replyData) = 0;
};

// Creates a link to the agent, pinging it for up to pingTimeoutMS.
typedef std::function<TUInt32(TUInt32 pingTimeoutMS, std::shared_ptr<GOrchidraAgentLink>& link)>
    TOrchidraAgentLinkFactory;
