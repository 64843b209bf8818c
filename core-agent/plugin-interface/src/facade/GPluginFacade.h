#pragma once

// GPluginFacade: the one object behind the exported functions of the
// plug-in interface. It owns the host process's SDK facade (GOrchidraFacade)
// from the first GetSharedInstance to CleanUpOnShutdown, and holds the
// notification delegate registered for the host.
//
// Every operation that needs the SDK facade first gives 0x05000000 with
// "(impl) == NULL" after CleanUpOnShutdown, or "(impl->facadePtr) == NULL"
// when the SDK facade could not be made; failing steps are logged under
// "PluginInterface" and their codes passed up unchanged. Operations run on
// the caller's thread and take no lock of their own (the SDK guards what
// the threads share); the task operations block the caller until the
// agent's task ends. notificationHandlerPtr is guarded by
// PluginInterface::HandlerLock, which also guards the host's handler.
// CleanUpOnShutdown must not race other calls: the host calls it once its
// other threads have stopped calling.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "GFontActivationTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontManagerFacade.h"
#include "GFontSetTableDef.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSdk.h"
#include "GPluginFontQuery.h"
#include "GTypes.h"

class GOrchidraNotificationHandler;
class GPluginFontActivationTaskProxy;
class GPluginOrchidraNotificationHandler;
class GPluginResultset;
class GSqliteDatabase;

namespace PluginInterface
{
// Guards the host's handler and the facade's notification delegate.
std::mutex& HandlerLock();
// The host's one notification handler (empty until registered).
extern boost::shared_ptr<GPluginOrchidraNotificationHandler> pHandler;
}  // namespace PluginInterface

class GPluginFacade
{
public:
    typedef boost::shared_ptr<GPluginFontActivationTaskProxy> TTaskProxyPtr;
    typedef std::vector<GPluginFontQuery::SDataColumnSpec> TColumnSpecs;

    static GPluginFacade* GetSharedInstance();
    virtual ~GPluginFacade();

    // ---- Life cycle and state ----
    // Also the host's way back after the agent shut down and was started
    // again: the SDK facade's dead link is dropped.
    TUInt32 InitAppInstance(GOrchidraSdk::ESDKHostType eHostType, TUInt32 hostMajorVersion);
    static TUInt32 InitThreadInstance();
    static TUInt32 DestroyThreadInstance();
    static TUInt32 GetFontVaultPath(std::string& vaultPath);
    static TUInt32 LaunchCoreAgentProcess();
    static TUInt32 GetIsCoreAgentProcessRunning(bool& isRunning);
    static TUInt32 GetIsStandaloneMode(bool& isStandalone);
    static void GetDefaultLibraryName(char* buffer, unsigned long size);
    static GOrchidraSdk::ESDKHostType GetSDKHostType();
    TUInt32 GetAreSchemaVersionsInSync(bool& inSync);
    TUInt32 GetIsLoggedIn(bool& isLoggedIn);
    TUInt32 GetIsReplicationRunning(bool* isReplicationRunning);
    TUInt32 GetCurrentReplicationMode(GOrchidraServerFacade::EReplicationMode& replicationMode);
    TUInt32 CleanUpOnShutdown();
    TUInt32 BeginLogging(const std::string& logFileName);
    void Log(const char* text);

    // ---- Notifications ----
    // A delegate registered before leaves the SDK facade's list first: after
    // a relaunch it would stay there beside the new one.
    TUInt32 RegisterForNotifications(
        const boost::shared_ptr<GPluginOrchidraNotificationHandler>& pluginNotificationHandlerPtr);
    TUInt32 UnregisterForNotifications(
        const boost::shared_ptr<GPluginOrchidraNotificationHandler>& pluginNotificationHandlerPtr);
    // Whether the delegate is registered through an agent link that has not
    // shut down: false before a registration, and once the agent it reached
    // has gone (a registration is then due with the agent running now).
    bool IsDelegateRegisteredWithLiveAgent();

    // ---- Activation ----
    TUInt32 EnableDesignActivation();
    TUInt32 DesignActivateFonts(const std::vector<TUInt32>& vFontFaceIds);
    TUInt32 DesignDeactivateFont(TUInt32 fontID);
    // Without a proxy these wait until the task ends and return the last code
    // it reported; with one they return once the request is sent.
    TUInt32 ActivateFonts(const std::vector<TUInt32>& vFontFaceIds, const TTaskProxyPtr& taskProxyPtr,
                          EActivationMode eMode, bool overrideSystemFonts, bool overrideConflict);
    TUInt32 DeactivateFonts(const std::vector<TUInt32>& vFontFaceIds, const TTaskProxyPtr& taskProxyPtr);
    // Without a proxy a queued request is waited for at most 7000 ms.
    TUInt32 PreviewActivateFont(TUInt32 fontFaceID, TUInt64& nActivationSubToken, const TTaskProxyPtr& taskProxyPtr);
    TUInt32 PreviewDeactivateFonts(const std::vector<TUInt32>& vFontFaceIds);

    // ---- Activation state ----
    TUInt32 GetFontIsActivated(const std::vector<TUInt32>& fontIDs, std::map<TUInt32, bool>& fontIDToActivatedMap);
    TUInt32 GetFontConflicts(const std::vector<TUInt32>& fontIDs, std::map<TUInt32, TUInt32>& fontIDToConflictIDMap);
    TUInt32 GetFontType(TUInt32 fontID, EFontType& fontType);

    // ---- Lookup ----
    TUInt32 GetFontsByPostscriptName(const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                                     TUInt32* fontIDs, TUInt32 maxNumberOfFontIDs, TUInt32& actualNumberOfFontIDs);
    TUInt32 GetFontsByFamilyName(const std::string& name, const std::vector<TUInt32>& workgroupIDs, TUInt32* fontIDs,
                                 TUInt32 maxNumberOfFontIDs, TUInt32& actualNumberOfFontIDs);
    // The fonts each name finds in each list of libraries (fontIDs[list][i]
    // for names[i], all of them), as the one-name look-ups in that list find
    // it, with the libraries and the connection read once for all and the
    // lists looked up in one statement. On failure fontIDs may hold less.
    TUInt32 GetFontsByNames(bool byFamily, const std::vector<std::string>& names,
                            const std::vector<std::vector<TUInt32>>& lists,
                            std::vector<std::vector<std::vector<TUInt32>>>& fontIDs);
    TUInt32 QueryForFontData(GPluginResultset& outResultset, GPluginFontQuery& query);

    // ---- Libraries, permissions, sets and export ----
    TUInt32 GetAllWorkgroups(GPluginResultset& outResultset, const TColumnSpecs& columnSpecs);
    TUInt32 QueryForUserWorkgroupPermissions(GPluginResultset& outResultset, const TColumnSpecs& columnSpecs,
                                             TUInt32 workgroupID);
    TUInt32 QueryForUserGlobalPermissions(GPluginResultset& outResultset, const TColumnSpecs& columnSpecs);
    TUInt32 CanActivateFontsInWorkgroup(TUInt32 workgroupID, bool& canActivateFonts);
    TUInt32 GetAllActivationWorkgroupIDs(std::vector<TUInt32>& workgroupIDs);
    TUInt32 CreateTopLevelSet(TUInt32& setID, TUInt32 workgroupID, const std::string& name, ESetType eSetType,
                              bool isServerPermActive, std::vector<TUInt32>& vFontIDs);
    TUInt32 AddFontsToSets(const std::vector<TUInt32>& vFontIDs, const std::vector<TUInt32>& vSetIDs);
    TUInt32 CanExportFonts(const std::vector<TUInt32>& vFontIDs, bool& bCanExportFonts);
    TUInt32 ExportFonts(const std::vector<TUInt32>& vFontIDs, const std::string& destinationFolder, TUInt32 workgroupID,
                        bool ignoreUnavailableFonts);

    // ---- Panel smart lists ----
    TUInt32 CreateSmartList(const std::string& name, const std::set<TUInt32>& workgroupIDs,
                            const std::set<TUInt32>& setIDs, const std::set<TUInt32>& smartSetIDs,
                            TUInt32& smartListID);
    TUInt32 RenameSmartList(TUInt32 smartListID, const std::string& newName);
    TUInt32 SetSmartListQuery(TUInt32 smartListID, const std::set<TUInt32>& workgroupIDs,
                              const std::set<TUInt32>& setIDs, const std::set<TUInt32>& smartSetIDs);
    TUInt32 DeleteSmartList(TUInt32 smartListID);
    TUInt32 GetAllSmartLists(GPluginResultset& smartLists);
    TUInt32 GetSmartList(TUInt32 smartListID, std::string& name, std::set<TUInt32>& workgroupIDs,
                         std::set<TUInt32>& setIDs, std::set<TUInt32>& smartSetIDs);
    TUInt32 GetPanelSmartListTree(TUInt32 smartListID, std::string& treeXML);
    TUInt32 QueryForSmartListFonts(const std::set<TUInt32>& workgroupIDs, const std::set<TUInt32>& setIDs,
                                   const std::set<TUInt32>& smartSetIDs, GPluginResultset& resultSet);
    TUInt32 QueryForSmartListFonts(TUInt32 smartListID, const TColumnSpecs& columnSpecs, GPluginResultset& results);

    // ---- Previews, web fonts and panel tracking ----
    TUInt32 GetGoogleFonts(GPluginResultset& outResultset);
    TUInt32 GetIsGoogleWebFontsEnabled(bool& isEnabled);
    TUInt32 SetGoogleWebFontsEnabled(bool enable);
    TUInt32 GetRenderedPNGsDirectory(std::string& path);
    TUInt32 RenderFontNamePreviewPNGs(const std::set<TUInt32>& highPriorityFonts, const std::set<TUInt32>& allFonts,
                                      TUInt32 smartListID, TUInt32 fontSize, TUInt32 width, TUInt32 height,
                                      bool render2x);
    // The font-manager facade's render thread hands finished previews here.
    static TUInt32 PNGPreviewRenderedCallback(GFontManagerFacade::TPNGMap& pngMap);
    TUInt32 TrackFontPanelClick(TUInt32 fontID, const std::string& version);

    // The registered delegate; guarded by PluginInterface::HandlerLock.
    boost::shared_ptr<GOrchidraNotificationHandler> notificationHandlerPtr;

private:
    GPluginFacade();
    GPluginFacade(const GPluginFacade&) = delete;
    GPluginFacade& operator=(const GPluginFacade&) = delete;

    TUInt32 GetFontsByName(EQueryTarget target, const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                           TUInt32* fontIDs, TUInt32 maxNumberOfFontIDs, TUInt32& actualNumberOfFontIDs);
    // The fonts of each name in each list, the kept answer where there is
    // one; the rest looked up on one connection, with one reading of the
    // libraries.
    TUInt32 FindFontsByNames(EQueryTarget target, const std::vector<std::string>& names,
                             const std::vector<std::vector<TUInt32>>& lists,
                             std::vector<std::vector<std::vector<TUInt32>>>& fontIDs);
    // Adds to the family names' fonts the faces that carry a name as
    // another family name (GOtherFamilyNames), as fontconfig lists them,
    // found by their PostScript names in the same lists: places[list] names
    // the names looked up in that list and their places in fontIDs[list].
    TUInt32 AddFacesOfOtherNames(const boost::shared_ptr<GSqliteDatabase>& db,
                                 const std::vector<std::map<std::string, size_t>>& places,
                                 const std::vector<std::vector<TUInt32>>& lists,
                                 std::vector<std::vector<std::vector<TUInt32>>>& fontIDs);
    // One list's libraries and the libraries its fonts may come from.
    struct SLookupScope
    {
        std::vector<TUInt32> workgroupIDs;
        std::vector<TUInt32> filterIDs;
    };
    // The fonts of each of the names (distinct, none empty) in each scope,
    // in one statement, each as LookUpFontsByName finds it (fontIDs[scope]);
    // none when a scope's statement has no batch form or the scopes are too
    // many for one statement (the names are then to be looked up one by one).
    TUInt32 LookUpFontsByNames(const boost::shared_ptr<GSqliteDatabase>& db, EQueryTarget target,
                               const std::vector<std::string>& names, const std::vector<SLookupScope>& scopes,
                               bool client, std::vector<std::map<std::string, std::vector<TUInt32>>>& fontIDs);
    // The look-up itself, on the connection given: no answer is kept.
    // filterIDs: the libraries fonts may come from (empty: none).
    TUInt32 LookUpFontsByName(const boost::shared_ptr<GSqliteDatabase>& db, EQueryTarget target,
                              const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                              const std::vector<TUInt32>& filterIDs, bool client, std::vector<TUInt32>& fontIDs);

    class Impl;
    std::unique_ptr<Impl> impl;
};
