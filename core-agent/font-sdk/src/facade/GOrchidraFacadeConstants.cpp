#include "GOrchidraFacadeConstants.h"

#define FM_FACADE_NAME(getter, value) \
    std::string GOrchidraFacadeConstants::getter() { return value; }
#include "GOrchidraFacadeConstants.def"
#undef FM_FACADE_NAME

#define FM_SERVER_FACADE_NAME(getter, value) \
    std::string GOrchidraServerFacadeConstants::getter() { return value; }
#include "GOrchidraServerFacadeConstants.def"
#undef FM_SERVER_FACADE_NAME
