#include "LoginRequest.h"

#include <any>

#include "CoreAgentController.h"
#include "FirstLaunchWizardWindowController.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"

LoginRequest::LoginRequest(FBridge bridge, FCredentials credentials, unsigned delayMs)
    : mBridge(std::move(bridge)), mCredentials(std::move(credentials)), mDelayMs(delayMs)
{
}

LoginRequest::~LoginRequest()
{
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
}

void LoginRequest::start(const std::string& user)
{
    FirstLaunchWizardWindowController::saveUserName(user);
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(mDelayMs, this, [this]() { perform(); });
}

void LoginRequest::perform() const
{
    if (const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr)
    {
        const std::pair<std::string, std::string> credentials = mCredentials();
        bridge->handOnLogIn(credentials.first, credentials.second);
    }
}

TUInt32 LoginRequest::FailureCode(const GNotification& notification)
{
    if (const auto* number = std::any_cast<TUInt32>(&notification.object))
        return *number;
    return 0;
}

std::string LoginRequest::failureText(TUInt32 code, bool promptForUpdate) const
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr;
    return bridge ? bridge->getLocalizedErrorStringForLoginFailure(code, promptForUpdate) : std::string();
}
