#include <cassert>

#include "GAgentConstants.h"
#include "GKVControlMessages.h"

GKVMessage_StopTask::GKVMessage_StopTask(const std::string& taskID)
{
    // Callers stop only tasks that have an id.
    assert(!taskID.empty());
    SetMessageAction(GAgentConstants::kStrMsgAction_stopTask);
    SetMessageDataValue(GAgentConstants::kStrMsgData_taskIdNameKey, GValue(taskID));
}

GKVMessage_StopTask::~GKVMessage_StopTask()
{
}
