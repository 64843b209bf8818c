#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_RegisterForNotifications::GKVMessage_RegisterForNotifications(const std::string& name)
{
    Init(std::vector<std::string>(1, name));
}

GKVMessage_RegisterForNotifications::GKVMessage_RegisterForNotifications(const std::vector<std::string>& names)
{
    Init(names);
}

GKVMessage_RegisterForNotifications::~GKVMessage_RegisterForNotifications()
{
}

void GKVMessage_RegisterForNotifications::Init(const std::vector<std::string>& names)
{
    SetMessageAction(GAgentConstants::kStrMsgAction_registerForNotifications);
    GKVTree data;
    data.SetValueForKey(GValue(names), GAgentConstants::kStrMsgData_notificationNamesKey);
    SetMessageData(data);
}
