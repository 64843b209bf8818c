#include "GAgentIPCManager.h"
#include "GLinuxSenderIPCManagerImpl.h"

void GAgentIPCManager::OSCreateSenderManagerImpl()
{
    mSenderManagerImpl = std::make_shared<GLinuxSenderIPCManagerImpl>();
}
