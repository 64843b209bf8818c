/*
 * Hands the manager a sender cache whose sweeping has already been started.
 */
#include "GAgentIPCManager.h"
#include "GLinuxSenderIPCManagerImpl.h"

void GAgentIPCManager::OSCreateSenderManagerImpl()
{
    auto cache = std::make_shared<GLinuxSenderIPCManagerImpl>();
    cache->StartSweeping();
    mSenderManagerImpl = cache;
}
