#include "GLocalOnlyFontServerProxy.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"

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
