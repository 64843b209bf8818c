/*
 * Collects the ids of corrupt fonts from a finished check and broadcasts them. The list is emptied
 * when the task starts and filled from the finish dictionary, not from the errors reported along
 * the way. The base class handles the finish first, and the notification goes out after it.
 */
#include "CorruptFontsCheckOperation.h"

#include "GNotificationCenter.h"
#include "OperationResults.h"

const char* const CorruptFontsCheckOperation::kNotification_CorruptFontsCheckDone =
    "Notification_CorruptFontsCheckDone";
const char* const CorruptFontsCheckOperation::kNotification_CorruptFonts = "Notification_CorruptFonts";
const char* const CorruptFontsCheckOperation::kNotification_TheWorkgroupID = "Notification_TheWorkgroupID";

void CorruptFontsCheckOperation::taskStarted()
{
    Operation::taskStarted();
    mCorruptFonts.clear();
}

void CorruptFontsCheckOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    // A font whose files are missing is not this check's to report.
    TUInt32 code = 0;
    if (OperationResults::ReadDataCode(error, code) && code == OperationResults::kFontMissing)
        return;
    Operation::taskErrorHappened(error);
}

void CorruptFontsCheckOperation::taskFinished(const GDictionaryPtr& error)
{
    // Holding a reference here keeps the operation alive through the base finish and the post,
    // whoever else lets go of it meanwhile.
    const TOperationPtr self = shared_from_this();
    Operation::taskFinished(error);
    OperationResults::AppendResultFontIDs(error, mCorruptFonts);

    GNotification done;
    done.name = kNotification_CorruptFontsCheckDone;
    done.sender = this;
    done.object = self;
    done.userInfo = GDictionary::Make();
    std::vector<GDictValue> ids;
    // With no corrupt fonts the array is still set, just empty.
    for (TUInt32 id : mCorruptFonts)
        ids.push_back(GDictValue::UInt32(id));
    done.userInfo->Set(kNotification_CorruptFonts, GDictValue::Array(std::move(ids)));
    if (mWorkgroupID)
        done.userInfo->Set(kNotification_TheWorkgroupID, GDictValue::UInt32(*mWorkgroupID));
    GNotificationCenter::Default().Post(done);
}
