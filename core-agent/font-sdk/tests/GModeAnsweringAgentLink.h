#pragma once

// A stand-in for the link to the running agent: it answers the question of
// the agent's product mode with the word it was given, as the agent does,
// and no other request.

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
    explicit GModeAnsweringAgentLink(std::string word) : mWord(std::move(word)) {}
    TUInt32 SendRequest(const std::string& action, TUInt32, GKVTree& replyData) override
    {
        if (action != "getProductMode")
            return CoreErrorCodes::kNotSupported;
        replyData.SetValueForKey(GValue(0u), "TModuleErrorCode");
        replyData.SetValueForKey(GValue(mWord), "productMode");
        return 0;
    }

    // Every link the configuration makes from now on answers with the word.
    static void Install(const std::string& word)
    {
        GOrchidraConfig::SetAgentLinkFactory([word](TUInt32, std::shared_ptr<GOrchidraAgentLink>& link) {
            link = std::make_shared<GModeAnsweringAgentLink>(word);
            return TUInt32(0);
        });
    }

private:
    const std::string mWord;
};
