#include "GOrchidraWorkgroupManager.h"

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GLibraryServices.h"
#include "GLogger.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraFontMetaData.h"
#include "GPermissionGate.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSetsInternal.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "WorkgroupManager";

// The kinds whose libraries the agent makes itself and never lets a user
// create, rename, or fill.
bool IsBuiltInKind(EWorkgroupType type)
{
    switch (type)
    {
    case kWorkgroupType_System:
    case kWorkgroupType_AllServerFonts:
    case kWorkgroupType_WorkgroupAdmin:
    case kWorkgroupType_MasterGoogle:
    case kWorkgroupType_Typekit: return true;
    default: return false;
    }
}

}  // namespace

GOrchidraWorkgroupManager& GOrchidraWorkgroupManager::GetSharedInstance()
{
    return GSingleton<GOrchidraWorkgroupManager>::GetSharedInstance();
}

// ---- Collaborators ----

TUInt32 GOrchidraWorkgroupManager::GetIsClient(bool& isClient) const
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetIsClient(isClient));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::GetProductMode(GOrchidraConfig::EProductMode& mode) const
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetProductMode(mode));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

GFontServerProxy& GOrchidraWorkgroupManager::GetFontServerProxy() const
{
    return GFontServerProxy::GetSharedInstance();
}

GLibraryServices& GOrchidraWorkgroupManager::GetLibraryServices() const
{
    return GLibraryServices::GetSharedInstance();
}

TUInt32 GOrchidraWorkgroupManager::GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    CHK_ERR(kErr, kLogId, GetFontServerProxy().GetLibraryPermissions(workgroupID, permissions));
    return CoreErrorCodes::kSuccess;
}

// ---- Creating and renaming ----

TUInt32 GOrchidraWorkgroupManager::GetStandaloneWorkgroupType(TUInt32 workgroupID, TDatabasePtr& db,
                                                              EWorkgroupType& type)
{
    bool isClient = false;
    CHK_ERR(kErr, kLogId, GetIsClient(isClient));
    CHK_COND(kErr, kLogId, isClient, kNotStandalone);
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::CreateWorkgroup(const std::string& name, EWorkgroupType workgroupType,
                                                   TUInt32& workgroupID)
{
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    bool isClient = false;
    CHK_ERR(kErr, kLogId, GetIsClient(isClient));
    CHK_COND(kErr, kLogId, isClient, kNotStandalone);
    // Unknown, the retired value 5 and values outside the enumeration name
    // no kind of library.
    CHK_TRUE(kErr, kLogId, IsNamedWorkgroupType(workgroupType), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, IsBuiltInKind(workgroupType), CoreErrorCodes::kNotSupported);

    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    const std::string& noUser = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
    const GDateTime now;
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    TUInt32 newID = 0;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::InsertWorkgroupRow(db, name, workgroupType, noUser, now, noUser, now, GUuid::kEmptyUuid,
                                             GOrchidraServerBaseTableDef::kDefaultServerVersion, newID));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    workgroupID = newID;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::RenameWorkgroup(TUInt32 workgroupID, const std::string& name)
{
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GetStandaloneWorkgroupType(workgroupID, db, type));
    CHK_COND(kErr, kLogId, IsBuiltInKind(type) || type == kWorkgroupType_Cohortia, CoreErrorCodes::kNotSupported);
    if (type == kWorkgroupType_FontServer)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        TUInt32 version = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, uuid, version));
        if (!uuid.empty())
            CHK_ERR(kErr, kLogId, GetFontServerProxy().RenameLibrary(name, uuid));
    }
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kErr, kLogId, GOrchidraSql::RenameWorkgroup(db, workgroupID, name));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
