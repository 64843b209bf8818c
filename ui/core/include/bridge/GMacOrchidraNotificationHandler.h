#pragma once

// GMacOrchidraNotificationHandler: the GUI's receiver of the agent's
// notifications, bound weakly to the agent controller. The SDK calls it on
// its agent-link handler thread.

#include <memory>

#include "GOrchidraNotificationHandler.h"

class CoreAgentController;

class GMacOrchidraNotificationHandler : public GOrchidraNotificationHandler
{
public:
    explicit GMacOrchidraNotificationHandler(const std::weak_ptr<CoreAgentController>& controller)
        : mController(controller)
    {
    }

    std::shared_ptr<CoreAgentController> getCoreAgentController() const { return mController.lock(); }

private:
    const std::weak_ptr<CoreAgentController> mController;
};
