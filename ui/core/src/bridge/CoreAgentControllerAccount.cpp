// The cloud font-sync account: logging in and out, the login state and the
// user's name, the cached online state, sharing a library with the cloud,
// replicating the account's fonts, and the web-font catalogue's switch and
// replication. Each forwards to a facade of the wrapper; the login's
// outcome is posted for the login windows.

#include "CoreAgentController.h"

#include "AgentAnswerWatch.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GMacOrchidraTaskProxy.h"
#include "GNotificationCenter.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraServerFacade.h"
#include "GTaskProxy.h"
#include "GWaitable.h"
#include "HandedOnCall.h"
#include "GTressoryServerFacade.h"
#include "IAlertPresenter.h"
#include "IApplicationShell.h"
#include "OperationQueue.h"
#include "OrchidraErrors.h"
#include "OrchidraFacadeWrapper.h"
#include "ServerOperations.h"

#include <boost/make_shared.hpp>

// Keeps the GUI's view of the cloud account and carries its commands to the agent. Commands come
// in two forms: a direct call that runs at once, and a handOn form that passes the same work to
// handOnCommand with a title and reports failure through a TError. Login state and user name are
// read through AnsweredOrLast, which gives back the last stored answer or, before there is one,
// nothing, and calls the asker back later. Those answers and their waiting callers are shared
// between threads under mAccountLock. Sharing a library runs in stages, first a warning, then the
// move into the vault, then the upload.
const char* const CoreAgentController::kNotification_LoggedInTressory = "Notification_LoggedInTressory";
const char* const CoreAgentController::kNotification_LoginFailedTressory = "Notification_LoginFailedTressory";
// This and the server UUID below are not posted as notifications here: they are the keys under
// which SendLogIn puts the two UUIDs into the userInfo of kNotification_LoginFailedTressory.
const char* const CoreAgentController::kNotification_LoginFailedStoredUUID = "Notification_LoginFailedStoredUUID";
const char* const CoreAgentController::kNotification_LoginFailedServerUUID = "Notification_LoginFailedServerUUID";
const char* const CoreAgentController::kNotification_AgentNotAnswering = "Notification_AgentNotAnswering";
const char* const CoreAgentController::kNotification_AgentAnswersAgain = "Notification_AgentAnswersAgain";
const char* const CoreAgentController::kNotification_DragRefused = "Notification_DragRefused";

namespace
{
const char* const kLogId = "AgentInterface";
// Serves two ways: replicateMasterFontListAndQuillchestsWithError reports it by itself when a
// replication already runs, and handOnReplicationOfWebFonts recognises it to keep that case out of
// the alert.
const TUInt32 kWebFontReplicationBusy = FM_REGISTERED_ERROR_CODE(GWebFontReplicationManager, kBusy);
const TUInt32 kDatabaseSessionMismatch = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kDatabaseSessionMismatch);
const TUInt32 kReplicationMode_Unknown = 1;
// The modes the GUI counts as the web-font catalogue's replication.
const TUInt32 kReplicationMode_WebFonts = 4;
const TUInt32 kReplicationMode_GoogleWebFonts = 5;

// Pairs a login error code with the key of its localized text, not with the text itself, which is
// looked up when the message is needed.
struct SLoginFailureText
{
    TUInt32 code;
    const char* key;
};
// Searched from the top by getLocalizedErrorStringForLoginFailure, where the first match wins. A
// code without a row gets kLoginFailureOtherText, so a new failure code needs a row here only if
// it has a text of its own.
const SLoginFailureText kLoginFailureTexts[] = {
    {GTressoryServerFacade::kSignInFailed, "TressoryLoginFailedInvalidCredentials"},
    {GTressoryServerFacade::kConnectionFailed, "TressoryLoginFailedUnableToConnect"},
    {GTressoryServerFacade::kInternalServerError, "TressoryLoginFailedServerError"},
    {GTressoryServerFacade::kSessionExpired, "TressoryLoginFailedSessionExpired"},
    {GTressoryServerFacade::kIncompatibleClient, "LoggedOutIncompatibleClient"},
    {kDatabaseSessionMismatch, "SessionMismatchError"},
};
const char* const kLoginFailureOtherText = "LoggedOutFromTressoryServer";

// Set while an update check runs; main thread only.
bool sCheckingForUpdates = false;

// Puts the error code in the notification's object. userInfo is null for every failure but the
// session mismatch, so an observer has to test it before looking up the UUIDs.
void PostLoginFailed(TUInt32 code, GDictionaryPtr userInfo)
{
    GNotification failed;
    failed.name = CoreAgentController::kNotification_LoginFailedTressory;
    failed.object = code;
    failed.userInfo = std::move(userInfo);
    GNotificationCenter::Default().Post(failed);
}
}  // namespace

// Without a configured cloud service the stored state is true whatever is passed in: online=false
// is stored as false only when the service is configured.
void CoreAgentController::setIsTressoryOnline(bool online)
{
    mIsTressoryOnline.store(online || !GOrchidraConfig::IsCloudServiceConfigured());
}

// False stands for three cases: switched off, no data facade to ask, and a failed read. The last
// two are told apart from the first only by the log.
bool CoreAgentController::googleWebFontsEnabled()
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, !wrapper || !wrapper->data, CoreErrorCodes::kNullPointer);
    if (!wrapper || !wrapper->data)
        return false;
    bool enabled = false;
    const TUInt32 err = wrapper->data->GetIsGoogleWebFontsEnabled(enabled);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    return err == 0 && enabled;
}

void CoreAgentController::setGoogleWebFontsEnabled(bool enabled)
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, !wrapper || !wrapper->data, CoreErrorCodes::kNullPointer);
    if (wrapper && wrapper->data)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, wrapper->data->SetGoogleWebFontsEnabled(enabled));
}

// Gives a mode only while a replication runs and is one of the two web-font modes, 4 or 5. A
// failed call, an idle agent and a replication of another kind all give nothing, so an empty
// result does not prove that the agent is idle.
std::optional<TUInt32> CoreAgentController::WebFontReplicationMode()
{
    bool running = false;
    if (withServerFacade([&](GOrchidraServerFacade& server) { return server.GetIsReplicationRunning(running); }) != 0 ||
        !running)
        return std::nullopt;
    const TUInt32 mode = currentReplicationModeVDS();
    if (mode != kReplicationMode_WebFonts && mode != kReplicationMode_GoogleWebFonts)
        return std::nullopt;
    return mode;
}

bool CoreAgentController::isReplicatingWebFonts()
{
    return WebFontReplicationMode().has_value();
}

// The callback runs on the main thread, and only if a web-font replication was found. Nothing is
// called otherwise, so a caller must not wait for it to learn that none runs.
void CoreAgentController::handOnWebFontReplicationCheck(std::function<void(TUInt32 mode)> running)
{
    mAnswerWatch->HandOn(
        [this, running = std::move(running)]
        {
            if (const std::optional<TUInt32> mode = WebFontReplicationMode())
                OnTheMainThread([running, mode = *mode] { running(mode); });
        });
}

TUInt32 CoreAgentController::currentReplicationModeVDS()
{
    // Starts as unknown because the call's result is ignored: if nothing writes to it, 1 is
    // returned, which WebFontReplicationMode counts as no web-font replication.
    GOrchidraServerFacade::EReplicationMode mode =
        static_cast<GOrchidraServerFacade::EReplicationMode>(kReplicationMode_Unknown);
    (void)withServerFacade([&](GOrchidraServerFacade& server) { return server.GetCurrentReplicationMode(mode); });
    return static_cast<TUInt32>(mode);
}

bool CoreAgentController::replicateMasterFontListAndQuillchestsWithError(TError* error)
{
    const auto proxy = boost::make_shared<GTaskProxy>();
    // Preset to busy, so that when a web-font replication already runs the request is not sent and
    // the caller gets the busy code with a false result.
    TUInt32 code = kWebFontReplicationBusy;
    if (!isReplicatingWebFonts())
        code = withServerFacade([&](GOrchidraServerFacade& server) { return server.ReplicateWebFontData(proxy); });
    SetError(error, code);
    return code == 0;
}

// Makes one read and files its result. An empty read means the agent gave no answer in time, and
// an older answer then stays in place. tell and again exclude each other, since one needs a stored
// answer and the other needs none.
template <typename T>
void CoreAgentController::StoreAccountAnswer(SAccountAnswer<T>& answer, const FAccountAsk<T>& ask)
{
    // Read before the lock is taken, since the question goes to the agent and may last until its
    // timeout; the main thread takes the same lock in AnsweredOrLast.
    std::optional<T> read = ask();
    bool tell = false;
    bool again = false;
    {
        std::lock_guard<std::mutex> guard(mAccountLock);
        if (read)
            answer.last = std::move(read);
        // A first read the link gave up on is made again while someone
        // waits for it; nothing stands for its answer meanwhile.
        again = !answer.last && !answer.known.empty();
        // Stays true across a repeated first read, so that callers arriving in between join the
        // waiting list and do not start a second one.
        answer.asking = again;
        tell = answer.last && !answer.known.empty();
    }
    // The posted calls may outlive the controller. answer is one of its members, so the reference
    // may be used only after the weak pointer has been locked.
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    if (tell)
        OnTheMainThread(
            [weak, &answer]
            {
                const std::shared_ptr<CoreAgentController> self = weak.lock();
                if (!self)
                    return;
                // The list is emptied under the lock but run after its release: a callback may
                // well ask for the state again, which takes mAccountLock, and a std::mutex cannot
                // be locked twice by one thread. The swap also means that a second posted call
                // finds an empty list and tells nobody twice.
                std::vector<std::function<void()>> known;
                {
                    std::lock_guard<std::mutex> guard(self->mAccountLock);
                    known.swap(answer.known);
                }
                for (const std::function<void()>& then : known)
                    then();
            });
    // The repeat takes two hops, to the main thread and from there to the answer watch. Both are
    // wrapped in AskingEndsIfDropped, because either may be dropped before it runs.
    if (again)
        OnTheMainThread(AskingEndsIfDropped(
            answer,
            [weak, &answer, ask]
            {
                if (const std::shared_ptr<CoreAgentController> self = weak.lock())
                    self->mAnswerWatch->HandOn(self->AskingEndsIfDropped(
                        answer, [self = self.get(), &answer, ask] { self->StoreAccountAnswer(answer, ask); }));
            }));
}

// Wraps a read so that asking is cleared if the read is dropped without running. Otherwise the
// flag would stay set with no read on its way, and every later caller without a stored answer
// would only be added to the waiting list.
template <typename T>
std::function<void()> CoreAgentController::AskingEndsIfDropped(SAccountAnswer<T>& answer, std::function<void()> call)
{
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    return HandedOnCall(std::move(call),
                        [weak, &answer]
                        {
                            // Past the controller's end nobody asks any more.
                            if (const std::shared_ptr<CoreAgentController> self = weak.lock())
                            {
                                std::lock_guard<std::mutex> guard(self->mAccountLock);
                                answer.asking = false;
                            }
                        });
}

// Returns the stored answer if there is one, after giving the watch a chance to renew it. With
// none stored, the first caller sets asking and starts the read; a second caller meanwhile finds
// asking set, leaves its callback in known and gets nothing at once. When a value is returned,
// known is not called, so the caller uses the value directly.
template <typename T>
std::optional<T> CoreAgentController::AnsweredOrLast(SAccountAnswer<T>& answer, const FAccountAsk<T>& ask,
                                                     std::function<void()> known)
{
    const auto store = [this, &answer, ask] { StoreAccountAnswer(answer, ask); };
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(mAccountLock);
        if (!answer.last)
        {
            // One first read on its way at a time: the menus ask at every turn.
            if (answer.asking)
            {
                if (known)
                    answer.known.push_back(std::move(known));
                return std::nullopt;
            }
            answer.asking = true;
            first = true;
        }
    }
    // Must run with mAccountLock released, since store takes it to file the answer. The result of
    // Read does not matter here: an answer is already stored, and the older one is returned if no
    // newer one came.
    if (!first)
        (void)mAnswerWatch->Read(store);
    else if (!mAnswerWatch->Ask(AskingEndsIfDropped(answer, store)))
    {
        // Looked at under the lock the read's end takes: an answer that came
        // meanwhile is taken, else `known` runs once it comes.
        std::lock_guard<std::mutex> guard(mAccountLock);
        if (!answer.last)
        {
            if (known)
                answer.known.push_back(std::move(known));
            return std::nullopt;
        }
    }
    std::lock_guard<std::mutex> guard(mAccountLock);
    return answer.last;
}

// Empty means not known yet, which is not the same as logged out. A timeout gives an empty read
// and so keeps the last known state, while any other error is stored as an answer, namely not
// logged in.
std::optional<TUInt32> CoreAgentController::getLoginState(std::function<void()> known)
{
    return AnsweredOrLast<TUInt32>(
        mLoginState,
        [this]() -> std::optional<TUInt32>
        {
            GTressoryServerFacade::ELoginState state = GTressoryServerFacade::kLoginState_notLoggedIn;
            const TUInt32 code =
                withTressoryServerFacade([&](GTressoryServerFacade& account) { return account.GetLoginState(state); });
            if (code == GTimedWaitable::kWaitTimedOutErr)
                return std::nullopt;
            if (code != 0)
                return GTressoryServerFacade::kLoginState_notLoggedIn;
            return static_cast<TUInt32>(state);
        },
        std::move(known));
}

// Keeps the third case of getLoginState: an empty result is an unknown state, and a caller that
// treats it as false would show a logged-out account while the agent is merely slow.
std::optional<bool> CoreAgentController::isLoggedInTressory(std::function<void()> known)
{
    const std::optional<TUInt32> state = getLoginState(std::move(known));
    if (!state)
        return std::nullopt;
    return *state == static_cast<TUInt32>(GTressoryServerFacade::kLoginState_loggedIn);
}

// An empty result has two meanings. If the agent refused, error is set from the stored code; if no
// answer has come yet, error is left as it was and known is called later. A caller should
// therefore pass in an empty error to tell them apart.
std::optional<std::string> CoreAgentController::getLoggedInTressoryUserNameWithError(TError* error,
                                                                                     std::function<void()> known)
{
    // The code is stored along with the name, so a refusal also counts as an answer. A pair with a
    // code other than 0 is kept like a name and gives its error again on later calls, until a
    // newer read replaces it.
    const auto answer = AnsweredOrLast<std::pair<TUInt32, std::string>>(
        mLoggedInUserName,
        [this]() -> std::optional<std::pair<TUInt32, std::string>>
        {
            std::string read;
            const TUInt32 readCode = withTressoryServerFacade([&](GTressoryServerFacade& account)
                                                              { return account.GetLoggedInUserName(read); });
            if (readCode == GTimedWaitable::kWaitTimedOutErr)
                return std::nullopt;
            return std::make_pair(readCode, read);
        },
        std::move(known));
    if (!answer)
        return std::nullopt;
    if (answer->first != 0)
    {
        SetError(error, answer->first);
        return std::nullopt;
    }
    return answer->second;
}

void CoreAgentController::refreshCachedOnlineStatusTressory()
{
    // Stays false if the facade cannot be asked, so a failed call is cached as offline wherever a
    // cloud service is configured.
    bool online = false;
    (void)withTressoryServerFacade([&](GTressoryServerFacade& account) { return account.IsOnline(online); });
    setIsTressoryOnline(online);
}

void CoreAgentController::logInToTressoryWithUser(const std::string& user, const std::string& password)
{
    (void)SendLogIn(user, password, nullptr);
}

// The result says whether the command is settled, not whether the user is logged in: a wrong
// password also gives true, since the notification has told the form. Only a timeout gives false
// and sets error, and it is posted to the form as well. To learn the outcome, observe the two
// login notifications.
bool CoreAgentController::SendLogIn(const std::string& user, const std::string& password, TError* error)
{
    std::string storedUUID;
    std::string serverUUID;
    const TUInt32 code = withTressoryServerFacade(
        [&](GTressoryServerFacade& account) { return account.LoginTressory(user, password, storedUUID, serverUUID); });
    if (code == 0)
    {
        GNotification loggedIn;
        loggedIn.name = kNotification_LoggedInTressory;
        GNotificationCenter::Default().Post(loggedIn);
        return true;
    }
    if (code == kDatabaseSessionMismatch)
    {
        // The two UUIDs are passed on for this code alone, as the mismatch is between the stored
        // session and the server's. This branch posts by itself because
        // sendLoginFailedNotificationWithErrorCode sends no userInfo.
        GDictionaryPtr sessions = GDictionary::Make();
        sessions->Set(kNotification_LoginFailedStoredUUID, GDictValue::String(storedUUID));
        sessions->Set(kNotification_LoginFailedServerUUID, GDictValue::String(serverUUID));
        PostLoginFailed(code, sessions);
        return true;
    }
    sendLoginFailedNotificationWithErrorCode(code);
    // The form says every failure; only the one the agent left unanswered
    // goes on to the alert that offers to try again.
    if (code != GTimedWaitable::kWaitTimedOutErr)
        return true;
    SetError(error, code);
    return false;
}

void CoreAgentController::handOnLogIn(const std::string& user, const std::string& password)
{
    handOnCommand([this, user, password](TError* error) { return SendLogIn(user, password, error); }, true,
                  GLocalizedStrings::Get("CommandLogIn"));
}

void CoreAgentController::logOutTressory()
{
    (void)withTressoryServerFacade([](GTressoryServerFacade& account) { return account.Logout(); });
}

// loggedOut runs on the main thread after any answer from the agent, one with an error code
// included. After a timeout it does not run, and the command fails with that code.
void CoreAgentController::handOnLogOut(std::function<void()> loggedOut)
{
    handOnCommand(
        [this, loggedOut](TError* error)
        {
            const TUInt32 code =
                withTressoryServerFacade([](GTressoryServerFacade& account) { return account.Logout(); });
            if (code == GTimedWaitable::kWaitTimedOutErr)
            {
                SetError(error, code);
                return false;
            }
            if (loggedOut)
                OnTheMainThread(loggedOut);
            return true;
        },
        true, GLocalizedStrings::Get("CommandLogOut"));
}

// Asks a static function of the facade, without going through withTressoryServerFacade. An empty
// string means that no name could be read.
std::string CoreAgentController::getCachedUserName()
{
    std::string name;
    if (GTressoryServerFacade::GetCachedLoggedInUser(name) != 0)
        return std::string();
    return name;
}

// Does nothing for an empty code or for 0, so a caller can pass on a result without testing it
// first.
void CoreAgentController::sendLoginFailedNotificationWithErrorCode(std::optional<TUInt32> code)
{
    if (code && *code != 0)
        PostLoginFailed(*code, nullptr);
}

// Called twice for one share. With false it asks about temporary and in-place fonts, starts the
// move and returns; with true, once the move has ended, it hands on the upload. If the user
// declines the warning, nothing is moved or shared.
void CoreAgentController::shareTressoryWorkgroup(TUInt32 workgroupID, bool finishedMovingInPlaceFontsToVault)
{
    if (!finishedMovingInPlaceFontsToVault)
    {
        // The warning in the cloud font-sync library's words.
        if ((workgroupContainsTempFonts(workgroupID) || workgroupContainsInPlaceFonts(workgroupID)) &&
            !askContinueForInPlaceAndTempFontUsageInTheCloud(kWorkgroupType_FontServer))
            return;
        // Also without such fonts: the move's end goes on with the upload.
        moveInPlaceFontsIntoVault(workgroupID);
        return;
    }
    // The move's end comes on its task's thread: the rest is handed on from
    // the main thread as the window's Share is, so that an agent that does
    // not answer holds no thread and leaves no share unsaid.
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    OnTheMainThread(
        [weak, workgroupID]
        {
            const std::shared_ptr<CoreAgentController> self = weak.lock();
            if (!self)
                return;
            self->handOnCommand(
                [self = self.get(), workgroupID](TError* error)
                {
                    bool inPlace = false;
                    const TUInt32 code =
                        self->withDataFacade([&](GOrchidraDataFacade& data)
                                             { return data.WorkgroupContainsLeftInPlaceFonts(workgroupID, inPlace); });
                    if (code != 0)
                    {
                        self->SetError(error, code);
                        return false;
                    }
                    // Looks again after the move: if in-place fonts are still reported, another
                    // move is sent in place of the upload, so the upload starts only when none are
                    // left.
                    return inPlace ? self->SendMoveInPlaceFontsIntoVault(workgroupID, error)
                                   : self->SendShareOfWorkgroup(workgroupID, error);
                },
                true, GLocalizedStrings::Get("CommandShareLibrary"));
        });
}

// The handed-on form of the first stage of shareTressoryWorkgroup. A library with temporary fonts
// but no in-place ones still brings up the warning; one with neither goes straight to the move,
// whose end leads to the upload.
void CoreAgentController::handOnShareOfWorkgroup(TUInt32 workgroupID)
{
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    handOnCommand(
        [this, weak, workgroupID](TError* error)
        {
            bool temporary = false;
            bool inPlace = false;
            const TUInt32 code = withDataFacade(
                [&](GOrchidraDataFacade& data)
                {
                    const TUInt32 read = data.GetDoesWorkgroupContainTemporaryFonts(workgroupID, temporary);
                    // The second question is put only if the first succeeded, so code holds the
                    // first error and both flags have been read whenever it is 0.
                    return read != 0 ? read : data.WorkgroupContainsLeftInPlaceFonts(workgroupID, inPlace);
                });
            if (code != 0)
            {
                SetError(error, code);
                return false;
            }
            if (!temporary && !inPlace)
                return SendMoveInPlaceFontsIntoVault(workgroupID, error);
            // The warning is asked on the main thread; the move is handed on
            // once the user goes on.
            OnTheMainThread(
                [weak, workgroupID]
                {
                    const std::shared_ptr<CoreAgentController> self = weak.lock();
                    if (self && self->askContinueForInPlaceAndTempFontUsageInTheCloud(kWorkgroupType_FontServer))
                        self->handOnCommand([self = self.get(), workgroupID](TError* failure)
                                            { return self->SendMoveInPlaceFontsIntoVault(workgroupID, failure); },
                                            true, GLocalizedStrings::Get("CommandShareLibrary"));
                });
            // True although nothing has moved yet: this command ends with the question posted, so
            // it does not wait for the user. The move that may follow is a command of its own and
            // reports its own errors.
            return true;
        },
        true, GLocalizedStrings::Get("CommandShareLibrary"));
}

// Runs the request on the calling thread and shows a failure itself, while
// handOnUnshareOfWorkgroup leaves the failure to handOnCommand.
void CoreAgentController::unshareTressoryWorkgroup(TUInt32 workgroupID)
{
    TError error;
    if (!SendUnshareOfWorkgroup(workgroupID, &error))
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
}

void CoreAgentController::handOnUnshareOfWorkgroup(TUInt32 workgroupID)
{
    handOnCommand([this, workgroupID](TError* error) { return SendUnshareOfWorkgroup(workgroupID, error); }, true,
                  GLocalizedStrings::Get("CommandUnshareLibrary"));
}

bool CoreAgentController::SendShareOfWorkgroup(TUInt32 workgroupID, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    // Comes before the request because it fills in proxy, through which the agent's task is tied
    // to the operation.
    const TOperationPtr upload = MakeTaskOperation(std::make_shared<UploadOperation>(), false, proxy);
    const TUInt32 code = withTressoryServerFacade([&](GTressoryServerFacade& account)
                                                  { return account.ShareWorkgroup(workgroupID, proxy); });
    // Queued only once the agent has accepted the request. After a refusal the operation is simply
    // let go, so no upload appears that has no task behind it.
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(upload);
    SetError(error, code);
    return code == 0;
}

// Built like SendShareOfWorkgroup, but with a plain Operation in place of an UploadOperation.
bool CoreAgentController::SendUnshareOfWorkgroup(TUInt32 workgroupID, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr unshare = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    const TUInt32 code = withTressoryServerFacade([&](GTressoryServerFacade& account)
                                                  { return account.UnshareWorkgroup(workgroupID, proxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(unshare);
    SetError(error, code);
    return code == 0;
}

void CoreAgentController::replicateTressoryFontsInResponseToUserAction(bool userAction)
{
    TError error;
    if (!SendReplicationOfFonts(userAction, &error))
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
}

bool CoreAgentController::SendReplicationOfFonts(bool userAction, TError* error)
{
    const auto proxy = boost::make_shared<GTaskProxy>();
    const TUInt32 code = withTressoryServerFacade([&](GTressoryServerFacade& account)
                                                  { return account.ReplicateFonts(proxy, userAction); });
    SetError(error, code);
    return code == 0;
}

void CoreAgentController::handOnReplicationOfFonts(bool userAction)
{
    handOnCommand(
        [this, userAction](TError* error)
        {
            // An automatic replication first asks for the account's name and ends quietly as a
            // success if the call fails or the name is empty. One the user asked for skips this
            // test, so that its refusal is reported.
            if (!userAction)
            {
                // A local session names no account and refuses replication.
                std::string account;
                if (withTressoryServerFacade([&](GTressoryServerFacade& server)
                                             { return server.GetLoggedInUserName(account); }) != 0 ||
                    account.empty())
                    return true;
            }
            return SendReplicationOfFonts(userAction, error);
        },
        true, userAction ? GLocalizedStrings::Get("CommandSyncFonts") : std::string());
}

// notStarted runs on the main thread after every refusal, busy included, so the caller can undo
// what it showed in advance. The command itself fails only for codes other than busy.
void CoreAgentController::handOnReplicationOfWebFonts(std::function<void()> notStarted)
{
    handOnCommand(
        [this, notStarted](TError* error)
        {
            TError refusal;
            if (replicateMasterFontListAndQuillchestsWithError(&refusal))
                return true;
            if (notStarted)
                OnTheMainThread(notStarted);
            // Busy: the one that runs is the synchronisation asked for.
            if (refusal && refusal->code == kWebFontReplicationBusy)
                return true;
            if (error != nullptr)
                *error = refusal;
            return false;
        },
        true, GLocalizedStrings::Get("CommandSynchronizeWebFonts"));
}

void CoreAgentController::handOnGoogleWebFontsEnabled(bool enabled)
{
    handOnCommand(
        [this, enabled](TError* error)
        {
            const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
            if (!wrapper || !wrapper->data)
                return true;
            // A refusal is logged, as setGoogleWebFontsEnabled's; only one
            // left unanswered is named in an alert.
            const TUInt32 code = wrapper->data->SetGoogleWebFontsEnabled(enabled);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, code);
            if (code != GTimedWaitable::kWaitTimedOutErr)
                return true;
            SetError(error, code);
            return false;
        },
        true, GLocalizedStrings::Get("EnableGoogleWebFonts"));
}

// Not a plain lookup: for an incompatible client it also starts an update check before returning
// the text, and with the prompt it first shows a modal alert. Call it once per failure and on the
// main thread, as checkForUpdates requires.
std::string CoreAgentController::getLocalizedErrorStringForLoginFailure(TUInt32 code, bool promptDuringCheckForUpdates)
{
    for (const SLoginFailureText& text : kLoginFailureTexts)
    {
        if (text.code != code)
            continue;
        if (code == GTressoryServerFacade::kIncompatibleClient)
            checkForUpdates(promptDuringCheckForUpdates);
        return GLocalizedStrings::Get(text.key);
    }
    return GLocalizedStrings::Get(kLoginFailureOtherText);
}

void CoreAgentController::checkForUpdates(bool prompt)
{
    // The modal alert below may let further events through, among them another login failure that
    // leads back here. The flag makes that inner call return at once, so no second alert is
    // stacked on the first. Any new way out of this method has to clear it, or no later check
    // would run.
    if (sCheckingForUpdates)
        return;
    sCheckingForUpdates = true;
    const std::shared_ptr<IApplicationShell> shell = GApplicationShell::Get();
    if (prompt)
    {
        SAlert alert;
        alert.messageText = GLocalizedStrings::Get("LoggedOutIncompatibleClient");
        alert.informativeText = GLocalizedStrings::Get("ClickUpdateNow");
        alert.buttons = {GLocalizedStrings::Get("Update Now"), GLocalizedStrings::Get("Quit")};
        const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
        // The answer is compared with the button's position: 0 is Update Now, anything else quits.
        // Changing the order of alert.buttons would therefore swap the two actions. Without a
        // presenter there is no question, and the check starts directly.
        if (presenter && presenter->RunModal(alert) != 0 && shell)
            shell->Terminate();
    }
    if (shell)
        shell->CheckForUpdates();
    sCheckingForUpdates = false;
}
