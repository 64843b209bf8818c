// The vault archive's dialog at the end of its task: what it shows, what it
// asks of its agent controller and what the application does next, for
// archives and restores that succeed, fail or are cancelled.
#include <gtest/gtest.h>

#include "ArchiveVaultProgressDialogController.h"
#include "CoreAgentUtils.h"
#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "UiTestSupport.h"

namespace
{
// Both constants come from the codes registered under GVaultArchiver, so the tests feed the dialog
// the registered numbers and keep no copy of them.
const TUInt32 kInvalidArchive = FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidArchive);
const TUInt32 kIncompatibleDatabase = FM_REGISTERED_ERROR_CODE(GVaultArchiver, kIncompatibleDatabase);

// Lists the relaunch, cancel and destroy requests in the order they arrive, because the tests
// compare order as well as content. The two font methods are there to complete the interface and
// leave no trace in the list.
class ArchiveHost : public IOperationHost
{
public:
    void flushFontCache(TUInt32) override {}
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32) override { return nullptr; }
    void relaunchOrchidraAgent() override { calls.push_back("relaunch"); }
    void cancelVaultArchiver() override { calls.push_back("cancel"); }
    void destroyVaultArchiver() override { calls.push_back("destroy"); }
    std::vector<std::string> calls;
};

// The application's steps after the task, in order.
class StepShell : public UiRecordingShell
{
public:
    std::vector<std::string> steps;
    // Zero lets the startup go on after the upgrade. The death test sets an error code here to
    // take the other path.
    TUInt32 upgradeResult = 0;
    void RestartApplication() override { steps.push_back("restart"); }
    TUInt32 DoDBUpgrade() override
    {
        // The step is noted before the result is returned, so an upgrade that fails is listed too.
        steps.push_back("upgrade");
        return upgradeResult;
    }
    void ContinueStartup() override { steps.push_back("continue"); }
};

// A window that remembers what it was told.
class RecordingView : public IProgressDialogView
{
public:
    // Returns at once instead of running a modal loop. The test can therefore call taskFinished
    // from the same thread and read the flag in between.
    void RunModal() override { visible = true; }
    void StopModalAndHide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void SetBarAnimating(bool) override {}
    void SetCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    void HideCancelButton() override {}
    void SetWindowTitle(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    // Texts are appended, empty ones included, so a step that clears the message can be told from
    // one that sets none.
    void SetMessage(const std::string& text) override { messages.push_back(text); }
    bool visible = false;
    bool cancelEnabled = true;
    std::vector<std::string> messages;
};

// Writes each alert to stderr, for a child process that ends.
class PrintingAlerts : public UiScriptedAlerts
{
public:
    // Does not call the scripted base method. The text goes to stderr because that is the stream a
    // death test matches, and 0 is returned without waiting for anyone.
    int RunModal(const SAlert& alert) override
    {
        std::fprintf(stderr, "alert: %s\n", alert.messageText.c_str());
        return 0;
    }
};

// The smallest result a task can end with here: the code alone, under the key the dialog is
// expected to read. Zero stands for success.
GDictionaryPtr Result(TUInt32 code)
{
    GDictionaryPtr result = GDictionary::Make();
    result->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(code));
    return result;
}

// A progress record that holds a message key and nothing else, so title and numbers are absent
// rather than zero.
GDictionaryPtr Step(const std::string& message)
{
    GDictionaryPtr values = GDictionary::Make();
    values->Set(CoreAgentUtils::kProgressMessageKey, GDictValue::String(message));
    return values;
}

class ArchiveVaultProgressDialogControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // A new shell and a new host for each test keep recorded steps from leaking between tests.
        // The shell is installed globally, since the dialog is never handed one.
        mSteps = std::make_shared<StepShell>();
        GApplicationShell::Install(mSteps);
        mHost = std::make_shared<ArchiveHost>();
    }
    // Replaces mView, so after a second call the member refers to the newest dialog's window. The
    // host stays the same for the dialogs of one test, and its calls add up unless they are
    // cleared.
    std::shared_ptr<ArchiveVaultProgressDialogController> Make(bool exitWhenDone, bool restore)
    {
        auto dialog = ArchiveVaultProgressDialogController::create(mHost, exitWhenDone);
        dialog->setUnarchiving(restore);
        mView = std::make_shared<RecordingView>();
        dialog->setView(mView);
        return dialog;
    }

    std::shared_ptr<StepShell> mSteps;
    std::shared_ptr<ArchiveHost> mHost;
    std::shared_ptr<RecordingView> mView;
};
}  // namespace

TEST_F(ArchiveVaultProgressDialogControllerTest, TheEndOfTheTaskDecidesWhatTheApplicationDoes)
{
    mStrings->Set("Localizable", "VaultRestoreInvalidArchive", "The archive is damaged");
    struct SCase
    {
        const char* name;
        bool exitWhenDone;
        bool restore;
        TUInt32 code;
        std::vector<std::string> hostCalls;
        std::vector<std::string> steps;
        // Null expects no alert. An empty string expects one alert but leaves its wording
        // unchecked, as for the failed archive.
        const char* alert;  // the alert's message, or none
    };
    // The expected values follow two rules. With exitWhenDone the agent is relaunched before the
    // archiver is destroyed; without it there is only the destroy. The upgrade and the continued
    // startup follow only a successful archive made without exitWhenDone; the other rows end in a
    // restart. A stopped task restarts without an alert, while the two failures show one.
    const SCase cases[] = {
        {"archive before an upgrade", false, false, 0, {"destroy"}, {"upgrade", "continue"}, nullptr},
        {"archive command", true, false, 0, {"relaunch", "destroy"}, {"restart"}, nullptr},
        {"cancelled archive before an upgrade",
         false,
         false,
         CoreErrorCodes::kStopped,
         {"destroy"},
         {"restart"},
         nullptr},
        {"cancelled restore", true, true, CoreErrorCodes::kStopped, {"relaunch", "destroy"}, {"restart"}, nullptr},
        {"damaged archive restored",
         true,
         true,
         kInvalidArchive,
         {"relaunch", "destroy"},
         {"restart"},
         "The archive is damaged"},
        {"failed archive", false, false, CoreErrorCodes::kItemAlreadyExists, {"destroy"}, {"restart"}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Host and shell are shared by the cases, so their lists are emptied here. The alerts are
        // not cleared but counted against the number before the case.
        mHost->calls.clear();
        mSteps->steps.clear();
        const size_t alertsBefore = mAlerts->Shown().size();
        const auto dialog = Make(c.exitWhenDone, c.restore);
        dialog->taskStarted();
        EXPECT_TRUE(mView->visible);
        dialog->taskFinished(Result(c.code));
        // A dialog shown so briefly closes on the next turn.
        mMainThread->RunPending();
        EXPECT_FALSE(mView->visible);
        EXPECT_EQ(c.hostCalls, mHost->calls);
        EXPECT_EQ(c.steps, mSteps->steps);
        // Stops the test on a wrong count, because back() below needs at least one alert in the
        // list.
        ASSERT_EQ(alertsBefore + (c.alert != nullptr ? 1 : 0), mAlerts->Shown().size());
        if (c.alert != nullptr)
        {
            // The alert must stand on its own and not be a sheet, whether or not its wording is
            // checked.
            const UiScriptedAlerts::SShown shown = mAlerts->Shown().back();
            EXPECT_FALSE(shown.sheet);
            if (*c.alert != '\0')
            {
                EXPECT_EQ(c.alert, shown.alert.messageText);
            }
        }
    }
}

TEST_F(ArchiveVaultProgressDialogControllerTest, ARestoreWordsFiveArchiverCodesItsOwnWayAnArchiveDoesNot)
{
    mStrings->Set("Localizable", "VaultRestoreIncompatibleDatabase", "Made by a newer version");
    // The same code goes to two dialogs that differ only in the restore flag, so a difference in
    // wording can come from that flag alone. Index 0 below is the restore and index 1 the archive.
    Make(true, true)->showErrorAlert(kIncompatibleDatabase);
    Make(true, false)->showErrorAlert(kIncompatibleDatabase);
    ASSERT_EQ(2u, mAlerts->Shown().size());
    EXPECT_EQ("Made by a newer version", mAlerts->Shown()[0].alert.messageText);
    EXPECT_NE("Made by a newer version", mAlerts->Shown()[1].alert.messageText);
}

TEST_F(ArchiveVaultProgressDialogControllerTest, StepsAreShownAndARestoreCannotBeCancelledOnceTheVaultPathChanges)
{
    mStrings->Set("Localizable", "GVaultArchiver_CopyingVault", "Copying the vault");
    for (bool restore : {false, true})
    {
        const auto dialog = Make(true, restore);
        dialog->taskContinuesWithCurrentValues(Step("GVaultArchiver_CopyingVault"));
        EXPECT_TRUE(mView->cancelEnabled);
        dialog->taskContinuesWithCurrentValues(Step("GVaultArchiver_ChangingVaultPath"));
        // The step that changes the vault path takes the cancel button away from a restore and
        // leaves it to an archive: restore true expects false, restore false expects true.
        EXPECT_EQ(!restore, mView->cancelEnabled) << restore;
        // A record without a message must clear the text and not keep the last one, hence the
        // empty third entry below. The second entry is the key itself, as no translation was set
        // for it.
        dialog->taskContinuesWithCurrentValues(GDictionary::Make());
        EXPECT_EQ((std::vector<std::string>{"Copying the vault", "GVaultArchiver_ChangingVaultPath", ""}),
                  mView->messages);
    }
}

TEST_F(ArchiveVaultProgressDialogControllerTest, CancelAsksTheControllerToStopTheArchiver)
{
    const auto dialog = Make(false, false);
    dialog->taskStarted();
    dialog->cancel();
    // Cancelling asks for the stop and nothing more. Destroying the archiver belongs to the end of
    // the task, which has not come yet.
    EXPECT_EQ((std::vector<std::string>{"cancel"}), mHost->calls);
    EXPECT_TRUE(dialog->shouldCloseOnFinish(*dialog));
}

TEST_F(ArchiveVaultProgressDialogControllerTest, AFailedUpgradeAfterTheArchiveIsShownAndEndsWithStatusOne)
{
    // In this style the child process runs the test again from its start, with its own SetUp,
    // instead of going on from a fork in the middle of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so the changed upgrade result and the installed presenter do
    // not touch this process. Passing takes exit status 1 and an alert with at least one character
    // of text; if taskFinished returned, the exit with 0 would fail the test.
    EXPECT_EXIT(
        {
            mSteps->upgradeResult = CoreErrorCodes::kFatalError;
            GAlertPresenter::Install(std::make_shared<PrintingAlerts>());
            const auto dialog = Make(false, false);
            dialog->taskFinished(Result(0));
            // Not reached: the process has ended.
            std::fprintf(stderr, "went on\n");
            ::_exit(0);
        },
        ::testing::ExitedWithCode(1), "alert: .+");
}
