#pragma once

// OrchidraErrors: where agent error codes become the GUI's error values
// (GCoreAgentError) with localized texts, where it is decided which errors
// the user sees, and where errors are shown: as a sheet on the main window
// when there is one, else as a modal alert.
//
// Each code gets one treatment from one table keyed by the error-code
// registry's names (OrchidraErrorTreatments.def): no error at all, fixed
// texts, the caller's offline text, the text of the error's name, or, for a
// code the table does not list, the generic description followed by the
// code in decimal. Such unexpected errors, and the held-back codes, never
// reach an alert unless a caller forces them.
//
// Errors are made on any thread (the server-standby code posts
// "Notification_OnlineOfflineChange" on that thread); shouldStopErrorAlert
// may be called on any thread and waits for the main thread; the other
// presentation calls run on the main thread.

#include <memory>
#include <optional>
#include <string>

#include "GCoreAgentError.h"
#include "GDictionary.h"
#include "GTypes.h"
#include "IAlertPresenter.h"

class OrchidraErrors
{
public:
    typedef std::optional<GCoreAgentError> TError;

    // Keys of client error dictionaries and of the main-thread hand-over;
    // each key's value is its own name but for the last two.
    static const char* const kVDSClientErrorMessageTextKey;
    static const char* const kVDSClientErrorInformativeTextKey;
    static const char* const kLastLoginToServerDateStringKey;
    static const char* const kIsOfflineAddingFontsSharedWorkgroup;
    static const char* const kIsOfflineAddingFontsPersonalWorkgroup;
    static const char* const kFailedToConnectToServer;
    static const char* const kIsOfflineChangingFamilyAssociationOfFonts;
    static const char* const kIsOfflineDeletingFonts;
    static const char* const kIsOfflineApplyingAttributes;
    static const char* const kIsOfflineError;
    static const char* const kServerCouldntBeFoundError;
    static const char* const kServerReturnedAnErrorWhileConnectingError;
    static const char* const kIsOfflineServerInStandby;
    static const char* const kNSErrorKey;     // "NSErrorKey"
    static const char* const kShouldStopKey;  // "shouldStopKey"

    static const char* const kVDSErrorsTable;    // "VDSErrors"
    static const char* const kOfflineModeTable;  // "OfflineMode"

    static std::shared_ptr<OrchidraErrors> sharedInstance();
    static void prepareToBeDeallocated();

    // The default offline text ("CannotModifyOffline"), offline errors shown.
    static TError createCoreAgentErrorWithCode(TUInt32 code);
    // Nothing when there is nothing to report.
    static TError createCoreAgentErrorWithCode(TUInt32 code, const std::string& offlineString, bool showOfflineError);
    // The "VDSErrors" text of the name, else of "Standalone::" and the name,
    // else the bare name.
    static std::string localizedErrorString(const std::string& errorName);
    // The last code this thread turned into no error (a row the table keeps
    // quiet, such as a locked database), cleared by the call: a command that
    // was handed on has no caller left to read that code, and asks for it.
    static TUInt32 takeQuietCode();

    // Any thread: shows the error (see above); YES exactly when the error is
    // unexpected, and so not shown. NO for no error.
    bool shouldStopErrorAlert(const TError& error);
    // Main thread: whether the alert counts as expected (or is forced) and
    // may be reported; only then it is shown.
    bool presentAlertAsSheet(const SAlert& alert, void* window, const TError& error,
                             bool forceShowUnexpectedError = false);
    // The end of a shown alert: a corrupted database ends the application.
    void alertSheetDidEnd(int returnCode, const TError& error);
    // NO for the held-back codes.
    bool shouldContinueWithErrorState(const TError& error);
    // Whether shouldStopErrorAlert shows the error: neither held back nor
    // unexpected.
    bool wouldShowAlert(const TError& error);
    // Main thread: a check of a pane before a request, from its dictionary.
    void showClientErrorWithDictionary(const GDictionaryPtr& dictionary, void* window);
    std::string messageTextForKey(const std::string& key);
    std::string informativeTextForKey(const std::string& key);

private:
    void mainThreadShouldStopErrorAlert(GDictionary& handOver, const GCoreAgentError& error);
};
