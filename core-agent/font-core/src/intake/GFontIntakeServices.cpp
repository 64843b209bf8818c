/*
 * Gives the font intake one access point to the login session, font server, asset store and
 * analysis connectors, with defaults that work standalone. Callers fetch the current object with
 * Get and call its virtual methods, which an object passed to Install may override. The mutex
 * guards only the pointer to the installed object, not the calls made through it.
 */
#include "GFontIntakeServices.h"

#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GErrorCodeTable.h"
#include "GFontServerProxy.h"
#include "GFontSetTableDef.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GShapeforgeConnector.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogId = "FontAdderHandler";

// Built on first use, like the pointer below, so neither depends on the order in which globals of
// different source files are constructed.
std::mutex& InstalledMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read or swapped only with InstalledMutex held; null means that Get answers with its standalone
// object.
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
    // The lock ends with this return and the reference shares no ownership, so installed services
    // may be replaced only when no caller still uses them.
    return Installed() ? *Installed() : standalone;
}

void GFontIntakeServices::Install(const std::shared_ptr<GFontIntakeServices>& services)
{
    // The replaced services go after the lock is let go: their end may wait
    // for a thread that reads the installed services meanwhile.
    std::shared_ptr<GFontIntakeServices> replaced = services;
    // Locals are destroyed in reverse order, so the guard has to be declared after replaced to
    // unlock first.
    std::lock_guard<std::mutex> guard(InstalledMutex());
    Installed().swap(replaced);
}

TUInt32 GFontIntakeServices::GetIsLoggedIn(bool& isLoggedIn)
{
    // Set before the query, so that a failed one does not leave an old true behind.
    isLoggedIn = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GTressorySessionManager::GetSharedInstance().GetIsLoggedIn(isLoggedIn));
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
        // Any type not named above, even one added to the enum later, ends up here.
        return 0;
    }
}

TUInt32 GFontIntakeServices::CreateTopLevelSet(TUInt32 workgroupID, const std::string& name, TUInt32& setID)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    unsigned int id = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::InsertTopLevelSetRow(db, workgroupID, name, kSetType_Private, false, "--", GDateTime(), id,
                                               std::string(), GUuid::kEmptyUuid,
                                               GOrchidraServerBaseTableDef::kDefaultServerVersion));
    // Written only once the row exists, so a failure leaves the caller's setID as it was.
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
    // Starts as read-only, so a caller that ignores a failed query is not told that the library
    // can be changed.
    isReadOnly = true;
    SWorkgroupPermissions permissions;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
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
    vault = GOrchidraAssetManager::GetSharedInstance().GetFileVault();
    // Turns a missing vault into an error, so after a result of 0 the caller can use the pointer
    // without a null test.
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, vault.get(), CoreErrorCodes::kNullPointer);
    return 0;
}

TUInt32 GFontIntakeServices::GetServerVault(GOrchidraFileVault::EServerVaultType type, TVaultPtr& vault)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraAssetManager::GetSharedInstance().GetServerVault(type, vault));
    return 0;
}

TUInt32 GFontIntakeServices::StoreAsset(const TVaultPtr& vault, const SAssetToStore& asset, TUInt32& assetID,
                                        bool& alreadyExists)
{
    // The fields are passed by position, and serverUuid and serverFileID have the same type, so
    // the compiler would not notice if those two were swapped.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraAssetManager::GetSharedInstance().StoreAsset(
                vault, GFileSystemSpec(asset.path), asset.size, asset.isDizovariFile, asset.serverUuid,
                asset.serverVersion, asset.mimeType, asset.serverFileID, asset.fontIdentifier, assetID, alreadyExists));
    return 0;
}

TUInt32 GFontIntakeServices::RetainAssetFile(TUInt32 assetID, std::string& path, std::shared_ptr<void>& hold)
{
    std::shared_ptr<GOrchidraAssetRef> reference = std::make_shared<GOrchidraAssetRef>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, reference->Retain(assetID, kAcquireAssetHint_AddFonts));
    GFileSystemSpec file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, reference->GetFileSpec(file));
    path = file.GetFullPath();
    // The shared_ptr<void> keeps the deleter of the original type, so dropping the last copy of
    // hold properly destroys the GOrchidraAssetRef. It is set only after both calls succeeded; on
    // an earlier failure the local reference is released and the caller's hold stays unchanged.
    hold = reference;
    return 0;
}

void GFontIntakeServices::SetAssetRecyclingEnabled(bool enabled)
{
    GOrchidraAssetManager& assets = GOrchidraAssetManager::GetSharedInstance();
    // A failure is only logged, as the method returns nothing: the caller cannot tell whether the
    // switch took effect.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, enabled ? assets.Enable() : assets.Disable());
}

TUInt32 GFontIntakeServices::ExecuteRecycleAssetsTask()
{
    // Logged at info level rather than as an error, yet still returned to the caller.
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask());
    return 0;
}

// The caller owns the connector; each analysis thread takes one for itself and uses it for all its
// files. The header only forward-declares the type, so code that destroys the returned pointer
// must include GShapeforgeConnector.h.
std::unique_ptr<GShapeforgeConnector> GFontIntakeServices::NewShapeforgeConnector()
{
    return std::make_unique<GShapeforgeConnector>();
}
