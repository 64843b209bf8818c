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
#include <string>

#include "GLocalOnlyFontServerProxy.h"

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

private:
    // Headers, the model call, and the ETag of its answer.
    TUInt32 Fetch(const std::function<TUInt32(THTTPHeaders&, THTTPHeaders&)>& modelCall, std::string& etag);
};
