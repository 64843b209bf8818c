#include "GFontIntakeServices.h"

#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GErrorCodeTable.h"
#include "GFileSystem.h"
#include "GFontAdderVaultPaths.h"
#include "GFontServerProxy.h"
#include "GFontSetTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GShapeforgeConnector.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogID = "FontAdderHandler";

std::mutex& InstalledMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<GFontIntakeServices>& Installed()
{
    static std::shared_ptr<GFontIntakeServices> installed;
    return installed;
}
}  // namespace

GFontIntakeServices& GFontIntakeServices::Get()
{
    static GFontIntakeServices standalone;
    std::lock_guard<std::mutex> guard(InstalledMutex());
    return Installed() ? *Installed() : standalone;
}

void GFontIntakeServices::Install(const std::shared_ptr<GFontIntakeServices>& services)
{
    std::lock_guard<std::mutex> guard(InstalledMutex());
    Installed() = services;
}

TUInt32 GFontIntakeServices::GetIsLoggedIn(bool& isLoggedIn)
{
    isLoggedIn = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GTressorySessionManager::GetSharedInstance().GetIsLoggedIn(isLoggedIn));
    return 0;
}

TUInt32 GFontIntakeServices::GetServerTypeForWorkgroup(EWorkgroupType type)
{
    switch (type)
    {
    case kWorkgroupType_AllServerFonts:
    case kWorkgroupType_Global:
    case kWorkgroupType_Personal:
    case kWorkgroupType_WorkgroupAdmin:
        return 1;
    case kWorkgroupType_FontServer:
    case kWorkgroupType_Cohortia:
        return 2;
    default:
        return 0;
    }
}

TUInt32 GFontIntakeServices::CreateTopLevelSet(TUInt32 workgroupID, const std::string& name, TUInt32& setID)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    unsigned int id = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GOrchidraSql::InsertTopLevelSetRow(db, workgroupID, name, kSetType_Private, false, "--", GDateTime(), id,
                                               std::string(), GUuid::kEmptyUuid,
                                               GOrchidraServerBaseTableDef::kDefaultServerVersion));
    setID = id;
    return 0;
}

TUInt32 GFontIntakeServices::HandleActivationIfAnySetIsServerPermActive(const std::vector<TUInt32>&)
{
    // Standalone sets are never server-permanent.
    return 0;
}

bool GFontIntakeServices::TestServerConnection()
{
    return GFontServerProxy::GetSharedInstance().TestConnection();
}

TUInt32 GFontIntakeServices::GetLibraryIsReadOnly(TUInt32 workgroupID, bool& isReadOnly)
{
    isReadOnly = true;
    SWorkgroupPermissions permissions;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GFontServerProxy::GetSharedInstance().GetLibraryPermissions(workgroupID, permissions));
    isReadOnly = permissions.isReadOnly;
    return 0;
}

TUInt32 GFontIntakeServices::RunReplicationInNewThread()
{
    return 0;
}

void GFontIntakeServices::ResetUnfoundNames()
{
}

TUInt32 GFontIntakeServices::GetFileVault(TVaultPtr& vault)
{
    GFileSystemSpec root;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GOrchidraConfig::GetVaultDirectory(root));
    vault = std::make_shared<GOrchidraFileVault>(root);
    return 0;
}

TUInt32 GFontIntakeServices::GetServerVault(GOrchidraFileVault::EServerVaultType type, TVaultPtr& vault)
{
    TVaultPtr main;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GetFileVault(main));
    vault = std::make_shared<GOrchidraFileVault>(main->GetFolderSpec(GOrchidraFileVault::kStandaloneServerID, type));
    return 0;
}

TUInt32 GFontIntakeServices::StoreAsset(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault,
                                        const SAssetToStore& asset, TUInt32& assetID, bool& alreadyExists)
{
    const std::string stored = GFontAdderVaultPaths::StoredPath(vault, asset.path);
    const bool inVault = stored != asset.path;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GOrchidraSql::InsertAssetFileRow(db, stored, asset.isDizovariFile, inVault, asset.size, asset.mimeType,
                                             asset.serverUuid, asset.serverVersion, asset.serverFileID,
                                             asset.fontIdentifier, assetID, alreadyExists));
    if (GFileSystem::OSDoesFileExist(GFileSystemSpec(asset.path)))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GOrchidraSql::SetAssetFileAvailability(db, assetID, true));
    return 0;
}

TUInt32 GFontIntakeServices::RetainAssetFile(GOrchidraSql::TDatabasePtr& db, TUInt32 assetID, std::string& path)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GOrchidraSql::GetAssetFileLocalPath(db, assetID, path));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, !GFileSystem::OSDoesFileExist(GFileSystemSpec(path)),
             FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing));
    return 0;
}

void GFontIntakeServices::SetAssetRecyclingEnabled(bool)
{
}

TUInt32 GFontIntakeServices::ExecuteRecycleAssetsTask()
{
    return 0;
}

std::unique_ptr<GShapeforgeConnector> GFontIntakeServices::NewShapeforgeConnector()
{
    return std::make_unique<GShapeforgeConnector>();
}
