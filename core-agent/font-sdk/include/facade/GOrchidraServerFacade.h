#pragma once

// GOrchidraServerFacade: the server state as a client sees it: whether a user
// is logged in (from the local database), whether and how a replication
// runs, and the start of a web-font catalogue replication (both through the
// agent). Failures log under "ServerFacade".

#include "GErrorCodeTable.h"
#include "GOrchidraSubFacade.h"

class GOrchidraServerFacade : public GOrchidraSubFacade
{
public:
    static constexpr TUInt32 kNotLoggedIn = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kNotLoggedIn);
    static constexpr TUInt32 kAlreadyLoggedIn = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kAlreadyLoggedIn);
    static constexpr TUInt32 kOffline = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kOffline);
    static constexpr TUInt32 kAlreadyOffline = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kAlreadyOffline);
    static constexpr TUInt32 kAlreadyOnline = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kAlreadyOnline);

    // Travels in messages as an unsigned 32-bit number.
    enum EReplicationMode : TUInt32
    {
        kReplicationMode_Best = 0,
        kReplicationMode_Bulk = 1,
        kReplicationMode_Incremental = 2
    };

    explicit GOrchidraServerFacade(const boost::shared_ptr<GOrchidraFacade>& facade);

    TUInt32 GetIsLoggedIn(bool& isLoggedIn);
    TUInt32 GetIsReplicationRunning(bool& isRunning);
    // mode is written only on success.
    TUInt32 GetCurrentReplicationMode(EReplicationMode& mode);
    // Returns once the task is sent; its outcome arrives through the proxy.
    TUInt32 ReplicateWebFontData(const GTaskProxy::TProxyPtr& taskProxy);
};
