#include "GOrchidraDataFacadeConstants.h"

#define FM_DATA_FACADE_NAME(getter, value) \
    std::string GOrchidraDataFacadeConstants::getter() { return value; }
#include "GOrchidraDataFacadeConstants.def"
#define FM_DATA_FACADE_ACTION(constant, text, handler, handlerClass) FM_DATA_FACADE_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_DATA_FACADE_NAME
