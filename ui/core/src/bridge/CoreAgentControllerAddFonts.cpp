// The commands of CoreAgentController that bring fonts into a library: font
// files and folders through the agent's analysis, catalogued fonts into
// another library, and the checks and the warning that guard temporary and
// in-place fonts going into a cloud library.

#include "CoreAgentController.h"

#include "AddFontOperation.h"
#include "AddFontsToSetsOperation.h"
#include "CoreErrorCodes.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraDataFacade.h"
#include "IDialogSuppression.h"
#include "LibraryProxies.h"
#include "MoveInPlaceFontsToVaultOperation.h"
#include "OperationQueue.h"
#include "OrchidraFacadeWrapper.h"

// Carries requests to add fonts from the user's choice to an agent task. File requests are packed
// into a dictionary under these keys, taken off the main thread and unpacked again by
// AddFontFilesNow, so both ends must use the same keys and value types. Adding or copying into a
// cloud library is preceded by a read for temporary fonts and, if there are some, by a question to
// the user; the handed-on form reads on the queue and asks on the main thread. Operations are
// created with their proxy before the facade call and queued after it succeeds.
const char* const CoreAgentController::kFilesKey = "kFilesKey";
const char* const CoreAgentController::kWorkgroupKey = "kWorkgroupKey";
const char* const CoreAgentController::kSetKey = "kSetKey";
const char* const CoreAgentController::kAddLocationKey = "kAddLocationKey";
const char* const CoreAgentController::kAddCorruptKey = "kAddCorruptKey";
const char* const CoreAgentController::kCreateTopLevelSetsKey = "kCreateTopLevelSetsKey";

namespace
{
// Identifies the cloud warning to the dialog suppression. Changing the text would cut the warning
// off from choices stored under it.
const char* const kShareLibraryWithTempAndInPlaceFonts = "kShareLibraryWithTempAndInPlaceFonts";
const TSInt32 kAddFontLocation_Temporary = 1;

// For commands that return no error to their caller and so must show it themselves.
void ShowError(TUInt32 code)
{
    (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(OrchidraErrors::createCoreAgentErrorWithCode(code));
}

// The code is returned and the answer written through the reference, so a failed read can be told
// apart from a plain no.
typedef std::function<TUInt32(GOrchidraDataFacade&, bool&)> FFlagRead;

// A direct read of the data facade, without the agent-not-running rule.
TUInt32 ReadFlag(const std::shared_ptr<OrchidraFacadeWrapper>& wrapper, const FFlagRead& read, bool& answer)
{
    // Cleared first, so the answer is defined even when the read never takes place.
    answer = false;
    return wrapper && wrapper->data ? read(*wrapper->data, answer) : CoreErrorCodes::kNullPointer;
}

// The same, its failure shown and answering NO.
bool ReadCheck(const std::shared_ptr<OrchidraFacadeWrapper>& wrapper, const FFlagRead& read)
{
    bool answer = false;
    const TUInt32 code = ReadFlag(wrapper, read, answer);
    // Callers see false both for a real no and for a failed read; in the second case the alert has
    // already been raised. Where the failure must reach a command's error instead, ReadFlag is
    // used directly.
    if (code != 0)
    {
        ShowError(code);
        return false;
    }
    return answer;
}

// Whether any of the sets holds a temporary or in-place font.
FFlagRead SetsHoldTemporaryFonts(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    // The ids are collected now and copied into the returned function, which can then run later on
    // a queue without holding the proxies. Null sets are skipped.
    std::vector<TUInt32> setIDs;
    for (const std::shared_ptr<SetProxy>& set : sets)
        if (set)
            setIDs.push_back(set->coreAgentID());
    return [setIDs](GOrchidraDataFacade& data, bool& answer)
    { return data.GetDoSetsContainTemporaryFonts(setIDs, answer); };
}
}  // namespace

void CoreAgentController::addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID,
                                       std::optional<TUInt32> setID, TSInt32 location, bool addCorrupt,
                                       bool createTopLevelSets)
{
    GDictionaryPtr options = GDictionary::Make();
    std::vector<GDictValue> files;
    for (const std::string& path : paths)
        files.push_back(GDictValue::String(path));
    options->Set(kFilesKey, GDictValue::Array(std::move(files)));
    options->Set(kWorkgroupKey, GDictValue::UInt32(workgroupID));
    // The key is left out when there is no set, because AddFontFilesNow goes by its presence and
    // not by its value.
    if (setID)
        options->Set(kSetKey, GDictValue::UInt32(*setID));
    options->Set(kAddLocationKey, GDictValue::Int32(location));
    options->Set(kAddCorruptKey, GDictValue::Bool(addCorrupt));
    options->Set(kCreateTopLevelSetsKey, GDictValue::Bool(createTopLevelSets));
    addFontFiles(options);
}

void CoreAgentController::addFontFiles(const GDictionaryPtr& options)
{
    // Nothing is returned to the caller: AddFontFilesNow shows a failure itself.
    RunOffTheMainThread([this, options] { AddFontFilesNow(options); });
}

void CoreAgentController::AddFontFilesNow(const GDictionaryPtr& options)
{
    auto adding = std::make_shared<AddFontOperation>();
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    // Fills in the proxy through the reference, so it must come before the facade call that sends
    // it. From here there are two handles: adding receives the details, operation is what gets
    // queued.
    const TOperationPtr operation = MakeTaskOperation(adding, true, proxy);

    // Missing options act like an empty dictionary. The empty one is a named local so that the
    // reference below stays valid to the end of the method.
    const GDictionary empty;
    const GDictionary& given = options ? *options : empty;
    std::vector<GFileSystemSpec> files;
    // A missing key, a value that is no array and entries that are no strings are skipped without
    // an error. The list may thus end up empty, and the request is still sent.
    if (const GDictValue* paths = given.Get(kFilesKey))
        if (const std::vector<GDictValue>* list = paths->GetArray())
            for (const GDictValue& path : *list)
                if (const std::string* text = path.GetString())
                    files.emplace_back(*text);
    const TUInt32 workgroupID = given.GetUInt32(kWorkgroupKey);
    std::optional<TUInt32> setID;
    // Tested with Contains so that an absent set stays absent instead of turning into an id the
    // user never chose.
    if (given.Contains(kSetKey))
        setID = given.GetUInt32(kSetKey);
    const GDictValue* locationValue = given.Get(kAddLocationKey);
    // Without the key the location is 0.
    const TSInt32 location = locationValue != nullptr ? static_cast<TSInt32>(locationValue->GetInt64()) : 0;
    const bool addCorrupt = given.GetBool(kAddCorruptKey);
    const bool createTopLevelSets = given.GetBool(kCreateTopLevelSetsKey);

    // The operation learns its target before the request is sent, so it has these values by the
    // time the agent can report on the task.
    adding->setWorkgroupIDToAddFontsTo(workgroupID);
    adding->setSetIDToAddFontsTo(setID);
    adding->setAddFontLocation(location);
    // The facade takes a list of sets; here it holds one id or none.
    std::vector<TUInt32> setIDs;
    if (setID)
        setIDs.push_back(*setID);

    const TUInt32 code = withFontManagerFacade(
        [&](GFontManagerFacade& font)
        {
            return font.AddFontFiles(files, proxy, setIDs, workgroupID, static_cast<EAddFontLocation>(location),
                                     addCorrupt, createTopLevelSets);
        });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(operation);
    else
        ShowError(code);
    // Counted for requests with location 1 whether or not the agent took the task.
    if (location == kAddFontLocation_Temporary)
        incrementNumTempFontsInvocations();
}

bool CoreAgentController::addFontIds(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error)
{
    // A refused check returns true and leaves the error alone, so the caller does not take it for
    // a failure. True therefore does not prove that the fonts were sent.
    if (!mayAddFontIdsInto(fontIDs, workgroupID))
        return true;
    return sendFontIdsToWorkgroup(fontIDs, workgroupID, error);
}

// Sends without any check, for callers that have settled the question about temporary fonts
// beforehand.
bool CoreAgentController::sendFontIdsToWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID,
                                                 TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<AddFontsToSetsOperation>(), true, proxy);
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data)
                                        { return data.AddFontsToWorkgroup(fontIDs, workgroupID, proxy); });
    return FinishTaskCommand(code, operation, error);
}

bool CoreAgentController::askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 workgroupType)
{
    // Type 10 selects one pair of texts and any other type the second pair; the question and its
    // answers are the same.
    const bool vellumix = workgroupType == 10;
    SAlert alert;
    alert.messageText =
        GLocalizedStrings::Get("InPlaceFontsWillBeAddedToTheVault") + "\n\n" +
        GLocalizedStrings::Get(vellumix ? "TempFontsWillBeIgnoredVellumix" : "TempFontsWillBeIgnoredCohortia");
    alert.informativeText =
        GLocalizedStrings::Get(vellumix ? "RemoveAndReAddTempFontsVellumix" : "RemoveAndReAddTempFontsCohortia");
    alert.buttons = {GLocalizedStrings::Get("Continue"), GLocalizedStrings::Get("Cancel")};
    // Waits for the answer. Only the default return counts as going on; anything else is taken as
    // Cancel.
    return GDialogSuppression::Get()->RunSuppressionAlertModal(alert, kShareLibraryWithTempAndInPlaceFonts) ==
           IDialogSuppression::kModalDefaultReturn;
}

bool CoreAgentController::tempFontsAreGoingIntoFontServerWorkgroup(const std::vector<TUInt32>& fontIDs,
                                                                   TUInt32 workgroupID)
{
    // The type is tested first, so a library outside the cloud costs no read of the fonts.
    if (!IsCloudWorkgroupType(WorkgroupTypeOf(workgroupID)))
        return false;
    return ReadCheck(facadeWrapper(), [&](GOrchidraDataFacade& data, bool& answer)
                     { return data.GetAreAnyFontsTemporaryFonts(fontIDs, answer); });
}

bool CoreAgentController::workgroupContainsTempFonts(std::optional<TUInt32> workgroupID)
{
    if (!workgroupID)
        return false;
    return ReadCheck(facadeWrapper(), [&](GOrchidraDataFacade& data, bool& answer)
                     { return data.GetDoesWorkgroupContainTemporaryFonts(*workgroupID, answer); });
}

bool CoreAgentController::setsContainTempFonts(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    // No sets means no read. A list of null sets alone gets past this and is read with an empty id
    // list.
    if (sets.empty())
        return false;
    return ReadCheck(facadeWrapper(), SetsHoldTemporaryFonts(sets));
}

void CoreAgentController::handOnAddOfFontIdsInto(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID,
                                                 FCommand send, const std::string& name)
{
    const TSInt32 type = WorkgroupTypeOf(workgroupID);
    if (!IsCloudWorkgroupType(type))
    {
        handOnCommand(std::move(send), true, name);
        return;
    }
    // The check runs later on the queue, so it holds its own copy of the ids. It uses ReadFlag,
    // since a failure there must become the command's error and not a separate alert.
    HandOnIntoCloud(
        type,
        [this, fontIDs](bool& warn)
        {
            return ReadFlag(
                facadeWrapper(),
                [&](GOrchidraDataFacade& data, bool& answer)
                { return data.GetAreAnyFontsTemporaryFonts(fontIDs, answer); },
                warn);
        },
        std::move(send), name);
}

void CoreAgentController::handOnCopyOfSetsInto(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID,
                                               FCommand send, const std::string& name)
{
    const TSInt32 type = WorkgroupTypeOf(workgroupID);
    // With no sets there is nothing to warn about, so the command goes on directly, as for a
    // library outside the cloud.
    if (!IsCloudWorkgroupType(type) || sets.empty())
    {
        handOnCommand(std::move(send), true, name);
        return;
    }
    HandOnIntoCloud(
        type, [this, read = SetsHoldTemporaryFonts(sets)](bool& warn) { return ReadFlag(facadeWrapper(), read, warn); },
        std::move(send), name);
}

// Does the job in up to two rounds. The first reads the flag: a failure is reported like any
// refusal, and without temporary fonts the send follows at once in the same round. With temporary
// fonts the user is asked, and Continue hands on the send alone as a second command, so the
// question is not asked twice.
void CoreAgentController::HandOnIntoCloud(TSInt32 workgroupType, FCloudCheck check, FCommand send,
                                          const std::string& name)
{
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    handOnCommand(
        [weak, workgroupType, check, send, name](TError* error)
        {
            bool warn = false;
            if (const TUInt32 code = check(warn); code != 0)
            {
                SetError(error, code);
                return false;
            }
            if (!warn)
                return send(error);
            // The warning is the window's: asked there, and the command
            // handed on once more when the user goes on.
            const auto ask = [weak, workgroupType, send, name]
            {
                const std::shared_ptr<CoreAgentController> self = weak.lock();
                if (self && self->askContinueForInPlaceAndTempFontUsageInTheCloud(workgroupType))
                    self->handOnCommand(send, true, name);
            };
            // Returning true ends the first round quietly while the question is still open; false
            // with no error would be read as declined. On Cancel nothing more happens.
            OnTheMainThread(ask);
            return true;
        },
        true, name);
}

bool CoreAgentController::workgroupContainsInPlaceFonts(TUInt32 workgroupID)
{
    return ReadCheck(facadeWrapper(), [&](GOrchidraDataFacade& data, bool& answer)
                     { return data.WorkgroupContainsLeftInPlaceFonts(workgroupID, answer); });
}

void CoreAgentController::moveInPlaceFontsIntoVault(TUInt32 workgroupID)
{
    // Sends on the calling thread and shows a refusal itself, as there is no result to return.
    TError error;
    if (!SendMoveInPlaceFontsIntoVault(workgroupID, &error))
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
}

bool CoreAgentController::SendMoveInPlaceFontsIntoVault(TUInt32 workgroupID, TError* error)
{
    auto move = std::make_shared<MoveInPlaceFontsToVaultOperation>();
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(move, false, proxy);
    // The operation is told its library before the request goes out, in the same order as when
    // adding files.
    move->setWorkgroupID(workgroupID);
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data)
                                        { return data.MoveLeftInPlaceFontsIntoTheVault(workgroupID, proxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(operation);
    // SetError receives the code in either case, after the operation has been queued for a zero
    // code.
    SetError(error, code);
    return code == 0;
}
