#include "GAgentShellHandlers.h"
#include "GFontServerProxy.h"

namespace
{
const char* const kIsOnlineKey = "IsOnline";
}  // namespace

TUInt32 GKVMessageHandler_IsOnline::HandleMessage(const GKVMessage& msg)
{
    return Reply(msg, 0, kIsOnlineKey, GValue(GFontServerProxy::GetSharedInstance().IsOnline()));
}
