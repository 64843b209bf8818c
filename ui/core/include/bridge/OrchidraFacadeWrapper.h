#pragma once

// OrchidraFacadeWrapper: the SDK facade and its sub-facades as the agent
// controller holds them. Construction creates the facade and, when that
// worked, takes its four sub-facades; destruction unregisters the
// notification handler, releases the sub-facades and removes the facade
// from the SDK's live facades. Readers share the wrapper for the length of
// one call, so a wrapper replaced by a relaunch is torn down when its last
// reader is done.

#include <atomic>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class CoreAgentController;
class GFontManagerFacade;
class GOrchidraDataFacade;
class GOrchidraFacade;
class GOrchidraNotificationHandler;
class GOrchidraServerFacade;
class GTressoryServerFacade;

class OrchidraFacadeWrapper
{
public:
    OrchidraFacadeWrapper();
    ~OrchidraFacadeWrapper();
    OrchidraFacadeWrapper(const OrchidraFacadeWrapper&) = delete;
    OrchidraFacadeWrapper& operator=(const OrchidraFacadeWrapper&) = delete;

    // Registers a new notification handler bound to the controller; 0 or
    // the SDK's code.
    TUInt32 registerForNotificationsWithCoreAgentController(const std::weak_ptr<CoreAgentController>& controller);
    // 0, the SDK's code, or CoreErrorCodes::kNullPointer without a facade
    // or handler; the handler is dropped in every case.
    TUInt32 unregisterForNotifications();

    // How many wrappers are alive in the process.
    static int GetLiveCount();

    boost::shared_ptr<GOrchidraFacade> facade;
    boost::shared_ptr<GOrchidraServerFacade> vdsServer;
    boost::shared_ptr<GTressoryServerFacade> tressoryServer;
    boost::shared_ptr<GOrchidraDataFacade> data;
    boost::shared_ptr<GFontManagerFacade> font;
    boost::shared_ptr<GOrchidraNotificationHandler> notificationHander;
};
