#include "GFontPreviewActivationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSdk.h"
#include "GOrchidraSql.h"
#include "GProcessInfo.h"
#include "GScopedLock.h"
#include "GScopedSqliteTransaction.h"
#include "GSfntRenamer.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "PreviewActivation";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
const TUInt32 kFontMissing = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing);

typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

TUInt32 ProcessID()
{
    return static_cast<TUInt32>(GSystem::OSGetProcessIdentifier());
}

TUInt32 Connection(TDatabasePtr& db)
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

// The face's main file, checked to be ready and present.
TUInt32 FaceFile(TDatabasePtr& db, TUInt32 fontFaceID, std::string& path)
{
    std::string vaultRoot, printerPath;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const TUInt32 pathErr = GOrchidraSql::GetFontFilePaths(db, vaultRoot, fontFaceID, true, false, path, printerPath);
    if (pathErr == CoreErrorCodes::kNotFound)
        CHK_ERR(kDebug, kLogId, pathErr);
    CHK_ERR(kErr, kLogId, pathErr);
    TUInt32 fileID = 0, printerID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontFaceID, fileID, printerID));
    bool ready = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::IsAssetFileReady(db, fileID, ready));
    CHK_TRUE(kDebug, kLogId, ready, GFileSystem::kFileNotFound);
    CHK_TRUE(kErr, kLogId, GFileSystem::OSDoesFileExist(GFileSystemSpec(path)), kFontMissing);
    return CoreErrorCodes::kSuccess;
}

// Where the design copy of an activation lives, and its names: the family
// gets the token so that two copies never share one.
TUInt32 DesignCopyPath(const std::string& sourcePath, TActivationToken token, std::string& copyPath)
{
    std::string vaultRoot, folder;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetProcessFontPath(vaultRoot, folder));
    GFileSystemSpec folderSpec(folder);
    if (!GFileSystem::OSDoesDirectoryExist(folderSpec))
        CHK_ERR(kErr, kLogId, GFileSystem::OSCreateDirectory(folderSpec, true));
    copyPath = GFileSystemSpec(folder)
                   .AppendPathComponent(std::to_string(token) + "-" + GFileSystemSpec::GetLastPathComponent(sourcePath))
                   .GetFullPath();
    return CoreErrorCodes::kSuccess;
}
}  // namespace

GFontPreviewActivationManager& GFontPreviewActivationManager::GetSharedInstance()
{
    static GFontPreviewActivationManager* instance = new GFontPreviewActivationManager();
    return *instance;
}

GFontPreviewActivationManager::GFontPreviewActivationManager() {}

TUInt32 GFontPreviewActivationManager::PreviewActivateFont(TUInt32 fontFaceID, TUInt32 tryNumber,
                                                           bool designActivation, bool isPNGActivation,
                                                           TActivationToken& subToken)
{
    (void)tryNumber;
    (void)isPNGActivation;
    subToken = 0;
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, Connection(db));
    std::string sourcePath;
    CHK_ERR(kDebug, kLogId, FaceFile(db, fontFaceID, sourcePath));

    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db));
    TUInt32 refCount = 0;
    TActivationToken storedToken = 0;
    bool pending = true;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::AddPreviewActivationReference(db, fontFaceID, ProcessID(), refCount, storedToken, pending));

    for (auto& entry : mActivations)
    {
        if (entry.second.fontFaceID == fontFaceID && entry.second.design == designActivation)
        {
            ++entry.second.references;
            CHK_ERR(kErr, kLogId, transaction.Commit());
            subToken = entry.first;
            return CoreErrorCodes::kSuccess;
        }
    }

    const TActivationToken token = mLastToken + 1;
    SActivation activation;
    activation.fontFaceID = fontFaceID;
    activation.design = designActivation;
    activation.references = 1;
    activation.path = sourcePath;
    if (designActivation)
    {
        CHK_ERR(kErr, kLogId, DesignCopyPath(sourcePath, token, activation.path));
        const std::string family = "Design " + std::to_string(token);
        CHK_ERR(kErr, kLogId,
                GSfntRenamer::WriteRenamedCopy(sourcePath, family, "Design" + std::to_string(token), activation.path));
    }
    TUInt32 err = OSActivateFile(activation.path);
    if (err == 0)
        err = GOrchidraSql::UpdatePreviewActivation(db, fontFaceID, ProcessID(), token, token);
    if (err == 0)
        err = transaction.Commit();
    if (err != 0)
    {
        if (designActivation)
            GFileSystem::OSDeleteFile(GFileSystemSpec(activation.path));
        OSRebuildApplicationFonts();
        CHK_ERR(kErr, kLogId, err);
    }
    mLastToken = token;
    mActivations[token] = activation;
    subToken = token;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::DropReference(TUInt32 fontFaceID, TActivationToken subToken, bool& released,
                                                     std::string& releasedPath)
{
    released = false;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, Connection(db));
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db));
    TUInt32 groupCount = 0;
    TActivationToken storedToken = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetPreviewActivationRefCount(db, fontFaceID, ProcessID(), groupCount, storedToken));
    if (groupCount > 0)
        CHK_ERR(kErr, kLogId, GOrchidraSql::RemovePreviewActivationReference(db, fontFaceID, ProcessID(), groupCount));
    CHK_ERR(kErr, kLogId, transaction.Commit());

    auto found = mActivations.end();
    for (auto it = mActivations.begin(); it != mActivations.end(); ++it)
        if (it->second.fontFaceID == fontFaceID && (subToken == 0 ? !it->second.design : it->first == subToken))
            found = it;
    CHK_COND(kDebug, kLogId, found == mActivations.end(), CoreErrorCodes::kNotFound);
    if (--found->second.references > 0)
        return CoreErrorCodes::kSuccess;
    releasedPath = found->second.path;
    mActivations.erase(found);
    released = true;
    CHK_ERR(kErr, kLogId, OSRebuildApplicationFonts());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::PreviewDeactivateFont(TUInt32 fontFaceID)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    bool released = false;
    std::string path;
    CHK_ERR(kErr, kLogId, DropReference(fontFaceID, 0, released, path));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::DesignDeactivateFont(TUInt32 fontFaceID, TActivationToken subToken,
                                                            bool isPNGActivation)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    CHK_COND(kErr, kLogId, subToken == 0, CoreErrorCodes::kInvalidParam);
    bool released = false;
    std::string path;
    CHK_ERR(kErr, kLogId, DropReference(fontFaceID, subToken, released, path));
    if (released)
        CHK_ERR(kErr, kLogId, GFileSystem::OSDeleteFile(GFileSystemSpec(path)));
    if (!isPNGActivation)
        CHK_ERR(kErr, kLogId, SendActivationNotification());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::DeactivateAllPreviews()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    for (const auto& entry : mActivations)
        if (entry.second.design)
            GFileSystem::OSDeleteFile(GFileSystemSpec(entry.second.path));
    mActivations.clear();
    CHK_ERR(kErr, kLogId, OSRebuildApplicationFonts());
    CHK_ERR(kErr, kLogId, PreviewActivationCleanup(true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::PreviewActivationCleanup(bool thisProcessOnly)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, Connection(db));
    std::vector<TUInt32> gone;
    if (thisProcessOnly)
    {
        gone.push_back(ProcessID());
    }
    else
    {
        std::set<TUInt32> holders, running;
        const TUInt32 err = GOrchidraSql::GetAllPreviewActivationProcessIDs(db, holders);
        if (err == CoreErrorCodes::kNotFound)
            return CoreErrorCodes::kSuccess;
        CHK_ERR(kErr, kLogId, err);
        CHK_ERR(kErr, kLogId, GProcessInfo::OSGetAllProcessIDs(running));
        for (TUInt32 holder : holders)
            if (running.count(holder) == 0)
                gone.push_back(holder);
        if (gone.empty())
            return CoreErrorCodes::kSuccess;
    }
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db));
    CHK_ERR(kErr, kLogId, GOrchidraSql::DeletePreviewActivationsForProcessIDs(db, gone));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::SendActivationNotification()
{
    if (GOrchidraSdk::GetSDKHostType() != GOrchidraSdk::kSDKHostType_Silent)
        GLogger::GetSharedInstance().LogDebug(kLogId, "The process's active fonts changed");
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::GetActivatedFontFile(TActivationToken token, std::string& path) const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    auto found = mActivations.find(token);
    CHK_COND(kDebug, kLogId, found == mActivations.end(), CoreErrorCodes::kNotFound);
    path = found->second.path;
    return CoreErrorCodes::kSuccess;
}
