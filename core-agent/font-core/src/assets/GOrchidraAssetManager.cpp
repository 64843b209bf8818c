#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"
#include "GTaskManager.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;

// Until the font-server client registers itself nobody is logged in, so
// nothing is ever fetched.
class GNotLoggedInServerLink : public GAssetServerLink
{
public:
    TUInt32 GetIsLoggedIn(bool& loggedIn) override
    {
        loggedIn = false;
        return 0;
    }
    TUInt32 DownloadAssetFile(const std::string&, const GFileSystemSpec&) override
    {
        return GOrchidraServerFacade::kNotLoggedIn;
    }
};
}  // namespace

GOrchidraAssetManager& GOrchidraAssetManager::GetSharedInstance()
{
    return GSingleton<GOrchidraAssetManager>::GetSharedInstance();
}

GOrchidraAssetManager::GOrchidraAssetManager()
    : mStopRecycling(false),
      mDisabledCount(0),
      mServerLink(std::make_shared<GNotLoggedInServerLink>()),
      mTaskManager(nullptr)
{
}

GOrchidraAssetManager::~GOrchidraAssetManager()
{
    CHK_COND_LOG(kError, kLog, mDisabledCount != 0, CoreErrorCodes::kIndexOutOfRange);
}

void GOrchidraAssetManager::SetServerLink(const std::shared_ptr<GAssetServerLink>& link)
{
    GScopedLock lock(mSeamMutex, true, nullptr);
    mServerLink = link ? link : std::make_shared<GNotLoggedInServerLink>();
}

std::shared_ptr<GAssetServerLink> GOrchidraAssetManager::GetServerLink() const
{
    GScopedLock lock(mSeamMutex, true, nullptr);
    return mServerLink;
}

void GOrchidraAssetManager::SetClock(const TClock& clock)
{
    GScopedLock lock(mSeamMutex, true, nullptr);
    mClock = clock;
}

TUInt64 GOrchidraAssetManager::GetCurrentTime() const
{
    TClock clock;
    {
        GScopedLock lock(mSeamMutex, true, nullptr);
        clock = mClock;
    }
    return clock ? clock() : GSystem::OSGetSecondsSince1970();
}

void GOrchidraAssetManager::SetTaskManager(GTaskManager* taskManager)
{
    GScopedLock lock(mSeamMutex, true, nullptr);
    mTaskManager = taskManager;
}

GTaskManager& GOrchidraAssetManager::GetTaskManager() const
{
    GScopedLock lock(mSeamMutex, true, nullptr);
    return mTaskManager ? *mTaskManager : GTaskManager::GetSharedInstance();
}

GOrchidraAssetManager::TFileVaultPtr GOrchidraAssetManager::GetFileVault()
{
    GFileSystemSpec vaultSpec;
    const TUInt32 err = GetVaultDirectory(vaultSpec);
    if (err != 0)
    {
        CHK_ERR_LOG(kError, kLog, err);
        return TFileVaultPtr();
    }
    // A vault object never changes after construction, so the one of the
    // current vault folder serves every caller (making one creates its root).
    GScopedLock lock(mSeamMutex, true, nullptr);
    if (!mFileVault || mFileVault->GetRoot() != vaultSpec)
        mFileVault = std::make_shared<GOrchidraFileVault>(vaultSpec);
    return mFileVault;
}

TUInt32 GOrchidraAssetManager::GetVaultDirectory(GFileSystemSpec& vaultSpec)
{
    CHK_ERR(kError, kLog, GOrchidraConfig::GetVaultDirectory(vaultSpec));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetDesignFontsDirectory(GFileSystemSpec& designFontsDirectorySpec)
{
    GFileSystemSpec vaultSpec;
    CHK_ERR(kError, kLog, GetVaultDirectory(vaultSpec));
    std::string designFontsPath;
    CHK_ERR(kError, kLog, GOrchidraConfig::GetDesignFontsDirectory(vaultSpec.GetFullPath(), designFontsPath));
    CHK_ERR(kError, kLog, designFontsDirectorySpec.SetFullPath(designFontsPath));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetLoggedInServerID(TUInt32& serverID)
{
    serverID = GOrchidraServerBaseTableDef::kStandaloneServerFKValue;
    bool bIsClient = false;
    CHK_ERR(kError, kLog, GetIsClient(bIsClient));
    if (!bIsClient)
        return 0;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    unsigned int id = 0;
    CHK_ERR(kError, kLog, GOrchidraSql::GetLoggedInServerID(db, id));
    // The SQL read answers 0 without a session; a client needs its server.
    CHK_COND(kError, kLog, id == 0, CoreErrorCodes::kFatalError);
    serverID = id;
    return 0;
}

TUInt32 GOrchidraAssetManager::GetServerVault(GOrchidraFileVault::EServerVaultType vaultType, TFileVaultPtr& vault)
{
    const TFileVaultPtr mainVault = GetFileVault();
    CHK_NULL(kError, kLog, mainVault, CoreErrorCodes::kNullPointer);
    TUInt32 serverID = 0;
    CHK_ERR(kError, kLog, GetLoggedInServerID(serverID));
    vault = std::make_shared<GOrchidraFileVault>(mainVault->GetFolderSpec(serverID, vaultType));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetAssetFileLocalPath(TUInt32 assetID, std::string& filePath)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileLocalPath(db, assetID, filePath));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetDatabase(TDatabasePtr& db) const
{
    CHK_ERR(kError, kLog, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}

TUInt32 GOrchidraAssetManager::CheckFontServerOnlineState(bool& loggedIn) const
{
    loggedIn = false;
    CHK_ERR(kError, kLog, GetServerLink()->GetIsLoggedIn(loggedIn));
    return 0;
}

TUInt32 GOrchidraAssetManager::CheckOnlineState() const
{
    bool loggedIn = false;
    CHK_ERR(kError, kLog, CheckFontServerOnlineState(loggedIn));
    return loggedIn ? 0 : GOrchidraServerFacade::kNotLoggedIn;
}

TUInt32 GOrchidraAssetManager::GetOnlineState(EOnlineState& state) const
{
    state = kOnlineState_online;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    if (GOrchidraSql::GetSessionOnlineState(db, state) != 0)
    {
        state = kOnlineState_online;
        CHK_FAIL(kError, kLog, GOrchidraServerFacade::kNotLoggedIn);
    }
    return 0;
}

TUInt32 GOrchidraAssetManager::GetPlatformTypeFromAssetID(TUInt32 assetID, EPlatformType& platformType) const
{
    platformType = kPlatform_None;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_ERR(kError, kLog, GOrchidraSql::GetPlatformTypeFromAssetID(db, assetID, platformType));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetAssetFileIDsFromFontID(TUInt32 fontID, TUInt32& dizovariAssetID,
                                                         TUInt32& printerAssetID) const
{
    dizovariAssetID = 0;
    printerAssetID = 0;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontID, dizovariAssetID, printerAssetID));
    return 0;
}

TUInt32 GOrchidraAssetManager::StoreAsset(const TFileVaultPtr& vault, const GFileSystemSpec& srcFileSpec,
                                          TUInt64 fileSize, bool isDizovariFile, const GUuid& serverAssignedUuid,
                                          TUInt32 serverAssignedVersion, const std::string& mimeType,
                                          const GUuid& serverAssignedFuid, const std::string& fontIdentifier,
                                          TUInt32& assetID, bool& bAlreadyExists)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    TAssetStoreTransaction transaction;
    CHK_ERR(kError, kLog,
            transaction.Begin(db, kTransactionType_Immediate, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_NULL(kError, kLog, vault, CoreErrorCodes::kNullPointer);

    // A file below the vault's root is stored relative to it; any other by
    // its full path (a font left in place).
    std::string strFontPath;
    bool bIsVault = false;
    if (vault->IsPathSpecInVault(srcFileSpec) && vault->GetRoot().GetSubPathFromSpec(srcFileSpec, strFontPath) == 0)
        bIsVault = true;
    else
        strFontPath = srcFileSpec.GetFullPath();

    CHK_ERR(kError, kLog,
            GOrchidraSql::InsertAssetFileRow(db, strFontPath, isDizovariFile, bIsVault, fileSize, mimeType,
                                             serverAssignedUuid, serverAssignedVersion, serverAssignedFuid,
                                             fontIdentifier, assetID, bAlreadyExists));
    // A server font whose file is fetched later stays not ready.
    if (GFileSystem::OSDoesFileExist(srcFileSpec))
        CHK_ERR(kError, kLog, GOrchidraSql::SetAssetFileAvailability(db, assetID, true));
    CHK_ERR(kError, kLog, transaction.Commit());
    return 0;
}

TUInt32 GOrchidraAssetManager::StoreAsset(const GFileSystemSpec& srcFileSpec, TUInt64 fileSize, bool isDizovariFile,
                                          const GUuid& serverAssignedUuid, TUInt32 serverAssignedVersion,
                                          const std::string& mimeType, const GUuid& serverAssignedFuid,
                                          const std::string& fontIdentifier, TUInt32& assetID, bool& bAlreadyExists)
{
    const TFileVaultPtr vault = GetFileVault();
    CHK_NULL(kError, kLog, vault, CoreErrorCodes::kNullPointer);
    return StoreAsset(vault, srcFileSpec, fileSize, isDizovariFile, serverAssignedUuid, serverAssignedVersion,
                      mimeType, serverAssignedFuid, fontIdentifier, assetID, bAlreadyExists);
}

TUInt32 GOrchidraAssetManager::StoreAsset(const GFileSystemSpec& srcFileSpec, bool isDizovariFile, TUInt64 fileSize,
                                          const std::string& fontIdentifier, TUInt32& assetID, bool& bAlreadyExists)
{
    return StoreAsset(srcFileSpec, fileSize, isDizovariFile, GUuid::kEmptyUuid, 0, std::string(), GUuid::kEmptyUuid,
                      fontIdentifier, assetID, bAlreadyExists);
}

TUInt32 GOrchidraAssetManager::StoreAsset(const GFileSystemSpec& folderSpec, const SAssetFileInfo& info,
                                          TUInt32& assetID, bool& bAlreadyExists)
{
    GFileSystemSpec fileSpec = folderSpec;
    fileSpec.AppendPathComponent(info.fileName);
    return StoreAsset(fileSpec, info.fileSize, info.isDizovariFile, info.serverAssignedUuid,
                      info.serverAssignedVersion, info.mimeType, info.serverAssignedFuid, std::string(), assetID,
                      bAlreadyExists);
}

TUInt32 GOrchidraAssetManager::DeleteAsset(TUInt32 assetID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_ERR(kError, kLog, RunStoreWrite(db, [&] { return GOrchidraSql::MarkAssetFileDeleted(db, assetID); }));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetIsClient(bool& bIsClient) const
{
    CHK_ERR(kError, kLog, GOrchidraConfig::GetIsClient(bIsClient));
    return 0;
}
