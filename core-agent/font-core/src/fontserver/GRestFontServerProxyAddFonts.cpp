// Adding local fonts to server libraries and sets: local ids become font
// metadata records and server UUIDs for the upload pipeline, and the stored
// ETags of the lists the change touched are emptied.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// Nobody logged in is an expected state, not a fault.
GLogger::LoggingLevel LevelOf(TUInt32 err)
{
    return err == GOrchidraServerFacade::kNotLoggedIn ? GLogger::kLoggingLevel_Info : kError;
}

}  // namespace

TUInt32 GRestFontServerProxy::AddFonts(bool fromReplication, const TIdSet& fontIDs, TUInt32 workgroupID,
                                       const GUuid& libraryUuid, TUInt32 setID, const GUuid& setUuid)
{
    GFontMetadataCollection localFonts;
    CHK_ERR(kError, kLogId, QueryForFontMetadata(fontIDs, localFonts));
    const TUInt32 err = AddFonts(fromReplication, workgroupID, libraryUuid, setID, setUuid, localFonts);
    CHK_ERR(LevelOf(err), kLogId, err);
    // Replication reads these lists again anyway.
    if (fromReplication)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, ClearLibraryFontsETag(libraryUuid));
    if (!setUuid.empty())
        CHK_ERR(kError, kLogId, ClearSetFontsETag(libraryUuid, setUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsToWorkgroup(const TIdSet& fontIDs, TUInt32 workgroupID,
                                                  const GUuid& libraryUuid)
{
    GUuid actualLibraryUUID = libraryUuid;
    if (actualLibraryUUID.empty())
        CHK_ERR(kError, kLogId, GetLibraryUUID(workgroupID, actualLibraryUUID));
    CHK_TRUE(kError, kLogId, !actualLibraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, AddFonts(false, fontIDs, workgroupID, actualLibraryUUID, 0, GUuid::kEmptyUuid));
    // The fonts' attribute links now belong to a server library too.
    CHK_ERR(kError, kLogId, ClearAllAttributeFontRelationsETags());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid)
{
    const TUInt32 kSetID = 0;
    TIdSet fontIDs;
    CHK_ERR(kError, kLogId, GetFontIDsFromContainers(workgroupID, kSetID, fontIDs));
    CHK_ERR(kError, kLogId, AddFontsToWorkgroup(fontIDs, workgroupID, libraryUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    unsigned int libraryID = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, libraryID));
    GUuid libraryUUID;
    CHK_ERR(kError, kLogId, GetLibraryUUID(libraryID, libraryUUID));
    CHK_ERR(kError, kLogId, AddFontsToSet(setID, fontIDs, libraryID, libraryUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsToSet(TUInt32 setID, const TIdSet& fontIDs, TUInt32 libraryID,
                                            const GUuid& libraryUUID)
{
    GUuid setUUID;
    CHK_ERR(kError, kLogId, GetSetUUID(setID, setUUID));
    CHK_ERR(kError, kLogId, AddFonts(false, fontIDs, libraryID, libraryUUID, setID, setUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsFromSet(TUInt32 setID, TUInt32 libraryID, const GUuid& libraryUUID)
{
    const TUInt32 kEmptyLibraryID = 0;
    TIdSet fontIDs;
    CHK_ERR(kError, kLogId, GetFontIDsFromContainers(kEmptyLibraryID, setID, fontIDs));
    CHK_ERR(kError, kLogId, AddFontsToSet(setID, fontIDs, libraryID, libraryUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsFromSet(TUInt32 setID, TUInt32 libraryID)
{
    GUuid libraryUUID;
    CHK_ERR(kError, kLogId, GetLibraryUUID(libraryID, libraryUUID));
    CHK_ERR(kError, kLogId, AddFontsFromSet(setID, libraryID, libraryUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddFontsToSets(const TIdVector& setIDs, const TIdVector& fontIDs, TUInt32 libraryID)
{
    const TIdSet fontIDsSet(fontIDs.begin(), fontIDs.end());
    GUuid libraryUUID;
    CHK_ERR(kError, kLogId, GetLibraryUUID(libraryID, libraryUUID));
    for (auto it = setIDs.begin(); it != setIDs.end(); ++it)
        CHK_ERR(kError, kLogId, AddFontsToSet(*it, fontIDsSet, libraryID, libraryUUID));
    return CoreErrorCodes::kSuccess;
}
