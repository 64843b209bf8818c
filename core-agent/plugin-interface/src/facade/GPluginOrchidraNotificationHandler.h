#pragma once

// The agent's notifications as calls of the host's one callback.
//
// GNotificationHandlerDelegate is what the facade registers with the SDK:
// it filters and splits the SDK's notifications (one call per activation
// change, the data-change rule of HandleDataChanged, the replication flag
// that keeps replication's library updates from the host) and forwards them
// to the GPluginOrchidraNotificationHandler, which builds each payload and
// calls the host with its kind. Payloads live only for the call. Both run
// on the SDK thread that delivers the notification (the agent link's
// handler thread, the render thread for previews).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CorvantaPluginInterface.h"
#include "GFontActivationTableDef.h"
#include "GFontManagerFacade.h"
#include "GOrchidraNotificationHandler.h"
#include "GTypes.h"

namespace PluginInterface
{
typedef int32_t ECallbackKind;
typedef CorvantaPluginCallback TCallback;
}  // namespace PluginInterface

class GPluginOrchidraNotificationHandler
{
public:
    typedef GFontManagerFacade::TPNGMap TPNGMap;
    typedef GOrchidraServerFacade::EReplicationMode EReplicationMode;

    explicit GPluginOrchidraNotificationHandler(PluginInterface::TCallback callback);
    virtual ~GPluginOrchidraNotificationHandler();

    virtual void HandleAgentShutdown();
    virtual void HandleOnlineStateChanged(bool isOnline);
    virtual void HandleLoginStateChanged(bool isLoggedIn, EServerType serverType);
    virtual void HandlePanelDataChanged();
    virtual void HandleWorkgroupsChanged();
    virtual void HandleUserPermissionsChanged();
    virtual void HandleFontActivationChanged(TUInt32 fontID, EActivationMode mode);
    virtual void HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID);
    virtual void HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID, const std::string& message,
                                           TUInt32 stepIndex, TUInt32 numSteps, TUInt32 libraryID,
                                           bool libraryStarting);
    virtual void HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID, TUInt32 error);
    virtual void HandleGoogleWebFontsEnabled(bool enabled);
    virtual void HandlePreviewPNGsRendered(TPNGMap& pngMap);
    virtual void HandleSmartListsChanged();
    virtual void HandleOfflineDownloadFinished(TUInt32 errCode, const std::vector<TUInt32>& fontIDs);

private:
    void Call(PluginInterface::ECallbackKind kind, void* payload);

    const PluginInterface::TCallback mCallback;
};

class GNotificationHandlerDelegate : public GOrchidraNotificationHandler
{
public:
    explicit GNotificationHandlerDelegate(const boost::shared_ptr<GPluginOrchidraNotificationHandler>& handler);
    ~GNotificationHandlerDelegate() override;

    void HandleAgentShutdown(bool changingVault) override;
    void HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes) override;
    void HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID) override;
    void HandleOnlineStateChanged(bool isOnline) override;
    void HandleLoginStateChanged(bool isLoggedIn, EServerType serverType) override;
    void HandleDataChanged(const std::vector<GOrchidraDataChangeInfo>& changes) override;
    void HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID, const std::string& message,
                                   TUInt32 stepIndex, TUInt32 numSteps, TUInt32 libraryID,
                                   bool libraryStarting) override;
    void HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID, TUInt32 error) override;
    void HandleOfflineDownloadFinished(TUInt32 errCode, const std::vector<TUInt32>& nonCompliantFontIDs) override;
    void HandleGoogleWebFontsEnabled(bool enabled) override;
    virtual void HandlePreviewPNGsRendered(GFontManagerFacade::TPNGMap& pngMap);

private:
    // One data-change record: false when its table or type could not be read.
    TUInt32 HandleDataChange(const GOrchidraDataChangeInfo& change, bool& panelDataChanged);

    boost::shared_ptr<GPluginOrchidraNotificationHandler> mPluginHandler;
    bool mReplicationRunning = false;
};
