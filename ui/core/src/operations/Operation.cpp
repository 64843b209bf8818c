/*
 * Turns the reports of a running task into stored values and notifications. Each progress report
 * replaces the values and then announces them, so listeners such as OneLineProgressController can
 * read them back from the operation. The finish report records that it came, checks the error and
 * posts the done notification that OperationQueue waits for. Errors reported midway or at the end
 * both pass through checkError, which filters out the quiet ones before posting. The task proxy
 * serves to stop the task and to reach the agent controller.
 */
#include "Operation.h"

#include "CoreAgentUtils.h"
#include "FontProxies.h"
#include "GFontManagerConstants.h"
#include "GMacOrchidraTaskProxy.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "OrchidraErrors.h"

const char* const Operation::kNotification_OperationValuesUpdated = "Notification_OperationValuesUpdated";
const char* const Operation::kNotification_OperationDone = "Notification_OperationDone";
const char* const Operation::kNotification_OperationTaskErrorHappened = "Notification_OperationTaskErrorHappened";
const char* const Operation::kNotification_MissingFontsDetected = "Notification_MissingFontsDetected";
const char* const Operation::kNotification_ErrorDictKey = "Notification_ErrorDictKey";

namespace
{
const TUInt32 kSessionExpired = 0x07004019;          // GTressorySessionManager::kSessionExpired
const TUInt32 kSessionEncryptionError = 0x08004019;  // GTressorySessionManager::kSessionEncryptionError
const TUInt32 kStopped = 0x14000000;                 // CoreErrorCodes::kStopped

// An absent key or a value that is no number gives nullopt, which keeps "not reported" apart from
// a reported 0.
std::optional<TUInt32> NumberOf(const GDictionary& values, const char* key)
{
    const GDictValue* value = values.Get(key);
    return value != nullptr && value->IsNumber() ? std::optional<TUInt32>(value->GetUInt32()) : std::nullopt;
}

std::optional<std::string> TextOf(const GDictionary& values, const char* key)
{
    const GDictValue* value = values.Get(key);
    return value != nullptr && value->GetString() != nullptr ? std::optional<std::string>(*value->GetString())
                                                             : std::nullopt;
}
}  // namespace

Operation::Operation() = default;

Operation::~Operation()
{
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    if (mOrchidraTaskProxy)
    {
        // The proxy is shared and may outlive this operation, so its way back here is cut before
        // the reference is dropped.
        mOrchidraTaskProxy->clearDelegate();
        mOrchidraTaskProxy.reset();
    }
}

unsigned Operation::declaredHooks() const
{
    return kHook_TaskStarted | kHook_TaskContinues | kHook_TaskErrorHappened | kHook_TaskFinished;
}

void Operation::PostOwnNotification(const char* name)
{
    GNotification notification;
    notification.name = name;
    notification.sender = this;
    // The operation must already be owned by a shared pointer, so this can't be used from the
    // constructor or destructor. The queue takes its strong reference from object, while sender
    // serves for matching by address.
    notification.object = shared_from_this();
    GNotificationCenter::Default().Post(notification);
}

void Operation::taskContinuesWithCurrentValues(const GDictionaryPtr& values)
{
    // Stored before posting, because observers read the new values from the operation itself.
    taskContinuesUpdateValuesFromDictionary(values);
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void Operation::taskErrorHappened(const GDictionaryPtr& error)
{
    checkError(error);
}

void Operation::taskFinished(const GDictionaryPtr& error)
{
    // Set before anything is posted: addOperation checks it and turns away an operation that has
    // already ended, whose done notification it would have missed.
    mFinishDelivered = true;
    if (error)
        taskFinishedProcessValuesFromDictionary(error);
    // Posted with or without an error, and after the error was handled; without it the operation
    // would stay in the queue.
    PostOwnNotification(kNotification_OperationDone);
}

void Operation::setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
{
    mOrchidraTaskProxy = proxy;
}

void Operation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    // Every field is rewritten, so nothing carries over from an earlier report. A report holding
    // just a current value of 3 clears the maximum, title and message, and a null report clears
    // them all.
    const GDictionary empty;
    const GDictionary& v = values ? *values : empty;
    mInitialValue = NumberOf(v, CoreAgentUtils::kProgressInitialKey);
    mCurrentValue = NumberOf(v, CoreAgentUtils::kProgressValueKey);
    mMaximumValue = NumberOf(v, CoreAgentUtils::kProgressMaximumKey);
    const GDictValue* indeterminate = v.Get(CoreAgentUtils::kProgressIndeterminateKey);
    mIsIndeterminate = indeterminate != nullptr && indeterminate->IsNumber()
                           ? std::optional<bool>(indeterminate->GetBool())
                           : std::nullopt;
    mTitleString = TextOf(v, CoreAgentUtils::kProgressTitleKey);
    mMessageString = TextOf(v, CoreAgentUtils::kProgressMessageKey);
}

void Operation::taskFinishedProcessValuesFromDictionary(const GDictionaryPtr& error)
{
    checkError(error);
}

bool Operation::checkForAuthenticationError(const GDictionaryPtr& error) const
{
    if (!error)
        return false;
    const TUInt32 code = error->GetUInt32(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey);
    return code == kSessionExpired || code == kSessionEncryptionError;
}

void Operation::checkError(const GDictionaryPtr& error)
{
    // Expired sessions and session encryption errors raise no error notification here.
    if (!error || checkForAuthenticationError(error))
        return;
    const GDictValue* codeValue = error->Get(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey);
    if (codeValue == nullptr || !codeValue->IsNumber())
        return;
    const TUInt32 code = codeValue->GetUInt32();
    // Success and a stop asked for by the user are no errors to show.
    if (code == 0 || code == kStopped)
        return;
    const OrchidraErrors::TError made =
        OrchidraErrors::createCoreAgentErrorWithCode(code, mOfflineString, mShowOfflineError);
    // Empty when the code's treatment is silent, or when it is an offline error and
    // mShowOfflineError is off.
    if (!made)
        return;
    if (!OrchidraErrors::sharedInstance()->shouldContinueWithErrorState(made))
        return;
    // No sender is set, so observers can't filter this by operation; they get the error from the
    // dictionary.
    GNotification notification;
    notification.name = kNotification_OperationTaskErrorHappened;
    notification.userInfo = GDictionary::Make();
    notification.userInfo->Set(kNotification_ErrorDictKey, GDictValue::Object(*made));
    GNotificationCenter::Default().Post(notification);
}

void Operation::handleMissingFont(const std::shared_ptr<FontProxy>& font)
{
    if (!font)
        return;
    font->setActivationMode(FontProxy::kActivationMode_missing);
    // One operation sends at most one notice, however many fonts are missing, and only a font of
    // system kind 0 triggers it. The activation mode and the cache flush still apply to every font
    // passed in.
    if (font->systemFontKind() == 0 && !mSentMissingFontNotice)
    {
        GNotification notice;
        notice.name = kNotification_MissingFontsDetected;
        notice.sender = this;
        notice.object = shared_from_this();
        notice.userInfo = GDictionary::Make();
        notice.userInfo->Set(GFontManagerConstants::GetNotificationDataKey_FontFaceID(),
                             GDictValue::UInt32(font->coreAgentID()));
        notice.userInfo->Set(GFontManagerConstants::GetOptionsKeyString_path(), GDictValue::String(font->location()));
        GNotificationCenter::Default().PostWhenIdle(notice);
        mSentMissingFontNotice = true;
    }
    if (mOrchidraTaskProxy)
        if (const std::shared_ptr<IOperationHost> controller = mOrchidraTaskProxy->getCoreAgentController())
            controller->flushFontCache(font->coreAgentID());
}

void Operation::stopOperation()
{
    // This only asks the task to stop. The operation leaves the queue once taskFinished is called.
    if (mOrchidraTaskProxy)
        (void)mOrchidraTaskProxy->StopTask();
}
