#include "AddFontOperation.h"

#include "CoreAgentUtils.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "OperationResults.h"

const char* const AddFontOperation::kNotification_FontAddingDone = "Notification_FontAddingDone";
const char* const AddFontOperation::kNotification_FontAddErrorDidOccur = "Notification_FontAddErrorDidOccur";
const char* const AddFontOperation::kNotification_CorruptFonts = "Notification_CorruptFonts";
const char* const AddFontOperation::kNotification_AddedFontIDs = "Notification_AddedFontIDs";
const char* const AddFontOperation::kNotification_TheWorkgroupID = "Notification_TheWorkgroupID";
const char* const AddFontOperation::kNotification_AddFontLocation = "Notification_AddFontLocation";
const char* const AddFontOperation::kNotification_TheSetID = "Notification_TheSetID";
const char* const AddFontOperation::kOriginalFontKey = "OriginalFont";
const char* const AddFontOperation::kPostscriptNameKey = "postscript_name";
const char* const AddFontOperation::kReasonKey = "reason";

void AddFontOperation::taskStarted()
{
    Operation::taskStarted();
    mCorruptFonts.clear();
    mFontIdsAdded.clear();
    mErrorDidOccur = false;
    setTitleString(GLocalizedStrings::Get("ProgressTitle_Preparing", CoreAgentUtils::kProgressStringsTable));
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void AddFontOperation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    Operation::taskContinuesUpdateValuesFromDictionary(values);
    if (!values)
        return;
    const GDictValue* file =
        values->GetAtKeyPath(CoreAgentUtils::buildKeyPath(CoreAgentUtils::kProgressData, kOriginalFontKey));
    if (file != nullptr && file->GetString() != nullptr)
        setMessageString(*file->GetString());
}

void AddFontOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    const TUInt32 code = error ? error->GetUInt32(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey) : 0;
    const bool corrupt = OperationResults::IsCorruptFontCode(code);
    if (corrupt || code == OperationResults::kPrinterFileMissing)
    {
        const GDictValue* dataValue = error->Get(CoreAgentUtils::kErrorCodeDataDictKey);
        const GDictionaryPtr data = dataValue != nullptr ? dataValue->GetDictionary() : nullptr;
        const std::string path = data ? data->GetString(kOriginalFontKey) : std::string();
        std::string name = data ? data->GetString(kPostscriptNameKey) : std::string();
        if (name.empty())
            name = GLocalizedStrings::Get("PostscriptNameUnavailableStr");
        GDictionaryPtr record = GDictionary::Make();
        record->Set(kOriginalFontKey, GDictValue::String(path));
        record->Set(kPostscriptNameKey, GDictValue::String(name));
        record->Set(kReasonKey,
                    GDictValue::String(GLocalizedStrings::Get(corrupt ? "CorruptFont" : "MissingPrinterFile")));
        mCorruptFonts.push_back(record);
        mErrorDidOccur = true;
        return;
    }
    if (code == OperationResults::kNotAFontFile || code == OperationResults::kFileNotFound)
        return;
    Operation::taskErrorHappened(error);
}

void AddFontOperation::taskFinished(const GDictionaryPtr& error)
{
    // Kept alive for the announcement after the queue let it go.
    const TOperationPtr self = shared_from_this();
    Operation::taskFinished(error);
    OperationResults::AppendResultFontIDs(error, mFontIdsAdded);

    GNotification done;
    done.name = kNotification_FontAddingDone;
    done.sender = this;
    done.object = self;
    done.userInfo = GDictionary::Make();
    done.userInfo->Set(kNotification_FontAddErrorDidOccur, GDictValue::Bool(mErrorDidOccur));
    std::vector<GDictValue> records;
    for (const GDictionaryPtr& record : mCorruptFonts)
        records.push_back(GDictValue::Dictionary(record));
    done.userInfo->Set(kNotification_CorruptFonts, GDictValue::Array(std::move(records)));
    std::vector<GDictValue> ids;
    for (TUInt32 id : mFontIdsAdded)
        ids.push_back(GDictValue::UInt32(id));
    done.userInfo->Set(kNotification_AddedFontIDs, GDictValue::Array(std::move(ids)));
    done.userInfo->Set(kNotification_TheWorkgroupID, GDictValue::UInt32(mWorkgroupIDToAddFontsTo));
    done.userInfo->Set(kNotification_AddFontLocation, GDictValue::Int32(mAddFontLocation));
    if (mSetIDToAddFontsTo)
        done.userInfo->Set(kNotification_TheSetID, GDictValue::UInt32(*mSetIDToAddFontsTo));
    GNotificationCenter::Default().Post(done);
    mErrorDidOccur = false;
}
