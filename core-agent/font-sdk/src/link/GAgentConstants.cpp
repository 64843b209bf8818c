/*
 * Supplies the agent's receiver name stem and joins the fault prefix to an error code's name.
 */
#include "GAgentConstants.h"

#include "GErrorCodeRegistry.h"

std::string GAgentConstants::GetAgentIPCReceiverNameStem()
{
    return "corvanta.agent";
}

std::string GAgentConstants::GetFaultStringForErrorCode(TUInt32 code)
{
    return std::string(kStrFault_error) + "." + GetNameForErrorCode(code);
}
