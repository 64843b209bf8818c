/*
 * Builds the shutdown control message, with the changing-vault value set to false from the start.
 */
#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_Shutdown::GKVMessage_Shutdown()
{
    SetMessageAction(GAgentConstants::kStrMsgAction_shutdown);
    SetMessageDataValue(GAgentConstants::kStrNotificationDataKey_ChangingVault, GValue(false));
}

GKVMessage_Shutdown::~GKVMessage_Shutdown()
{
}
