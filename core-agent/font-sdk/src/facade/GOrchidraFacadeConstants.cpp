/*
 * Defines the string getters of both constants classes from lists in .def files, expanded through
 * macros. GAgentMessageActions.def is included once for each class, so the macro names must be in
 * place before each inclusion.
 */
#include "GOrchidraFacadeConstants.h"

#define FM_FACADE_NAME(getter, value) \
    std::string GOrchidraFacadeConstants::getter() { return value; }
#include "GOrchidraFacadeConstants.def"
#define FM_FACADE_ACTION(constant, text, handler, handlerClass) FM_FACADE_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_FACADE_NAME

#define FM_SERVER_FACADE_NAME(getter, value) \
    std::string GOrchidraServerFacadeConstants::getter() { return value; }
#include "GOrchidraServerFacadeConstants.def"
#define FM_SERVER_FACADE_ACTION(constant, text, handler, handlerClass) FM_SERVER_FACADE_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_SERVER_FACADE_NAME
