// The cloud account's commands against the fake agent: what a login posts,
// the texts of its failures and the update check they may start, the
// web-font replication's state, sharing a library, and the cached online
// state.
#include <gtest/gtest.h>

#include "AgentAnswerWatch.h"
#include "CoreErrorCodes.h"
#include "FmHoldClock.h"
#include "FmTestWait.h"
#include "GAgentConstants.h"
#include "GErrorCodeTable.h"
#include "GFontServerConstants.h"
#include "GLogCapture.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraFacadeConstants.h"
#include "GTressoryServerFacade.h"
#include "GWaitable.h"
#include "GLocalizedStrings.h"
#include "LibraryTestSupport.h"
#include "MoveInPlaceFontsToVaultOperation.h"
#include "ServerOperations.h"

namespace
{
typedef GFontServerConstants F;
typedef GOrchidraServerFacadeConstants V;
const TUInt32 kMismatch = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kDatabaseSessionMismatch);
const TUInt32 kBusy = FM_REGISTERED_ERROR_CODE(GWebFontReplicationManager, kBusy);
const char* const kPassword = "s3cret-Pa55word";
const char* const kMoveInPlace = "moveInPlaceFontsIntoVault";

// The agent's answer to a request that failed, with data of its own.
GKVReplyMessage FailureReply(const GKVMessage& request, TUInt32 code, GKVTree data)
{
    data.SetValueForKey(GValue(static_cast<unsigned int>(code)), GAgentConstants::kStrMsgData_TModuleErrorCode);
    return GKVReplyMessage(request, GAgentConstants::GetFaultStringForErrorCode(code), data);
}

// The agent's successful answer: its data and the success code every
// reply carries.
GKVTree Answer(GKVTree data)
{
    data.SetValueForKey(GValue(0u), GAgentConstants::kStrMsgData_TModuleErrorCode);
    return data;
}

// A shell that counts the update checks.
class UpdateCheckingShell : public UiRecordingShell
{
public:
    std::atomic<int> updateChecks{0};
    void CheckForUpdates() override { ++updateChecks; }
};

class AccountCommandsTest : public LibraryCommandTest
{
protected:
    void SetUp() override
    {
        LibraryCommandTest::SetUp();
        mUpdates = std::make_shared<UpdateCheckingShell>();
        GApplicationShell::Install(mUpdates);
    }
    void TearDown() override
    {
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        LibraryCommandTest::TearDown();
    }

    void AnswerReplication(bool running, TUInt32 mode)
    {
        GKVTree runningData;
        runningData.SetValueForKey(GValue(running), V::GetOptionsKeyString_isReplicationRunning());
        mAgent.ReplyWithData(V::GetMessageActionString_getIsReplicationRunning(), Answer(runningData));
        GKVTree modeData;
        modeData.SetValueForKey(GValue(mode), V::GetOptionsKeyString_replicationMode());
        mAgent.ReplyWithData(V::GetMessageActionString_getCurrentReplicationMode(), Answer(modeData));
    }

    std::shared_ptr<UpdateCheckingShell> mUpdates;
};
}  // namespace

TEST_F(AccountCommandsTest, ALoginPostsItsOutcomeAndNoLogLineHoldsThePassword)
{
    struct SCase
    {
        const char* name;
        TUInt32 code;
        const char* storedUUID;
        const char* serverUUID;
        bool loggedIn;
        TUInt32 postedCode;  // of the failure, 0 for none
        bool sessions;       // both session ids in the failure's user info
    };
    const SCase cases[] = {
        {"success", 0, "", "", true, 0, false},
        {"another session's database", kMismatch, "stored-1", "server-2", false, kMismatch, true},
        {"wrong password", GTressoryServerFacade::kSignInFailed, "", "", false, GTressoryServerFacade::kSignInFailed,
         false},
        {"no connection", GTressoryServerFacade::kConnectionFailed, "", "", false,
         GTressoryServerFacade::kConnectionFailed, false},
    };
    GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mAgent.SetHandler(
            F::GetMessageActionString_login(),
            [&c](GFakeAgent& agent, const GKVMessage& request)
            {
                GKVTree data;
                data.SetValueForKey(GValue(std::string(c.storedUUID)), F::GetOptionsKeyString_storedUUID());
                data.SetValueForKey(GValue(std::string(c.serverUUID)), F::GetOptionsKeyString_serverUUID());
                if (c.code == 0)
                    (void)agent.SendReply(GKVReplyMessage(request, "success.ok", Answer(data)));
                else
                    (void)agent.SendReply(FailureReply(request, c.code, data));
            });
        const auto loggedIn = Observe(CoreAgentController::kNotification_LoggedInTressory);
        const auto failed = Observe(CoreAgentController::kNotification_LoginFailedTressory);
        mController->logInToTressoryWithUser("user@example.com", kPassword);
        EXPECT_EQ(c.loggedIn ? 1u : 0u, loggedIn->size());
        ASSERT_EQ(c.postedCode != 0 ? 1u : 0u, failed->size());
        if (c.postedCode != 0)
        {
            EXPECT_EQ(c.postedCode, std::any_cast<TUInt32>(failed->front().object));
            EXPECT_EQ(c.sessions, failed->front().userInfo != nullptr);
            if (c.sessions)
            {
                EXPECT_EQ(c.storedUUID, failed->front().userInfo->GetString(
                                            CoreAgentController::kNotification_LoginFailedStoredUUID));
                EXPECT_EQ(c.serverUUID, failed->front().userInfo->GetString(
                                            CoreAgentController::kNotification_LoginFailedServerUUID));
            }
        }
        GNotificationCenter::Default().RemoveObserver(this);
    }
    // The password went to the agent, and nowhere else.
    const std::vector<GKVMessage> logins = mAgent.GetReceivedWithAction(F::GetMessageActionString_login());
    ASSERT_EQ(4u, logins.size());
    std::string sent;
    EXPECT_EQ(0u, logins[0].GetMessageDataValue(F::GetOptionsKeyString_password(), sent));
    EXPECT_EQ(kPassword, sent);
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_EQ(0u, log.CountContaining(kPassword));
}

TEST_F(AccountCommandsTest, AFailureWithoutACodeIsNeverPosted)
{
    const auto failed = Observe(CoreAgentController::kNotification_LoginFailedTressory);
    mController->sendLoginFailedNotificationWithErrorCode(std::nullopt);
    mController->sendLoginFailedNotificationWithErrorCode(0u);
    EXPECT_TRUE(failed->empty());
    mController->sendLoginFailedNotificationWithErrorCode(GTressoryServerFacade::kSessionExpired);
    EXPECT_EQ(1u, failed->size());
}

TEST_F(AccountCommandsTest, EachLoginFailureHasItsTextAndAnIncompatibleClientChecksForUpdates)
{
    struct SCase
    {
        TUInt32 code;
        const char* key;
    };
    const SCase cases[] = {
        {GTressoryServerFacade::kSignInFailed, "TressoryLoginFailedInvalidCredentials"},
        {GTressoryServerFacade::kConnectionFailed, "TressoryLoginFailedUnableToConnect"},
        {GTressoryServerFacade::kInternalServerError, "TressoryLoginFailedServerError"},
        {GTressoryServerFacade::kSessionExpired, "TressoryLoginFailedSessionExpired"},
        {GTressoryServerFacade::kIncompatibleClient, "LoggedOutIncompatibleClient"},
        {kMismatch, "SessionMismatchError"},
        {GTressoryServerFacade::kUnknownError, "LoggedOutFromTressoryServer"},
        {CoreErrorCodes::kError, "LoggedOutFromTressoryServer"},
    };
    for (const SCase& c : cases)
    {
        mStrings->Set("Localizable", c.key, std::string("text of ") + c.key);
        const int checksBefore = mUpdates->updateChecks.load();
        EXPECT_EQ(std::string("text of ") + c.key, mController->getLocalizedErrorStringForLoginFailure(c.code, false))
            << c.key;
        const bool incompatible = c.code == GTressoryServerFacade::kIncompatibleClient;
        EXPECT_EQ(incompatible ? 1 : 0, mUpdates->updateChecks.load() - checksBefore) << c.key;
    }
    // Without the prompt no alert was shown.
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(AccountCommandsTest, TheUpdateAlertQuitsForAnyAnswerButUpdateNow)
{
    struct SCase
    {
        const char* name;
        int answer;
        int terminations;
    };
    const SCase cases[] = {{"Update Now", 0, 0}, {"Quit", 1, 1}, {"closed", -1, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mUpdates->terminations = 0;
        mUpdates->updateChecks = 0;
        mAlerts->Answer({c.answer});
        const size_t shownBefore = mAlerts->Shown().size();
        mController->checkForUpdates(true);
        ASSERT_EQ(shownBefore + 1, mAlerts->Shown().size());
        const SAlert alert = mAlerts->Shown().back().alert;
        EXPECT_EQ("LoggedOutIncompatibleClient", alert.messageText);
        EXPECT_EQ("ClickUpdateNow", alert.informativeText);
        EXPECT_EQ((std::vector<std::string>{"Update Now", "Quit"}), alert.buttons);
        EXPECT_EQ(c.terminations, mUpdates->terminations.load());
        EXPECT_EQ(1, mUpdates->updateChecks.load());
    }
}

namespace
{
// An alert presenter whose modal alert runs a call before it answers.
class ReenteringAlerts : public UiScriptedAlerts
{
public:
    std::function<void()> whileShown;
    int RunModal(const SAlert& alert) override
    {
        if (whileShown)
            std::exchange(whileShown, nullptr)();
        return UiScriptedAlerts::RunModal(alert);
    }
};
}  // namespace

TEST_F(AccountCommandsTest, ASecondUpdateCheckDuringTheAlertDoesNothing)
{
    auto alerts = std::make_shared<ReenteringAlerts>();
    GAlertPresenter::Install(alerts);
    alerts->whileShown = [this] { mController->checkForUpdates(true); };
    mController->checkForUpdates(true);
    EXPECT_EQ(1u, alerts->Shown().size());
    EXPECT_EQ(1, mUpdates->updateChecks.load());
    // Once done, a check runs again.
    mController->checkForUpdates(false);
    EXPECT_EQ(2, mUpdates->updateChecks.load());
}

TEST_F(AccountCommandsTest, WebFontReplicationIsModesFourAndFiveWhileOneRuns)
{
    struct SCase
    {
        bool running;
        TUInt32 mode;
        bool webFonts;
    };
    const SCase cases[] = {{true, 0, false}, {true, 4, true}, {true, 5, true}, {true, 6, false}, {false, 5, false}};
    for (const SCase& c : cases)
    {
        AnswerReplication(c.running, c.mode);
        EXPECT_EQ(c.webFonts, mController->isReplicatingWebFonts()) << c.running << " mode " << c.mode;
        EXPECT_EQ(c.mode, mController->currentReplicationModeVDS());
    }
    mAgent.ReplyWithCode(V::GetMessageActionString_getCurrentReplicationMode(), CoreErrorCodes::kError);
    EXPECT_EQ(1u, mController->currentReplicationModeVDS());
}

// The window's start asks whether the catalogue replicates without
// waiting: with the agent's answer held the call returns at once, and the
// replication's mode comes to the main thread once the agent answers.
TEST_F(AccountCommandsTest, TheStartsWebFontReplicationCheckWaitsForNoAnswer)
{
    struct SCase
    {
        bool running;
        TUInt32 mode;
        std::optional<TUInt32> told;
    };
    const SCase cases[] = {{true, 5, 5u}, {true, 6, std::nullopt}, {false, 4, std::nullopt}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.running) + " mode " + std::to_string(c.mode));
        AnswerReplication(c.running, c.mode);
        mAgent.Hold(V::GetMessageActionString_getIsReplicationRunning());
        std::optional<TUInt32> told;
        const FmHoldClock held;
        mController->handOnWebFontReplicationCheck([&](TUInt32 mode) { told = mode; });
        EXPECT_LT(held.ElapsedMs(), 500);
        const GKVMessage request = TakeRequest(V::GetMessageActionString_getIsReplicationRunning());
        EXPECT_FALSE(told);
        GKVTree running;
        running.SetValueForKey(GValue(c.running), V::GetOptionsKeyString_isReplicationRunning());
        if (c.running)
            mAgent.Hold(V::GetMessageActionString_getCurrentReplicationMode());
        (void)mAgent.SendReply(GKVReplyMessage(request, "success.ok", Answer(running)));
        if (c.running)
        {
            GKVTree mode;
            mode.SetValueForKey(GValue(c.mode), V::GetOptionsKeyString_replicationMode());
            (void)mAgent.SendReply(GKVReplyMessage(TakeRequest(V::GetMessageActionString_getCurrentReplicationMode()),
                                                   "success.ok", Answer(mode)));
        }
        // A second check behind it in line tells when the first has ended.
        AnswerReplication(true, 4);
        bool behind = false;
        mController->handOnWebFontReplicationCheck([&](TUInt32) { behind = true; });
        EXPECT_TRUE(TurnUntil([&] { return behind; }));
        EXPECT_EQ(c.told, told);
    }
}

TEST_F(AccountCommandsTest, AWebFontReplicationIsRefusedWhileOneRuns)
{
    AnswerReplication(true, 5);
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->replicateMasterFontListAndQuillchestsWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(kBusy, error->code);
    EXPECT_TRUE(mAgent.GetReceivedWithAction(V::GetMessageActionString_replicateWebFontData()).empty());

    AnswerReplication(true, 6);
    error.reset();
    EXPECT_TRUE(mController->replicateMasterFontListAndQuillchestsWithError(&error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(mAgent.WaitForAction(V::GetMessageActionString_replicateWebFontData(), 1, 5000));
}

TEST_F(AccountCommandsTest, TheLoginStateIsLoggedOutWhenTheAgentCannotSay)
{
    EXPECT_EQ(2u, mController->getLoginState());
    EXPECT_EQ(std::optional<bool>(false), mController->isLoggedInTressory());
    GKVTree state;
    state.SetValueForKey(GValue(1), F::GetOptionsKeyString_loginState());
    mAgent.ReplyWithData(F::GetMessageActionString_getLoginState(), Answer(state));
    EXPECT_EQ(1u, mController->getLoginState());
    EXPECT_EQ(std::optional<bool>(true), mController->isLoggedInTressory());
}

// The first read of the login state and of the account's name, held as a
// stopped agent holds it: the main thread waits at most the window's wait
// and the answer is not known (no default stands for it), later asks wait
// for nothing and send nothing more, and what waits for it runs once the
// answer comes. A first read the link gives up on is made again for those
// waiting.
TEST_F(AccountCommandsTest, AFirstAccountReadLeftUnansweredIsNotKnownAndWhatWaitsRunsOnceItComes)
{
    struct SCase
    {
        const char* name;
        std::string action;
        GKVTree answer;
        // Asks for the value; true when it is known, `known` given to it.
        std::function<bool(std::function<void()>)> ask;
        std::function<bool()> answered;
    };
    GKVTree state;
    state.SetValueForKey(GValue(1), F::GetOptionsKeyString_loginState());
    GKVTree name;
    name.SetValueForKey(GValue(std::string("designer@example.com")), F::GetOptionsKeyString_username());
    const SCase cases[] = {
        {"the login state", F::GetMessageActionString_getLoginState(), state,
         [&](std::function<void()> known) { return mController->getLoginState(std::move(known)).has_value(); },
         [&] { return mController->getLoginState() == 1u; }},
        {"the account's name", F::GetMessageActionString_getLoggedInUserName(), name,
         [&](std::function<void()> known)
         {
             CoreAgentController::TError error;
             const bool read = mController->getLoggedInTressoryUserNameWithError(&error, std::move(known)).has_value();
             EXPECT_FALSE(error) << "a name not known yet is no failure";
             return read;
         },
         [&] { return mController->getLoggedInTressoryUserNameWithError(nullptr) == "designer@example.com"; }},
    };
    const auto silent = Observe(CoreAgentController::kNotification_AgentNotAnswering);
    const auto again = Observe(CoreAgentController::kNotification_AgentAnswersAgain);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t saidBefore = silent->size();
        mAgent.Hold(c.action);
        int known = 0;
        FmHoldClock held;
        EXPECT_FALSE(c.ask([&] { ++known; }));
        EXPECT_LT(held.ElapsedMs(), AgentAnswerWatch::kWindowWaitMs + 500);
        mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
        EXPECT_TRUE(TurnUntil([&] { return silent->size() > saidBefore; })) << "nothing says the agent does not answer";
        // Asked again meanwhile: no wait, no second request.
        held.Restart();
        EXPECT_FALSE(c.ask([&] { ++known; }));
        EXPECT_LT(held.ElapsedMs(), 300);
        GKVMessage request = TakeRequest(c.action);
        mMainThread->RunPending();
        EXPECT_EQ(0, known);

        // The link gives up on it: still not known, and asked again.
        (void)mAgent.SendReply(FailureReply(request, GTimedWaitable::kWaitTimedOutErr, {}));
        // Asked again from the main thread's turn; the agent's thread wakes
        // no turn, so its requests are looked for between them.
        const auto askedAgain = [&]
        {
            for (int turn = 0; turn < 100; ++turn)
            {
                (void)mMainThread->RunPending();
                if (mAgent.WaitForHeld(c.action, 1, 50))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(askedAgain()) << "not asked again";
        request = TakeRequest(c.action);
        mMainThread->RunPending();
        EXPECT_EQ(0, known);
        EXPECT_FALSE(c.ask(nullptr));

        (void)mAgent.SendReply(GKVReplyMessage(request, "success.ok", Answer(c.answer)));
        EXPECT_TRUE(TurnUntil([&] { return known == 2; })) << known << " of the two waiting ran";
        mAgent.ReplyWithData(c.action, Answer(c.answer));
        EXPECT_TRUE(c.answered());
        EXPECT_TRUE(TurnUntil([&] { return again->size() >= silent->size(); })) << "the notice stays";
        mMainThread->RunPending();
        EXPECT_EQ(2, known) << "ran twice";
    }
    GNotificationCenter::Default().RemoveObserver(this);
}

// A first read the link gave up on is made again through the main thread,
// for those waiting; once the main thread has ended, that post is refused,
// and the read counts as on its way no longer: the next use asks again and
// takes the answer.
TEST_F(AccountCommandsTest, AFirstReadWhoseRepeatTheMainThreadsEndDropsIsAskedAgain)
{
    const std::string action = F::GetMessageActionString_getLoginState();
    mAgent.Hold(action);
    EXPECT_EQ(std::nullopt, mController->getLoginState([] {}));
    const GKVMessage request = TakeRequest(action);
    mMainThread->Teardown();
    (void)mAgent.SendReply(FailureReply(request, GTimedWaitable::kWaitTimedOutErr, {}));
    GKVTree state;
    state.SetValueForKey(GValue(1), F::GetOptionsKeyString_loginState());
    mAgent.ReplyWithData(action, Answer(state));
    EXPECT_TRUE(EventuallyTrue([&] { return mController->getLoginState() == 1u; })) << "not asked again";
}

// The login forms' login, Log Out, Sync Fonts and the wizard's Google
// Fonts choice go out without the main thread waiting for the agent: each
// returns with its request still held, and what it leads to comes once the
// agent answers. A login the agent left unanswered is said on the form (a
// failure posted) and named in an alert; Try Again sends it once more.
TEST_F(AccountCommandsTest, TheAccountActionsLeaveTheMainThreadAndTheirOutcomeComesWithTheAnswer)
{
    mStrings->LoadEnglish();
    const auto loggedIn = Observe(CoreAgentController::kNotification_LoggedInTressory);
    const auto failed = Observe(CoreAgentController::kNotification_LoginFailedTressory);
    bool loggedOut = false;
    struct SCase
    {
        const char* name;
        std::string action;
        std::function<void()> start;
        // What it leads to (none: the request going out is all).
        std::function<bool()> outcome;
    };
    const SCase cases[] = {
        {"log in", F::GetMessageActionString_login(), [&] { mController->handOnLogIn("user@example.com", kPassword); },
         [&] { return loggedIn->size() == 1; }},
        {"log out", F::GetMessageActionString_logout(), [&] { mController->handOnLogOut([&] { loggedOut = true; }); },
         [&] { return loggedOut; }},
        // Tasks: a refusal would come later, through the task.
        {"sync fonts", F::GetMessageActionString_replicateFonts(), [&] { mController->handOnReplicationOfFonts(true); },
         nullptr},
        {"the wizard's Google Fonts choice",
         GOrchidraDataFacadeConstants::GetMessageActionString_enableGoogleWebFonts(),
         [&] { mController->handOnGoogleWebFontsEnabled(true); }, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mAgent.Hold(c.action);
        const FmHoldClock held;
        c.start();
        EXPECT_LT(held.ElapsedMs(), 500);
        const GKVMessage request = TakeRequest(c.action);
        // The request is out and unanswered: nothing of its outcome yet.
        mMainThread->RunPending();
        const bool before = c.outcome && c.outcome();
        EXPECT_FALSE(before);
        Finish(request, {});
        EXPECT_TRUE(!c.outcome || TurnUntil(c.outcome));
    }
    EXPECT_TRUE(failed->empty());
    EXPECT_TRUE(mAlerts->Shown().empty());

    // Unanswered: the form hears of it and an alert names it; Try Again
    // sends the login again.
    mAgent.ReplyWithCode(F::GetMessageActionString_login(), GTimedWaitable::kWaitTimedOutErr);
    mAlerts->Answer({0, 1});
    mController->handOnLogIn("user@example.com", kPassword);
    ASSERT_TRUE(TurnUntil([&] { return mAlerts->Shown().size() == 2; }));
    EXPECT_EQ(2u, failed->size());
    for (const auto& shown : mAlerts->Shown())
        EXPECT_NE(std::string::npos, shown.alert.messageText.find(GLocalizedStrings::Get("CommandLogIn")))
            << shown.alert.messageText;
    EXPECT_EQ(3u, mAgent.GetReceivedWithAction(F::GetMessageActionString_login()).size());
    GNotificationCenter::Default().RemoveObserver(this);
}

TEST_F(AccountCommandsTest, SharingMovesInPlaceFontsIntoTheVaultFirstThenUploads)
{
    const TUInt32 kInPlace = 103;
    WriteRows(BaseRows() + "INSERT INTO FontWorkgroup (id, name, type) VALUES (103, 'In place', '3');" +
              FaceRow(1, kLocal) + FaceRow(2, kInPlace, "2"));
    mAgent.Hold(kMoveInPlace);
    mAgent.Hold(F::GetMessageActionString_shareLibrary());

    // A library of vault fonts only: the move runs all the same, and its end
    // starts the upload.
    mController->shareTressoryWorkgroup(kLocal, false);
    EXPECT_TRUE(mAlerts->Shown().empty());
    const GKVMessage move = TakeRequest(kMoveInPlace);
    ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().size() == 1; }));
    Finish(move, {});
    // The move's end reaches its operation on the main thread.
    ASSERT_TRUE(TurnUntil([&] { return mAgent.WaitForHeld(F::GetMessageActionString_shareLibrary(), 1, 0); }));
    const GKVMessage share = TakeRequest(F::GetMessageActionString_shareLibrary());
    TUInt32 sharedID = 0;
    EXPECT_EQ(0u, share.GetMessageDataValue(F::GetOptionsKeyString_workgroupID(), sharedID));
    EXPECT_EQ(kLocal, sharedID);
    ASSERT_TRUE(TurnUntil(
        []
        {
            const auto& queued = OperationQueue::sharedInstance()->operationArray();
            return queued.size() == 1 && std::dynamic_pointer_cast<UploadOperation>(queued.front()) != nullptr;
        }));
    Finish(share, {});
    ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }));

    // In-place fonts: the user is warned, and while some remain the move is
    // asked for again instead of the upload.
    mController->shareTressoryWorkgroup(kInPlace, false);
    EXPECT_EQ(1u, mAlerts->Shown().size());
    (void)TakeRequest(kMoveInPlace);
    mController->shareTressoryWorkgroup(kInPlace, true);
    (void)TakeRequest(kMoveInPlace);
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction(F::GetMessageActionString_shareLibrary()).size());

    // The user declines: nothing is sent.
    mAlerts->Answer({1});
    mController->shareTressoryWorkgroup(kInPlace, false);
    EXPECT_EQ(2u, mAlerts->Shown().size());
    EXPECT_EQ(3u, mAgent.GetReceivedWithAction(kMoveInPlace).size());
}

TEST_F(AccountCommandsTest, UnsharingQueuesItsOperationAndARefusalIsShown)
{
    mAgent.Hold(F::GetMessageActionString_unshareLibrary());
    mController->unshareTressoryWorkgroup(kCloud);
    const GKVMessage unshare = TakeRequest(F::GetMessageActionString_unshareLibrary());
    TUInt32 id = 0;
    EXPECT_EQ(0u, unshare.GetMessageDataValue(F::GetOptionsKeyString_workgroupID(), id));
    EXPECT_EQ(kCloud, id);
    EXPECT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().size() == 1; }));
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(AccountCommandsTest, WithoutACloudServiceTheAccountIsOnlineWhateverTheAgentSays)
{
    struct SCase
    {
        const char* name;
        bool service;
        bool agentOnline;
        bool online;
    };
    const SCase cases[] = {
        {"no service, agent offline", false, false, true},
        {"no service, agent online", false, true, true},
        {"a service, agent offline", true, false, false},
        {"a service, agent online", true, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                              c.service ? "https://cloud.example.com/api/" : "");
        ASSERT_EQ(c.service, GOrchidraConfig::IsCloudServiceConfigured());
        GKVTree online;
        online.SetValueForKey(GValue(c.agentOnline), F::GetOptionsKeyString_isOnline());
        mAgent.ReplyWithData(F::GetMessageActionString_isOnline(), Answer(online));
        mController->refreshCachedOnlineStatusTressory();
        EXPECT_EQ(c.online, mController->isTressoryOnline());
        // The agent's notice goes through the same rule.
        mController->setIsTressoryOnline(c.agentOnline);
        EXPECT_EQ(c.online, mController->isTressoryOnline());
    }
}

// A start whose read of the online state a stopped agent holds goes on
// within the window's wait, offline meanwhile, and takes the state
// once the agent answers.
TEST_F(AccountCommandsTest, AStartsOnlineReadLeftUnansweredIsTakenOnceItComes)
{
    GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                          "https://cloud.example.com/api/");
    mAgent.Hold(F::GetMessageActionString_isOnline());
    const FmHoldClock held;
    const std::shared_ptr<CoreAgentController> started = CoreAgentController::create();
    EXPECT_LT(held.ElapsedMs(), 1500) << "the start held";
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->isTressoryOnline());

    GKVMessage request;
    ASSERT_TRUE(mAgent.WaitForHeld(F::GetMessageActionString_isOnline(), 1, 5000));
    ASSERT_TRUE(mAgent.TakeHeld(F::GetMessageActionString_isOnline(), request));
    GKVTree online;
    online.SetValueForKey(GValue(true), F::GetOptionsKeyString_isOnline());
    ASSERT_EQ(0u, mAgent.SendReply(GKVReplyMessage(request, "success.ok", Answer(online))));
    EXPECT_TRUE(TurnUntil([&] { return started->isTressoryOnline(); })) << "the state that came was not taken";
}
