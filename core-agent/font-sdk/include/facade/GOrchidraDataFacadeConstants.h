#pragma once

// GOrchidraDataFacadeConstants: the action names of the data facade's
// requests to the agent and the data keys of those requests and their
// replies. One static getter per name, each returning a new string; the
// values are listed once, in GOrchidraDataFacadeConstants.def and (the
// actions) GAgentMessageActions.def. No state: any thread may call.

#include <string>

class GOrchidraDataFacadeConstants
{
public:
#define FM_DATA_FACADE_NAME(getter, value) static std::string getter();
#include "GOrchidraDataFacadeConstants.def"
#define FM_DATA_FACADE_ACTION(constant, text, handler, handlerClass) FM_DATA_FACADE_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_DATA_FACADE_NAME

private:
    GOrchidraDataFacadeConstants() = delete;
};
