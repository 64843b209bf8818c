#pragma once

// GTressoryServerFacade: the cloud server sub-facade: login to the cloud font-sync service, sharing and replication.
// Its requests go through the owning facade (GOrchidraSubFacade).

#include "GOrchidraSubFacade.h"

class GTressoryServerFacade : public GOrchidraSubFacade
{
public:
    explicit GTressoryServerFacade(const boost::shared_ptr<GOrchidraFacade>& facade) : GOrchidraSubFacade(facade) {}
};
