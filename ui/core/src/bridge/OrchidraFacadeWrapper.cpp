/*
 * Holds the agent facade, the narrower facades obtained from it and the notification handler
 * registered with it. Construction fetches them from the main facade; destruction unregisters
 * first, then lets go of the narrower ones before deleting the instance. An atomic count tracks
 * how many wrappers exist.
 */
#include "OrchidraFacadeWrapper.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GFontManagerFacade.h"
#include "GMacOrchidraNotificationHandler.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraServerFacade.h"
#include "GTressoryServerFacade.h"

namespace
{
std::atomic<int> sLiveCount{0};
}

OrchidraFacadeWrapper::OrchidraFacadeWrapper()
{
    // Counted before the early return below, so the destructor's decrement matches even when no
    // facade was created.
    ++sLiveCount;
    (void)GOrchidraFacade::CreateInstance(facade);
    if (!facade)
        return;
    (void)facade->GetServerFacade(vdsServer);
    (void)facade->GetTressoryServerFacade(tressoryServer);
    (void)facade->GetDataFacade(data);
    (void)facade->GetFontManagerFacade(font);
}

OrchidraFacadeWrapper::~OrchidraFacadeWrapper()
{
    (void)unregisterForNotifications();
    // Released while the instance they came from still exists.
    vdsServer.reset();
    tressoryServer.reset();
    data.reset();
    font.reset();
    if (facade)
        (void)GOrchidraFacade::DeleteInstance(facade);
    facade.reset();
    --sLiveCount;
}

int OrchidraFacadeWrapper::GetLiveCount()
{
    return sLiveCount.load();
}

TUInt32 OrchidraFacadeWrapper::registerForNotificationsWithCoreAgentController(
    const std::weak_ptr<CoreAgentController>& controller)
{
    notificationHander = boost::make_shared<GMacOrchidraNotificationHandler>(controller);
    if (!facade)
        return CoreErrorCodes::kNullPointer;
    return facade->RegisterForNotifications(notificationHander);
}

TUInt32 OrchidraFacadeWrapper::unregisterForNotifications()
{
    if (!facade || !notificationHander)
        return CoreErrorCodes::kNullPointer;
    const TUInt32 err = facade->UnregisterForNotifications(notificationHander);
    // Dropped whatever the result, so a second call, such as the destructor's after an explicit
    // one, returns kNullPointer without reaching the facade.
    notificationHander.reset();
    return err;
}
