#pragma once

// GOrchidraSubFacade: the base of the facade's sub-facades. It refers to its
// facade by a weak reference only (the facade owns its sub-facades), and
// sends every agent request through it. Failures log under
// "OrchidraSubFacade".

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "GTaskProxy.h"
#include "GTypes.h"

class GKVMessage;
class GOrchidraFacade;

class GOrchidraSubFacade
{
public:
    explicit GOrchidraSubFacade(const boost::shared_ptr<GOrchidraFacade>& facade);
    virtual ~GOrchidraSubFacade();

    // Empty once the facade is gone.
    virtual boost::shared_ptr<GOrchidraFacade> GetOrchidraFacade();
    // kNullPointer once the facade is gone; else the facade's code.
    virtual TUInt32 SendAgentTaskMessage(GKVMessage& kvMsg, const GTaskProxy::TProxyPtr& taskProxy);
    virtual TUInt32 SendAgentMessage(GKVMessage& kvMsg, GKVMessage& kvReply);

private:
    GOrchidraSubFacade(const GOrchidraSubFacade&) = delete;
    GOrchidraSubFacade& operator=(const GOrchidraSubFacade&) = delete;

    boost::weak_ptr<GOrchidraFacade> mFacade;
};
