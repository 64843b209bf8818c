// "acquireFontFaceAssets": every file of one face made available, held only
// while the handler runs.

#include <memory>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentIPCManager.h"
#include "GAssetHandlers.h"
#include "GAssetStoreInternal.h"
#include "GFontManagerConstants.h"
#include "GKVAgentReplies.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GProgressInfo.h"
#include "GShapeforgeKeys.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = "KVMessageHandler";
typedef GFontManagerConstants C;

bool IsExpectedRefusal(TUInt32 code)
{
    return code == GOrchidraServerFacade::kNotLoggedIn || code == GOrchidraServerFacade::kOffline ||
           code == GOrchidraAssetManager::kFontPlatformIncompatibility;
}

// Whether the face lies in a library the user sees: in the client modes one
// the user is a member of (a face of no library, such as a temporary font,
// is the caller's own); standalone, every local library.
TUInt32 CheckFaceVisible(GOrchidraSql::TDatabasePtr& db, TUInt32 fontID)
{
    bool bIsClient = false;
    CHK_ERR(kError, kLog, GOrchidraConfig::GetIsClient(bIsClient));
    if (!bIsClient)
        return 0;
    TUInt32Vector libraries;
    CHK_ERR(kError, kLog, GOrchidraSql::GetWorkgroupIDsContainingFonts(db, TUInt32Vector{fontID}, libraries));
    if (libraries.empty())
        return 0;
    TUInt32Vector visible;
    CHK_ERR(kError, kLog, GOrchidraSql::GetAllWorkgroupsForCurrentUser(db, true, visible));
    for (TUInt32 library : libraries)
        for (TUInt32 each : visible)
            if (library == each)
                return 0;
    CHK_FAIL(kError, kLog, CoreErrorCodes::kNotFound);
}
}  // namespace

TUInt32 GKVMessageHandler_acquireFontFaceAssets::HandleMessage(const GKVMessage& msg)
{
    TUInt32 CHK_ERR_VAR = 0;
    bool bHaveFaceID = false;
    bool bStopped = false;
    bool bClientGone = false;
    unsigned int hint = 0, fontID = 0;
    GOrchidraSql::TDatabasePtr db;
    std::vector<TUInt32> assetIDs;
    std::vector<std::unique_ptr<GOrchidraAssetRef>> retained;
    GProgressInfo progress;
    GTaskThread* taskThread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();

    CHK_NULL_EXIT(kError, kLog, taskThread, CoreErrorCodes::kNullPointer);
    {
        const TUInt32 startErr = taskThread->ReportTaskStarted();
        if (GAgentIPCManager::IsClientGone(startErr))
        {
            bClientGone = true;
            CHK_FAIL_EXIT(kError, kLog, startErr);
        }
    }
    CHK_ERR_EXIT(kError, kLog, msg.GetMessageDataValue(C::GetMessageDataKeyString_acquireFontFaceAssets_hint(), hint));
    CHK_ERR_EXIT(kError, kLog,
                 msg.GetMessageDataValue(C::GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID(), fontID));
    bHaveFaceID = true;
    CHK_ERR_EXIT(kError, kLog, GOrchidraAssetManager::GetSharedInstance().GetDatabase(db));
    CHK_ERR_EXIT(kError, kLog, CheckFaceVisible(db, fontID));
    CHK_ERR_EXIT(kError, kLog, GOrchidraSql::GetFontFaceAssetIDs(db, std::vector<TUInt32>{fontID}, assetIDs));
    CHK_COND_EXIT(kError, kLog, assetIDs.empty(), CoreErrorCodes::kNotFound);

    progress.SetIndeterminate(false);
    progress.SetMinimum(1);
    progress.SetMaximum(static_cast<unsigned>(assetIDs.size()));
    progress.SetTitle(C::GetProgressTitle_AcquiringFontFilesString());
    progress.SetMessage(C::GetProgressMsg_AcquiringFontFileString());
    for (size_t i = 0; i < assetIDs.size(); ++i)
    {
        if (taskThread->IsTaskStopping())
        {
            bStopped = true;
            break;
        }
        std::string path;
        CHK_ERR_EXIT(kError, kLog, GOrchidraSql::GetAssetFileLocalPath(db, assetIDs[i], path));
        progress.SetValue(static_cast<unsigned>(i + 1));
        GKVTree data;
        data.SetValueForKey(GValue(GFileSystemSpec(path).GetLastPathComponent()), GShapeforgeKeys::GetFontFileName());
        progress.SetData(data);
        const TUInt32 progressErr = taskThread->ReportTaskProgress(progress);
        if (GAgentIPCManager::IsClientGone(progressErr))
        {
            bClientGone = true;
            CHK_FAIL_EXIT(kError, kLog, progressErr);
        }
        auto reference = std::make_unique<GOrchidraAssetRef>();
        const TUInt32 retainErr = reference->Retain(assetIDs[i], static_cast<EAcquireAssetHint>(hint));
        retained.push_back(std::move(reference));
        CHK_ERR_EXIT(IsExpectedRefusal(retainErr) ? kDebug : kError, kLog, retainErr);
    }
    {
        std::unique_ptr<GKVReplyMessage> reply;
        if (bStopped)
            reply = std::make_unique<GKVReplyMessage_TaskStopped>(msg);
        else
            reply = std::make_unique<GKVReplyMessage_Success>(msg);
        reply->SetMessageDataValue(C::GetNotificationDataKey_FontFaceID(), GValue(fontID));
        const TUInt32 sendErr = GAgentIPCManager::GetSharedInstance().SendReplyMessage(*reply);
        if (GAgentIPCManager::IsClientGone(sendErr))
        {
            CHK_ERR_LOG(kDebug, kLog, sendErr);
            return sendErr;
        }
        CHK_ERR_EXIT(kError, kLog, sendErr);
        return 0;
    }

CHK_EXIT:
    if (!bClientGone)
        (void)Reply(msg, CHK_ERR_VAR, bHaveFaceID ? C::GetNotificationDataKey_FontFaceID() : std::string(),
                    GValue(fontID));
    return CHK_ERR_VAR;
}
