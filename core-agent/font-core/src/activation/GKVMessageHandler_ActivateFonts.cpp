#include <memory>
#include <string>

#include "CoreErrorCodes.h"
#include "GActivationHandlers.h"
#include "GClientActivations.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GKVAgentReplies.h"
#include "GKVMessage_ActivateFonts.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Font Activator";
}  // namespace

GTaskThread* GKVMessageHandler_ActivateFonts::GetCurrentTaskThread()
{
    return GTaskManager::GetSharedInstance().GetCurrentTaskThread();
}

GFontActivationManager* GKVMessageHandler_ActivateFonts::GetActivationManager()
{
    return new GFontActivationManager(false);
}

TUInt32 GKVMessageHandler_ActivateFonts::HandleMessage(const GKVMessage& msg)
{
    GTaskThread* pTaskThread = GetCurrentTaskThread();
    // After the start-up sequence and outside a shutdown, held until the
    // manager below has let the activation lock go.
    GScopedLock startup(GFontActivationManager::StartupShutdownMutex(), true,
                        new GFontActivationManager::GRequestLockStrategy());
    // Destroyed on every way out: unlocks, notifies the OS, releases fonts.
    std::unique_ptr<GFontActivationManager> manager(GetActivationManager());
    TUInt32 code = 0;
    std::string failureText;
    if (!startup.IsLocked())
        code = GScopedLock::kFailedToAcquireLock;
    else if (!manager || pTaskThread == nullptr)
        code = CoreErrorCodes::kNullPointer;
    else
    {
        // The typed view of the received message, sharing its values.
        const GKVMessage_ActivateFonts request(msg);
        std::vector<TUInt32> vInFontIDs;
        code = request.GetFontIDs(vInFontIDs);
        if (code == 0)
        {
            const EActivationMode eModeIn = GFontManagerConstants::GetActivationModeForString(request.GetActivationMode());
            code = manager->ActivateFonts(vInFontIDs, eModeIn, request.GetSystemOverride(),
                                          request.GetOverrideDuplicates(), request.GetIncludeDisplayNameInConflicts(),
                                          false);
            // A stop, and ids that name no face, are the client's doing.
            CHK_ERR_LOG(code == CoreErrorCodes::kStopped || code == CoreErrorCodes::kNotFound
                            ? GLogger::kLoggingLevel_Info
                            : GLogger::kLoggingLevel_Error,
                        kLogId, code);
            if (code != 0)
                failureText = manager->GetFailureText();
            // Clients that read the reply find the fonts registered.
            manager.reset();
            // Released when the client ends, if it asked; already now when
            // it ended while the request waited.
            if (code == 0 && eModeIn == kActivationMode_pluginAuto && request.GetReleaseAtClientEnd())
                GClientActivations::GetSharedInstance().Hold(msg.GetMessageSender(), vInFontIDs);
            if (code == CoreErrorCodes::kStopped)
            {
                GKVReplyMessage_TaskStopped stopped(msg);
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, SendReply(stopped));
                return code;
            }
        }
    }
    if (!failureText.empty())
    {
        // The client shows why, in words, beside the code.
        GKVReplyMessage reply(msg, code);
        reply.SetMessageFault(failureText);
        (void)SendReply(reply);
        return code;
    }
    return Reply(msg, code);
}
