#pragma once

// A stand-in for the link to the running agent: it answers the question of
// the agent's product mode with the word it was given, as the agent does,
// or fails it with the code it was given (GOrchidraAgentLink::kAgentShutdown:
// an agent on its way out), and no other request.

#include <memory>
#include <string>

#include "CoreErrorCodes.h"
#include "GKVTree.h"
#include "GOrchidraAgentLink.h"
#include "GOrchidraConfig.h"
#include "GValue.h"

class GModeAnsweringAgentLink : public GOrchidraAgentLink
{
public:
    explicit GModeAnsweringAgentLink(std::string word, TUInt32 failure = 0)
        : mWord(std::move(word)), mFailure(failure)
    {
    }
    TUInt32 SendRequest(const std::string& action, TUInt32, GKVTree& replyData) override
    {
        if (action != "getProductMode")
            return CoreErrorCodes::kNotSupported;
        if (mFailure != 0)
            return mFailure;
        replyData.SetValueForKey(GValue(0u), "TModuleErrorCode");
        replyData.SetValueForKey(GValue(mWord), "productMode");
        return 0;
    }

    // Every link the configuration makes from now on answers with the word
    // (or fails with the code).
    static void Install(const std::string& word, TUInt32 failure = 0)
    {
        GOrchidraConfig::SetAgentLinkFactory([word, failure](TUInt32, std::shared_ptr<GOrchidraAgentLink>& link) {
            link = std::make_shared<GModeAnsweringAgentLink>(word, failure);
            return TUInt32(0);
        });
    }

private:
    const std::string mWord;
    const TUInt32 mFailure;
};
