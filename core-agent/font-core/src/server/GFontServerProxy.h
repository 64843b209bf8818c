#pragma once

// GFontServerProxy: the one interface through which the agent's managers
// reach the font server. Every change of a server library (types
// kWorkgroupType_FontServer and kWorkgroupType_Cohortia) and every push of
// pending local changes goes through it; managers never talk to a server
// any other way.
//
// GetSharedInstance gives the installed implementation; until one is
// installed it is the local-only one (GLocalOnlyFontServerProxy), which
// has no server: the agent then works fully on its own, without an account.
// Install a replacement (a real client, a test's fake) before the agent's
// tasks start, or between tests; a replaced instance must not be in use.
//
// All operations return 0 or an error code and may be called from any task
// thread; database reads use the calling thread's connection. The online
// flag is kept here for every implementation: ExchangeOnline swaps it by
// compare-and-exchange, so of several threads that see the same change only
// one reports it.
//
// The server's data models (collections, set trees, metrics) are only named
// here; the REST client's layer defines them.

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GDateTime.h"
#include "GErrorCodeTable.h"
#include "GFontServerAttribute.h"
#include "GFontWorkgroupTableDef.h"
#include "GHTTP.h"
#include "GOrchidraAttributeType.h"
#include "GTressoryServerFacade.h"
#include "GTypes.h"
#include "GUuid.h"

class GFileSystemSpec;
class GFontClientMetrics;
class GFontMetadataCollection;
class GFontServerAttributeRelationsCollection;
class GFontServerAttributesCollection;
class GFontServerFavoritesCollection;
class GFontServerLibraryCollection;
class GFontServerSet;
class GFontServerSetHierarchy;
class GFontServerSmartSearchCollection;
class GSqliteDatabase;

class GFontServerProxy
{
public:
    static constexpr TUInt32 kFailedToConnect = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kFailedToConnect);
    static constexpr TUInt32 kBadRequest = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kBadRequest);
    static constexpr TUInt32 kServerError = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kServerError);
    static constexpr TUInt32 kUnknownError = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kUnknownError);
    static constexpr TUInt32 kRequestEntityTooLarge =
        FM_REGISTERED_ERROR_CODE(GFontServerProxy, kRequestEntityTooLarge);
    static constexpr TUInt32 kServerUnavailable = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kServerUnavailable);
    static constexpr TUInt32 kForbidden = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kForbidden);
    static constexpr TUInt32 kRetryFileUploads = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kRetryFileUploads);
    static constexpr TUInt32 kFontsNotDownloaded = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kFontsNotDownloaded);
    static constexpr TUInt32 kServerDataNotChanged =
        FM_REGISTERED_ERROR_CODE(GFontServerProxy, kServerDataNotChanged);

    typedef std::vector<TUInt32> TIdVector;
    typedef std::set<TUInt32> TIdSet;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // The installed implementation (the local-only one by default).
    static GFontServerProxy& GetSharedInstance();
    // Installs an implementation; null brings back the local-only one.
    static void SetSharedInstance(const boost::shared_ptr<GFontServerProxy>& proxy);

    // isOnline: the flag's first value.
    explicit GFontServerProxy(bool isOnline = false);
    virtual ~GFontServerProxy();

    // Whether the server counts as reachable; makes no request.
    bool IsOnline() const { return mIsOnline.load(); }
    void SetIsOnline(bool isOnline) { mIsOnline.store(isOnline); }
    // Sets the flag; true when this call changed it (exactly one of several
    // concurrent callers making the same change gets true).
    bool ExchangeOnline(bool isOnline);
    // Asks the server whether it answers; the online state afterwards.
    virtual bool TestConnection() = 0;

    // ---- Batch sizes of uploads and removals ----
    virtual TUInt32 GetMaxFontUploadBatchSize() const { return 50; }
    virtual TUInt32 GetMaxInitialFontAddBatchSize() const { return 250; }
    virtual TUInt32 GetMaxAddFontsRetries() const { return 3; }
    virtual TUInt32 GetFontFavoritesBatchUploadSize() const { return 100; }
    virtual TUInt32 GetAttributesBatchUploadSize() const { return 100; }
    virtual TUInt32 GetDeleteFontsBatchSize() const { return 250; }

    // ---- Reads for replication ----
    // Each fills the model and the answer's ETag; kServerDataNotChanged (the
    // stored ETag is current) leaves both as they were.
    virtual TUInt32 GetFontsForLibrary(const GUuid& libraryUUID, GFontMetadataCollection& fonts,
                                       std::string& etag) = 0;
    virtual TUInt32 GetSetsForLibrary(const GUuid& libraryUUID, GFontServerSetHierarchy& sets, std::string& etag) = 0;
    virtual TUInt32 GetLibraries(GFontServerLibraryCollection& libraries, std::string& etag) = 0;
    virtual TUInt32 GetFontFavorites(GFontServerFavoritesCollection& favorites, std::string& etag) = 0;
    virtual TUInt32 GetAttributes(const std::string& category, GFontServerAttributesCollection& attributes,
                                  std::string& etag) = 0;
    virtual TUInt32 GetAttributeRelations(const std::string& category,
                                          GFontServerAttributeRelationsCollection& relations, std::string& etag) = 0;
    virtual TUInt32 GetFontsForSet(const GUuid& libraryUUID, const GUuid& setUUID, GFontMetadataCollection& fonts,
                                   std::string& etag) = 0;
    virtual TUInt32 GetSmartSearches(GFontServerSmartSearchCollection& smartSearches, std::string& etag) = 0;

    // ---- Sharing ----
    // A local personal library becomes a server library, and back.
    virtual TUInt32 ShareLibrary(TUInt32 workgroupID) = 0;
    virtual TUInt32 UnshareLibrary(TUInt32 workgroupID) = 0;

    // ---- Libraries ----
    // isReadOnly (nothing in the library may be created or changed) and
    // canCollect (sets and fonts may be taken into other libraries) of the
    // logged-in user; a library the server does not know answers writable
    // and collecting.
    virtual TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions) = 0;
    virtual TUInt32 RenameLibrary(const std::string& name, const GUuid& libraryUuid) = 0;
    virtual TUInt32 DeleteLibrary(const GUuid& libraryUuid) = 0;
    // libraryUuid may be empty: the library's row gives it.
    virtual TUInt32 AddFontsToWorkgroup(const TIdSet& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid) = 0;
    virtual TUInt32 DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID) = 0;
    virtual TUInt32 AddFontsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) = 0;
    // Uploads the fonts to the library (and set, when setID is not 0).
    virtual TUInt32 AddFonts(bool fromReplication, const TIdSet& fontIDs, TUInt32 workgroupID,
                             const GUuid& libraryUuid, TUInt32 setID, const GUuid& setUuid) = 0;
    virtual TUInt32 AddFonts(bool fromReplication, TUInt32 workgroupID, const GUuid& libraryUuid, TUInt32 setID,
                             const GUuid& setUuid, GFontMetadataCollection& fonts) = 0;
    // The local library's type and server UUID; its upload state restarts.
    virtual TUInt32 UpdateWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid, EWorkgroupType type) = 0;
    // Empty when the library has none.
    virtual TUInt32 GetLibraryUUID(TUInt32 workgroupID, GUuid& libraryUuid) = 0;
    // Fetches a font's file from the server into destination.
    virtual TUInt32 DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& destination) = 0;

    // ---- Static sets ----
    // parentSetUuid empty for a top-level set; setUuid is the server's.
    virtual TUInt32 CreateSet(const std::string& name, const std::string& appIdentifier, TUInt32 workgroupID,
                              const GUuid& parentSetUuid, GUuid& setUuid) = 0;
    virtual TUInt32 RenameSet(const std::string& name, const GUuid& setUuid, const GUuid& libraryUuid) = 0;
    // A set the server no longer has counts as deleted.
    virtual TUInt32 DeleteSet(const GUuid& libraryUuid, const GUuid& setUuid) = 0;
    // Creates the set and every ancestor the server lacks.
    virtual TUInt32 CreateSetRecursively(bool fromReplication, TUInt32 workgroupID, TUInt32 setID,
                                         GUuid& setUuid) = 0;
    // The library's whole set tree in one request.
    virtual TUInt32 AddSetsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) = 0;
    virtual TUInt32 GetFontServerSet(TUInt32 setID, GFontServerSet& set) = 0;
    virtual TUInt32 SaveSetUUIDs(const GFontServerSetHierarchy& hierarchy) = 0;
    virtual TUInt32 ReplicateSetHierarchy(TUInt32 workgroupID, const GFontServerSetHierarchy& hierarchy) = 0;
    // destSetID 0 moves the set to the top level of its library.
    virtual TUInt32 MoveSetToSet(TUInt32 setID, TUInt32 destSetID) = 0;
    virtual TUInt32 CopySetToSet(TUInt32 setID, TUInt32 destWorkgroupID, TUInt32 destSetID) = 0;
    virtual TUInt32 AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs) = 0;
    virtual TUInt32 AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs, TUInt32 workgroupID,
                                  const GUuid& libraryUuid) = 0;
    // The fonts of the set and of its descendants.
    virtual TUInt32 AddFontsFromSet(TUInt32 setID, TUInt32 workgroupID, const GUuid& libraryUuid) = 0;
    virtual TUInt32 AddFontsFromSet(TUInt32 setID, TUInt32 workgroupID) = 0;
    // In list order; the first failure stops the rest.
    virtual TUInt32 AddFontsToSets(const TIdVector& setIDs, const TIdVector& fontIDs, TUInt32 workgroupID) = 0;
    virtual TUInt32 DeleteFontsFromSet(const TIdVector& fontIDs, TUInt32 setID, TUInt32 workgroupID) = 0;

    // ---- Smart searches (the server's copies of smart sets) ----
    virtual TUInt32 AddSmartSearch(TUInt32 smartSetID) = 0;
    virtual TUInt32 AddOrUpdateSmartSearch(TUInt32 smartSetID, GUuid& smartSearchUuid) = 0;
    virtual TUInt32 SetSmartSearchUploaded(GUuid smartSearchUuid) = 0;
    virtual TUInt32 RenameSmartSearch(const std::string& name, const GUuid& smartSearchUuid,
                                      const GDateTime& dateUpdated) = 0;
    virtual TUInt32 SetSmartSearchQuery(const std::string& queryXML, const GUuid& smartSearchUuid,
                                        const GDateTime& dateUpdated) = 0;
    virtual TUInt32 DeleteSmartSearch(const GUuid& smartSearchUuid) = 0;

    // ---- Attributes, their relations to fonts, favourites ----
    // serverID empty for a new attribute; attribute is the server's answer.
    virtual TUInt32 UploadAttribute(const std::string& name, EAttributeType category, const GDateTime& date,
                                    const GUuid& serverID, bool locked, GFontServerAttribute& attribute) = 0;
    virtual TUInt32 DeleteAttributes(EAttributeType category, const std::vector<GUuid>& serverIDs,
                                     const std::vector<std::string>& deletedDates) = 0;
    virtual TUInt32 UploadAllPendingAttributeRelations() = 0;
    virtual TUInt32 DeleteAllAttributeRelationsPendingDeletion() = 0;
    virtual TUInt32 UploadAllPendingFavorites() = 0;
    virtual TUInt32 UploadFavoritesForFonts(const TIdSet& fontIDs) = 0;
    virtual TUInt32 UploadPendingAttributes(const std::string& category, const std::string& tableName,
                                            const std::string& valueColumn, bool lockable) = 0;
    virtual TUInt32 DeleteAllAttributesPendingDeletion() = 0;

    // ---- Usage metrics ----
    virtual TUInt32 SendMetrics(const GFontClientMetrics& metrics) = 0;

    // ---- Session calls (the session manager's) ----
    // Logs in (password given) or refreshes the session (password empty) at
    // url; response is the server's answer.
    virtual TUInt32 GetServerSession(const std::string& userName, const std::string& password,
                                     const std::string& url, std::string& response) = 0;
    virtual TUInt32 Logout(const std::string& sessionURL) = 0;
    // Ends every session of the user.
    virtual TUInt32 ForceLogout(const std::string& userName, const std::string& password) = 0;
    // One request each; status is the server's, unexamined.
    virtual TUInt32 HttpGet(const std::string& url, TByteVector& body, TUInt32& status,
                            const THTTPHeaders& headers) = 0;
    virtual TUInt32 HttpPost(const std::string& url, const TByteVector& body, TByteVector& response,
                             TUInt32& status, const THTTPHeaders& headers) = 0;
    virtual TUInt32 HttpDelete(const std::string& url, TUInt32& status, const THTTPHeaders& headers) = 0;

    // The calling thread's connection to the font database.
    virtual TUInt32 GetDatabase(TDatabasePtr& db);

    // ---- Replication ----
    // Asks for a replication run with the server soon (one already running
    // runs again).
    virtual TUInt32 RunReplicationInNewThread() = 0;

private:
    GFontServerProxy(const GFontServerProxy&) = delete;
    GFontServerProxy& operator=(const GFontServerProxy&) = delete;

    std::atomic<bool> mIsOnline;
};
