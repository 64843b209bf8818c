/*
 * Writes activation events as XML entries keyed by font id and counts the failures among them for
 * the command to read later. Progress and error events share WriteEntry, which finds the id in the
 * record and tells its caller whether there was one. The finished handler closes the frame, keeps
 * the description and signals last, so the counts and the text are settled once the wait returns.
 */
#include "GQuilloFontActivationTaskProxy.h"

#include <ostream>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFontManagerConstants.h"
#include "GKVTree.h"

void GQuilloFontActivationTaskProxy::HandleTaskStarted()
{
    OpenFrame();
}

void GQuilloFontActivationTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    // A face's progress: it was activated or deactivated.
    (void)WriteEntry(progressInfo, 6,
                     "ERROR: Task GQuilloFontActivationTaskProxy::HandleProgressNotification: progressInfo did not "
                     "contain font ID.");
}

void GQuilloFontActivationTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    // The agent tells a face activated over the system's own copy as an
    // error entry too: a note, the face is active.
    static const TUInt32 kActivatedOverConflict =
        GetErrorCodeForName("GFontActivationManager::kActivatedOverConflict");
    unsigned int code = 0;
    const bool hasCode = errorInfo.GetErrorDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, code) == 0;
    // WriteEntry stands first in the condition because it does the printing: a conflict note gets
    // its entry too, and is then kept out of the failure count.
    if (WriteEntry(errorInfo, 4,
                   "ERROR: GQuilloFontActivationTaskProxy::HandleError: errorInfo did not contain font ID.") &&
        !(hasCode && code == kActivatedOverConflict))
    {
        ++mFaceErrors;
        RecordFailedItem(errorInfo);
    }
    // Tested apart from the condition above, so an unknown id counts even when the record carries
    // no font id to print.
    if (hasCode && code == CoreErrorCodes::kNotFound)
        ++mUnknownFaces;
}

void GQuilloFontActivationTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    CloseFrame(errorInfo, 3);
    (void)errorInfo.GetErrorDescription(mFinishedDescription);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Quillo", mFinished.Signal());
}

bool GQuilloFontActivationTaskProxy::WriteEntry(const GKVTree& record, short recordLevel, const char* missingIdLine)
{
    unsigned int fontID = 0;
    // The id sits one level down, in the tree under "data". A record without that tree leaves the
    // pointer empty, and the event takes the missing-id path.
    const GValue* dataValue = record.GetValuePtrForKey("data");
    GValue::TreePtr data;
    if (dataValue != nullptr)
        (void)dataValue->GetKVTreeValuePtr(data, 0);
    const GValue* idValue =
        data ? data->GetValuePtrForKey(GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id())
             : nullptr;
    if (idValue == nullptr || idValue->GetULongValue(fontID, 0) != 0)
    {
        // This path skips WriteEntryOpening, which would open the frame, so it is opened here for
        // an event that comes first.
        OpenFrame();
        WriteLine(0, missingIdLine);
        return false;
    }
    // The key is the font id and not a counter, so two events about one face give two entries with
    // the same key.
    WriteEntryOpening(std::to_string(fontID));
    WriteLine(5, "<value type=\"kvtree\" size=\"1\">");
    WriteTree(record, recordLevel);
    WriteLine(5, "</value>");
    WriteLine(4, "</kv>");
    return true;
}
