/*
 * Builds the message that unregisters notifications by name; both constructors go through Init, a
 * single name as a list of one.
 */
#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_UnregisterForNotifications::GKVMessage_UnregisterForNotifications(const std::string& name)
{
    Init(std::vector<std::string>(1, name));
}

GKVMessage_UnregisterForNotifications::GKVMessage_UnregisterForNotifications(
    const std::vector<std::string>& names)
{
    Init(names);
}

GKVMessage_UnregisterForNotifications::~GKVMessage_UnregisterForNotifications()
{
}

void GKVMessage_UnregisterForNotifications::Init(const std::vector<std::string>& names)
{
    SetMessageAction(GAgentConstants::kStrMsgAction_unregisterForNotifications);
    // With no names the message carries its action alone, with no data tree set.
    if (names.empty())
        return;
    GKVTree data;
    data.SetValueForKey(GValue(names), GAgentConstants::kStrMsgData_notificationNamesKey);
    SetMessageData(data);
}
