#pragma once

#include <string>

// The name under which a task's notifications reach the clients that follow it.
inline std::string GetTaskNotificationName(const std::string& taskID)
{
    return "notification.progress." + taskID;
}
