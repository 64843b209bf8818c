#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_Handshake::GKVMessage_Handshake()
{
    SetMessageAction(GAgentConstants::kStrMsgAction_handshake);
}

GKVMessage_Handshake::~GKVMessage_Handshake()
{
}
