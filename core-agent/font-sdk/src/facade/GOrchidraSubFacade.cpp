#include "GOrchidraSubFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GKVMessage.h"
#include "GOrchidraFacade.h"

namespace
{
const char* const kLogId = "OrchidraSubFacade";
const TUInt32 kUniqueAttributeConflict = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kUniqueAttributeConflict);
}  // namespace

GOrchidraSubFacade::GOrchidraSubFacade(const boost::shared_ptr<GOrchidraFacade>& facade) : mFacade(facade) {}

GOrchidraSubFacade::~GOrchidraSubFacade() {}

boost::shared_ptr<GOrchidraFacade> GOrchidraSubFacade::GetOrchidraFacade()
{
    return mFacade.lock();
}

TUInt32 GOrchidraSubFacade::SendAgentTaskMessage(GKVMessage& kvMsg, const GTaskProxy::TProxyPtr& taskProxy)
{
    // Held for the call, so the facade outlives the request.
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, facade.get(), CoreErrorCodes::kNullPointer);
    const TUInt32 err = facade->SendAgentTaskMessage(kvMsg, taskProxy);
    if (err == kUniqueAttributeConflict)
    {
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, err);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSubFacade::SendAgentMessage(GKVMessage& kvMsg, GKVMessage& kvReply)
{
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, facade.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, facade->SendAgentMessage(kvMsg, kvReply));
    return CoreErrorCodes::kSuccess;
}
