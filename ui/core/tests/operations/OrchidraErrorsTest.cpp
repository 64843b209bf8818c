// Agent codes to error values, which of them the user sees, and how alerts
// and client errors are shown.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "GErrorCodeRegistry.h"
#include "IMainWindowContext.h"
#include "OrchidraErrors.h"
#include "UiTestSupport.h"

namespace
{
// Start of the text for unexpected codes. The fixture registers it as that text, and a later test
// searches messages for it to find codes that fell through to the generic treatment.
const char* const kGeneric = "Unexpected error:";

class OrchidraErrorsTest : public UiServicesTest
{
protected:
    // Sets just the texts that the tests expect to see translated. A key left out comes back as
    // itself, and several expected messages rely on that, so adding a text here can break a row
    // below.
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mStrings->Set("VDSErrors", "TressoryLumeraErrorDescription", kGeneric);
        mStrings->Set("VDSErrors", "CoreErrorCodes::kItemAlreadyExists", "That name is taken.");
        // This key has a prefix that the registered name of the code lacks. It covers the lookup
        // that tries the prefixed entry when the plain name has no text.
        mStrings->Set("VDSErrors", "Standalone::GOrchidraConfig::kLoginSessionRequired", "Sign in first.");
        mStrings->Set("Localizable", "CannotModifyOffline", "Not while offline.");
        mStrings->Set("Localizable", "SelectedFontsCannotBeRemoved", "Cannot remove them.");
        mStrings->Set("Localizable", "Quit", "Quit now");
        mStrings->Set("Localizable", "OK", "Fine");
        mStrings->Set("OfflineMode", "IsOfflineDeletingFonts", "Offline: no deleting.");
        mStrings->Set("OfflineMode", "IsOfflineError", "You are offline.");
        mStrings->Set("Localizable", "GenericUnknownError", "Unknown.");
        mStrings->Set("Localizable", "LastLogin", "Last login:");
    }
};

// A main window with as little behind it as the interface allows. It gives its own address as the
// window, so a test can compare the window of a sheet with the context it installed.
class WindowContext : public IMainWindowContext
{
public:
    void* GetWindow() override { return this; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return nullptr; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override {}
};
}  // namespace

TEST_F(OrchidraErrorsTest, EachCodeGetsItsTreatment)
{
    struct SCase
    {
        TUInt32 code;
        const char* name;  // as the registry names it
        // False means that no error value is made at all: the code is dropped before any caller
        // could show it.
        bool made;
        std::string message;
        std::string recovery;
        // False marks an error that is held back from the user although it was made.
        bool continues;  // shouldContinueWithErrorState
        // True tells the caller to stop, and in that case no alert is shown.
        bool stops;      // shouldStopErrorAlert
    };
    // The generic message is the text, a space and the code in decimal. For example 0x0100200B is
    // 16777216 + 8203, which gives 16785419.
    const std::string unexpected = std::string(kGeneric) + " ";
    const std::vector<SCase> cases = {
        {0x00000000, "CoreErrorCodes::kSuccess", false, "", "", true, false},
        {0x0100101C, "GHTTP::kFailedToConnectToHost", false, "", "", true, false},
        {0x03004018, "GFontServerProxy::kServerError", false, "", "", true, false},
        {0x05001012, "GSqliteDatabase::kDatabaseLocked", false, "", "", true, false},
        {0x05004005, "GKVMessageHandler_FontAdder::kErrorAddingFontToServer", false, "", "", true, false},
        {0x07000000, "CoreErrorCodes::kNotFound", false, "", "", true, false},
        {0x11001012, "GSqliteDatabase::kConstraintViolation", false, "", "", true, false},
        // Fixed texts; one recovery text untranslated shows its key.
        {0x14002001, "GOrchidraDataFacade::kCannotDeleteFonts", true, "Cannot remove them.", "", true, false},
        {0x0900400B, "GOrchidraWorkgroupManager::kCannotDeleteFromWorkgroup", true, "Cannot remove them.", "", true,
         false},
        {0x01002016, "GVaultArchiver::kRunningOutOfDiskSpace", true, "GVaultArchiver::kRunningOutOfDiskSpace",
         "GVaultArchiver::kRunningOutOfDiskSpace::Solution", true, false},
        {0x0E004007, "GOrchidraExportFonts::kNoAvailableFontsToExport", true, "AllOfTheFontsToExportAreUnavailableText",
         "OperationCouldNotBeCompleted", true, false},
        // Offline, with the default offline text.
        {0x01004018, "GFontServerProxy::kFailedToConnect", true, "Not while offline.", "", true, false},
        // By name: plain, the Standalone:: entry, the bare name.
        {0x09000000, "CoreErrorCodes::kItemAlreadyExists", true, "That name is taken.", "", true, false},
        {0x01002005, "GOrchidraConfig::kLoginSessionRequired", true, "Sign in first.", "", true, false},
        {0x04004007, "GOrchidraExportFonts::kCouldNotCopyFile", true, "GOrchidraExportFonts::kCouldNotCopyFile", "",
         true, false},
        // Named, but never reported.
        {0x02004018, "GFontServerProxy::kBadRequest", true, "GFontServerProxy::kBadRequest", "", false, false},
        // Unexpected: generic text and the code in decimal, never shown; the
        // caller is told to stop, held back or not.
        {0x0100200B, "GOrchidraFacade::kFontVaultOpen", true, unexpected + "16785419", "", true, true},
        {0x02005001, "GZephorErrorCodes::kAuthenticationFailed", true, unexpected + "33574913", "", false, true},
        {0x01002004, "GOrchidraServerFacade::kNotLoggedIn", true, unexpected + "16785412", "", false, true},
        {0x0700200F, "GTressoryServerFacade::kSessionExpired", true, unexpected + "117448719", "", false, true},
        {0x0D00200F, "GTressoryServerFacade::kIncompatibleClient", true, unexpected + "218112015", "", false, true},
    };
    for (const SCase& c : cases)
    {
        // Checks the row itself against the registry first, so that a mistyped code or name is not
        // taken for a wrong treatment.
        EXPECT_EQ(c.code, GetErrorCodeForName(c.name)) << c.name;
        const OrchidraErrors::TError error = OrchidraErrors::createCoreAgentErrorWithCode(c.code);
        ASSERT_EQ(c.made, error.has_value()) << c.name;
        if (c.made)
        {
            EXPECT_EQ("com.corvanta.orchidra.CoreAgent", error->GetDomain());
            EXPECT_EQ(c.code, error->code) << c.name;
            EXPECT_EQ(c.message, error->message) << c.name;
            EXPECT_EQ(c.recovery, error->recovery) << c.name;
        }
        // This is asked for dropped codes too. An empty error counts as one to continue with.
        EXPECT_EQ(c.continues, OrchidraErrors::sharedInstance()->shouldContinueWithErrorState(error)) << c.name;
        // Alerts pile up over the rows, so each row compares with the count just before its own
        // call.
        const size_t before = mAlerts->Shown().size();
        EXPECT_EQ(c.stops, OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error)) << c.name;
        // Only reported, expected errors reach an alert.
        EXPECT_EQ(c.made && c.continues && !c.stops ? before + 1 : before, mAlerts->Shown().size()) << c.name;
    }
}

TEST_F(OrchidraErrorsTest, EveryRowOfTheTreatmentsNamesARegisteredCode)
{
    // A code that the table lists is never given the generic text.
    for (const char* name : {"GZephorErrorCodes::kServerStandbyMode", "GIPCClient::kServiceUnavailable",
                             "GSqliteDatabase::kDatabaseCorrupted", "GFileSystem::kDiskFull"})
    {
        const TUInt32 code = GetErrorCodeForName(name);
        // A name that resolved to the unknown code would make the checks below test the wrong
        // entry, so the test ends here.
        ASSERT_NE(CoreErrorCodes::kUnknownError, code) << name;
        const OrchidraErrors::TError error = OrchidraErrors::createCoreAgentErrorWithCode(code);
        ASSERT_TRUE(error) << name;
        // Searched for as a part of the message, because the generic text is followed by the
        // number of the code.
        EXPECT_EQ(std::string::npos, error->message.find(kGeneric)) << name;
    }
}

// The program's English translation has a text for every code shown by its
// name: without one the alert would show the name itself.
TEST_F(OrchidraErrorsTest, EveryCodeShownByItsNameHasAnEnglishText)
{
    struct SRow
    {
        const char* name;
        std::string treatment;
    };
    // The treatment table is included as rows of this array. The macro keeps the name and turns
    // the treatment word into a string; the other columns are dropped. New rows in the table are
    // thus covered without a change here.
    const SRow rows[] = {
#define FM_ERROR_TREATMENT(name, treatment, message, recovery, heldBack) {name, #treatment},
#include "OrchidraErrorTreatments.def"
#undef FM_ERROR_TREATMENT
    };
    // The texts must be loaded before the errors are made, since the message is looked up when the
    // error is created.
    mStrings->LoadEnglish();
    size_t byName = 0;
    for (const SRow& row : rows)
    {
        // Other treatments do not take their message from the name of the code, so this check
        // would say nothing about them.
        if (row.treatment != "ByName" && row.treatment != "Standby")
            continue;
        ++byName;
        const OrchidraErrors::TError error =
            OrchidraErrors::createCoreAgentErrorWithCode(GetErrorCodeForName(row.name));
        ASSERT_TRUE(error) << row.name;
        EXPECT_FALSE(error->message.empty()) << row.name;
        // A lookup without a text gives back its key, so a message equal to the name means that
        // the translation is missing.
        EXPECT_NE(row.name, error->message);
    }
    // If the treatment words were renamed, the loop would skip every row and pass without checking
    // anything. This count prevents that.
    EXPECT_GT(byName, 0u);
}

TEST_F(OrchidraErrorsTest, OfflineCodeFollowsTheCallersTextAndSwitch)
{
    // With the switch off no error is made, even though the caller gave a text. With it on, the
    // caller's text wins, and an empty one falls back to the default.
    EXPECT_FALSE(OrchidraErrors::createCoreAgentErrorWithCode(0x01004018, "Own text", false));
    EXPECT_EQ("Own text", OrchidraErrors::createCoreAgentErrorWithCode(0x01004018, "Own text", true)->message);
    EXPECT_EQ("Not while offline.", OrchidraErrors::createCoreAgentErrorWithCode(0x01004018, "", true)->message);
}

TEST_F(OrchidraErrorsTest, StandbyPostsTheOnlineChangeOnTheCallingThreadAndViewsGetItOnTheMainThread)
{
    // Its address serves as the identity of the observer; the value is not used.
    int view = 0;
    std::thread::id viewThread;
    std::thread::id plainThread;
    // Two observers of one notification: this one asks for the main thread, the next one leaves
    // the delivery open and so runs wherever the notification is posted.
    GNotificationCenter::Default().AddObserver(
        &view, "Notification_OnlineOfflineChange", nullptr,
        [&](const GNotification&) { viewThread = std::this_thread::get_id(); },
        GNotificationCenter::kDelivery_MainThread);
    GNotificationCenter::Default().AddObserver(&view, "Notification_OnlineOfflineChange", nullptr,
                                               [&](const GNotification&) { plainThread = std::this_thread::get_id(); });
    std::thread::id worker;
    OrchidraErrors::TError error;
    std::thread maker(
        [&]
        {
            worker = std::this_thread::get_id();
            // Making the error is enough to post the change; nobody has to show it.
            error = OrchidraErrors::createCoreAgentErrorWithCode(0x11005001);
        });
    // The join comes before the main thread reads what the worker wrote: its id, the error and the
    // thread of the plain observer.
    maker.join();
    ASSERT_TRUE(error);
    // The fixture has no text for this name, so the message is the name itself.
    EXPECT_EQ("GZephorErrorCodes::kServerStandbyMode", error->message);
    // No turning has happened yet, so the plain observer must have run inside the call that made
    // the error.
    EXPECT_EQ(worker, plainThread);
    // A default thread id belongs to no running thread, so it marks the view's delivery as still
    // to come.
    EXPECT_TRUE(TurnUntil([&] { return viewThread != std::thread::id(); }));
    EXPECT_EQ(std::this_thread::get_id(), viewThread);
    GNotificationCenter::Default().RemoveObserver(&view);
}

TEST_F(OrchidraErrorsTest, CorruptedDatabaseOffersOnlyQuitAndTerminates)
{
    const OrchidraErrors::TError error = OrchidraErrors::createCoreAgentErrorWithCode(0x0B001012);
    ASSERT_TRUE(error);
    // Without a main window: a modal alert.
    EXPECT_FALSE(OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error));
    ASSERT_EQ(1u, mAlerts->Shown().size());
    EXPECT_FALSE(mAlerts->Shown()[0].sheet);
    EXPECT_EQ((std::vector<std::string>{"Quit now"}), mAlerts->Shown()[0].alert.buttons);
    // The program is asked to terminate once the alert has been answered, although the caller is
    // not told to stop.
    EXPECT_EQ(1, mShell->terminations.load());

    // With one: a sheet on its window, announced.
    const auto context = std::make_shared<WindowContext>();
    // The installed context is what turns the alert into a sheet. It is global, so it is taken out
    // again right after the call and does not reach later tests.
    GMainWindowContext::Install(context);
    const auto presented = Observe("Notification_DidPresentErrorSheet");
    EXPECT_FALSE(OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error));
    GMainWindowContext::Install(nullptr);
    ASSERT_EQ(2u, mAlerts->Shown().size());
    EXPECT_TRUE(mAlerts->Shown()[1].sheet);
    EXPECT_EQ(context.get(), mAlerts->Shown()[1].window);
    // The count runs on from the modal case: one termination there and one here.
    EXPECT_EQ(2, mShell->terminations.load());
    ASSERT_EQ(1u, presented->size());
    // The error travels in the user info, so an observer can tell which one the sheet is about.
    const GDictValue* shown = (*presented)[0].userInfo->Get("Error");
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(0x0B001012u, shown->GetObjectAs<GCoreAgentError>()->code);
}

TEST_F(OrchidraErrorsTest, AWorkersErrorIsShownOnTheMainThreadWhileTheWorkerWaits)
{
    // Starts at -1 so that a missing answer cannot be taken for NO, which is stored as 0.
    std::atomic<int> answer{-1};
    std::thread worker(
        [&]
        {
            answer = OrchidraErrors::sharedInstance()->shouldStopErrorAlert(
                         OrchidraErrors::createCoreAgentErrorWithCode(0x09000000))
                         ? 1
                         : 0;
        });
    // The worker is held in its call until the main thread has shown the alert. The main thread
    // must therefore turn first; a join placed before this would never return.
    EXPECT_TRUE(TurnUntil([&] { return !mAlerts->Shown().empty(); }));
    worker.join();
    EXPECT_EQ(0, answer.load());
    ASSERT_EQ(1u, mAlerts->Shown().size());
    EXPECT_EQ("That name is taken.", mAlerts->Shown()[0].alert.messageText);
    EXPECT_EQ((std::vector<std::string>{"Fine"}), mAlerts->Shown()[0].alert.buttons);
    // Nothing to show: NO at once.
    EXPECT_FALSE(OrchidraErrors::sharedInstance()->shouldStopErrorAlert(std::nullopt));
}

TEST_F(OrchidraErrorsTest, ClientErrorsShowTheirTextsOrNothing)
{
    struct SCase
    {
        const char* name;
        // The values are keys of client texts rather than the texts themselves, except for the
        // last login, whose date is shown as given.
        std::vector<std::pair<const char*, const char*>> entries;
        bool shown;
        std::string message;
        std::string informative;
    };
    // The two texts are not treated alike. An unknown message key falls back to a generic message
    // and the alert still appears, while an unknown or absent informative key suppresses the
    // alert. The last login is added below a blank line, after its label.
    const std::vector<SCase> cases = {
        {"offline deleting",
         {{"kVDSClientErrorMessageTextKey", "kIsOfflineDeletingFonts"},
          {"kVDSClientErrorInformativeTextKey", "kIsOfflineError"}},
         true,
         "Offline: no deleting.",
         "You are offline."},
        {"with the last login",
         {{"kVDSClientErrorMessageTextKey", "kIsOfflineDeletingFonts"},
          {"kVDSClientErrorInformativeTextKey", "kIsOfflineError"},
          {"kLastLoginToServerDateStringKey", "2026-12-01"}},
         true,
         "Offline: no deleting.",
         "You are offline.\n\nLast login: 2026-12-01"},
        {"unknown message key",
         {{"kVDSClientErrorMessageTextKey", "kSomethingElse"},
          {"kVDSClientErrorInformativeTextKey", "kIsOfflineError"}},
         true,
         "GenericContactAdministrator",
         "You are offline."},
        {"unknown informative key",
         {{"kVDSClientErrorMessageTextKey", "kIsOfflineDeletingFonts"},
          {"kVDSClientErrorInformativeTextKey", "kSomethingElse"}},
         false,
         "",
         ""},
        {"no informative key", {{"kVDSClientErrorMessageTextKey", "kIsOfflineDeletingFonts"}}, false, "", ""},
    };
    for (const SCase& c : cases)
    {
        const size_t before = mAlerts->Shown().size();
        GDictionaryPtr dictionary = GDictionary::Make();
        for (const auto& entry : c.entries)
            dictionary->Set(entry.first, GDictValue::String(entry.second));
        OrchidraErrors::sharedInstance()->showClientErrorWithDictionary(dictionary, nullptr);
        // The test must end here on a wrong count: the code below takes the last alert, which
        // would belong to another case or not exist at all.
        ASSERT_EQ(c.shown ? before + 1 : before, mAlerts->Shown().size()) << c.name;
        if (!c.shown)
            continue;
        const SAlert alert = mAlerts->Shown().back().alert;
        EXPECT_EQ(c.message, alert.messageText) << c.name;
        EXPECT_EQ(c.informative, alert.informativeText) << c.name;
        EXPECT_EQ((std::vector<std::string>{"Fine"}), alert.buttons) << c.name;
    }
    // A null dictionary has to be accepted. Only the return of the call is checked here, not the
    // number of alerts.
    OrchidraErrors::sharedInstance()->showClientErrorWithDictionary(nullptr, nullptr);
}
