// The exported functions of the life cycle, state and notifications.

#include <map>
#include <mutex>
#include <string>

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GPluginOrchidraNotificationHandler.h"
#include "GPluginText.h"
#include "PluginExports.h"

using PluginInterface::GuardedCode;

namespace PluginInterface
{
CFStringRef Key(const char* text)
{
    static std::mutex lock;
    static std::map<std::string, CFStringRef> keys;
    std::lock_guard<std::mutex> guard(lock);
    CFStringRef& key = keys[text];
    if (key == nullptr)
        key = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    return key;
}
}  // namespace PluginInterface

extern "C" {

CorvantaPluginFacadeRef GetPluginFacadeInstance(void)
{
    return PluginInterface::Guarded<GPluginFacade*>(nullptr, [] { return GPluginFacade::GetSharedInstance(); });
}

uint32_t InitAppInstance(CorvantaPluginFacadeRef pFacade, int32_t eHostType, uint32_t hostMajorVersion)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        const GOrchidraSdk::ESDKHostType hostType = static_cast<GOrchidraSdk::ESDKHostType>(eHostType);
        PI_CHK_ERR(pFacade->InitAppInstance(hostType, hostMajorVersion));
        return 0;
    });
}

uint32_t InitThreadInstance(CorvantaPluginFacadeRef pFacade)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_ERR(pFacade->InitThreadInstance());
        return 0;
    });
}

uint32_t DestroyThreadInstance(CorvantaPluginFacadeRef pFacade)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_ERR(pFacade->DestroyThreadInstance());
        return 0;
    });
}

uint32_t GetFontVaultPath(CorvantaPluginFacadeRef pFacade, unsigned long bufferSize, char* utf8VaultPath)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(utf8VaultPath);
        std::string vaultPath;
        PI_CHK_ERR(pFacade->GetFontVaultPath(vaultPath));
        PluginInterface::CopyBoundedText(utf8VaultPath, vaultPath.c_str(), bufferSize);
        return 0;
    });
}

uint32_t GetIsCoreAgentProcessRunning(CorvantaPluginFacadeRef pFacade, uint32_t* pIsRunning)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pIsRunning);
        PI_CHK_NULL(pFacade);
        bool temp = false;
        PI_CHK_ERR(pFacade->GetIsCoreAgentProcessRunning(temp));
        *pIsRunning = temp ? 1 : 0;
        return 0;
    });
}

uint32_t GetIsStandaloneMode(CorvantaPluginFacadeRef pFacade, uint32_t* pIsStandalone)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pIsStandalone);
        PI_CHK_NULL(pFacade);
        bool temp = false;
        PI_CHK_ERR(pFacade->GetIsStandaloneMode(temp));
        *pIsStandalone = temp ? 1 : 0;
        return 0;
    });
}

void GetDefaultLibraryName(CorvantaPluginFacadeRef pFacade, char* pLibraryNameBuffer,
                           unsigned long libraryNameBufferSize)
{
    PluginInterface::GuardedVoid([&] {
        // No result to return the codes in: the checks only log.
        [&]() -> TUInt32 {
            CHK_COND(PI_LEVEL, PluginInterface::LogId(), libraryNameBufferSize == 0, CoreErrorCodes::kFatalError);
            PI_CHK_NULL(pLibraryNameBuffer);
            PI_CHK_NULL(pFacade);
            pLibraryNameBuffer[0] = '\0';
            pFacade->GetDefaultLibraryName(pLibraryNameBuffer, libraryNameBufferSize);
            return 0;
        }();
    });
}

uint32_t GetAreSchemaVersionsInSync(CorvantaPluginFacadeRef pFacade, uint32_t* pSchemaVersionsInSync)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pSchemaVersionsInSync);
        PI_CHK_NULL(pFacade);
        bool tmp = false;
        PI_CHK_ERR(pFacade->GetAreSchemaVersionsInSync(tmp));
        *pSchemaVersionsInSync = tmp ? 1 : 0;
        return 0;
    });
}

uint32_t GetIsLoggedIn(CorvantaPluginFacadeRef pFacade, uint32_t* pIsLoggedIn)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(pIsLoggedIn);
        bool tmp = false;
        PI_CHK_ERR(pFacade->GetIsLoggedIn(tmp));
        *pIsLoggedIn = tmp ? 1 : 0;
        return 0;
    });
}

uint32_t GetIsReplicationRunning(CorvantaPluginFacadeRef pFacade, uint32_t* isReplicationRunning)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(isReplicationRunning);
        bool temp = false;
        PI_CHK_ERR(pFacade->GetIsReplicationRunning(&temp));
        *isReplicationRunning = temp ? 1 : 0;
        return 0;
    });
}

uint32_t GetCurrentReplicationMode(CorvantaPluginFacadeRef pFacade, int32_t* replicationMode)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(replicationMode);
        GOrchidraServerFacade::EReplicationMode mode = GOrchidraServerFacade::EReplicationMode();
        PI_CHK_ERR(pFacade->GetCurrentReplicationMode(mode));
        *replicationMode = static_cast<int32_t>(mode);
        return 0;
    });
}

uint32_t OSDoesDirectoryExist(const char* path)
{
    return PluginInterface::Guarded<uint32_t>(0, [&]() -> uint32_t {
        if (path == nullptr)
            return 0;
        return GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(path)) ? 1 : 0;
    });
}

uint32_t OSCreateDirectory(const char* utf8DirSpec, int32_t recursively)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(utf8DirSpec);
        const GFileSystemSpec dirSpec(utf8DirSpec);
        PI_CHK_ERR(GFileSystem::OSCreateDirectory(dirSpec, recursively != 0));
        return 0;
    });
}

uint32_t BeginLogging(CorvantaPluginFacadeRef pFacade, const char* logFileName)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(logFileName);
        PI_CHK_ERR(pFacade->BeginLogging(logFileName));
        return 0;
    });
}

void Log(CorvantaPluginFacadeRef pFacade, const char* text)
{
    PluginInterface::GuardedVoid([&] {
        if (pFacade != nullptr && text != nullptr)
            pFacade->Log(text);
    });
}

uint32_t CleanUpOnShutdown(CorvantaPluginFacadeRef pFacade)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_ERR(pFacade->CleanUpOnShutdown());
        return 0;
    });
}

uint32_t RegisterForNotifications(CorvantaPluginFacadeRef pFacade, CorvantaPluginCallback callback)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(callback);
        boost::shared_ptr<GPluginOrchidraNotificationHandler> pHandler;
        {
            std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
            pHandler = PluginInterface::pHandler;
        }
        // One callback serves the whole process. Once the agent it was
        // registered with has gone (the host calls again after relaunching
        // it), the same handler is registered with the agent running now.
        if (pHandler && pFacade->IsDelegateRegisteredWithLiveAgent())
            return 0;
        if (!pHandler)
        {
            std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
            if (!PluginInterface::pHandler)
                PluginInterface::pHandler.reset(new GPluginOrchidraNotificationHandler(callback));
            pHandler = PluginInterface::pHandler;
        }
        const TUInt32 err = pFacade->RegisterForNotifications(pHandler);
        if (err != 0)
        {
            // A later registration starts again instead of finding a handler
            // that reaches no agent.
            std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
            if (PluginInterface::pHandler == pHandler)
                PluginInterface::pHandler.reset();
        }
        GCHK_IF_(PI_LEVEL, PluginInterface::LogId(), err != 0, err, "pFacade->RegisterForNotifications(pHandler)");
        return 0;
    });
}

uint32_t UnregisterForNotifications(CorvantaPluginFacadeRef pFacade, CorvantaPluginCallback callback)
{
    (void)callback;
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        boost::shared_ptr<GPluginOrchidraNotificationHandler> pHandler;
        {
            std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
            pHandler = PluginInterface::pHandler;
        }
        if (!pHandler)
            return 0;
        PI_CHK_ERR(pFacade->UnregisterForNotifications(pHandler));
        std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
        if (PluginInterface::pHandler == pHandler)
            PluginInterface::pHandler.reset();
        return 0;
    });
}

}  // extern "C"
