/*
 * Turns the agent's reports on an activation change into progress text, missing-font marks and one
 * conflict report. Each error is classified through a code table; conflicts are gathered in a list
 * while the task runs, and other unknown errors go to the base. At the finish the result is first
 * cleared of two harmless codes, then passed to the base. The finish step announces the end and,
 * if conflicts were gathered, queues the conflict window on the main thread in place of the base's
 * own processing.
 */
#include "FontActivationChangeOperation.h"

#include "CoreAgentUtils.h"
#include "FontProxies.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "IMainWindowContext.h"
#include "OperationResults.h"

const char* const FontActivationChangeOperation::kNotification_FontActivationChangeOperationDone =
    "Notification_FontActivationChangeOperationDone";
const char* const FontActivationChangeOperation::kNotifyFontConflictKey = "kNotifyFontConflict";
const char* const FontActivationChangeOperation::kFontActivationConflictOverrideKey = "kFontActivationConflictOverride";

namespace
{
// Named because it is used twice: as a conflict in the table below and as a final result that
// taskFinished turns into success.
const TUInt32 kCantChangeRequiredFontActivation = 0x0E004001;  // GFontActivationManager

// The agent codes this operation treats itself.
struct SCodeRow
{
    TUInt32 code;
    FontActivationChangeOperation::ECodeKind kind;
};
// A code listed here no longer reaches the base's error handling, so adding a row silences that
// error there. The assertion below has to be changed along with the rows.
constexpr SCodeRow kCodeRows[] = {
    {0x05004001, FontActivationChangeOperation::kCode_ConflictNotChanged},  // kCantActivateDueToNonSystemFontConflict
    {0x07004001, FontActivationChangeOperation::kCode_ConflictNotChanged},  // kCantActivateDueToSystemFontConflict
    {0x08004001, FontActivationChangeOperation::kCode_ConflictNotChanged},  // kCantDeActivateSystemFonts
    {0x10004001, FontActivationChangeOperation::kCode_ConflictNotChanged},  // kCantActivateWebFonts
    {kCantChangeRequiredFontActivation, FontActivationChangeOperation::kCode_ConflictNotChanged},
    {0x0F004001, FontActivationChangeOperation::kCode_ConflictActivatedOver},  // kActivatedOverConflict
    {OperationResults::kFontMissing, FontActivationChangeOperation::kCode_FontMissing},
};
static_assert(sizeof(kCodeRows) / sizeof(kCodeRows[0]) == 7, "six conflict codes and the missing font");

// Gives null for a null dictionary as well, so callers need one null test before they check the
// type.
const GDictValue* DataValue(const GDictionaryPtr& dictionary, const char* treeKey, const std::string& dataKey)
{
    return dictionary ? dictionary->GetAtKeyPath(CoreAgentUtils::buildKeyPath(treeKey, dataKey)) : nullptr;
}
}  // namespace

bool FontActivationChangeOperation::notifyFontConflict()
{
    return GUserDefaults::Standard().GetBool(kNotifyFontConflictKey, false);
}

bool FontActivationChangeOperation::fontActivationConflictOverride()
{
    return GUserDefaults::Standard().GetBool(kFontActivationConflictOverrideKey, true);
}

// Codes outside the table come back as kCode_Other, which taskErrorHappened hands to the base.
FontActivationChangeOperation::ECodeKind FontActivationChangeOperation::kindOfCode(TUInt32 code)
{
    for (const SCodeRow& row : kCodeRows)
        if (row.code == code)
            return row.kind;
    return kCode_Other;
}

std::shared_ptr<IOperationHost> FontActivationChangeOperation::Controller() const
{
    return orchidraTaskProxy() ? orchidraTaskProxy()->getCoreAgentController() : nullptr;
}

void FontActivationChangeOperation::taskStarted()
{
    Operation::taskStarted();
    setTitleString(GLocalizedStrings::Get("ProgressTitle_Preparing", CoreAgentUtils::kProgressStringsTable));
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void FontActivationChangeOperation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    Operation::taskContinuesUpdateValuesFromDictionary(values);
    const GDictValue* mode =
        DataValue(values, CoreAgentUtils::kProgressData,
                  GFontManagerConstants::GetNotificationDataKey_FontActivationChange_activationMode());
    // Mode 0 is the deactivating case; another mode, or none in this update, leaves the title as
    // it was.
    if (mode != nullptr && mode->IsNumber() && mode->GetUInt32() == 0)
        setTitleString(
            GLocalizedStrings::Get("ProgressTitle_DeactivatingFonts", CoreAgentUtils::kProgressStringsTable));
    const GDictValue* id = DataValue(values, CoreAgentUtils::kProgressData,
                                     GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id());
    // Not the proxy's delegate: the task's finish clears it on the link's
    // thread as soon as it arrives, while the progress it followed may still
    // wait here on a busy main thread, and that progress names its face too.
    if (id == nullptr || !id->IsNumber() || !orchidraTaskProxy())
        return;
    if (const std::shared_ptr<IOperationHost> controller = Controller())
    {
        const std::string name = controller->bestDisplayStringForFontID(id->GetUInt32());
        if (!name.empty())
            setMessageString(name);
    }
}

void FontActivationChangeOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    TUInt32 code = 0;
    // An error without a readable code counts as kCode_Other, like an unlisted one.
    const ECodeKind kind = OperationResults::ReadDataCode(error, code) ? kindOfCode(code) : kCode_Other;
    const GDictValue* id = DataValue(error, CoreAgentUtils::kErrorCodeDataDictKey,
                                     GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id());
    switch (kind)
    {
        case kCode_ConflictNotChanged:
        case kCode_ConflictActivatedOver:
            // The preference is read anew for each conflict, so a change during the task affects
            // later conflicts only. When it is off the conflict is dropped without a trace, and
            // the base is not told of it either way.
            if (notifyFontConflict())
            {
                mHasConflicts = true;
                // A conflict without a numeric id is still recorded, under font id 0. For example,
                // 0x0F004001 for font 12 is stored as {12, false}, and 0x05004001 for the same
                // font as {12, true}.
                mConflictsArray.push_back(
                    {id != nullptr && id->IsNumber() ? id->GetUInt32() : 0u, kind == kCode_ConflictNotChanged});
            }
            return;
        case kCode_FontMissing:
            if (id != nullptr && id->IsNumber())
                if (const std::shared_ptr<IOperationHost> controller = Controller())
                    handleMissingFont(controller->getFontProxyFromFontID(id->GetUInt32()));
            return;
        case kCode_Other:
            Operation::taskErrorHappened(error);
            return;
    }
}

void FontActivationChangeOperation::taskFinished(const GDictionaryPtr& error)
{
    // Keeps the operation alive until the base finish has returned.
    const TOperationPtr self = shared_from_this();
    GDictionaryPtr result = error;
    TUInt32 code = 0;
    if (result && OperationResults::ReadDataCode(result, code) &&
        (code == OperationResults::kFontMissing || code == kCantChangeRequiredFontActivation))
    {
        // Neither is the task's failure: report the result as success.
        result = std::make_shared<GDictionary>(*error);
        // The change is made on a copy, since the caller's dictionary is shared. Both steps are
        // needed: the data dictionary holds the agent code tested above, and the module error code
        // is the separate top-level value. A final 0x0E004001 thus reaches the base with no data
        // dictionary and error code 0.
        result->Remove(CoreAgentUtils::kErrorCodeDataDictKey);
        result->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(0));
    }
    Operation::taskFinished(result);
}

void FontActivationChangeOperation::taskFinishedProcessValuesFromDictionary(const GDictionaryPtr& error)
{
    GNotification done;
    done.name = kNotification_FontActivationChangeOperationDone;
    // Posted with neither sender nor object, and before the conflicts are looked at, so it goes
    // out whether or not there were any.
    GNotificationCenter::Default().Post(done);
    if (!mHasConflicts)
    {
        Operation::taskFinishedProcessValuesFromDictionary(error);
        return;
    }
    // The window opens once this finish has completed; the result itself
    // is not checked then.
    const std::vector<SConflict> conflicts = mConflictsArray;
    // The queued call owns both the operation and a copy of the list, so it depends on neither the
    // task's owner nor later changes to the member. Without a main thread object nothing is queued
    // and no window appears.
    const TOperationPtr self = shared_from_this();
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        (void)mainThread->Post(
            [self, conflicts]
            { std::static_pointer_cast<FontActivationChangeOperation>(self)->reportFontConflictErrors(conflicts); });
}

// Does nothing when the controller or the main window context is gone by the time the queued call
// runs. The conflicts {12, true}, {7, false}, {9, true} are shown as 12, 9 not activated and 7
// activated over its conflict.
void FontActivationChangeOperation::reportFontConflictErrors(const std::vector<SConflict>& conflicts)
{
    if (!Controller())
        return;
    const std::shared_ptr<IMainWindowContext> window = GMainWindowContext::Get();
    if (!window)
        return;
    std::vector<TUInt32> notActivated;
    std::vector<TUInt32> activatedOverConflict;
    for (const SConflict& conflict : conflicts)
        (conflict.failedToActivate ? notActivated : activatedOverConflict).push_back(conflict.fontID);
    window->showCantActivateWindowWithConflicts(notActivated, activatedOverConflict);
}

std::string FontActivationChangeOperation::convertArrayOfIDsIntoCommaSeparatedString(
    const std::vector<TUInt32>& fontIDs)
{
    std::string text;
    const std::shared_ptr<IOperationHost> controller = Controller();
    if (!controller)
        return text;
    for (const TUInt32 fontID : fontIDs)
    {
        const std::shared_ptr<FontProxy> font = controller->getFontProxyFromFontID(fontID);
        if (!font)
            continue;
        // The separator depends on the text so far, not on the index, so a skipped first font
        // leaves no leading comma. Without a controller the result is empty.
        if (!text.empty())
            text += ", ";
        text += font->getBestDisplayName();
    }
    return text;
}
