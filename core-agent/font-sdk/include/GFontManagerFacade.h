#pragma once

// GFontManagerFacade: the font-manager sub-facade: activation and font management requests.
// Its requests go through the owning facade (GOrchidraSubFacade).

#include "GOrchidraSubFacade.h"

class GFontManagerFacade : public GOrchidraSubFacade
{
public:
    explicit GFontManagerFacade(const boost::shared_ptr<GOrchidraFacade>& facade) : GOrchidraSubFacade(facade) {}
};
