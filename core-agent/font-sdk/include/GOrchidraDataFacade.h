#pragma once

// GOrchidraDataFacade: the data sub-facade: the font database as clients query and change it.
// Its requests go through the owning facade (GOrchidraSubFacade).

#include "GOrchidraSubFacade.h"

class GOrchidraDataFacade : public GOrchidraSubFacade
{
public:
    explicit GOrchidraDataFacade(const boost::shared_ptr<GOrchidraFacade>& facade) : GOrchidraSubFacade(facade) {}
};
