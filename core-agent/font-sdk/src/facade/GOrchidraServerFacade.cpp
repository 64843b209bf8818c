#include "GOrchidraServerFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVMessage.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraFacadeRequest.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "ServerFacade";
typedef GOrchidraServerFacadeConstants S;
}  // namespace

GOrchidraServerFacade::GOrchidraServerFacade(const boost::shared_ptr<GOrchidraFacade>& facade)
    : GOrchidraSubFacade(facade)
{
}

TUInt32 GOrchidraServerFacade::GetIsLoggedIn(bool& isLoggedIn)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetIsLoggedIn(db, isLoggedIn));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraServerFacade::GetIsReplicationRunning(bool& isRunning)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            AskAgentForValue(*this, S::GetMessageActionString_getIsReplicationRunning(),
                             S::GetOptionsKeyString_isReplicationRunning(), isRunning, kLogId));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraServerFacade::GetCurrentReplicationMode(EReplicationMode& mode)
{
    unsigned int value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            AskAgentForValue(*this, S::GetMessageActionString_getCurrentReplicationMode(),
                             S::GetOptionsKeyString_replicationMode(), value, kLogId));
    mode = static_cast<EReplicationMode>(value);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraServerFacade::ReplicateWebFontData(const GTaskProxy::TProxyPtr& taskProxy)
{
    GKVMessage request;
    request.SetMessageAction(S::GetMessageActionString_replicateWebFontData());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}
