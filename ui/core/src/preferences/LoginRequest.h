#pragma once

// One login through the agent bridge, as the first-launch wizard's login
// page and the login window both run it: the user name kept for the next
// launch, the call posted on the main thread after the form's busy state
// is drawn and handed on from there (the form stays usable while the agent
// does not answer), and the failure's code and text read
// from the bridge's login-failed notification. The outcome arrives as the
// bridge's login notifications, which each form answers in its own way.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "GTypes.h"

class CoreAgentController;
struct GNotification;

class LoginRequest
{
public:
    typedef std::function<std::shared_ptr<CoreAgentController>()> FBridge;
    // The user name and the password the form holds when the call is made.
    typedef std::function<std::pair<std::string, std::string>()> FCredentials;

    LoginRequest(FBridge bridge, FCredentials credentials, unsigned delayMs);
    // The request of a form whose view holds the credentials (userName(),
    // password()) and outlives it.
    template <class TView>
    static std::unique_ptr<LoginRequest> ForForm(FBridge bridge, const TView& view, unsigned delayMs)
    {
        return std::make_unique<LoginRequest>(
            std::move(bridge), [&view]() { return std::make_pair(view.userName(), view.password()); }, delayMs);
    }
    // A call not made yet is cancelled.
    ~LoginRequest();
    LoginRequest(const LoginRequest&) = delete;
    LoginRequest& operator=(const LoginRequest&) = delete;

    // Keeps the user name for the next launch and posts the call.
    void start(const std::string& user);
    // Hands the login with the form's credentials on now.
    void perform() const;

    // The code a login-failed notification carries, 0 without one.
    static TUInt32 FailureCode(const GNotification& notification);
    // The bridge's text for a failure's code, "" without a bridge.
    std::string failureText(TUInt32 code, bool promptForUpdate) const;

private:
    FBridge mBridge;
    FCredentials mCredentials;
    unsigned mDelayMs;
};
