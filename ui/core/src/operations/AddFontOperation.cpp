/*
 * Gathers the outcome of a font-adding task and announces it when the task ends. Errors whose code
 * stands in a table of file problems become records in mCorruptFonts, while others go to the base
 * class. taskFinished reads the added and held face ids from the final dictionary and posts them
 * with the records and the destination in one notification. The text functions work on such a
 * report, the notification's userInfo, and need no operation object. taskStarted empties what an
 * earlier run gathered.
 */
#include "AddFontOperation.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "CoreAgentUtils.h"
#include "GErrorCodeTable.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "OperationResults.h"

const char* const AddFontOperation::kNotification_FontAddingDone = "Notification_FontAddingDone";
// From here to kNotification_TheSetID the names are userInfo keys of the FontAddingDone
// notification, in spite of their prefix. The four after that are keys of the single file records;
// the first two are also read from the agent's data.
const char* const AddFontOperation::kNotification_FontAddErrorDidOccur = "Notification_FontAddErrorDidOccur";
const char* const AddFontOperation::kNotification_CorruptFonts = "Notification_CorruptFonts";
const char* const AddFontOperation::kNotification_AddedFontIDs = "Notification_AddedFontIDs";
const char* const AddFontOperation::kNotification_HeldFontIDs = "Notification_HeldFontIDs";
const char* const AddFontOperation::kNotification_TheWorkgroupID = "Notification_TheWorkgroupID";
const char* const AddFontOperation::kNotification_AddFontLocation = "Notification_AddFontLocation";
const char* const AddFontOperation::kNotification_TheSetID = "Notification_TheSetID";
const char* const AddFontOperation::kOriginalFontKey = "OriginalFont";
const char* const AddFontOperation::kPostscriptNameKey = "postscript_name";
const char* const AddFontOperation::kReasonKey = "reason";
const char* const AddFontOperation::kCanAddInPlaceKey = "canAddInPlace";

namespace
{
// What the user is told of each file the agent did not add: the reason's
// text, and whether adding the file where it lies can still take it. A
// damaged file the agent read no face from has nothing to add.
struct SFileProblem
{
    TUInt32 code;
    const char* reasonKey;
    // Necessary but not sufficient: taskErrorHappened also asks for a face name.
    bool canAddInPlace;
};
// The table decides what counts as a file problem: a code without a row takes the base class's
// way. The three damage codes share one text and are the only rows that allow adding in place.
const SFileProblem kFileProblems[] = {
    {OperationResults::kCorruptCantRepair, "CorruptFont", true},
    {OperationResults::kRepairFailed, "CorruptFont", true},
    {OperationResults::kCorrupt, "CorruptFont", true},
    {OperationResults::kPrinterFileMissing, "MissingPrinterFile", false},
    {OperationResults::kNotAFontFile, "NotAFontFile", false},
    {OperationResults::kFileNotFound, "FileNoLongerThere", false},
    {FM_REGISTERED_ERROR_CODE(GFileSystem, kFileIsLocked), "FileNotReadable", false},
    {FM_REGISTERED_ERROR_CODE(GFileSystem, kInvalidCharacterForFileSystemRepresentation), "PathNotRepresentable",
     false},
};

// A summary names this many files at most; a folder of thousands of text
// files would otherwise fill the window.
constexpr size_t kMaxFilesNamed = 20;

// The agent's add reply lists there the faces the library held before.
const char* const kHeldFontIDsReplyKey = "heldFontIDs";

// The distinct ids of a report's list.
std::set<TUInt32> IDsOf(const GDictionaryPtr& report, const char* key)
{
    // A missing report, key or list gives an empty set, and entries that are not numbers are
    // skipped. The list 7, 7, 9 gives 7 and 9.
    std::set<TUInt32> ids;
    const GDictValue* value = report ? report->Get(key) : nullptr;
    if (const std::vector<GDictValue>* list = value != nullptr ? value->GetArray() : nullptr)
        for (const GDictValue& id : *list)
            if (id.IsNumber())
                ids.insert(id.GetUInt32());
    return ids;
}

// The sentence for a count: the key of none (when given), of one, or the
// format whose %1 is the number.
std::string CountText(size_t count, const char* none, const char* one, const char* format)
{
    // With a null none key a count of 0 would fall through to the format, so a caller passing null
    // must ask only for counts from 1, as addedText does for held fonts.
    if (count == 0 && none != nullptr)
        return GLocalizedStrings::Get(none);
    if (count == 1)
        return GLocalizedStrings::Get(one);
    // Only the first %1 is replaced, and a format without one comes back unchanged. With a count
    // of 3, a format "%1 fonts" gives "3 fonts".
    std::string text = GLocalizedStrings::Get(format);
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

const SFileProblem* FileProblemFor(TUInt32 code)
{
    // A null result is what sends taskErrorHappened to the base class.
    const auto found = std::find_if(std::begin(kFileProblems), std::end(kFileProblems),
                                    [code](const SFileProblem& problem) { return problem.code == code; });
    return found != std::end(kFileProblems) ? found : nullptr;
}
}  // namespace

std::string AddFontOperation::addedText(const GDictionaryPtr& report)
{
    // A face reached through two files is one font; one the library held
    // already was not added.
    std::set<TUInt32> added = IDsOf(report, kNotification_AddedFontIDs);
    const std::set<TUInt32> held = IDsOf(report, kNotification_HeldFontIDs);
    // With added ids 1, 2, 3 and held id 3, the text speaks of two fonts added and one held.
    for (const TUInt32 id : held)
        added.erase(id);
    std::string text = CountText(added.size(), "FontsAddedNone", "FontsAddedOne", "FontsAddedFormat");
    if (!held.empty())
        text += " " + CountText(held.size(), nullptr, "FontsHeldOne", "FontsHeldFormat");
    return text;
}

std::string AddFontOperation::refusedText(const GDictionaryPtr& report)
{
    // A missing report or list counts as 0 and gives the none sentence, not an empty string.
    const GDictValue* rows = report ? report->Get(kNotification_CorruptFonts) : nullptr;
    const std::vector<GDictValue>* records = rows != nullptr ? rows->GetArray() : nullptr;
    const size_t count = records != nullptr ? records->size() : 0;
    return CountText(count, "FilesRefusedNone", "FilesRefusedOne", "FilesRefusedFormat");
}

std::string AddFontOperation::notAddedText(const GDictionaryPtr& report)
{
    const GDictValue* rows = report ? report->Get(kNotification_CorruptFonts) : nullptr;
    const std::vector<GDictValue>* records = rows != nullptr ? rows->GetArray() : nullptr;
    // Empty when no file was refused, even if fonts were added; addedText alone words that case.
    if (records == nullptr || records->empty())
        return std::string();
    std::string text = addedText(report) + " " + refusedText(report);
    size_t named = 0;
    for (const GDictValue& row : *records)
    {
        const GDictionaryPtr record = row.GetDictionary();
        if (!record)
            continue;
        // The count is compared before it is raised: records 1 to 20 are named, and the 21st adds
        // an ellipsis and ends the loop. Exactly 20 records therefore show no ellipsis. Rows that
        // are no dictionary are not counted.
        if (named++ == kMaxFilesNamed)
        {
            text += "\n\u2026";
            break;
        }
        const std::string path = record->GetString(kOriginalFontKey);
        // Only the file name is shown: "/Fonts/a.otf" becomes "a.otf", and a path without a slash
        // is taken whole.
        const size_t slash = path.find_last_of('/');
        text += "\n" + (slash == std::string::npos ? path : path.substr(slash + 1)) + ": " +
                record->GetString(kReasonKey);
    }
    return text;
}

void AddFontOperation::taskStarted()
{
    Operation::taskStarted();
    // taskFinished clears only the error flag and leaves the lists filled, so they must be emptied
    // here or a second run would report the first one's files and ids again.
    mCorruptFonts.clear();
    mFontIdsAdded.clear();
    mFontIdsHeld.clear();
    mErrorDidOccur = false;
    setTitleString(GLocalizedStrings::Get("ProgressTitle_Preparing", CoreAgentUtils::kProgressStringsTable));
    // Observers such as the activity table reread the title on this notification.
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void AddFontOperation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    Operation::taskContinuesUpdateValuesFromDictionary(values);
    if (!values)
        return;
    // The name of the file in work lies inside the progress data, one level below the ordinary
    // values. Progress without it sets no message here.
    const GDictValue* file =
        values->GetAtKeyPath(CoreAgentUtils::buildKeyPath(CoreAgentUtils::kProgressData, kOriginalFontKey));
    if (file != nullptr && file->GetString() != nullptr)
        setMessageString(*file->GetString());
}

void AddFontOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    // A null error reads as code 0. Rows of kFileProblems must therefore have codes other than 0,
    // since a match leads on to code that dereferences the error.
    const TUInt32 code = error ? error->GetUInt32(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey) : 0;
    const SFileProblem* problem = FileProblemFor(code);
    if (problem == nullptr)
    {
        // This path leaves mErrorDidOccur alone, so the flag speaks of recorded file problems
        // only.
        Operation::taskErrorHappened(error);
        return;
    }
    const GDictValue* dataValue = error->Get(CoreAgentUtils::kErrorCodeDataDictKey);
    const GDictionaryPtr data = dataValue != nullptr ? dataValue->GetDictionary() : nullptr;
    // Without a data dictionary the path and face are empty, but the record is still made, so the
    // file is counted among the refused.
    const std::string path = data ? data->GetString(kOriginalFontKey) : std::string();
    const std::string face = data ? data->GetString(kPostscriptNameKey) : std::string();
    GDictionaryPtr record = GDictionary::Make();
    record->Set(kOriginalFontKey, GDictValue::String(path));
    record->Set(kPostscriptNameKey,
                GDictValue::String(face.empty() ? GLocalizedStrings::Get("PostscriptNameUnavailableStr") : face));
    record->Set(kReasonKey, GDictValue::String(GLocalizedStrings::Get(problem->reasonKey)));
    // Tests the name the agent sent, not the substitute text stored above. kCorrupt with a face
    // name gives true, kCorrupt without one gives false, and kNotAFontFile gives false either way.
    record->Set(kCanAddInPlaceKey, GDictValue::Bool(problem->canAddInPlace && !face.empty()));
    mCorruptFonts.push_back(record);
    mErrorDidOccur = true;
}

void AddFontOperation::taskFinished(const GDictionaryPtr& error)
{
    // Kept alive for the announcement after the queue let it go.
    const TOperationPtr self = shared_from_this();
    Operation::taskFinished(error);
    // Despite its name the parameter also carries the task's results. The added ids are read under
    // the helper's default key, the held ones under the agent's own.
    OperationResults::AppendResultFontIDs(error, mFontIdsAdded);
    OperationResults::AppendResultFontIDs(error, mFontIdsHeld, kHeldFontIDsReplyKey);

    GNotification done;
    done.name = kNotification_FontAddingDone;
    done.sender = this;
    // The sender is a plain address for matching; the object is a shared pointer through which a
    // handler can keep the operation.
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
    std::vector<GDictValue> held;
    for (TUInt32 id : mFontIdsHeld)
        held.push_back(GDictValue::UInt32(id));
    done.userInfo->Set(kNotification_HeldFontIDs, GDictValue::Array(std::move(held)));
    done.userInfo->Set(kNotification_TheWorkgroupID, GDictValue::UInt32(mWorkgroupIDToAddFontsTo));
    done.userInfo->Set(kNotification_AddFontLocation, GDictValue::Int32(mAddFontLocation));
    // The key is left out when the fonts were not meant for a set, so a receiver must test for it
    // and not rely on a special id.
    if (mSetIDToAddFontsTo)
        done.userInfo->Set(kNotification_TheSetID, GDictValue::UInt32(*mSetIDToAddFontsTo));
    GNotificationCenter::Default().Post(done);
    mErrorDidOccur = false;
}
