#pragma once

// GLoginTaskHandler: the one-shot task "Login", which runs the start-up
// activation case again (after a login, say). ExecuteNow first stops a
// queued or running login task and the start-up activation task, so the
// case never runs twice at once. A failure of the case is logged under
// "Font Activator"; nothing else.

#include <string>

#include "GTaskHandler.h"

class GLoginTaskHandler : public GTaskHandler
{
public:
    static const std::string& GetTaskIDString();

    GLoginTaskHandler();
    ~GLoginTaskHandler() override;

    // Stops the two tasks (none running is no failure) and schedules a new
    // login task now, once.
    static TUInt32 ExecuteNow();

    TUInt32 HandleTask() override;
};
