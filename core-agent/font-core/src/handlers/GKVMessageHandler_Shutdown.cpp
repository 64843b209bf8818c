#include "GAgentAppController.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GKVMessageDataHandler.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
}

TUInt32 GKVMessageHandler_Shutdown::HandleMessage(const GKVMessage& msg)
{
    bool changingVault = false;
    const TUInt32 readErr = GetShutdownRequestChangingVault(msg, changingVault);
    if (readErr != 0)
    {
        // Not a usable request: the agent keeps running and says why.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, readErr);
        return Reply(msg, readErr);
    }
    const TUInt32 shutdownReason = changingVault ? GAgentAppController::kShutdownReason_ChangingVault
                                                 : GAgentAppController::kShutdownReason_Other;
    // The shutdown answers this request with "success.ok".
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAgentAppController::GetSharedInstance().ShutDownApplication(shutdownReason, &msg));
    return 0;
}
