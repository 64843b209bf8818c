#include "GAutoActivation.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
// Install and remove take the first; the pointer itself is read and swapped
// under the second only, so a reset from within a request (which the
// removal's clean-up waits for) never waits for the removal.
std::mutex& InstallLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<OSAutoActivationHandler>& Installed()
{
    static std::shared_ptr<OSAutoActivationHandler> handler;
    return handler;
}
}  // namespace

TUInt32 GAutoActivation::OSInstallAutoActivation()
{
    std::lock_guard<std::mutex> install(InstallLock());
    if (GetInstalledHandler())
        return CoreErrorCodes::kSuccess;
    std::shared_ptr<OSAutoActivationHandler> handler = std::make_shared<OSAutoActivationHandler>();
    CHK_ERR(GLogger::kLoggingLevel_Error, "AutoActivation", handler->Start());
    std::lock_guard<std::mutex> guard(HandlerLock());
    Installed() = handler;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAutoActivation::OSRemoveAutoActivation()
{
    std::lock_guard<std::mutex> install(InstallLock());
    std::shared_ptr<OSAutoActivationHandler> handler;
    {
        std::lock_guard<std::mutex> guard(HandlerLock());
        handler.swap(Installed());
    }
    if (handler)
        handler->Cleanup();
    return CoreErrorCodes::kSuccess;
}

void GAutoActivation::OSResetUnfoundNames()
{
    const std::shared_ptr<OSAutoActivationHandler> handler = GetInstalledHandler();
    if (handler)
        handler->ResetUnfoundNames();
}

std::shared_ptr<OSAutoActivationHandler> GAutoActivation::GetInstalledHandler()
{
    std::lock_guard<std::mutex> guard(HandlerLock());
    return Installed();
}
