#pragma once

// GRestFontServerProxy: the agent's client of the font server's REST API,
// installed as GFontServerProxy's shared instance when the configuration
// names a service (GOrchidraConfig::IsCloudServiceConfigured).
//
// Requests. Every model call carries the four authentication headers that
// GetAuthHeaders builds from the session manager's login (user name,
// session id, machine id, product id); the password travels only with a
// login and a forced logout. Model calls go through the REST layer
// (restful_mapper::Api: base URL, JSON bodies, conditional GETs with the
// ETag stored for the path) inside one guard, CallModel, which turns every
// REST-layer exception and status into one of GFontServerProxy's codes
// (table in GRestFontServerProxyGuard.cpp), keeps the online state and ends
// the session when the server refuses it (401, 410). Nothing is retried there.
//
// Online state. Starts online. A request that reached the server brings it
// online, a connection failure (or 502, 504) offline; each change is swapped
// in by compare-and-exchange and posts exactly one "notification.online" or
// "notification.offline", whatever the number of threads seeing it.
//
// ETags. The REST layer asks GetETagFromDatabase before each GET; the
// clearing operations empty the stored ETag of every list a change made
// stale, so the next replication reads it in full.
//
// Operations this client does not implement yet answer as the local-only
// proxy does (nothing sent).
//
// Threads: any task thread may call; the client takes no lock, each thread
// uses its own database connection, and the REST layer's base URL and
// callbacks are written once, in the constructor. Logs go to
// "FontServerProxy" and never carry passwords or session ids.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GFontMetadata.h"
#include "GLocalOnlyFontServerProxy.h"

class GExponentialBackoff;
class GFontMetadata;
class GFontServerLibrary;
class GFontServerPatchOperationCollection;
class GFontServerSetPatch;
class GFontServerSmartSearch;
class GSqliteResultset;
class GTressorySessionManager;

class GRestFontServerProxy : public GLocalOnlyFontServerProxy
{
public:
    // Points the REST layer at GOrchidraConfig::GetBaseServiceURL and
    // installs the transport; starts online.
    GRestFontServerProxy();
    ~GRestFontServerProxy() override;

    // GHTTP verbs, the escapes and the ETag callback into the REST layer.
    static void RegisterRestfulMapperCallbacks();

    bool TestConnection() override;

    // ---- Core ----
    // Clears headers and fills the four authentication headers; on failure
    // (GOrchidraServerFacade::kNotLoggedIn when nobody is logged in) headers
    // stay as they were.
    virtual TUInt32 GetAuthHeaders(THTTPHeaders& headers, bool forLogout);
    // Record that the server answered / could not be reached; a change posts
    // its notification, whose failure is returned (the new state stays).
    TUInt32 HandleOnline();
    TUInt32 HandleOffline();
    virtual TUInt32 SendOnlineStateChangeNotification(bool isOnline);

    TUInt32 HttpGet(const std::string& url, TByteVector& body, TUInt32& status, const THTTPHeaders& headers) override;
    TUInt32 HttpPost(const std::string& url, const TByteVector& body, TByteVector& response, TUInt32& status,
                     const THTTPHeaders& headers) override;
    TUInt32 HttpDelete(const std::string& url, TUInt32& status, const THTTPHeaders& headers) override;
    TUInt32 GetServerSession(const std::string& userName, const std::string& password, const std::string& url,
                             std::string& response) override;
    TUInt32 Logout(const std::string& sessionURL) override;
    TUInt32 ForceLogout(const std::string& userName, const std::string& password) override;

    virtual GTressorySessionManager& GetTressorySessionManager();
    virtual TUInt32 GetSessionID(std::string& sessionID, bool forLogout);
    virtual TUInt32 GetUserName(std::string& userName);
    virtual TUInt32 GetMachineID(std::string& machineID);
    virtual TUInt32 GetProductID(std::string& productID);

    // ---- Sharing ----
    TUInt32 ShareLibrary(TUInt32 workgroupID) override;
    TUInt32 UnshareLibrary(TUInt32 workgroupID) override;
    // Reads the library's name and creates its server library.
    TUInt32 AddLibrary(TUInt32 workgroupID);
    // The "Settings" key that marks a library whose server library is being
    // deleted while it becomes local again; its value is the server UUID.
    // Whoever finds it set finishes the conversion (the library is local
    // personal, whatever the server lists) and clears it.
    static std::string GetPendingUnshareSettingsKey(TUInt32 workgroupID);

    // ---- Libraries ----
    // Creates the server library of a local one and makes it a server
    // library with its set tree; a server library whose local row could not
    // be changed is deleted again (best effort), so that replication never
    // mirrors it as a second, empty library.
    virtual TUInt32 AddLibrary(TUInt32 workgroupID, const std::string& name);
    TUInt32 RenameLibrary(const std::string& name, const GUuid& libraryUuid) override;
    // A library the server no longer has counts as deleted.
    TUInt32 DeleteLibrary(const GUuid& libraryUuid) override;
    // The model calls: GET libraries/{uuid} into library (no change on a
    // failure); POST "libraries" for a record not yet on the server, else
    // PUT its URL, the name sanitised first and the answer read back, then
    // the library list's ETag cleared; DELETE its URL, then every ETag below
    // it forgotten.
    virtual TUInt32 GetLibrary(THTTPHeaders& headers, const GUuid& libraryUUID, GFontServerLibrary& library);
    virtual TUInt32 SaveLibrary(THTTPHeaders& headers, GFontServerLibrary& library);
    virtual TUInt32 DeleteLibrary(THTTPHeaders& headers, GFontServerLibrary& library);

    // ---- Set trees ----
    // The library's whole local set tree in one PUT; the server's set UUIDs
    // are stored in one transaction (all or none).
    TUInt32 AddSetsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) override;
    // A set's name and application identifier; kNotFound (Warning) for none.
    TUInt32 GetSetInfo(TUInt32 setID, std::string& setName, std::string& appIdentifier);
    // The set with its whole subtree as the upload sends it: names,
    // application identifiers and local ids ("token"), never a UUID.
    TUInt32 GetFontServerSet(TUInt32 setID, GFontServerSet& set) override;
    // PUT libraries/{uuid}/sets; sets then holds the server's answer.
    virtual TUInt32 GFontServerSetHierarchy_Set(const GUuid& libraryUUID, GFontServerSetHierarchy& sets);
    // Each answered set's UUID onto the row its token names, in one
    // transaction: a UUID text that is none stores nothing at all.
    TUInt32 SaveSetUUIDs(const GFontServerSetHierarchy& hierarchy) override;
    virtual TUInt32 SaveChildSetUUIDs(const GFontServerSet& set);

    // ---- Set operations ----
    // Each change of a server set holds a replication pause (one restart on
    // every exit once taken) and clears the library's set-tree ETag after the
    // server accepted it. A library without a server UUID is kInvalidParam,
    // nothing sent.
    TUInt32 CreateSet(const std::string& name, const std::string& appIdentifier, TUInt32 workgroupID,
                      const GUuid& parentSetUuid, GUuid& setUuid) override;
    // The set and every ancestor the server lacks, topmost first, each new
    // UUID stored on its row. fromReplication: replication calls, and
    // holds no pause.
    TUInt32 CreateSetRecursively(bool fromReplication, TUInt32 workgroupID, TUInt32 setID, GUuid& setUuid) override;
    // Sends the new name with the set's stored application identifier.
    TUInt32 RenameSet(const std::string& name, const GUuid& setUuid, const GUuid& libraryUuid) override;
    // PUT of an existing set's name and application identifier.
    virtual TUInt32 UpdateSet(GFontServerSet& set, const GUuid& libraryUUID);
    TUInt32 DeleteSet(const GUuid& libraryUuid, const GUuid& setUuid) override;
    // Moves within the source set's library; a destination set the server
    // does not know is created there first. A source it does not know sends
    // nothing.
    TUInt32 MoveSetToSet(TUInt32 setID, TUInt32 destSetID) override;
    // Both sets must be known to the server.
    TUInt32 CopySetToSet(TUInt32 setID, TUInt32 destWorkgroupID, TUInt32 destSetID) override;
    // Hands the tree to replication to mirror locally; no pause.
    TUInt32 ReplicateSetHierarchy(TUInt32 workgroupID, const GFontServerSetHierarchy& hierarchy) override;
    // The model calls: POST to the set's URL for a new set, PUT to it for one
    // with a UUID (the name sanitised first, the answer read back); DELETE;
    // PATCH of libraries/{uuid}/sets, resultJSON the answer's body (empty on
    // a failure). None clears an ETag.
    virtual TUInt32 SaveSet(THTTPHeaders& headers, GFontServerSet& set);
    virtual TUInt32 DeleteSet(THTTPHeaders& headers, GFontServerSet& set);
    virtual TUInt32 PatchSet(THTTPHeaders& headers, GFontServerSetPatch& setPatch, std::string& resultJSON);
    // Lookups between set ids, set UUIDs and library UUIDs. kNotFound when
    // the set has no row; an empty UUID when the server does not know it.
    virtual TUInt32 GetLibraryUUIDForSet(TUInt32 setID, GUuid& libraryUUID);
    virtual TUInt32 GetSetUUID(TUInt32 setID, GUuid& setUUID);
    // kNotFound for no row, kFatalError for several; setID written only on success.
    virtual TUInt32 GetSetID(const GUuid& setUUID, TUInt32& setID);
    TUInt32 UpdateWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid, EWorkgroupType type) override;
    TUInt32 GetLibraryUUID(TUInt32 workgroupID, GUuid& libraryUuid) override;
    // A local library, or one that neither the database nor the server
    // knows (replication is asked to catch up), gets the defaults.
    TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions) override;

    // ---- Reads for replication ----
    TUInt32 GetFontsForLibrary(const GUuid& libraryUUID, GFontMetadataCollection& fonts, std::string& etag) override;
    TUInt32 GetSetsForLibrary(const GUuid& libraryUUID, GFontServerSetHierarchy& sets, std::string& etag) override;
    TUInt32 GetLibraries(GFontServerLibraryCollection& libraries, std::string& etag) override;
    TUInt32 GetFontFavorites(GFontServerFavoritesCollection& favorites, std::string& etag) override;
    TUInt32 GetAttributes(const std::string& category, GFontServerAttributesCollection& attributes,
                          std::string& etag) override;
    TUInt32 GetAttributeRelations(const std::string& category, GFontServerAttributeRelationsCollection& relations,
                                  std::string& etag) override;
    TUInt32 GetFontsForSet(const GUuid& libraryUUID, const GUuid& setUUID, GFontMetadataCollection& fonts,
                           std::string& etag) override;
    TUInt32 GetSmartSearches(GFontServerSmartSearchCollection& smartSearches, std::string& etag) override;
    // The model calls of the reads: each GET inside the guard; the caller's
    // model is replaced only on success.
    virtual TUInt32 GFontServerLibraryCollection_FindAll(THTTPHeaders& headers,
                                                         GFontServerLibraryCollection& libraryCollection,
                                                         THTTPHeaders& responseHeaders);
    virtual TUInt32 GFontMetadataCollection_FindAll(THTTPHeaders& headers, const GUuid& libraryUUID,
                                                    GFontMetadataCollection& fonts, THTTPHeaders& responseHeaders);
    virtual TUInt32 GFontMetadataCollection_FindAll(THTTPHeaders& headers, const GUuid& libraryUUID,
                                                    const GUuid& setUUID, GFontMetadataCollection& fonts,
                                                    THTTPHeaders& responseHeaders);
    virtual TUInt32 GFontServerSetHierarchy_Get(THTTPHeaders& headers, const GUuid& libraryUUID,
                                                GFontServerSetHierarchy& sets, THTTPHeaders& responseHeaders);

    // ---- Font metadata records ----
    // The records of the fonts that may be described to the server, built by
    // SerializeToMetadata; fonts missing, left in place or with incomplete
    // metadata are absent (callers compare identifiers, not counts). Only
    // the collection's "font_metadata" list changes; on failure it may hold
    // part of the records.
    virtual TUInt32 QueryForFontMetadata(const TIdSet& fontIDs, GFontMetadataCollection& metadata);
    // One record per accepted row of GOrchidraSql::GetQueryForMetadata's
    // result; a face without a main file fails the whole call with
    // CoreErrorCodes::kIndexOutOfRange.
    virtual TUInt32 SerializeToMetadata(const GSqliteResultset& rs, GFontMetadataCollection& metadata);
    // Adds to fontIDs (not cleared) the fonts of the library and of the set
    // with its descendants, a 0 id adding no filter; temporary and corrupt
    // left-in-place fonts are left out. CoreErrorCodes::kStopped, fontIDs
    // unchanged, when the task is being stopped.
    virtual TUInt32 GetFontIDsFromContainers(TUInt32 workgroupID, TUInt32 setID, TIdSet& fontIDs);

    // ---- Font uploads ----
    // Fonts travel in identifier order: the records by "font_identifier",
    // and the upload URLs the server answered for them.
    typedef GFontMetadataCollection::TFontMetadataMap TFontMetadataMap;
    typedef std::map<std::string, std::string> TUploadURLMap;
    typedef std::set<std::string> TIdentifierSet;

    // Adds the fonts to the library (and set): the server is asked in
    // batches of GetMaxInitialFontAddBatchSize which fonts it lacks, their
    // files go to the upload URLs it answers, GetMaxFontUploadBatchSize to a
    // final add request, and the links are marked uploaded. A user-started
    // call (fromReplication false) pauses replication and posts the
    // replication stopped notification with its result. A file the server
    // keeps refusing is asked for again with fresh URLs; when no progress
    // is made after GetMaxAddFontsRetries retries the fonts still failing are
    // given up (left unmarked), the rest is uploaded, and the call gives
    // CoreErrorCodes::kError. An empty library UUID posts to the account's
    // "fonts" and marks nothing.
    TUInt32 AddFonts(bool fromReplication, TUInt32 workgroupID, const GUuid& libraryUuid, TUInt32 setID,
                     const GUuid& setUuid, GFontMetadataCollection& fonts) override;
    // One initial add request for the batch; addedIdentifiers are the fonts
    // the server held, now marked uploaded; uploadURLs those it wants files of.
    virtual TUInt32 ProcessInitialFontsRequest(const TFontMetadataMap& batch, TUInt32 workgroupID,
                                               const GUuid& libraryUuid, TUInt32 setID, const GUuid& setUuid,
                                               TUploadURLMap& uploadURLs, TIdentifierSet& addedIdentifiers);
    // Announces the identifiers; fills the https upload URLs answered and
    // appends the identifiers the server refused.
    virtual TUInt32 SendInitialFontAddRequest(const TIdentifierSet& identifiers, const GUuid& libraryUuid,
                                              const GUuid& setUuid, TUploadURLMap& uploadURLs,
                                              std::vector<std::string>& invalidIdentifiers);
    // PUT to the set's or library's "fonts", or POST to the account's
    // "fonts" without a library UUID; the answer is read into collection.
    virtual TUInt32 SendFontAddRequest(GFontMetadataCollection& collection, const GUuid& libraryUuid,
                                       const GUuid& setUuid);
    virtual TUInt32 GFontMetadataCollection_Put(THTTPHeaders& headers, GFontMetadataCollection& collection);
    // Uploads the pending fonts in batches, holding back a last short batch
    // until isMapUsedUp. needsRetry: a file kept failing (failedIdentifiers
    // names it); the fonts not uploaded stay pending.
    virtual TUInt32 PerformFontsUpload(bool fromReplication, const TFontMetadataMap& fonts,
                                       const TUploadURLMap& pending, bool isMapUsedUp, TUInt32 workgroupID,
                                       const GUuid& libraryUuid, TUInt32 setID, const GUuid& setUuid,
                                       bool& needsRetry, TIdentifierSet& uploadedIdentifiers,
                                       TIdentifierSet& rejectedIdentifiers, TIdentifierSet& failedIdentifiers);
    // The batch's files, then the final add request for those sent; gives
    // kRetryFileUploads (failedIdentifier set) when a file kept failing.
    virtual TUInt32 UploadFonts(const TFontMetadataMap& batch, const TUploadURLMap& batchURLs,
                                const GUuid& libraryUuid, const GUuid& setUuid,
                                TIdentifierSet& uploadedIdentifiers, TIdentifierSet& rejectedIdentifiers,
                                std::string& failedIdentifier);
    // Stops at the first file that fails; the ones before it are in sent.
    virtual TUInt32 UploadFontFiles(const TFontMetadataMap& batch, const TUploadURLMap& batchURLs,
                                    TIdentifierSet& sentIdentifiers, std::string& failedIdentifier);
    // PUT of the font's upload bytes to an https URL with back-off;
    // kRetryFileUploads when every try failed, CoreErrorCodes::kInvalidParam
    // for a URL that is not https (nothing is read or sent).
    virtual TUInt32 UploadFontFile(TUInt32 fontID, const std::string& uploadURL);
    // Marks the links of the identifiers' fonts (as the map knows them).
    virtual TUInt32 PostProcessUploadedFonts(TUInt32 workgroupID, const GUuid& libraryUuid, TUInt32 setID,
                                             const GUuid& setUuid, const TIdentifierSet& identifiers,
                                             const TFontMetadataMap& fonts);
    // In one recorded transaction; nothing without fonts or library UUID.
    virtual TUInt32 WriteUploadedFonts(const TIdVector& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid,
                                       TUInt32 setID, const GUuid& setUuid);

    // ---- Adding fonts to libraries and sets ----
    // Reads the records (QueryForFontMetadata) and uploads them; a
    // user-started call clears the fonts ETags of the library and set.
    TUInt32 AddFonts(bool fromReplication, const TIdSet& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid,
                     TUInt32 setID, const GUuid& setUuid) override;
    // A library without server UUID is CoreErrorCodes::kInvalidParam, also
    // with no fonts.
    TUInt32 AddFontsToWorkgroup(const TIdSet& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid) override;
    TUInt32 AddFontsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) override;
    // A set the server does not know yet adds the fonts to the library only.
    TUInt32 AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs) override;
    TUInt32 AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs, TUInt32 workgroupID,
                          const GUuid& libraryUuid) override;
    // The fonts of the set and its descendants, to the one server set.
    TUInt32 AddFontsFromSet(TUInt32 setID, TUInt32 workgroupID, const GUuid& libraryUuid) override;
    TUInt32 AddFontsFromSet(TUInt32 setID, TUInt32 workgroupID) override;
    // In list order; the first failure ends it, earlier sets keep their fonts.
    TUInt32 AddFontsToSets(const TIdVector& setIDs, const TIdVector& fontIDs, TUInt32 workgroupID) override;

    // ---- Fonts of server libraries: removal and download ----
    // Removes the fonts from the server library (or set), 250 a PATCH in the
    // caller's order; temporary and corrupt left-in-place fonts are never
    // named. Then the fonts lists' ETags are cleared: the library's and all
    // its sets', or the set's. An empty list sends nothing (and clears
    // nothing for a library).
    TUInt32 DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID) override;
    TUInt32 DeleteFontsFromSet(const TIdVector& fontIDs, TUInt32 setID, TUInt32 workgroupID) override;
    // Appends one "remove" per font that has a row; operations is not cleared.
    virtual TUInt32 PopulateDeleteFontsOperations(const TIdSet& fontIDs,
                                                  GFontServerPatchOperationCollection& operations);
    // The operation list's own PATCH inside the guard; the answer is dropped.
    virtual TUInt32 SendPatchOperation(THTTPHeaders& headers, GFontServerPatchOperationCollection& operations);
    // Fetches fonts/{identifier}/file with back-off (retrying 500, 502, 503,
    // 504) and writes it to destination, making its folder.
    TUInt32 DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& destination) override;
    // One try into fontMetadata.rawFileData: status 200 and 0 when the bytes
    // came (or nothing was asked for want of an identifier); the answer's
    // status with 0 when the server refused; a transport failure's code with
    // status 1. Reports only: no logging, online state or logout.
    virtual TUInt32 GFontMetadataCollection_ReloadOneFile(THTTPHeaders& headers, GFontMetadata& fontMetadata,
                                                          TUInt32& status);

    // ---- Smart searches ----
    // Unreachable server, 500, 502 and 503 are no failure of AddSmartSearch,
    // RenameSmartSearch, SetSmartSearchQuery and DeleteSmartSearch: the rows
    // stay pending (no UUID, not uploaded, or the tombstone) for the next
    // replication. A DELETE answered 404 counts as done but keeps its
    // tombstone, so that replication sends it again.
    TUInt32 AddSmartSearch(TUInt32 smartSetID) override;
    // Sends the stored smart set (POST without a UUID, PUT with one) and
    // marks the row with that UUID uploaded.
    TUInt32 AddOrUpdateSmartSearch(TUInt32 smartSetID, GUuid& smartSearchUuid) override;
    // uuid in: the server's or empty; out: the answer's when it holds a valid one.
    virtual TUInt32 AddOrUpdateSmartSearch(const std::string& name, const std::string& queryXML,
                                           const GDateTime& dateUpdated, GUuid& uuid);
    // Read, change one field, write back: the server keeps its other field.
    TUInt32 RenameSmartSearch(const std::string& name, const GUuid& smartSearchUuid,
                              const GDateTime& dateUpdated) override;
    TUInt32 SetSmartSearchQuery(const std::string& queryXML, const GUuid& smartSearchUuid,
                                const GDateTime& dateUpdated) override;
    // The first row with that UUID; none is no failure.
    TUInt32 SetSmartSearchUploaded(GUuid smartSearchUuid) override;
    TUInt32 DeleteSmartSearch(const GUuid& smartSearchUuid) override;
    virtual TUInt32 SaveSmartSearchUUID(TUInt32 smartSetID, const GUuid& uuid);
    // The model calls. Save: the name sanitised, PUT with a UUID, POST
    // without; save and delete clear the list's ETag after a success.
    virtual TUInt32 GetSmartSearch(THTTPHeaders& headers, const GUuid& uuid, GFontServerSmartSearch& smartSearch);
    virtual TUInt32 SaveSmartSearch(THTTPHeaders& headers, GFontServerSmartSearch& smartSearch);
    virtual TUInt32 DeleteSmartSearch(THTTPHeaders& headers, GFontServerSmartSearch& smartSearch);
    virtual TUInt32 GFontServerSmartSearchCollection_FindAll(THTTPHeaders& headers,
                                                             GFontServerSmartSearchCollection& smartSearches,
                                                             THTTPHeaders& responseHeaders);

    // ---- Favourites ----
    // Only vault fonts are sent, 100 metadata rows a PUT; each batch's fonts
    // are marked uploaded right after its PUT; the favourites ETag is cleared
    // after the last batch. The first failure ends the upload.
    TUInt32 UploadFavoritesForFonts(const TIdSet& fontIDs) override;
    TUInt32 UploadAllPendingFavorites() override;
    virtual TUInt32 UploadFavoritesRows(const GSqliteResultset& favoritesRows);
    virtual TUInt32 GetFavoritesRowsForFonts(const TIdSet& fontIDs, GSqliteResultset& favoritesRows);
    virtual TUInt32 GetAllFavoriteFontsPendingUpload(GSqliteResultset& favoritesRows);
    virtual TUInt32 MarkFontFavoritesAsUploaded(const TIdSet& fontIDs);
    virtual TUInt32 GFontServerFavoritesCollection_Put(THTTPHeaders& headers,
                                                       GFontServerFavoritesCollection& favorites);
    virtual TUInt32 GFontServerFavoritesCollection_FindAll(THTTPHeaders& headers,
                                                           GFontServerFavoritesCollection& favorites,
                                                           THTTPHeaders& responseHeaders);

    // ---- Attributes ----
    // The category text of an attribute kind ("tags" for keywords); empty
    // for a kind the server does not keep.
    static std::string GetAttributeCategory(EAttributeType kind);
    // Pending values of one table, 100 a PUT; after each: the category's
    // ETag cleared, the answer mirrored into the table, the batch marked.
    TUInt32 UploadPendingAttributes(const std::string& category, const std::string& tableName,
                                    const std::string& valueColumn, bool lockable) override;
    virtual TUInt32 UploadAttributes(const GSqliteResultset& attributeRows, const std::string& tableName,
                                     const std::string& valueColumn, const std::string& category,
                                     bool includeLockedColumn);
    // One value; attribute is the server's record (the one sent on a failure).
    TUInt32 UploadAttribute(const std::string& name, EAttributeType category, const GDateTime& date,
                            const GUuid& serverID, bool locked, GFontServerAttribute& attribute) override;
    virtual TUInt32 UploadAttribute(const std::string& name, const std::string& category,
                                    const GDateTime& dateUpdated, const GUuid& uuid, bool isLocked,
                                    GFontServerAttribute& attribute);
    // 100 a PATCH, each followed by the category's ETag; then its relations' ETag.
    TUInt32 DeleteAttributes(EAttributeType category, const std::vector<GUuid>& serverIDs,
                             const std::vector<std::string>& deletedDates) override;
    virtual TUInt32 DeleteAttributes(const std::string& category, const std::vector<GUuid>& uuids,
                                     const std::vector<std::string>& datesDeleted);
    // The tombstones of the four categories; those read are removed once sent.
    TUInt32 DeleteAllAttributesPendingDeletion() override;
    virtual TUInt32 DeleteAttributesPendingDeletion(const std::string& deletedTableName, const std::string& category);
    virtual TUInt32 GetAttributesPendingUpload(const std::string& tableName, GSqliteResultset& attributeRows);
    virtual TUInt32 MarkAttributesAsUploaded(const TIdSet& attributeIDs, const std::string& tableName);
    // The model calls on metadata/{category}: PUT (answer read back), PATCH
    // (answer unread), GET.
    virtual TUInt32 GFontServerAttributesCollection_Put(THTTPHeaders& headers, const std::string& category,
                                                        GFontServerAttributesCollection& attributes);
    virtual TUInt32 GFontServerAttributesCollection_Patch(THTTPHeaders& headers, const std::string& category,
                                                          GFontServerAttributesCollection& attributes);
    virtual TUInt32 GFontServerAttributesCollection_FindAll(THTTPHeaders& headers, const std::string& category,
                                                            GFontServerAttributesCollection& attributes,
                                                            THTTPHeaders& responseHeaders);

    // ---- Attribute relations ----
    // Nothing is read or sent without a shared library. Per category the
    // pending links go 100 a PUT, are mirrored back and marked uploaded once
    // every batch was accepted; then the category's relations ETag is cleared.
    TUInt32 UploadAllPendingAttributeRelations() override;
    virtual TUInt32 UploadPendingAttributeRelations(const std::string& category, const std::string& attributeTable,
                                                    const std::string& linkTable, const std::string& linkColumn,
                                                    const std::string& scannedColumn, bool hasIsScanned);
    // relations receives every link sent.
    virtual TUInt32 UploadAttributeRelations(const GSqliteResultset& relationRows, const std::string& category,
                                             GFontServerAttributeRelationsCollection& relations);
    // Removed links, 100 a PATCH; a category's tombstones go once all its
    // batches were accepted.
    TUInt32 DeleteAllAttributeRelationsPendingDeletion() override;
    virtual TUInt32 DeleteAttributeRelationsPendingDeletion(const std::string& tableName,
                                                            const std::string& category);
    virtual TUInt32 GFontServerAttributeRelationsCollection_Put(THTTPHeaders& headers, const std::string& category,
                                                                GFontServerAttributeRelationsCollection& relations);
    virtual TUInt32 GFontServerAttributeRelationsCollection_Patch(THTTPHeaders& headers, const std::string& category,
                                                                  GFontServerAttributeRelationsCollection& relations);
    virtual TUInt32 GFontServerAttributeRelationsCollection_FindAll(
        THTTPHeaders& headers, const std::string& category, GFontServerAttributeRelationsCollection& relations,
        THTTPHeaders& responseHeaders);

    // ---- Usage metrics ----
    // At most one report a week ("send-metrics" off: none): the first call
    // only records the time; a call seven days after the last report sends
    // a copy of metrics filled from the preferences, the machine and the
    // font database, then resets the counters and records the time.
    TUInt32 SendMetrics(const GFontClientMetrics& metrics) override;
    // POST "metrics" inside the guard; the answer read back.
    virtual TUInt32 SendMetrics(GFontClientMetrics& metrics, THTTPHeaders& headers);
    // The time a report run takes as now.
    virtual GDateTime GetCurrentTime();

    // ---- The model-call guard ----
    // Runs one REST-layer call; 0 when it returned, else the code its
    // exception maps to. Exceptions that are no runtime errors pass through.
    TUInt32 CallModel(const std::function<void()>& call);
    // The code of an answer's status, with its online and session effects.
    TUInt32 HandleResponseStatus(int status);
    // GETs the collection at url (its own when empty) inside the guard; the
    // target changes only on success.
    template <typename TCollection>
    TUInt32 FindAll(THTTPHeaders& headers, THTTPHeaders& responseHeaders, const std::string& url,
                    TCollection& target)
    {
        TCollection read;
        const TUInt32 err = CallModel([&] { read = TCollection::find_all(headers, responseHeaders, url); });
        if (err == 0)
            target = read;
        return err;
    }

    // ---- ETag store ----
    // The REST layer's ETag callback: the stored ETag of the relative url.
    static TUInt32 GetETagFromDatabase(const std::string& url, std::string& etag);
    static TUInt32 SetETag(const std::string& url, const std::string& etag);
    static std::string GetLibraryURL(const GUuid& libraryUUID);
    // Note the order: set first.
    static std::string GetSetURL(const GUuid& setUUID, const GUuid& libraryUUID);
    static std::string GetSetHierarchyURL(const GUuid& libraryUUID);
    static std::string GetLibraryFontsURL(const GUuid& libraryUUID);
    static std::string GetSetFontsURL(const GUuid& libraryUUID, const GUuid& setUUID);
    static std::string GetAttributesURL(const std::string& category);
    static std::string GetAttributeRelationsURL(const std::string& category);
    // The empty UUID clears "libraries".
    static TUInt32 ClearLibraryETag(const GUuid& libraryUUID);
    static TUInt32 ClearDeletedLibraryETags(const GUuid& libraryUUID);
    // The empty set UUID clears the library's set tree.
    static TUInt32 ClearSetETag(const GUuid& libraryUUID, const GUuid& setUUID);
    static TUInt32 ClearSetFontsETag(const GUuid& libraryUUID, const GUuid& setUUID);
    static TUInt32 ClearLibraryFontsETag(const GUuid& libraryUUID);
    static TUInt32 ClearAllSetsFontsETags(const GUuid& libraryUUID);
    static TUInt32 ClearSmartSearchesETag();
    static TUInt32 ClearFavoritesETag();
    static TUInt32 ClearAttributeETag(const std::string& category);
    static TUInt32 ClearAttributeFontRelationsETag(const std::string& category);
    static TUInt32 ClearAllAttributeFontRelationsETags();
    // The name cleaned for the server: control characters, C1 controls and
    // ill-formed UTF-8 dropped; "?" when nothing visible is left.
    static std::string SanitizeName(const std::string& name);
    // The "ETag" header of an answer, its name matched in any case.
    static std::string FindETagHeader(const THTTPHeaders& responseHeaders);

protected:
    // Arms the back-off of one file upload (statuses, pauses); tests take
    // the pauses out.
    virtual void ArmUploadBackoff(GExponentialBackoff& backoff);

private:
    // Headers, the model call, and the ETag of its answer.
    TUInt32 Fetch(const std::function<TUInt32(THTTPHeaders&, THTTPHeaders&)>& modelCall, std::string& etag);
};
