/*
 * Turns error codes into localized texts and decides whether and how an alert appears. A table of
 * treatments, looked up by code, tells createCoreAgentErrorWithCode which text to build or to stay
 * silent, and tells shouldContinueWithErrorState which errors are held back. presentAlertAsSheet
 * applies both the hold-back and the test for unexpected errors, then shows a sheet or a modal
 * alert, and both end in alertSheetDidEnd. The shared instance sits behind a lock, and the last
 * silenced code is kept per thread.
 */
#include "OrchidraErrors.h"

#include <map>
#include <mutex>
#include <utility>

#include "CoreErrorCodes.h"
#include "GErrorCodeRegistry.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "IApplicationShell.h"
#include "IMainWindowContext.h"

// Gives each key its own name as its value, leading k included. messageTextForKey and
// informativeTextForKey rely on that k when they cut the first character to get the string table's
// key.
#define FM_KEY(name) const char* const OrchidraErrors::name = #name;
FM_KEY(kVDSClientErrorMessageTextKey)
FM_KEY(kVDSClientErrorInformativeTextKey)
FM_KEY(kLastLoginToServerDateStringKey)
FM_KEY(kIsOfflineAddingFontsSharedWorkgroup)
FM_KEY(kIsOfflineAddingFontsPersonalWorkgroup)
FM_KEY(kFailedToConnectToServer)
FM_KEY(kIsOfflineChangingFamilyAssociationOfFonts)
FM_KEY(kIsOfflineDeletingFonts)
FM_KEY(kIsOfflineApplyingAttributes)
FM_KEY(kIsOfflineError)
FM_KEY(kServerCouldntBeFoundError)
FM_KEY(kServerReturnedAnErrorWhileConnectingError)
FM_KEY(kIsOfflineServerInStandby)
#undef FM_KEY
const char* const OrchidraErrors::kNSErrorKey = "NSErrorKey";
const char* const OrchidraErrors::kShouldStopKey = "shouldStopKey";
const char* const OrchidraErrors::kVDSErrorsTable = "VDSErrors";
const char* const OrchidraErrors::kOfflineModeTable = "OfflineMode";

namespace
{
// The table rows name these by their suffix, which the macro below pastes on. A new treatment also
// needs its case in createCoreAgentErrorWithCode.
enum ETreatment
{
    kTreatment_None,
    kTreatment_Fixed,
    kTreatment_Offline,
    kTreatment_ByName,
    kTreatment_Standby,
    kTreatment_Unexpected
};

// One row of the table. The text keys are read for the Fixed treatment only; there recoveryKey
// must not be null, and an empty one means no recovery text. heldBack is independent of the
// treatment: the error is still made, but no alert is shown for it.
struct STreatment
{
    const char* name;
    ETreatment treatment;
    const char* messageKey;
    const char* recoveryKey;
    bool heldBack;
};

const STreatment kTreatments[] = {
#define FM_ERROR_TREATMENT(name, treatment, message, recovery, heldBack) \
    {name, kTreatment_##treatment, message, recovery, heldBack},
#include "OrchidraErrorTreatments.def"
#undef FM_ERROR_TREATMENT
};

const char* const kGenericDescriptionKey = "TressoryLumeraErrorDescription";
const TUInt32 kDatabaseCorrupted = 0x0B001012;  // GSqliteDatabase::kDatabaseCorrupted

// The rows by code, made once from the registry; immutable afterwards.
const STreatment* TreatmentOf(TUInt32 code)
{
    // Built on first use; the language guarantees that one thread does it while others wait. The
    // pointers stay valid because kTreatments is static. If two rows have the same code, the later
    // one wins.
    static const std::map<TUInt32, const STreatment*> byCode = []
    {
        std::map<TUInt32, const STreatment*> table;
        for (const STreatment& row : kTreatments)
        {
            const TUInt32 rowCode = GetErrorCodeForName(row.name);
            // An unregistered name resolves to the unknown-error code; entering it would give that
            // code a treatment meant for another error.
            if (rowCode == CoreErrorCodes::kUnknownError)
                GLogger::GetSharedInstance().LogString("Unregistered error name in the treatments: %s", row.name);
            else
                table[rowCode] = &row;
        }
        return table;
    }();
    const auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : it->second;
}

std::string GenericDescription()
{
    return GLocalizedStrings::Get(kGenericDescriptionKey, OrchidraErrors::kVDSErrorsTable);
}

std::mutex sSharedLock;
std::shared_ptr<OrchidraErrors> sShared;
// Per thread, so a code silenced on one thread is never picked up by a caller on another.
thread_local TUInt32 tQuietCode = 0;
}  // namespace

std::shared_ptr<OrchidraErrors> OrchidraErrors::sharedInstance()
{
    std::lock_guard<std::mutex> guard(sSharedLock);
    if (!sShared)
        sShared = std::make_shared<OrchidraErrors>();
    return sShared;
}

void OrchidraErrors::prepareToBeDeallocated()
{
    std::lock_guard<std::mutex> guard(sSharedLock);
    // A later sharedInstance call makes a new object; an open sheet keeps the old one alive
    // through its callback.
    sShared.reset();
}

OrchidraErrors::TError OrchidraErrors::createCoreAgentErrorWithCode(TUInt32 code)
{
    return createCoreAgentErrorWithCode(code, GLocalizedStrings::Get("CannotModifyOffline"), true);
}

OrchidraErrors::TError OrchidraErrors::createCoreAgentErrorWithCode(TUInt32 code, const std::string& offlineString,
                                                                    bool showOfflineError)
{
    GCoreAgentError error;
    error.code = code;
    const STreatment* row = TreatmentOf(code);
    // A code without a row counts as unexpected.
    switch (row != nullptr ? row->treatment : kTreatment_Unexpected)
    {
        case kTreatment_None:
            // Remembers which code was silenced, so that the caller can ask through takeQuietCode
            // why it got no error. Code 0 leaves an earlier value in place.
            if (code != 0)
                tQuietCode = code;
            return std::nullopt;
        case kTreatment_Fixed:
            error.message = GLocalizedStrings::Get(row->messageKey);
            if (row->recoveryKey[0] != '\0')
                error.recovery = GLocalizedStrings::Get(row->recoveryKey);
            break;
        case kTreatment_Offline:
            // Unlike the None treatment, this silence leaves no quiet code behind.
            if (!showOfflineError)
                return std::nullopt;
            error.message = !offlineString.empty() ? offlineString : GLocalizedStrings::Get("CannotModifyOffline");
            break;
        case kTreatment_Standby:
        {
            // Posted while the error is being made, so listeners learn of the change even if no
            // alert follows.
            GNotification changed;
            changed.name = "Notification_OnlineOfflineChange";
            GNotificationCenter::Default().Post(changed);
            error.message = localizedErrorString(GetNameForErrorCode(code));
            break;
        }
        case kTreatment_ByName:
            error.message = localizedErrorString(GetNameForErrorCode(code));
            break;
        case kTreatment_Unexpected:
            // Code 42 gives the generic description followed by " 42". That description also marks
            // the error as unexpected: presentAlertAsSheet and wouldShowAlert search the message
            // for it, so changing this text changes which alerts appear.
            error.message = GenericDescription() + " " + std::to_string(code);
            break;
    }
    return error;
}

TUInt32 OrchidraErrors::takeQuietCode()
{
    // Reading clears the code, so a second call on the same thread gives 0 until another code is
    // silenced.
    return std::exchange(tQuietCode, 0);
}

std::string OrchidraErrors::localizedErrorString(const std::string& errorName)
{
    const std::string text = GLocalizedStrings::Get(errorName, kVDSErrorsTable);
    // A lookup that returns its own key counts as not found. The order is the plain name, then the
    // name behind "Standalone::", and last the bare name itself, so the message is never blank for
    // a named error.
    if (text != errorName)
        return text;
    const std::string standaloneKey = "Standalone::" + errorName;
    const std::string standalone = GLocalizedStrings::Get(standaloneKey, kVDSErrorsTable);
    if (standalone != standaloneKey)
        return standalone;
    return errorName;
}

bool OrchidraErrors::shouldStopErrorAlert(const TError& error)
{
    if (!error)
        return false;
    GDictionary handOver;
    handOver.Set(kNSErrorKey, GDictValue::Object(*error));
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    // handOver and error are passed by reference, which works because PerformAndWait blocks this
    // thread until the call on the main thread is done.
    if (!mainThread || mainThread->IsMainThread())
        mainThreadShouldStopErrorAlert(handOver, *error);
    else
        (void)mainThread->PerformAndWait([&] { mainThreadShouldStopErrorAlert(handOver, *error); });
    return handOver.GetBool(kShouldStopKey);
}

void OrchidraErrors::mainThreadShouldStopErrorAlert(GDictionary& handOver, const GCoreAgentError& error)
{
    SAlert alert;
    alert.messageText = error.message;
    alert.informativeText = error.recovery;
    alert.buttons.push_back(GLocalizedStrings::Get("OK"));
    void* window = nullptr;
    if (const std::shared_ptr<IMainWindowContext> context = GMainWindowContext::Get())
        window = context->GetWindow();
    // The answer is turned round: an expected text means don't stop, while a message with the
    // generic description means stop, with no alert shown.
    handOver.Set(kShouldStopKey, GDictValue::Bool(!presentAlertAsSheet(alert, window, error)));
}

bool OrchidraErrors::presentAlertAsSheet(const SAlert& alert, void* window, const TError& error,
                                         bool forceShowUnexpectedError)
{
    const bool report = shouldContinueWithErrorState(error);
    const bool expected = forceShowUnexpectedError || alert.messageText.find(GenericDescription()) == std::string::npos;
    // The result tells whether the text was expected, not whether an alert appeared: a held-back
    // error with an ordinary text shows nothing and still returns true. Forcing lets the generic
    // text through but doesn't lift a hold-back.
    if (!(report && expected))
        return expected;
    SAlert shown = alert;
    // Closing this alert ends the application, so its first button says so.
    if (error && error->code == kDatabaseCorrupted)
    {
        if (shown.buttons.empty())
            shown.buttons.push_back(GLocalizedStrings::Get("Quit"));
        else
            shown.buttons.front() = GLocalizedStrings::Get("Quit");
    }
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter)
        return expected;
    if (window != nullptr)
    {
        // The sheet's end handler may run after this method has returned, so it holds its own
        // reference to the shared object and a copy of the error.
        const std::shared_ptr<OrchidraErrors> self = sharedInstance();
        presenter->BeginSheet(shown, window,
                              [self, error](int returnCode) { self->alertSheetDidEnd(returnCode, error); });
        // Alerts made without an error, such as those from showClientErrorWithDictionary, send no
        // notification.
        if (error)
        {
            GNotification presented;
            presented.name = "Notification_DidPresentErrorSheet";
            presented.sender = this;
            presented.userInfo = GDictionary::Make();
            presented.userInfo->Set("Error", GDictValue::Object(*error));
            GNotificationCenter::Default().Post(presented);
        }
    }
    else
    {
        // A modal alert goes through the same end handler, so a corrupted database ends the
        // application here too.
        alertSheetDidEnd(presenter->RunModal(shown), error);
    }
    return expected;
}

void OrchidraErrors::alertSheetDidEnd(int, const TError& error)
{
    // The button pressed makes no difference; the error alone decides.
    if (error && error->code == kDatabaseCorrupted)
        if (const std::shared_ptr<IApplicationShell> shell = GApplicationShell::Get())
            shell->Terminate();
}

bool OrchidraErrors::wouldShowAlert(const TError& error)
{
    // Mirrors the test in presentAlertAsSheet for an unforced alert and has to change with it.
    // Without an error it answers false, although presentAlertAsSheet can show an alert that has
    // none.
    return error && shouldContinueWithErrorState(error) && error->message.find(GenericDescription()) == std::string::npos;
}

bool OrchidraErrors::shouldContinueWithErrorState(const TError& error)
{
    // With no error there is no row that could hold the alert back.
    if (!error)
        return true;
    const STreatment* row = TreatmentOf(error->code);
    return row == nullptr || !row->heldBack;
}

void OrchidraErrors::showClientErrorWithDictionary(const GDictionaryPtr& dictionary, void* window)
{
    if (!dictionary || !dictionary->Contains(kVDSClientErrorMessageTextKey) ||
        !dictionary->Contains(kVDSClientErrorInformativeTextKey))
        return;
    SAlert alert;
    alert.messageText = messageTextForKey(dictionary->GetString(kVDSClientErrorMessageTextKey));
    alert.informativeText = informativeTextForKey(dictionary->GetString(kVDSClientErrorInformativeTextKey));
    // An unrecognized informative key ends in this generic text and suppresses the whole alert. An
    // unrecognized message key doesn't: it falls back to the administrator text and is still
    // shown.
    if (alert.informativeText.find(GLocalizedStrings::Get("GenericUnknownError")) != std::string::npos)
        return;
    if (dictionary->Contains(kLastLoginToServerDateStringKey))
        alert.informativeText +=
            "\n\n" + GLocalizedStrings::Get("LastLogin") + " " + dictionary->GetString(kLastLoginToServerDateStringKey);
    alert.buttons.push_back(GLocalizedStrings::Get("OK"));
    (void)presentAlertAsSheet(alert, window, std::nullopt);
}

std::string OrchidraErrors::messageTextForKey(const std::string& key)
{
    // Only the listed keys are looked up: "kIsOfflineDeletingFonts" becomes
    // "IsOfflineDeletingFonts" in the offline table.
    for (const char* known :
         {kIsOfflineAddingFontsSharedWorkgroup, kIsOfflineAddingFontsPersonalWorkgroup, kFailedToConnectToServer,
          kIsOfflineChangingFamilyAssociationOfFonts, kIsOfflineDeletingFonts, kIsOfflineApplyingAttributes})
        if (key == known)
            return GLocalizedStrings::Get(key.substr(1), kOfflineModeTable);
    return GLocalizedStrings::Get("GenericContactAdministrator");
}

std::string OrchidraErrors::informativeTextForKey(const std::string& key)
{
    if (key == kIsOfflineError || key == kIsOfflineServerInStandby)
        return GLocalizedStrings::Get(key.substr(1), kOfflineModeTable);
    // The server texts are looked up without naming a table, unlike the offline ones above.
    if (key == kServerCouldntBeFoundError || key == kServerReturnedAnErrorWhileConnectingError)
        return GLocalizedStrings::Get(key.substr(1));
    return GLocalizedStrings::Get("GenericUnknownError");
}
