#include <poll.h>

#include <cstdint>

#include "GAgentIF.h"
#include "GAgentIFMessageHandlerThread.h"

bool GAgentIFMessageHandlerThread::OSIsAgentConnectionClosed(const GAgentIF_IPC_Impl& ipc)
{
    // The sender's handle is its descriptor plus one, null when unconnected.
    const intptr_t handle = reinterpret_cast<intptr_t>(ipc.GetSender().GetOSData());
    if (handle <= 0)
        return false;
    // The agent never writes on this connection but its acknowledgements, so
    // only a hang-up or an error is looked for; no byte is read. A descriptor
    // closed meanwhile by a failing send shows as POLLNVAL and is left to
    // that send's own report.
    pollfd watched = {static_cast<int>(handle - 1), POLLRDHUP, 0};
    if (::poll(&watched, 1, 0) != 1)
        return false;
    return (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
