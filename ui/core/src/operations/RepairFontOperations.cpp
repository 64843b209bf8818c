/*
 * Handles the repair of one font or of many and decides which failures the user sees. Both
 * operations set a preparing title, turn progress reports that carry a font ID into a message, a
 * cache flush and a notification, and pass the final result through FinalResult(), which turns the
 * codes of IsRepairCode() into success. They differ in taskErrorHappened(): the single repair
 * shows a sheet for a mismatch or a duplicate, while the repair of all fonts shows the duplicate
 * sheet once and drops the other repair codes.
 */
#include "RepairFontOperations.h"

#include "CoreAgentUtils.h"
#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GNotificationCenter.h"
#include "IAlertPresenter.h"
#include "IMainWindowContext.h"
#include "OperationResults.h"

const char* const RepairFontOperation::kNotification_MissingFontRepaired = "Notification_MissingFontRepaired";

namespace
{
const TUInt32 kFontDoesNotMatch = FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kFontDoesNotMatch);
const TUInt32 kConstraintViolation = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kConstraintViolation);

// The codes a repair treats itself, and after which it counts as done.
bool IsRepairCode(TUInt32 code)
{
    return code == kFontDoesNotMatch || code == kConstraintViolation || code == CoreErrorCodes::kNotFound ||
           code == OperationResults::kNotAFontFile;
}

void TitlePreparing(Operation& operation)
{
    operation.setTitleString(GLocalizedStrings::Get("ProgressTitle_Preparing", CoreAgentUtils::kProgressStringsTable));
}

// A progress report naming a font that was just repaired.
void NoteRepairedFont(Operation& operation, const GDictionaryPtr& values)
{
    if (!values)
        return;
    const GDictValue* fontID = values->GetAtKeyPath(CoreAgentUtils::buildKeyPath(
        CoreAgentUtils::kProgressData, GFontManagerConstants::GetNotificationDataKey_FontFaceID()));
    // Without a numeric font ID or a task proxy there is no font to name, and the report ends with
    // what the base class did with it.
    if (fontID == nullptr || !fontID->IsNumber() || !operation.orchidraTaskProxy())
        return;
    const std::shared_ptr<IOperationHost> controller = operation.orchidraTaskProxy()->getCoreAgentController();
    if (!controller)
        return;
    operation.setMessageString(controller->bestDisplayStringForFontID(fontID->GetUInt32()));
    // The flush comes before the notification, which waits for idle time, so its receivers run
    // after the cached data for this font was dropped.
    controller->flushFontCache(fontID->GetUInt32());
    GNotification repaired;
    repaired.name = RepairFontOperation::kNotification_MissingFontRepaired;
    repaired.sender = &operation;
    repaired.object = operation.shared_from_this();
    GNotificationCenter::Default().PostWhenIdle(repaired);
}

void BeginSheet(const SAlert& alert, IAlertPresenter::FDone done)
{
    // Without a presenter nothing is shown and done is not called; without a main window context
    // the sheet gets a null parent.
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter)
        return;
    const std::shared_ptr<IMainWindowContext> context = GMainWindowContext::Get();
    presenter->BeginSheet(alert, context ? context->GetWindow() : nullptr, std::move(done));
}

void ShowFontDoesNotMatchSheet(const GDictionaryPtr& error)
{
    const GDictValue* fontID = error->GetAtKeyPath(CoreAgentUtils::buildKeyPath(
        CoreAgentUtils::kErrorCodeDataDictKey, GFontManagerConstants::GetNotificationDataKey_FontFaceID()));
    // An error that names no font gives 0. The lambda below captures the number by value, as the
    // error may be gone when the sheet ends.
    const TUInt32 id = fontID != nullptr && fontID->IsNumber() ? fontID->GetUInt32() : 0;
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get("FontDoesNotMatchAlertTitle");
    alert.informativeText = GLocalizedStrings::Get("FontDoesNotMatchAlertMessage");
    alert.buttons = {GLocalizedStrings::Get("LocateFontLabel"), GLocalizedStrings::Get("Cancel")};
    BeginSheet(alert,
               [id](int returnCode)
               {
                   // Looked up when the sheet ends rather than captured, since the main window
                   // context may have gone by then.
                   if (const std::shared_ptr<IMainWindowContext> context = GMainWindowContext::Get())
                       context->fontDoesNotMatchSheetDidEnd(id, returnCode);
               });
}

void ShowDuplicateFontSheet()
{
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get("DuplicateFontAlertTitle");
    alert.informativeText = GLocalizedStrings::Get("DuplicateFontAlertMessage");
    alert.buttons = {GLocalizedStrings::Get("OK")};
    BeginSheet(alert, nullptr);
}

// The result the base sees: one of the repair's own codes becomes success.
GDictionaryPtr FinalResult(const GDictionaryPtr& error)
{
    TUInt32 code = 0;
    if (!OperationResults::ReadDataCode(error, code) || !IsRepairCode(code))
        return error;
    // Works on a copy, so the caller's dictionary keeps its error. For example, kNotFound in the
    // data dictionary yields a result without that dictionary and with a module code of 0, while
    // an unlisted code is returned untouched above.
    auto result = std::make_shared<GDictionary>(*error);
    result->Remove(CoreAgentUtils::kErrorCodeDataDictKey);
    result->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(0));
    return result;
}
}  // namespace

void RepairFontOperation::taskStarted()
{
    Operation::taskStarted();
    TitlePreparing(*this);
    // Posted after the title is set, so that observers who read the operation find the new title.
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void RepairFontOperation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    Operation::taskContinuesUpdateValuesFromDictionary(values);
    NoteRepairedFont(*this, values);
}

void RepairFontOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    TUInt32 code = 0;
    const bool read = OperationResults::ReadDataCode(error, code);
    // Two codes have a sheet here. kNotFound and kNotAFontFile fall through to the base class,
    // although taskFinished() counts them as success too.
    if (read && code == kFontDoesNotMatch)
        ShowFontDoesNotMatchSheet(error);
    else if (read && code == kConstraintViolation)
        ShowDuplicateFontSheet();
    else
        Operation::taskErrorHappened(error);
}

void RepairFontOperation::taskFinished(const GDictionaryPtr& error)
{
    Operation::taskFinished(FinalResult(error));
}

void RepairAllFontsOperation::taskStarted()
{
    Operation::taskStarted();
    TitlePreparing(*this);
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void RepairAllFontsOperation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    Operation::taskContinuesUpdateValuesFromDictionary(values);
    NoteRepairedFont(*this, values);
}

void RepairAllFontsOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    TUInt32 code = 0;
    // Unreadable codes and codes that are not the repair's own go to the base class. A mismatch, a
    // missing item or a file that is no font passes silently, without the sheet a single repair
    // shows for a mismatch.
    if (!OperationResults::ReadDataCode(error, code) || !IsRepairCode(code))
    {
        Operation::taskErrorHappened(error);
        return;
    }
    // Several files of a folder may hit the same font: one sheet is enough.
    if (code == kConstraintViolation && !mHandledConstraintViolation)
    {
        // Set before the sheet is shown and not reset here: three files failing with
        // kConstraintViolation give one sheet, at the first.
        mHandledConstraintViolation = true;
        ShowDuplicateFontSheet();
    }
}

void RepairAllFontsOperation::taskFinished(const GDictionaryPtr& error)
{
    Operation::taskFinished(FinalResult(error));
}
