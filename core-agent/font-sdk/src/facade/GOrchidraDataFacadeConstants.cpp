#include "GOrchidraDataFacadeConstants.h"

#define FM_DATA_FACADE_NAME(getter, value) \
    std::string GOrchidraDataFacadeConstants::getter() { return value; }
#include "GOrchidraDataFacadeConstants.def"
#undef FM_DATA_FACADE_NAME
