/*
 * Builds a control message whose data tree holds a logging level, sent as its LevelToString text
 * instead of a number, and the identifier that goes with it.
 */
#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_SetLoggingLevel::GKVMessage_SetLoggingLevel(GLogger::LoggingLevel level, const std::string& identifier)
{
    SetMessageAction(GAgentConstants::kStrMsgAction_setLoggingLevel);
    GKVTree data;
    data.SetValueForKey(GValue(GLogger::LevelToString(level)), GAgentConstants::kStrMsgData_logLevelKey);
    data.SetValueForKey(GValue(identifier), GAgentConstants::kStrMsgData_logIdentifierKey);
    SetMessageData(data);
}

GKVMessage_SetLoggingLevel::~GKVMessage_SetLoggingLevel()
{
}
