// Replication progress, the web-font library switch and synchronisation,
// and the errors background operations report.

#include "CoreAgentUtils.h"
#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "MainWindowController.h"
#include "MainWindowControllerState.h"
#include "Operation.h"
#include "OperationQueue.h"
#include "OrchidraErrors.h"

namespace
{
// Replication errors the user is not shown: the server in standby, an
// unknown master font (its registered name, and the code it was once
// given, which is the stop code), a bad request and no connection.
bool IsFilteredReplicationError(TUInt32 code)
{
    static const TUInt32 filtered[] = {FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerStandbyMode),
                                       FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kUnknownMasterFont),
                                       CoreErrorCodes::kStopped,
                                       FM_REGISTERED_ERROR_CODE(GFontServerProxy, kBadRequest),
                                       FM_REGISTERED_ERROR_CODE(GHTTP, kFailedToConnectToHost)};
    for (const TUInt32 each : filtered)
        if (code == each)
            return true;
    return false;
}

constexpr unsigned kSynchronizeRetryMs = 1000;
constexpr unsigned kServerAlertDismissMs = 15000;
}  // namespace

const char* const MainWindowController::kReplicationIDKey = "kReplicationID";
const char* const MainWindowController::kReplicationModeKey = "ReplicationMode";
const char* const MainWindowController::kReplicationMessageKey = "ReplicationMessage";
const char* const MainWindowController::kReplicationStepKey = "ReplicationStep";
const char* const MainWindowController::kReplicationNumStepsKey = "ReplicationNumSteps";
const char* const MainWindowController::kReplicationErrorKey = "kCoreAgentNotificationErrorKey";

void MainWindowController::startReplicationOperation(TUInt32 mode)
{
    SState& s = *mState;
    if (!s.bridge)
        return;
    auto info = GDictionary::Make();
    info->Set(kReplicationIDKey, GDictValue::UInt32(0));
    info->Set(kReplicationModeKey, GDictValue::UInt32(mode));
    info->Set(kReplicationMessageKey, GDictValue::String(""));
    info->Set(kReplicationStepKey, GDictValue::UInt32(0));
    info->Set(kReplicationNumStepsKey, GDictValue::UInt32(1));
    replicationProgress(info);
}

void MainWindowController::replicationProgress(const GDictionaryPtr& userInfo)
{
    SState& s = *mState;
    if (s.bridge && s.bridge->isReplicationFinished(userInfo))
        return;
    s.replicating = true;
    bool isNew = false;
    if (!s.replicationOperation)
    {
        s.replicationOperation = std::make_shared<ReplicationOperation>();
        isNew = true;
    }
    auto values = GDictionary::Make();
    const GDictValue* steps = userInfo ? userInfo->Get(kReplicationNumStepsKey) : nullptr;
    values->Set(CoreAgentUtils::kProgressIndeterminateKey,
                GDictValue::Bool(steps == nullptr || steps->GetInt64() == 0));
    values->Set(CoreAgentUtils::kProgressTitleKey,
                GDictValue::String(GLocalizedStrings::Get("ProgressTitle_FontServerDataReplicating")));
    const GDictValue* message = userInfo ? userInfo->Get(kReplicationMessageKey) : nullptr;
    values->Set(CoreAgentUtils::kProgressMessageKey,
                GDictValue::String(message && message->GetString() && !message->GetString()->empty()
                                       ? GLocalizedStrings::Get(*message->GetString())
                                       : std::string()));
    if (const GDictValue* step = userInfo ? userInfo->Get(kReplicationStepKey) : nullptr)
        values->Set(CoreAgentUtils::kProgressValueKey, GDictValue::Double(step->GetDouble()));
    if (steps != nullptr)
        values->Set(CoreAgentUtils::kProgressMaximumKey, GDictValue::Double(steps->GetDouble()));
    if (isNew)
    {
        OperationQueue::sharedInstance()->addOperation(s.replicationOperation);
        s.replicationOperation->taskStarted();
    }
    s.replicationOperation->taskContinuesWithCurrentValues(values);
}

void MainWindowController::replicationTaskFinished(const GDictionaryPtr& userInfo)
{
    SState& s = *mState;
    s.replicating = false;
    if (userInfo)
        if (const GDictValue* value = userInfo->Get(kReplicationErrorKey))
            if (const GCoreAgentError* error = value->GetObjectAs<GCoreAgentError>())
                if (!IsFilteredReplicationError(error->code))
                    PresentError(TError(*error));
    if (userInfo && userInfo->GetUInt32(kReplicationModeKey) == 6)
        CoreAgentController::tressoryReplicationFinished();
    if (s.replicationOperation)
    {
        const auto operation = s.replicationOperation;
        s.replicationOperation.reset();
        operation->taskFinished(userInfo);
    }
    // Run once: a completion action that synchronises the web fonts would
    // otherwise run again at the end of the replication it starts.
    if (s.replicationFinishedBlock)
    {
        FBlock block = std::move(s.replicationFinishedBlock);
        s.replicationFinishedBlock = nullptr;
        block();
    }
}

void MainWindowController::handleDisableGoogleFontsStarted()
{
    SState& s = *mState;
    auto values = GDictionary::Make();
    values->Set(CoreAgentUtils::kProgressIndeterminateKey, GDictValue::Bool(true));
    values->Set(CoreAgentUtils::kProgressTitleKey, GDictValue::String(GLocalizedStrings::Get("DisablingGoogleFonts")));
    values->Set(CoreAgentUtils::kProgressMessageKey,
                GDictValue::String(GLocalizedStrings::Get("RemovingFontsFromVault")));
    if (!s.disableGoogleFontsOperation)
    {
        s.disableGoogleFontsOperation = std::make_shared<DisableGoogleFontsOperation>();
        OperationQueue::sharedInstance()->addOperation(s.disableGoogleFontsOperation);
        s.disableGoogleFontsOperation->taskStarted();
    }
    s.disableGoogleFontsOperation->taskContinuesWithCurrentValues(values);
}

void MainWindowController::handleDisableGoogleFontsFinished()
{
    SState& s = *mState;
    if (!s.disableGoogleFontsOperation)
        return;
    const auto operation = s.disableGoogleFontsOperation;
    s.disableGoogleFontsOperation.reset();
    operation->taskFinished(nullptr);
}

void MainWindowController::handleToggleGoogleWebFonts()
{
    SState& s = *mState;
    if (!s.webFontToggleQueue || !s.bridge)
        return;
    const std::weak_ptr<CoreAgentController> bridge = s.bridge;
    s.webFontToggleQueue->Post(
        [bridge]
        {
            if (const auto controller = bridge.lock())
                controller->setGoogleWebFontsEnabled(!controller->googleWebFontsEnabled());
        });
}

void MainWindowController::queueGoogleReplication()
{
    const std::weak_ptr<MainWindowController> weak = mState->self;
    mState->replicationFinishedBlock = [weak]
    {
        if (const auto window = weak.lock())
            window->handleSynchronizeWebFonts();
    };
}

bool MainWindowController::hasReplicationFinishedBlock() const
{
    return static_cast<bool>(mState->replicationFinishedBlock);
}

void MainWindowController::handleSynchronizeWebFonts()
{
    SState& s = *mState;
    if (s.tearingDown || !s.bridge)
        return;
    if (s.replicating)
    {
        const std::weak_ptr<MainWindowController> weak = s.self;
        if (const auto mainThread = GMainThread::GetShared())
            mainThread->PostDelayed(kSynchronizeRetryMs, s.Target(),
                                    [weak]
                                    {
                                        if (const auto window = weak.lock())
                                            window->handleSynchronizeWebFonts();
                                    });
        return;
    }
    s.replicating = true;
    // No replication runs after a failed start, so nothing else would
    // clear the flag: synchronising would retry each second for good.
    const std::weak_ptr<SState> weak = mState;
    s.bridge->handOnReplicationOfWebFonts(
        [weak]
        {
            if (const auto state = weak.lock())
                state->replicating = false;
        });
}

void MainWindowController::PresentError(const TError& error)
{
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = error ? error->message : std::string();
    alert.informativeText = error ? error->recovery : std::string();
    OrchidraErrors::sharedInstance()->presentAlertAsSheet(alert, GetWindow(), error);
}

void MainWindowController::operationTaskErrorHappened(const GDictionaryPtr& userInfo)
{
    SState& s = *mState;
    if (s.currentlyDisplayingTaskError || !userInfo)
        return;
    const GDictValue* value = userInfo->Get(Operation::kNotification_ErrorDictKey);
    const GCoreAgentError* error = value ? value->GetObjectAs<GCoreAgentError>() : nullptr;
    if (error == nullptr)
        return;
    const std::string generic = GLocalizedStrings::Get("VDSErrorDescription", OrchidraErrors::kVDSErrorsTable);
    if (!generic.empty() && error->message.find(generic) != std::string::npos)
        return;
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter)
        return;
    s.currentlyDisplayingTaskError = true;
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = error->message;
    alert.informativeText = error->recovery;
    const std::weak_ptr<SState> weak = mState;
    presenter->BeginSheet(alert, GetWindow(),
                          [weak](int)
                          {
                              if (const auto state = weak.lock())
                                  state->currentlyDisplayingTaskError = false;
                          });
}

bool MainWindowController::currentlyDisplayingTaskError() const
{
    return mState->currentlyDisplayingTaskError;
}

void MainWindowController::didPresentErrorSheet(const GDictionaryPtr& userInfo)
{
    SState& s = *mState;
    const GDictValue* value = userInfo ? userInfo->Get("Error") : nullptr;
    const GCoreAgentError* error = value ? value->GetObjectAs<GCoreAgentError>() : nullptr;
    if (error == nullptr || error->code != FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerConnectFailed))
        return;
    const auto mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    mainThread->CancelDelayed(s.TimerTarget());
    s.serverAlertTimerRunning = true;
    const std::weak_ptr<MainWindowController> weak = s.self;
    mainThread->PostDelayed(kServerAlertDismissMs, s.TimerTarget(),
                            [weak]
                            {
                                if (const auto window = weak.lock())
                                    window->autoDismissServerUnavailableAlert();
                            });
}

void MainWindowController::autoDismissServerUnavailableAlert()
{
    SState& s = *mState;
    if (!s.serverAlertTimerRunning)
        return;
    s.serverAlertTimerRunning = false;
    // The sheet still showing the server-unavailable error closes with it.
    if (s.view)
        s.view->closeErrorSheet();
}

bool MainWindowController::isServerAlertTimerRunning() const
{
    return mState->serverAlertTimerRunning;
}
