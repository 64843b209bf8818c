// The alerts of the restore, the archive, the repairs, the account and the
// activation with the program's English translation: every text they look
// up has one, so no user meets a bare key.
#include <gtest/gtest.h>

#include "ArchiveVaultProgressDialogController.h"
#include "CoreAgentUtils.h"
#include "CoreErrorCodes.h"
#include "DialogSuppressionUtils.h"
#include "GErrorCodeTable.h"
#include "GTressoryServerFacade.h"
#include "LibraryTestSupport.h"
#include "RepairFontOperations.h"

namespace
{
// Both codes go through the repair case below, each in an operation of its own.
const TUInt32 kFontDoesNotMatch = FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kFontDoesNotMatch);
const TUInt32 kConstraintViolation = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kConstraintViolation);
// The order matters: the restore case walks all five codes, while the archive case takes entries 0
// and 1 by index, the disk space and the permissions codes. A code put in front of these two would
// change what the archive case covers.
const TUInt32 kArchiverCodes[] = {FM_REGISTERED_ERROR_CODE(GVaultArchiver, kRunningOutOfDiskSpace),
                                  FM_REGISTERED_ERROR_CODE(GVaultArchiver, kPermissionsIssue),
                                  FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidArchive),
                                  FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidDatabase),
                                  FM_REGISTERED_ERROR_CODE(GVaultArchiver, kIncompatibleDatabase)};

// A repair task's error item: the code and the font it concerns.
GDictionaryPtr RepairError(TUInt32 code)
{
    // The code is stored twice, inside the data dictionary next to the font id and again at the
    // top level of the error. Id 7 is arbitrary; this test adds no font.
    GDictionaryPtr data = GDictionary::Make();
    data->Set("TModuleErrorCode", GDictValue::UInt32(code));
    data->Set("fontFaceID", GDictValue::UInt32(7));
    GDictionaryPtr error = GDictionary::Make();
    error->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(code));
    error->Set(CoreAgentUtils::kErrorCodeDataDictKey, GDictValue::Dictionary(data));
    return error;
}

typedef LibraryCommandTest AlertTextsTest;
}  // namespace

TEST_F(AlertTextsTest, EveryTextOfTheseAlertsHasItsEnglishText)
{
    // The translations must be in place before the first case runs, since each case ends by
    // demanding that no lookup went unanswered.
    mStrings->LoadEnglish();
    struct SCase
    {
        const char* name;
        // All cases share one signature so that one loop can run them; those that build their own
        // dialog or operation ignore the controller.
        std::function<void(CoreAgentController&)> show;
    };
    const SCase cases[] = {
        {"restore refusals",
         [](CoreAgentController&)
         {
             const auto dialog = ArchiveVaultProgressDialogController::create(nullptr, true);
             // This flag is what separates the restore case from the archive case, which builds
             // the same dialog without it.
             dialog->setUnarchiving(true);
             for (const TUInt32 code : kArchiverCodes)
                 dialog->showErrorAlert(code);
         }},
        {"archive failures",
         [](CoreAgentController&)
         {
             const auto dialog = ArchiveVaultProgressDialogController::create(nullptr, true);
             dialog->showErrorAlert(kArchiverCodes[0]);
             dialog->showErrorAlert(kArchiverCodes[1]);
         }},
        {"repair sheets",
         [](CoreAgentController&)
         {
             // Each error gets a fresh operation, so state left by the first sheet cannot suppress
             // or alter the second.
             std::make_shared<RepairFontOperation>()->taskErrorHappened(RepairError(kFontDoesNotMatch));
             std::make_shared<RepairFontOperation>()->taskErrorHappened(RepairError(kConstraintViolation));
         }},
        {"login failures and the update alert",
         [](CoreAgentController& controller)
         {
             // The returned strings are dropped because the check lies elsewhere: a key without a
             // text turns up in TakeMissing after the case.
             for (const TUInt32 code :
                  {GTressoryServerFacade::kSignInFailed, GTressoryServerFacade::kConnectionFailed,
                   GTressoryServerFacade::kInternalServerError, GTressoryServerFacade::kSessionExpired,
                   GTressoryServerFacade::kIncompatibleClient, GTressoryServerFacade::kUnknownError})
                 (void)controller.getLocalizedErrorStringForLoginFailure(code, false);
             controller.checkForUpdates(true);
         }},
        {"fonts left out of an activation",
         [](CoreAgentController& controller)
         {
             // The stored suppression is removed first, because an alert the user had silenced
             // would not appear and the case would then show nothing.
             DialogSuppressionUtils::Install();
             DialogSuppressionUtils::sharedInstance().removeSuppressionForKey(
                 CoreAgentController::kSomeFontsCouldntActivateSuppressionKey);
             controller.showSomeFontsCantBeActivatedMessage();
             DialogSuppressionUtils::prepareToBeDeallocated();
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        (void)mStrings->TakeMissing();
        // Alerts pile up over the whole test, so each case is measured against the count at its
        // start. The missing keys are drained just before for the same reason: what is found
        // afterwards belongs to this case.
        const size_t before = mAlerts->Shown().size();
        c.show(*mController);
        // Guards against an empty pass: a case that showed nothing would look up nothing and so
        // miss nothing. With 5 alerts before, at least 6 are needed after.
        EXPECT_LT(before, mAlerts->Shown().size());
        // Comparing whole sets, not sizes, makes a failure print the keys that lack a text.
        EXPECT_EQ(std::set<std::string>{}, mStrings->TakeMissing());
    }
}
