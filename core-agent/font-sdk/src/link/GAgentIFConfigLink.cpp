// The configuration's view of the agent link (GOrchidraAgentLink): the
// configuration sits below the link and reaches the agent through this.

#include <memory>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GAgentIFInternal.h"
#include "GCheck.h"
#include "GOrchidraConfig.h"

using GAgentIFInternal::kLogId;

namespace
{
class GAgentIFConfigLink : public GOrchidraAgentLink
{
public:
    explicit GAgentIFConfigLink(std::unique_ptr<GAgentIF> agentIF) : mAgentIF(std::move(agentIF)) {}

    TUInt32 SendRequest(const std::string& action, TUInt32 timeoutMS, GKVTree& replyData) override
    {
        GKVMessage request;
        request.SetMessageAction(action);
        GKVMessage reply;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mAgentIF->SendMessage(request, reply, timeoutMS));
        // A fault reply without data (an action the agent does not know)
        // carries no code: the caller gets the missing value's code.
        const GKVTree* data = reply.GetMessageData();
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, data, CoreErrorCodes::kNullPointer);
        replyData = *data;
        return CoreErrorCodes::kSuccess;
    }

private:
    std::unique_ptr<GAgentIF> mAgentIF;
};
}  // namespace

TUInt32 GAgentIF::CreateConfigAgentLink(TUInt32 pingTimeoutMS, std::shared_ptr<GOrchidraAgentLink>& link)
{
    std::unique_ptr<GAgentIF> agentIF(new GAgentIF());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            agentIF->Initialize(GOrchidraConfig::GetClientIPCIdentifier(),
                                GAgentConstants::GetAgentIPCReceiverNameStem(), pingTimeoutMS));
    link = std::make_shared<GAgentIFConfigLink>(std::move(agentIF));
    return CoreErrorCodes::kSuccess;
}
