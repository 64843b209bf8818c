/*
 * Reduces a finished record to one result code and reads the parts of error records for the
 * printers.
 */
#include "GQuilloTaskProxy.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"

TUInt32 GQuilloTaskProxy::GetResultCode(const GErrorInfo& finished)
{
    std::string action;
    if (finished.GetErrorCode(action) == 0 && action == GAgentConstants::kStrFault_successOK)
        return 0;
    unsigned int code = 0;
    // A failed record with no code, or with code 0, falls through to kError, so it is not taken
    // for success.
    if (finished.GetErrorDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, code) == 0 && code != 0)
        return code;
    return CoreErrorCodes::kError;
}

void GQuilloTaskProxy::ReadErrorRecord(const GErrorInfo& record, std::string& code, std::string& description,
                                       GKVTree& data)
{
    (void)record.GetErrorCode(code);
    (void)record.GetErrorDescription(description);
    (void)record.GetErrorData(data);
}
