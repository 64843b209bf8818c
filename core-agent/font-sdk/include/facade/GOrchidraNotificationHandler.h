#pragma once

// GOrchidraNotificationHandler: the agent's notifications as typed callbacks.
// A client derives from it, overrides the callbacks it needs and registers
// the object, by an owning pointer, through the client facade. Register files
// one internal handler per notification name with the agent link; the
// callbacks then run on the link's receive thread, one notification at a
// time. The base callbacks log one Info line under "OrchidraFacade".

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontWorkgroupTableDef.h"
#include "GMutex.h"
#include "GOrchidraDataChangeInfo.h"
#include "GOrchidraServerFacade.h"
#include "GTypes.h"

class GAgentIF;
class GAgentIFNotificationHandler;

// The new activation mode of one font face.
struct GOrchidraFontActivationInfo
{
    TUInt32 fontID = 0;
    TSInt32 activationMode = -1;
};

// The new activation state of one static set or family group.
struct SOrchidraContainerActivationInfo
{
    TUInt32 containerID = 0;
    TSInt32 activationState = 0;
};

class GOrchidraNotificationHandler
{
public:
    typedef GOrchidraServerFacade::EReplicationMode EReplicationMode;
    static const size_t kHandlerCount = 20;

    GOrchidraNotificationHandler();
    virtual ~GOrchidraNotificationHandler();

    virtual void HandleAgentShutdown(bool changingVault);
    virtual void HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes);
    virtual void HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID);
    virtual void HandleStaticSetActivationChanged(const std::vector<SOrchidraContainerActivationInfo>& changes);
    virtual void HandleFamilyGroupActivationChanged(const std::vector<SOrchidraContainerActivationInfo>& changes);
    virtual void HandleOnlineStateChanged(bool isOnline);
    virtual void HandleLoginStateChanged(bool isLoggedIn, EServerType serverType);
    virtual void HandleTressoryLogout(TUInt32 logoutError);
    virtual void HandleIgnoreDataChangeNotifications();
    virtual void HandleResumeDataChangeNotifications();
    virtual void HandleDataChanged(const std::vector<GOrchidraDataChangeInfo>& changes);
    virtual void HandleCorruptedFontDetected();
    virtual void HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID, const std::string& message,
                                           TUInt32 stepIndex, TUInt32 numSteps, TUInt32 libraryID,
                                           bool libraryStarting);
    virtual void HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID, TUInt32 error);
    virtual void HandleKinseekerIndexingProgress(TUInt32 currentIndex, TUInt32 numFonts);
    virtual void HandleOfflineDownloadProgress(TUInt32 currentIndex, TUInt32 numFonts,
                                               const std::string& postscriptName);
    virtual void HandleOfflineDownloadFinished(TUInt32 errCode, const std::vector<TUInt32>& nonCompliantFontIDs);
    virtual void HandleDisableGoogleFontsStarted();
    virtual void HandleDisableGoogleFontsFinished();
    virtual void HandleGoogleWebFontsEnabled(bool enabled);

    // Id 0 is never recorded. Guarded: written on the receive thread, read by
    // client threads.
    virtual void SetReplicationFinished(TUInt32 replicationID);
    virtual bool IsReplicationFinished(TUInt32 replicationID);

    // thisPtr must own this object. On a refused registration every handler
    // already filed is withdrawn again, and Register may be retried.
    virtual TUInt32 Register(const boost::shared_ptr<GAgentIF>& agentIFPtr,
                             const boost::shared_ptr<GOrchidraNotificationHandler>& thisPtr);
    // Stops at the first refusal; the handlers not yet withdrawn stay, and a
    // retry withdraws them.
    virtual TUInt32 Unregister();

    static std::string ReplicationModeToString(EReplicationMode mode);

private:
    GOrchidraNotificationHandler(const GOrchidraNotificationHandler&) = delete;
    GOrchidraNotificationHandler& operator=(const GOrchidraNotificationHandler&) = delete;

    std::set<TUInt32> mFinishedReplicationIDs;
    GMutex mFinishedReplicationIDsLock;
    boost::shared_ptr<GAgentIF> mAgentIFPtr;
    // In registration order.
    std::vector<boost::shared_ptr<GAgentIFNotificationHandler>> mHandlers;
};
