#pragma once

// GLocalOnlyFontServerProxy: the font-server interface of an agent without
// a font server (standalone, or no server client built in).
//
// - Server libraries (kWorkgroupType_FontServer, kWorkgroupType_Cohortia)
//   cannot be reached: every call about them is CoreErrorCodes::kNotSupported.
// - Local libraries answer "writable, may collect" to GetLibraryPermissions.
// - It is always offline; TestConnection answers false.
// - Pushes of pending local changes (smart searches, attribute relations,
//   favourites) succeed without sending anything: the rows stay marked
//   not uploaded, for a server client that may come later.
// - Reads for replication, sharing, font uploads and downloads, set trees
//   and metrics are kNotSupported: they need a server.
// - The session calls (login, refresh, logout, forced logout) give
//   GTressorySessionManager::kConnectionFailed and the raw verbs
//   GFontServerProxy::kFailedToConnect, as an unreachable server would.
// - Every other server change, and a replication request, is kNotSupported
//   or, for replication, a success that starts nothing.
// No operation sends a request.

#include "GFontServerProxy.h"

class GLocalOnlyFontServerProxy : public GFontServerProxy
{
public:
    bool TestConnection() override;

    TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions) override;
    TUInt32 RenameLibrary(const std::string& name, const GUuid& libraryUuid) override;
    TUInt32 DeleteLibrary(const GUuid& libraryUuid) override;
    TUInt32 AddFontsToWorkgroup(const TIdSet& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid) override;
    TUInt32 DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID) override;

    TUInt32 CreateSet(const std::string& name, const std::string& appIdentifier, TUInt32 workgroupID,
                      const GUuid& parentSetUuid, GUuid& setUuid) override;
    TUInt32 RenameSet(const std::string& name, const GUuid& setUuid, const GUuid& libraryUuid) override;
    TUInt32 DeleteSet(const GUuid& libraryUuid, const GUuid& setUuid) override;
    TUInt32 MoveSetToSet(TUInt32 setID, TUInt32 destSetID) override;
    TUInt32 AddFontsToSets(const TIdVector& setIDs, const TIdVector& fontIDs, TUInt32 workgroupID) override;
    TUInt32 DeleteFontsFromSet(const TIdVector& fontIDs, TUInt32 setID, TUInt32 workgroupID) override;

    TUInt32 AddSmartSearch(TUInt32 smartSetID) override;
    TUInt32 RenameSmartSearch(const std::string& name, const GUuid& smartSearchUuid,
                              const GDateTime& dateUpdated) override;
    TUInt32 SetSmartSearchQuery(const std::string& queryXML, const GUuid& smartSearchUuid,
                                const GDateTime& dateUpdated) override;
    TUInt32 DeleteSmartSearch(const GUuid& smartSearchUuid) override;

    TUInt32 UploadAttribute(const std::string& name, EAttributeType category, const GDateTime& date,
                            const GUuid& serverID, bool locked, GFontServerAttribute& attribute) override;
    TUInt32 DeleteAttributes(EAttributeType category, const std::vector<GUuid>& serverIDs,
                             const std::vector<std::string>& deletedDates) override;
    TUInt32 UploadAllPendingAttributeRelations() override;
    TUInt32 DeleteAllAttributeRelationsPendingDeletion() override;
    TUInt32 UploadAllPendingFavorites() override;
    TUInt32 UploadFavoritesForFonts(const TIdSet& fontIDs) override;

    TUInt32 RunReplicationInNewThread() override;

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

    TUInt32 ShareLibrary(TUInt32 workgroupID) override;
    TUInt32 UnshareLibrary(TUInt32 workgroupID) override;

    TUInt32 AddFontsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) override;
    TUInt32 AddFonts(bool fromReplication, const TIdSet& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid,
                     TUInt32 setID, const GUuid& setUuid) override;
    TUInt32 AddFonts(bool fromReplication, TUInt32 workgroupID, const GUuid& libraryUuid, TUInt32 setID,
                     const GUuid& setUuid, GFontMetadataCollection& fonts) override;
    TUInt32 UpdateWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid, EWorkgroupType type) override;
    TUInt32 GetLibraryUUID(TUInt32 workgroupID, GUuid& libraryUuid) override;
    TUInt32 DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& destination) override;

    TUInt32 CreateSetRecursively(bool fromReplication, TUInt32 workgroupID, TUInt32 setID, GUuid& setUuid) override;
    TUInt32 AddSetsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid) override;
    TUInt32 GetFontServerSet(TUInt32 setID, GFontServerSet& set) override;
    TUInt32 SaveSetUUIDs(const GFontServerSetHierarchy& hierarchy) override;
    TUInt32 ReplicateSetHierarchy(TUInt32 workgroupID, const GFontServerSetHierarchy& hierarchy) override;
    TUInt32 CopySetToSet(TUInt32 setID, TUInt32 destWorkgroupID, TUInt32 destSetID) override;
    TUInt32 AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs) override;
    TUInt32 AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs, TUInt32 workgroupID,
                          const GUuid& libraryUuid) override;
    TUInt32 AddFontsFromSet(TUInt32 setID, TUInt32 workgroupID, const GUuid& libraryUuid) override;
    TUInt32 AddFontsFromSet(TUInt32 setID, TUInt32 workgroupID) override;

    TUInt32 AddOrUpdateSmartSearch(TUInt32 smartSetID, GUuid& smartSearchUuid) override;
    TUInt32 SetSmartSearchUploaded(GUuid smartSearchUuid) override;
    TUInt32 UploadPendingAttributes(const std::string& category, const std::string& tableName,
                                    const std::string& valueColumn, bool lockable) override;
    TUInt32 DeleteAllAttributesPendingDeletion() override;
    TUInt32 SendMetrics(const GFontClientMetrics& metrics) override;

    TUInt32 GetServerSession(const std::string& userName, const std::string& password, const std::string& url,
                             std::string& response) override;
    TUInt32 Logout(const std::string& sessionURL) override;
    TUInt32 ForceLogout(const std::string& userName, const std::string& password) override;
    TUInt32 HttpGet(const std::string& url, TByteVector& body, TUInt32& status, const THTTPHeaders& headers) override;
    TUInt32 HttpPost(const std::string& url, const TByteVector& body, TByteVector& response, TUInt32& status,
                     const THTTPHeaders& headers) override;
    TUInt32 HttpDelete(const std::string& url, TUInt32& status, const THTTPHeaders& headers) override;
};
