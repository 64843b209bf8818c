// What the activation manager tells clients: activation-change broadcasts,
// and the progress and per-face errors of the running task.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GTaskThread.h"

namespace
{
const char* const kLogId = "Font Activator";
}  // namespace

void GFontActivationManager::BroadcastChanges(const std::vector<TUInt32>& ids,
                                              const std::vector<EActivationMode>& modes)
{
    if (!m_bBroadcastProgress || ids.empty())
        return;
    (void)modes;
}

TUInt32 GFontActivationManager::ReportFaceProgress(TUInt32 fontID, EActivationMode mode, GTaskThread* thread,
                                                   TUInt32 count, TUInt32 index)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, thread, CoreErrorCodes::kNullPointer);
    (void)fontID;
    (void)mode;
    (void)count;
    (void)index;
    return 0;
}

void GFontActivationManager::ReportFaceError(TUInt32 code, TUInt32 fontID)
{
    if (!m_bBroadcastProgress)
        return;
    (void)code;
    (void)fontID;
}
