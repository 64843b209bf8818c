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

    // ---- Set trees ----
    // The library's whole local set tree in one PUT; the server's set UUIDs
    // are stored in one transaction (all or none).
    TUInt32 AddSetsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) override;
    // A set's name and application identifier; kNotFound (Warning) for none.
    TUInt32 GetSetInfo(TUInt32 setID, std::string& setName, std::string& appIdentifier);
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

    // ---- Font files ----
    // Fetches fonts/{identifier}/file with back-off (retrying 500, 502, 503,
    // 504) and writes it to destination, making its folder.
    TUInt32 DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& destination) override;
    // One try: status 200 and 0 when the bytes came; the answer's status with
    // 0 when the server refused; a transport failure's code with status 1.
    // Reports only: no logging, online state or logout.
    virtual TUInt32 ReloadOneFontFile(THTTPHeaders& headers, const std::string& fontIdentifier, TByteVector& bytes,
                                      TUInt32& status);

    // ---- The model-call guard ----
    // Runs one REST-layer call; 0 when it returned, else the code its
    // exception maps to. Exceptions that are no runtime errors pass through.
    TUInt32 CallModel(const std::function<void()>& call);
    // The code of an answer's status, with its online and session effects.
    TUInt32 HandleResponseStatus(int status);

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
