#pragma once

// GOrchidraDataFacade: the clients' way to the font database. Reads go
// straight to SQLite on the calling thread's own connection (the connection
// manager keeps one per thread); changes are never written here but sent to
// the agent as named actions (GOrchidraDataFacadeConstants), either as a
// request whose reply the caller waits for, or as a task whose progress and
// outcome reach the caller's task proxy on the agent link's handler thread.
//
// The facade takes no lock: reads may run on any thread at once. The vault
// archiver slot and the pasteboard flags are plain members, so their
// operations on one facade must not run on two threads at once. Failures log
// under "DataFacade". The sources are split by subject:
// GOrchidraDataFacade*.cpp in src/facade/.
//
// The sends need the owning facade and fail with kNullPointer once it is
// gone; the reads do not. Task operations take the caller's proxy (a
// GOrchidraTaskProxy or any other GTaskProxy).

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GContainerType.h"
#include "GDateTime.h"
#include "GErrorCodeTable.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeType.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSdk.h"
#include "GOrchidraSubFacade.h"
#include "GPasteboardTemplateEngine.h"
#include "GSqliteQuery.h"
#include "GTypes.h"

class GFamilyGroupQuery;
class GKinseekerQuery;
class GFileSystemSpec;
class GFontQuery;
class GSmartListQuery;
class GSmartSetQuery;
class GSqliteResultset;
class GVaultArchiver;

class GOrchidraDataFacade : public GOrchidraSubFacade
{
public:
    typedef std::vector<GSqliteQuery::SDataColumnSpec> TColumnSpecs;
    typedef std::vector<TUInt32> TIdVector;
    typedef std::set<TUInt32> TIdSet;
    typedef GTaskProxy::TProxyPtr TProxyPtr;

    static constexpr TUInt32 kOneOrMoreKeywordsNotFound =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kOneOrMoreKeywordsNotFound);
    static constexpr TUInt32 kCannotAddSystemFontsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddSystemFontsToWorkgroup);
    static constexpr TUInt32 kCannotAddSystemFontsToSet =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddSystemFontsToSet);
    static constexpr TUInt32 kCannotAddNonGoogleFontsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddNonGoogleFontsToWorkgroup);
    static constexpr TUInt32 kCannotAddNonGoogleFontsToSet =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddNonGoogleFontsToSet);
    static constexpr TUInt32 kCannotAddTypekitFontsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddTypekitFontsToWorkgroup);
    static constexpr TUInt32 kCannotAddTypekitFontsToSet =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddTypekitFontsToSet);

    // The built-in smart lists: never stored, their fonts found by location.
    static constexpr TUInt32 kBuiltinSmartList_VaultAndInPlace = 0xFFFFFFFF;
    static constexpr TUInt32 kBuiltinSmartList_Google = 0xFFFFFFFD;
    static constexpr TUInt32 kBuiltinSmartList_SystemFonts = 0xFFFFFFFC;
    static constexpr TUInt32 kBuiltinSmartList_Typekit = 0xFFFFFFFB;

    // No database access and no message.
    explicit GOrchidraDataFacade(const boost::shared_ptr<GOrchidraFacade>& facade);
    // Drops the archiver slot (an archiver a caller still holds lives on).
    ~GOrchidraDataFacade() override;

    // ---- Library reads (GOrchidraDataFacade.cpp) ----
    // The rows of the faces with the caller's columns; no face for an empty
    // list.
    TUInt32 GetFontDataByIDs(GSqliteResultset& outResultset, const TIdVector& fontIDs, const TColumnSpecs& columns);
    // The library id first, then the caller's columns.
    TUInt32 GetWorkgroupDataByIDs(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                                  const TColumnSpecs& columns);
    // Every library a client lists: the retired web-font master and the
    // deprecated libraries hidden while a web-font master exists, the Google
    // master only while Google web fonts are on or when forced.
    TUInt32 GetAllWorkgroups(GSqliteResultset& outResultset, const TColumnSpecs& columns,
                             bool alwaysIncludeGoogleWorkgroups);
    // The libraries a smart list may search (client modes: no all-server-fonts
    // or administration library, a global one only where the user may
    // activate).
    virtual TUInt32 GetAllSmartListQueryWorkgroups(TIdSet& workgroupIDs);

    // ---- Library changes and vault archiving (GOrchidraDataFacadeLibraries.cpp,
    //      GOrchidraDataFacadeVault.cpp) ----
    TUInt32 CreateWorkgroup(const std::string& name, EWorkgroupType type, TUInt32& workgroupID);
    TUInt32 RenameWorkgroup(const std::string& name, TUInt32 workgroupID);
    // The proxy is required.
    TUInt32 DeleteWorkgroup(TUInt32 workgroupID, const TProxyPtr& callback);
    // Without a proxy the task runs and nothing reports its end.
    TUInt32 MoveLeftInPlaceFontsIntoTheVault(TUInt32 workgroupID, const TProxyPtr& taskProxy);
    // Library 0: every font the font query sees.
    TUInt32 WorkgroupContainsLeftInPlaceFonts(TUInt32 workgroupID, bool& contains);

    virtual TUInt32 InitVaultArchiver(const GFileSystemSpec& spec, boost::shared_ptr<GVaultArchiver>& archiver);
    virtual boost::shared_ptr<GVaultArchiver> CreateVaultArchiverObject(const GFileSystemSpec& spec);
    virtual boost::shared_ptr<GVaultArchiver> GetVaultArchiver();
    virtual void CancelVaultArchiver();
    // Safe from the archiver's own completion report: an archiver released
    // on its worker thread is finished off on another thread.
    virtual void DestroyVaultArchiver();
    // Without a proxy the archive runs on the calling thread and the slot is
    // empty afterwards; with one it runs on the archiver's thread and stays
    // in the slot (for CancelVaultArchiver) until DestroyVaultArchiver.
    TUInt32 ArchiveVault(const GFileSystemSpec& dstSpec, bool skipCoreRelaunch, const TProxyPtr& taskProxy);
    TUInt32 UnArchiveVault(const GFileSystemSpec& archiveSpec, const TProxyPtr& taskProxy);
    TUInt32 ArchiveHasInPlaceFonts(const GFileSystemSpec& archiveSpec, bool& hasInPlaceFonts);
    // A restore leaves the agent stopped; the client that wants it back calls
    // this: the archiver's own start (launched unless it runs, then waited
    // for up to a minute), once a shutdown request that a cancel stopped
    // waiting for has ended.
    TUInt32 StartAgentAfterVaultChange();

    virtual TUInt32 GetIsGoogleWebFontsEnabled(bool& enabled);

    // ---- Library membership (GOrchidraDataFacadeLibraries.cpp) ----
    // Six columns: library name, type, added-by, date added, library UUID,
    // library id; by type, then name. A server administrator in a client
    // mode gets a server font's libraries from the agent.
    TUInt32 GetFontWorkgroupMembershipInfo(GSqliteResultset& outResultset, TUInt32 fontID,
                                           bool queryLocalOnly = false);

    // ---- Attribute changes (GOrchidraDataFacadeAttributes.cpp) ----
    // A name clash comes back as kItemAlreadyExists; the out id is set only
    // on success.
    TUInt32 AddKeyword(TUInt32& nKeywordID, const std::string& name);
    TUInt32 EditKeyword(TUInt32 keywordID, const std::string& name);
    TUInt32 AddKeywordsToFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs, TUInt32 workgroupID,
                               const TProxyPtr& callback);
    TUInt32 RemoveKeywordsFromFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs, TUInt32 workgroupID,
                                    const TProxyPtr& callback);
    TUInt32 DeleteKeywords(const TIdVector& keywordIDs, const TProxyPtr& callback);
    TUInt32 AddCustomStyle(TUInt32& nStyleID, const std::string& name);
    TUInt32 EditCustomStyle(TUInt32 styleID, const std::string& name);
    TUInt32 AddStylesToFonts(const TIdVector& styleIDs, const TIdVector& fontIDs, TUInt32 workgroupID,
                             const TProxyPtr& callback);
    TUInt32 RemoveStylesFromFonts(const TIdVector& styleIDs, const TIdVector& fontIDs, TUInt32 workgroupID,
                                  const TProxyPtr& callback);
    TUInt32 RevertToScannedStyles(const TIdVector& fontIDs, TUInt32 workgroupID, const TProxyPtr& callback);
    TUInt32 DeleteCustomStyles(const TIdVector& styleIDs, const TProxyPtr& callback);
    TUInt32 AddCustomFoundry(TUInt32& nFoundryID, const std::string& name);
    TUInt32 EditCustomFoundry(TUInt32 foundryID, const std::string& name);
    TUInt32 AssignFoundryToFonts(TUInt32 foundryID, const TIdVector& fontIDs, TUInt32 workgroupID,
                                 const TProxyPtr& callback);
    TUInt32 RevertToScannedFoundry(const TIdVector& fontIDs, TUInt32 workgroupID, const TProxyPtr& callback);
    TUInt32 DeleteCustomFoundries(const TIdVector& foundryIDs, const TProxyPtr& callback);
    TUInt32 AddCustomClassification(TUInt32& nClassificationID, const std::string& name);
    TUInt32 EditCustomClassification(TUInt32 classificationID, const std::string& name);
    TUInt32 AssignClassificationToFonts(TUInt32 classificationID, const TIdVector& fontIDs, TUInt32 workgroupID,
                                        const TProxyPtr& callback);
    TUInt32 RevertToScannedClassification(const TIdVector& fontIDs, TUInt32 workgroupID,
                                          const TProxyPtr& callback);
    TUInt32 DeleteCustomClassifications(const TIdVector& classificationIDs, const TProxyPtr& callback);

    // ---- Attribute reads (GOrchidraDataFacadeAttributes.cpp) ----
    // Every row of the table with exactly the caller's columns (at least one).
    TUInt32 GetAllKeywords(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    TUInt32 GetAllStyles(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    TUInt32 GetAllFamilies(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    TUInt32 GetAllFoundries(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    TUInt32 GetAllClassifications(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    TUInt32 GetAllFontTypes(std::vector<std::string>& vFontTypes, GSqliteQuery::ESortOption eSortOption);
    TUInt32 GetCountOfKeywordsAssignedToFonts(TUInt32& count);
    TUInt32 QueryForFontData(GSqliteResultset& outResultset, GFontQuery& query);
    TUInt32 QueryForFamilyGroupData(GSqliteResultset& outResultset, GFamilyGroupQuery& query);

    // ---- Sets (GOrchidraDataFacadeSets.cpp) ----
    // Set reads: the set id first, then the caller's columns.
    TUInt32 GetSetDataByIDs(GSqliteResultset& outResultset, const TIdVector& vSetIDs, const TColumnSpecs& resultSpec);
    // Every set of the libraries the user may see; the top-level ordinary
    // sets; the top-level application sets.
    TUInt32 QueryForSetData(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                            const TColumnSpecs& resultSpec);
    TUInt32 GetTopLevelSets(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                            const TColumnSpecs& resultSpec);
    TUInt32 GetTopLevelAppSets(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                               const TColumnSpecs& resultSpec);
    TUInt32 GetChildSets(GSqliteResultset& outResultset, TUInt32 setID, const TColumnSpecs& resultSpec);
    TUInt32 GetAllParentSetsRecursively(GSqliteResultset& outResultset, const TIdVector& childSetIDs,
                                        const TColumnSpecs& resultSpec);

    // With a proxy a task, without one a request whose reply gives setID.
    TUInt32 CreateTopLevelSet(TUInt32& setID, TUInt32 workgroupID, const std::string& strName, ESetType eSetType,
                              bool bIsServerPermActive, const TIdVector& fontIDs, const TProxyPtr& callback);
    // 0 in setID when the request fails.
    TUInt32 CreateTopLevelSet(TUInt32& setID, TUInt32 workgroupID, const std::string& strName, ESetType eSetType,
                              bool bIsServerPermActive, const TIdVector& fontIDs);
    // The proxy is required.
    TUInt32 CreateTopLevelSet(TUInt32 workgroupID, const std::string& strName, ESetType eSetType,
                              bool bIsServerPermActive, const TIdVector& fontIDs, const TProxyPtr& callback);
    // A private top-level set bound to the application identifier.
    TUInt32 CreateTopLevelAppSet(TUInt32& setID, TUInt32 workgroupID, const std::string& strName,
                                 const std::string& appIdentifier);

    TUInt32 CreateChildSet(TUInt32& setID, TUInt32 parentSetID, const std::string& strName);
    // Checked first: the sets lie in one library, the fonts may enter it (a
    // font the library cannot take is dropped); sent as "addFontsToSets" or,
    // where the fonts must come into the library first, as an add-fonts
    // request.
    TUInt32 AddFontsToSets(const TIdVector& fontIDs, const TIdVector& vSetIds, const TProxyPtr& callback);
    TUInt32 DeleteSets(const TIdVector& setIDs, const TProxyPtr& callback, bool isDeepDelete);
    TUInt32 RenameSet(TUInt32 setID, const std::string& strName);
    TUInt32 RemoveFontsFromSetAncestries(const TIdVector& fontIDs, const TIdVector& setIDs,
                                         const TProxyPtr& callback, bool isDeepDelete);
    TUInt32 RemoveFontsFromSets(const TIdVector& fontIDs, const TIdVector& setIDs, const TProxyPtr& callback,
                                bool isDeepDelete);
    TUInt32 MoveSetsToSet(const TIdVector& srcSetIDs, TUInt32 destSetID, const TProxyPtr& callback);
    // Refused (library codes) when the source sets' fonts may not enter the
    // destination library.
    TUInt32 CopySetsToSet(const TIdVector& srcSetIDs, TUInt32 destSetID, const TProxyPtr& callback);
    TUInt32 CopySetsToWorkgroup(const TIdVector& srcSetIDs, TUInt32 destWorkgroupID, const TProxyPtr& callback);
    TUInt32 SetTopLevelSetType(const TIdVector& setIDs, ESetType eSetType, const TProxyPtr& callback);
    TUInt32 SetIsServerPermActiveSet(const TIdVector& setIDs, bool bIsServerPermActive, const TProxyPtr& callback);
    // The logged-in user's "disable start-up sets" setting.
    TUInt32 ServerPermActiveSetsDisabled(bool& disabled);

    // ---- Smart sets (GOrchidraDataFacadeSmartSets.cpp) ----
    TUInt32 CreateSmartSet(TUInt32& smartSetID, const GSmartSetQuery& query, const std::string& strName,
                           TUInt32 workgroupID);
    TUInt32 DeleteSmartSets(const TIdVector& smartSetIDs, const TProxyPtr& callback);
    TUInt32 RenameSmartSet(TUInt32 smartSetID, const std::string& strName);
    TUInt32 SetSmartSetQuery(TUInt32 smartSetID, const GSmartSetQuery& query, const TProxyPtr& callback);
    TUInt32 MoveSetsToWorkgroup(const TIdVector& setIDs, TUInt32 workgroupID, const TProxyPtr& callback);
    // The smart set id first, then the caller's columns; every owner's.
    TUInt32 GetSmartSetDataByIDs(GSqliteResultset& outResultset, const TIdVector& smartSetIDs,
                                 const TColumnSpecs& resultSpec);
    TUInt32 GetSmartSets(GSqliteResultset& outResultset, const TColumnSpecs& resultSpec);
    TUInt32 GetSmartSetQuery(GSmartSetQuery& smartSetQuery, TUInt32 smartSetID);

    // ---- Library fonts and permissions (GOrchidraDataFacadePermissions.cpp) ----
    // Keeps only the fonts the library may take (no system or Typekit font;
    // only Google fonts for the Google master); unchanged on failure.
    virtual TUInt32 PreflightAllowedFontsInWorkgroup(TIdVector& fontIDs, TUInt32 workgroupID);
    TUInt32 AddFontsToWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID, const TProxyPtr& callback);
    // Client modes only (kNotSupported otherwise, the answer left true).
    virtual TUInt32 GetIsUserAllowedToActivate(TUInt32 workgroupID, bool& canActivate);
    // One row of the requested flags (all 1 outside the client modes and for
    // a server administrator).
    TUInt32 QueryForUserWorkgroupPermissions(GSqliteResultset& outResultset, const TColumnSpecs& columns,
                                             TUInt32 workgroupID);
    TUInt32 QueryForUserGlobalPermissions(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    // Library 0: from every library, that is from the system.
    TUInt32 DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID, const TProxyPtr& callback);
    TUInt32 DeleteFonts(const TIdVector& fontIDs, const TProxyPtr& callback);
    TUInt32 MoveFonts(const TIdVector& fontIDs, const TIdVector& srcContainerIDs, EContainerType srcContainerType,
                      TUInt32 destContainerID, EContainerType destContainerType, const TProxyPtr& callback);

    // ---- Account state, cached servers and lookups (GOrchidraDataFacadeAccount.cpp) ----
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& productMode);
    virtual TUInt32 GetIsClient(bool& isClient);
    // The server id first, then the caller's columns.
    TUInt32 GetCachedServers(GSqliteResultset& outResultset, const TColumnSpecs& columns);
    TUInt32 ClearCachedServers();
    TUInt32 GetUserLastLogInDate(GDateTime& date);
    TUInt32 GetUserLastReplicatedDate(GDateTime& date);
    TUInt32 GetFamilyGroupDataByIDs(GSqliteResultset& outResultset, const TIdVector& familyGroupIDs,
                                    const TColumnSpecs& columns);
    // Fonts preview-activated by this process count as activated.
    TUInt32 GetFontIsActivated(const TIdVector& fontIDs, std::map<TUInt32, bool>& activated);
    // The similar-font search of the query (GKinseekerQuery.h) in this
    // process, with this facade's owning facade; results empty on failure.
    TUInt32 FindKinseekerResults(GKinseekerQuery& query, std::multimap<double, TUInt32>& results);
    TUInt32 GetFontAttributeRelationships(const TIdVector& fontIDs, const TIdVector& attributeIDs,
                                          EAttributeType attributeType, GSqliteResultset& outResultset);
    TUInt32 CanExportFonts(const TIdVector& fontIDs, bool& canExport);
    // Sent without a proxy: the agent stores the setting and tells clients.
    // A caller that must know the outcome passes a proxy; without one the
    // task runs and nothing reports its end.
    TUInt32 SetGoogleWebFontsEnabled(bool enabled, const TProxyPtr& taskProxy = TProxyPtr());
    TUInt32 SetFavoriteFonts(const TIdVector& fontIDs, bool isFavorite, const TProxyPtr& taskProxy = TProxyPtr());
    TUInt32 RestoreDisallowedFonts();
    TUInt32 ManageSystemFonts();

    // ---- Smart lists (GOrchidraDataFacadeSmartLists.cpp) ----
    // The reserved ids the changes and reads refuse (the Typekit list is
    // served by the font read only).
    static bool IsBuiltinSmartListID(TUInt32 smartListID);
    // Id and name of every stored smart list, by name.
    TUInt32 GetAllSmartLists(GSqliteResultset& smartLists);
    TUInt32 CreateSmartList(const std::string& name, const TIdSet& workgroupIDs, const TIdSet& setIDs,
                            const TIdSet& smartSetIDs, TUInt32& smartListID);
    TUInt32 RenameSmartList(TUInt32 smartListID, const std::string& name);
    TUInt32 SetSmartListQuery(TUInt32 smartListID, const TIdSet& workgroupIDs, const TIdSet& setIDs,
                              const TIdSet& smartSetIDs);
    TUInt32 DeleteSmartList(TUInt32 smartListID);
    TUInt32 GetSmartList(TUInt32 smartListID, std::string& name, TIdSet& workgroupIDs, TIdSet& setIDs,
                         TIdSet& smartSetIDs);
    TUInt32 GetSmartListQuery(TUInt32 smartListID, GSmartListQuery& query);
    // The fonts of an unsaved selection (the caller's columns, at least one).
    virtual TUInt32 QueryForSmartListFonts(const GSmartListQuery& query, const TColumnSpecs& columnSpecs,
                                           GSqliteResultset& results);
    // The fonts of a stored or built-in smart list.
    TUInt32 QueryForSmartListFonts(TUInt32 smartListID, const TColumnSpecs& columnSpecs, GSqliteResultset& results);

    // ---- Usage counters, settings, sample templates, temporary fonts
    //      (GOrchidraDataFacadeUsage.cpp) ----
    virtual TUInt32 IncrementNumAppLaunches();
    virtual TUInt32 IncrementNumArchives();
    virtual TUInt32 IncrementNumRestores();
    virtual TUInt32 IncrementNumGlyphWindowUses();
    virtual TUInt32 IncrementNumKinseekerUses();
    virtual TUInt32 IncrementNumTempFontsInvocations();
    virtual TUInt32 IncrementNumCacheCleanerUses();
    virtual TUInt32 IncrementNumHelpUses();
    virtual TUInt32 IncrementNumCollectUses();
    virtual TUInt32 IncrementNumQuickSearchUses();
    virtual TUInt32 IncrementNumFindUses();
    // Modes 0 to 5 store their word, any other the empty text.
    virtual TUInt32 SetPreviewMode(TUInt32 mode);
    virtual TUInt32 SetAppLanguage(const std::string& language);
    virtual TUInt32 SetVaultIsInDefaultLocation(bool inDefaultLocation);
    virtual TUInt32 SetIsFamilyViewOn(bool familyViewOn);
    virtual TUInt32 SetInstalledHostApps(const std::vector<std::string>& hostApps);
    virtual TUInt32 SetInstalledPlugins(const std::vector<std::string>& plugins);
    virtual TUInt32 GetPasteboardTemplateDirectory(GFileSystemSpec& folder);
    virtual bool GetPasteboardFilesCopied();
    virtual void SetPasteboardFilesCopied(bool copied);
    virtual bool GetPasteboardPickerGenerated();
    virtual void SetPasteboardPickerGenerated(bool generated);
    // The program's resources: on Linux the folder "<executable name>-resources"
    // beside the running executable.
    virtual TUInt32 GetAppResourcesDirectory(GFileSystemSpec& folder);

    // Sent without a proxy; the agent records the click.
    TUInt32 TrackFontPanelClick(TUInt32 fontID, const std::string& version, GOrchidraSdk::ESDKHostType hostType);
    // Once per facade (after a success): the bundle's templates replace the
    // writable copies.
    TUInt32 CopyPasteboardFiles();
    // The picker page in the writable template folder, written once per
    // facade (after a success) in the language of the first call: later calls
    // get that page whatever language they name.
    TUInt32 GetPasteboardPickerFilePath(const std::string& languageCode, std::string& pickerPath);
    // The template of the identifier in the language; filePath is relative to
    // the writable template folder. CoreErrorCodes::kNotFound for an
    // identifier no manifest of the language holds.
    TUInt32 GetPastebordTemplateForIdentifier(const std::string& identifer, const std::string& languageCode,
                                              std::string& filePath, std::string& category, std::string& title,
                                              std::map<std::string, std::string>& elements,
                                              std::string& defaultSelection);
    TUInt32 GetDoesWorkgroupContainTemporaryFonts(TUInt32 workgroupID, bool& contains);
    TUInt32 GetDoSetsContainTemporaryFonts(const TIdVector& setIDs, bool& contains);
    // An empty list searches every font.
    TUInt32 GetAreAnyFontsTemporaryFonts(const TIdVector& fontIDs, bool& contains);

    // ---- Panel smart-list tree (GOrchidraDataFacadePanelTree.cpp) ----
    // The "nodes" text of the libraries, their sets and the smart sets, the
    // smart list's items marked; empty on failure and for an empty tree.
    TUInt32 GetPanelSmartListTree(TUInt32 smartListID, std::string& treeXML);

    // Virtual, so a derived facade's Google rule applies to every library read.
    virtual TUInt32 AddGoogleWebFontsQueryOp(GSqliteQuery& query, bool alwaysIncludeGoogleWorkgroups);

private:
    GOrchidraDataFacade(const GOrchidraDataFacade&) = delete;
    GOrchidraDataFacade& operator=(const GOrchidraDataFacade&) = delete;

    // The archive or restore of ArchiveVault and UnArchiveVault.
    TUInt32 RunVaultArchiver(const GFileSystemSpec& spec, bool restore, bool skipCoreRelaunch,
                             const TProxyPtr& taskProxy);

    bool mPasteboardFilesCopied;
    bool mPasteboardPickerGenerated;
    boost::shared_ptr<GVaultArchiver> mVaultArchiver;
    GPasteboardTemplateEngine mPasteboardTemplateEngine;
};
