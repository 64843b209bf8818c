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
// - Every other server change, and a replication request, is kNotSupported
//   or, for replication, a success that starts nothing.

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
};
