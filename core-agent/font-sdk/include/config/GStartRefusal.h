#pragma once

// Why a start failed, in words the user can act on: the folder or file of
// the user's that stops it (a file where a folder belongs, a link, another
// user's, no access), named with what to do about it. Asked after the start
// has failed, so a start that works pays nothing for it.

#include <string>

#include "GOrchidraConfig.h"
#include "GTypes.h"

class GStartRefusal
{
public:
    struct SReason
    {
        // One sentence, naming the program, the path and what to do.
        std::string sentence;
        // True when a folder or file of the user's is at fault: starting
        // again before the user changes it fails the same way.
        bool userMustAct = false;
    };

    // The reason for a start of the program that failed with err. With
    // agentLock, the agent's instance lock in the runtime folder is looked
    // at too.
    static SReason Explain(const std::string& program, TUInt32 err, bool agentLock);
    // The same for a start of the product's own program in mode (its user
    // interface), named by the product's name in that mode: a start refused
    // at the runtime folder has not set the mode yet.
    static SReason ExplainForProduct(GOrchidraConfig::EProductMode mode, TUInt32 err);
    // In words, a connection that the running agent ended before it took
    // the request (GIPCSender::kReceiverDisconnected or kSendDataFailed on
    // a connection just made); "" for any other code.
    static std::string DescribeEndedConnection(TUInt32 err);
};
