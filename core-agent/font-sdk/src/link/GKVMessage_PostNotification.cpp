#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_PostNotification::GKVMessage_PostNotification(const std::string& name, const GKVTree* data)
{
    SetMessageAction(GAgentConstants::kStrMsgAction_postNotification);
    GKVTree messageData;
    if (!name.empty())
        messageData.SetValueForKey(GValue(name), GAgentConstants::kStrMsgData_postNotificationNameKey);
    if (data != nullptr)
        messageData.SetValueForKey(GValue(*data), GAgentConstants::kStrMsgData_notificationDataKey);
    if (messageData.begin() != messageData.end())
        SetMessageData(messageData);
}

GKVMessage_PostNotification::~GKVMessage_PostNotification()
{
}
