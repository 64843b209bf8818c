#pragma once

// The names of the facades' part of the agent protocol: one static getter per
// name, each returning a new string. The values are listed once, in the
// .def files beside this header (the actions in GAgentMessageActions.def).

#include <string>

class GOrchidraFacadeConstants
{
public:
#define FM_FACADE_NAME(getter, value) static std::string getter();
#include "GOrchidraFacadeConstants.def"
#define FM_FACADE_ACTION(constant, text, handler, handlerClass) FM_FACADE_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_FACADE_NAME

private:
    GOrchidraFacadeConstants() = delete;
};

class GOrchidraServerFacadeConstants
{
public:
#define FM_SERVER_FACADE_NAME(getter, value) static std::string getter();
#include "GOrchidraServerFacadeConstants.def"
#define FM_SERVER_FACADE_ACTION(constant, text, handler, handlerClass) FM_SERVER_FACADE_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_SERVER_FACADE_NAME

private:
    GOrchidraServerFacadeConstants() = delete;
};
