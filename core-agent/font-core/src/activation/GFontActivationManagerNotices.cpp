// What the activation manager tells clients: activation-change broadcasts,
// and the progress and per-face errors of the running task.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GOrchidraIDCheck.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Font Activator";
// The description of a face's activation error that clients show. A face
// activated over a conflict is told too, but it was activated.
const char* const kErrorDesc_ActivationFailed = "Failed to activate font";
const char* const kErrorDesc_ActivatedOverConflict = "Activated over a conflicting font";

// An id that names no face is said in words, as every request says it.
std::string FaceErrorDescription(TUInt32 code, TUInt32 fontID)
{
    if (code == CoreErrorCodes::kNotFound)
        return GOrchidraIDCheck::DescribeMissingIDs(kOrchidraID_Font, {fontID});
    return code == GFontActivationManager::kActivatedOverConflict ? kErrorDesc_ActivatedOverConflict
                                                                  : kErrorDesc_ActivationFailed;
}
}  // namespace

void GFontActivationManager::BroadcastChanges(const std::vector<TUInt32>& ids,
                                              const std::vector<EActivationMode>& modes)
{
    if (!m_bBroadcastProgress || ids.empty())
        return;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GBroadcastHelpers::BroadcastActivationChange(ids, modes));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GBroadcastHelpers::BroadcastStaticSetsActivationChange(ids));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(ids));
}

TUInt32 GFontActivationManager::BroadcastActivationChangeOnly(const std::vector<TUInt32>& ids,
                                                              const std::vector<EActivationMode>& modes)
{
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, GBroadcastHelpers::BroadcastActivationChange(ids, modes));
    return 0;
}

TUInt32 GFontActivationManager::ReportFaceProgress(TUInt32 fontID, EActivationMode mode, GTaskThread* thread,
                                                   TUInt32 count, TUInt32 index)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GBroadcastHelpers::FontActivationChangeProgress(fontID, mode, thread, count, index));
    return 0;
}

void GFontActivationManager::ReportFaceError(TUInt32 code, TUInt32 fontID)
{
    if (!m_bBroadcastProgress)
        return;
    GBroadcastHelpers::NotifyTaskThreadError(code, FaceErrorDescription(code, fontID), fontID,
                                             GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id());
}

void GFontActivationManager::ReportGroupFaceError(SActivationRun& run, TUInt32 code, TUInt32 fontID)
{
    if (!m_bBroadcastProgress)
        return;
    // The task the error belongs to, as ReportFaceError would find it here.
    GTaskThread* thread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    // A lost error notice fails nothing; the helper logs it.
    (void)PostGroupNotice(run,
                          [thread, code, fontID]
                          {
                              (void)GBroadcastHelpers::NotifyTaskError(
                                  thread, code, FaceErrorDescription(code, fontID), fontID,
                                  GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id());
                              return TUInt32(0);
                          });
}
