#pragma once

// GFontManagerFacade: the client's entry point for everything that changes
// which fonts are active. One per client facade, which it refers to weakly
// (GOrchidraSubFacade).
//
// Activation requests turn what the user chose (fonts, static sets, smart
// sets, libraries, the server's permanent sets) into face ids through the
// calling thread's own database connection, filter them by the user's
// activation permission where a workgroup-admin library asks for it, and
// hand one "activateFonts" task to the agent link; the outcome reaches the
// caller's task proxy later. Success means "handed over". Requests take no
// facade lock and may run on any thread. Failures log under
// "FontManagerFacade".

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GAddFontLocation.h"
#include "GErrorCodeTable.h"
#include "GFontActivationTableDef.h"
#include "GOrchidraSdk.h"
#include "GOrchidraSubFacade.h"
#include "GTaskProxy.h"
#include "GTypes.h"
#include "GUuid.h"

class GFileSystemSpec;
class GOrchidraNotificationHandler;

class GFontManagerFacade : public GOrchidraSubFacade
{
public:
    static constexpr TUInt32 kFontNotAvailableYet = FM_REGISTERED_ERROR_CODE(GFontManagerFacade, kFontNotAvailableYet);
    static constexpr TUInt32 kSomePreviewDeactivationErrors =
        FM_REGISTERED_ERROR_CODE(GFontManagerFacade, kSomePreviewDeactivationErrors);
    static constexpr TUInt32 kStartupSetsDisabled = FM_REGISTERED_ERROR_CODE(GFontManagerFacade, kStartupSetsDisabled);

    // The caller's observer of a task; required wherever a request takes one.
    typedef GTaskProxy::TProxyPtr TTaskProxyPtr;
    typedef std::vector<TUInt32> TIDVector;

    explicit GFontManagerFacade(const boost::shared_ptr<GOrchidraFacade>& facade);
    ~GFontManagerFacade() override;

    // ---- Activation and deactivation ----
    // bOverRideSystemFonts travels as "system-override", bOverRideConflict
    // as "override". bSomeFontsNotAllowed is true when the permission filter
    // ran and kept fewer ids than it was given; it is set before sending.
    TUInt32 ActivateFonts(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                          bool bOverRideSystemFonts, bool bOverRideConflict);
    TUInt32 ActivateFontsFromWorkgroup(const TIDVector& vFontFaceIDs, TUInt32 workgroupID,
                                       const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                                       bool bOverRideSystemFonts, bool bOverRideConflict, bool& bSomeFontsNotAllowed);
    // The sets must all lie in one library (kError otherwise).
    TUInt32 ActivateStaticSets(const TIDVector& vStaticSetIDs, bool bRecursive, const TTaskProxyPtr& ppIOCallback,
                               EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict,
                               bool& bSomeFontsNotAllowed);
    TUInt32 ActivateSmartSets(const TIDVector& vSmartSetIDs, const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                              bool bOverRideSystemFonts, bool bOverRideConflict);
    TUInt32 ActivateWorkgroups(const TIDVector& vWorkgroupIDs, const TTaskProxyPtr& ppIOCallback,
                               EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict,
                               bool& bSomeFontsNotAllowed);
    // The logged-in user's server-permanent sets, in mode server-permanent
    // with both overrides; kStartupSetsDisabled when the user turned them off.
    TUInt32 ActivateServerPermActiveSets(const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateFonts(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateStaticSets(const TIDVector& vStaticSetIDs, bool bRecursive, const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateSmartSets(const TIDVector& vSmartSetIDs, const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateWorkgroups(const TIDVector& vWorkgroupIDs, const TTaskProxyPtr& ppIOCallback);

    // Every activation request ends here.
    virtual TUInt32 ActivateFontsHelper(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback,
                                        EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict);
    // Forward to the client facade; kNullPointer once it is gone.
    virtual TUInt32 RegisterForNotifications(const boost::shared_ptr<GOrchidraNotificationHandler>& notificationHandler);
    virtual TUInt32 UnregisterForNotifications(
        const boost::shared_ptr<GOrchidraNotificationHandler>& notificationHandler);
    // True inside any host but the generic one.
    virtual bool IncludeDisplayNameInConflicts() const;
    virtual GOrchidraSdk::ESDKHostType GetSDKHostType() const;

    // An all-zero identifier, the same object on every call.
    static const GUuid& GetSystemFontID();
    static void ClearQuittingGFontManagerFacade();
    static bool IsQuitting();

    // ---- Adding font files ----
    // Keeps the files and folders that exist; with none left it sends
    // nothing and returns GFileSystem::kFileNotFound, so a caller never waits
    // for a task that was not started.
    TUInt32 AddFontFiles(const std::vector<GFileSystemSpec>& files, const TTaskProxyPtr& taskProxy,
                         const TIDVector& targetSetIDs, TUInt32 workgroupID, EAddFontLocation location,
                         bool addCorruptOnly, bool autoCreateTopLevelSets);

protected:
    // The process-wide quitting flag: set when a preview process quits.
    static void SetQuitting();

private:
    GFontManagerFacade(const GFontManagerFacade&) = delete;
    GFontManagerFacade& operator=(const GFontManagerFacade&) = delete;
};
