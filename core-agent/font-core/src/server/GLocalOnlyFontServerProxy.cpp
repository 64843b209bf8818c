#include "GLocalOnlyFontServerProxy.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogId = "Orchidra Server";
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

bool IsServerWorkgroupType(EWorkgroupType type)
{
    return type == kWorkgroupType_FontServer || type == kWorkgroupType_Cohortia;
}
}  // namespace

bool GLocalOnlyFontServerProxy::TestConnection()
{
    SetIsOnline(false);
    return false;
}

TUInt32 GLocalOnlyFontServerProxy::GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
    CHK_COND(kDebug, kLogId, IsServerWorkgroupType(type), CoreErrorCodes::kNotSupported);
    permissions.isReadOnly = false;
    permissions.canCollect = true;
    return CoreErrorCodes::kSuccess;
}

// No server: its changes cannot be made (logged at Debug, since callers
// report them).
TUInt32 GLocalOnlyFontServerProxy::RenameLibrary(const std::string&, const GUuid&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::DeleteLibrary(const GUuid&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsToWorkgroup(const TIdSet&, TUInt32, const GUuid&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::DeleteFontsFromWorkgroup(const TIdVector&, TUInt32)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::CreateSet(const std::string&, const std::string&, TUInt32, const GUuid&,
                                             GUuid&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::RenameSet(const std::string&, const GUuid&, const GUuid&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::DeleteSet(const GUuid&, const GUuid&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::MoveSetToSet(TUInt32, TUInt32)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsToSets(const TIdVector&, const TIdVector&, TUInt32)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::DeleteFontsFromSet(const TIdVector&, TUInt32, TUInt32)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

// Pushes of pending local changes: nothing to send them to, so they stay
// pending.
TUInt32 GLocalOnlyFontServerProxy::AddSmartSearch(TUInt32)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::RenameSmartSearch(const std::string&, const GUuid&, const GDateTime&)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::SetSmartSearchQuery(const std::string&, const GUuid&, const GDateTime&)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::DeleteSmartSearch(const GUuid&)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::UploadAttribute(const std::string&, EAttributeType, const GDateTime&,
                                                   const GUuid&, bool, GFontServerAttribute&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::DeleteAttributes(EAttributeType, const std::vector<GUuid>&,
                                                    const std::vector<std::string>&)
{
    CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GLocalOnlyFontServerProxy::UploadAllPendingAttributeRelations()
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::DeleteAllAttributeRelationsPendingDeletion()
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::UploadAllPendingFavorites()
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::UploadFavoritesForFonts(const TIdSet&)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::RunReplicationInNewThread()
{
    return CoreErrorCodes::kSuccess;
}

// ---- What needs a server ----
#define FM_LOCAL_ONLY_REFUSE CHK_FAIL(kDebug, kLogId, CoreErrorCodes::kNotSupported)

TUInt32 GLocalOnlyFontServerProxy::GetFontsForLibrary(const GUuid&, GFontMetadataCollection&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetSetsForLibrary(const GUuid&, GFontServerSetHierarchy&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetLibraries(GFontServerLibraryCollection&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetFontFavorites(GFontServerFavoritesCollection&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetAttributes(const std::string&, GFontServerAttributesCollection&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetAttributeRelations(const std::string&, GFontServerAttributeRelationsCollection&,
                                                         std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetFontsForSet(const GUuid&, const GUuid&, GFontMetadataCollection&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetSmartSearches(GFontServerSmartSearchCollection&, std::string&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::ShareLibrary(TUInt32)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::UnshareLibrary(TUInt32)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsFromWorkgroup(TUInt32, const GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFonts(bool, const TIdSet&, TUInt32, const GUuid&, TUInt32, const GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFonts(bool, TUInt32, const GUuid&, TUInt32, const GUuid&,
                                            GFontMetadataCollection&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::UpdateWorkgroup(TUInt32, const GUuid&, EWorkgroupType)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetLibraryUUID(TUInt32, GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::DownloadAssetFile(const std::string&, const GFileSystemSpec&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::CreateSetRecursively(bool, TUInt32, TUInt32, GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddSetsFromWorkgroup(TUInt32, const GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::GetFontServerSet(TUInt32, GFontServerSet&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::SaveSetUUIDs(const GFontServerSetHierarchy&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::ReplicateSetHierarchy(TUInt32, const GFontServerSetHierarchy&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::CopySetToSet(TUInt32, TUInt32, TUInt32)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsToSet(TUInt32, const TIdSet&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsToSet(TUInt32, const TIdSet&, TUInt32, const GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsFromSet(TUInt32, TUInt32, const GUuid&)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::AddFontsFromSet(TUInt32, TUInt32)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::SetSmartSearchUploaded(GUuid)
{
    FM_LOCAL_ONLY_REFUSE;
}

TUInt32 GLocalOnlyFontServerProxy::SendMetrics(const GFontClientMetrics&)
{
    FM_LOCAL_ONLY_REFUSE;
}

#undef FM_LOCAL_ONLY_REFUSE

// Pending pushes stay pending, as above.
TUInt32 GLocalOnlyFontServerProxy::AddOrUpdateSmartSearch(TUInt32, GUuid& smartSearchUuid)
{
    smartSearchUuid.clear();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::UploadPendingAttributes(const std::string&, const std::string&,
                                                           const std::string&, bool)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLocalOnlyFontServerProxy::DeleteAllAttributesPendingDeletion()
{
    return CoreErrorCodes::kSuccess;
}

// ---- Session calls: as if the server could not be reached ----
TUInt32 GLocalOnlyFontServerProxy::GetServerSession(const std::string&, const std::string&, const std::string&,
                                                    std::string&)
{
    CHK_FAIL(kDebug, kLogId, GTressorySessionManager::kConnectionFailed);
}

TUInt32 GLocalOnlyFontServerProxy::Logout(const std::string&)
{
    CHK_FAIL(kDebug, kLogId, GTressorySessionManager::kConnectionFailed);
}

TUInt32 GLocalOnlyFontServerProxy::ForceLogout(const std::string&, const std::string&)
{
    CHK_FAIL(kDebug, kLogId, GTressorySessionManager::kConnectionFailed);
}

TUInt32 GLocalOnlyFontServerProxy::HttpGet(const std::string&, TByteVector&, TUInt32&, const THTTPHeaders&)
{
    CHK_FAIL(kDebug, kLogId, kFailedToConnect);
}

TUInt32 GLocalOnlyFontServerProxy::HttpPost(const std::string&, const TByteVector&, TByteVector&, TUInt32&,
                                            const THTTPHeaders&)
{
    CHK_FAIL(kDebug, kLogId, kFailedToConnect);
}

TUInt32 GLocalOnlyFontServerProxy::HttpDelete(const std::string&, TUInt32&, const THTTPHeaders&)
{
    CHK_FAIL(kDebug, kLogId, kFailedToConnect);
}
