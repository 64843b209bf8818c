#include "GSystemFontsManager.h"

#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GKVTree.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GShapeforgeConnector.h"
#include "GShapeforgeKeys.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GTaskManager.h"
#include "MyFontWalkerCallback.h"

namespace
{
const char* const kLogId = "SystemFontsManager";
const char* const kActivatorLogId = "Font Activator";

typedef GShapeforgeKeys K;

GMutex& WaitingMutex()
{
    static GMutex mutex;
    return mutex;
}

TUInt32& WaitingCount()
{
    static TUInt32 count = 0;
    return count;
}

// One entry of a list value as a tree; null when it is none.
GValue::TreePtr TreeAt(const GValue& list, unsigned int index)
{
    GValue::TreePtr tree;
    if (list.GetKVTreeValuePtr(tree, index) != 0)
        tree.reset();
    return tree;
}
}  // namespace

GSystemFontsManager& GSystemFontsManager::GetSharedInstance()
{
    return GSingleton<GSystemFontsManager>::GetSharedInstance();
}

TUInt32 GSystemFontsManager::AddWaitingThread()
{
    GScopedLock lock(WaitingMutex(), true, new GBlockingLockStrategy());
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, WaitingCount() == 0xFFFFFFFFu, CoreErrorCodes::kError);
    ++WaitingCount();
    return 0;
}

TUInt32 GSystemFontsManager::RemoveWaitingThread()
{
    GScopedLock lock(WaitingMutex(), true, new GBlockingLockStrategy());
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, WaitingCount() == 0, CoreErrorCodes::kError);
    --WaitingCount();
    return 0;
}

TUInt32 GSystemFontsManager::NoThreadsAreWaiting()
{
    GScopedLock lock(WaitingMutex(), true, new GBlockingLockStrategy());
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    return WaitingCount() != 0 ? CoreErrorCodes::kStopped : 0;
}

TUInt32 GSystemFontsManager::ManageSystemFonts()
{
    static GMutex runMutex;
    GScopedLock runLock(runMutex, false, new GBlockingLockStrategy());

    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kActivatorLogId, GOrchidraConfig::GetIsClient(isClient));
    if (!isClient)
        return 0;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabase(db));
    unsigned int serverID = 0;
    unsigned int userID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraSql::GetLoggedInServerID(db, serverID));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    ESystemFontManagementSetting setting = GServerUserTableDef::eLeaveAlone;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetSystemFontManagementSetting(db, userID, setting));
    if (setting == GServerUserTableDef::eLeaveAlone)
        return 0;
    std::set<std::string> allowed;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetAllowedSystemFontFileNames(db, serverID, allowed));
    if (allowed.empty())
        return 0;

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddWaitingThread());
    if (!runLock.Lock())
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RemoveWaitingThread());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GScopedLock::kFailedToAcquireLock);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RemoveWaitingThread());
    // A newer run waits: it does the work.
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, NoThreadsAreWaiting());

    GFileSystemSpec disallowedFontsDir;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GetDisallowedFontsDirectory(GServerUserTableDef::eDelete, kDisallowedFontsFolderName, disallowedFontsDir));
    std::vector<GFileSystemSpec> folders;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, OSGetSystemFontsDirectories(folders));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, OSGetUserFontsDirectories(folders));

    TUInt32 result = 0;
    bool moved = false;
    for (const GFileSystemSpec& folder : folders)
    {
        std::vector<GFileSystemSpec> files;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GetFontsInPath(folder, files));
        for (const GFileSystemSpec& file : files)
        {
            if (IsTaskStopping() || NoThreadsAreWaiting() != 0)
            {
                result = CoreErrorCodes::kStopped;
                break;
            }
            if (allowed.count(GStringUtils::OSToUpperCase(file.GetLastPathComponent())) != 0)
                continue;
            const TUInt32 err = OSDeactivateAndMoveDisallowedFont(file, disallowedFontsDir);
            if (err == 0)
                moved = true;
            else
                CHK_FAIL_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
        }
        if (result != 0)
            break;
    }

    if (!moved)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteDirectory(disallowedFontsDir, true));
    else if (setting == GServerUserTableDef::eMoveToDesktop)
    {
        GFileSystemSpec desktopFolder;
        const TUInt32 err = GetDisallowedFontsParentDirectory(setting, desktopFolder);
        if (err != 0)
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
            result = err;
        }
        else
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                        GFileSystem::OSMoveDirectory(disallowedFontsDir, desktopFolder));
    }
    else if (setting == GServerUserTableDef::eDelete)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteDirectory(disallowedFontsDir, true));
    return result;
}

TUInt32 GSystemFontsManager::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}

TUInt32 GSystemFontsManager::GetDisallowedFontsParentDirectory(ESystemFontManagementSetting setting,
                                                               GFileSystemSpec& folder)
{
    if (setting == GServerUserTableDef::eMoveToDesktop)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetDesktopDirectory(folder));
        folder.AppendPathComponent(kDisallowedFontsFolderName);
        return 0;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(folder));
    folder.RemoveLastPathComponent();
    return 0;
}

TUInt32 GSystemFontsManager::GetDisallowedFontsDirectory(ESystemFontManagementSetting setting, std::string name,
                                                         GFileSystemSpec& folder)
{
    std::string stamp = GDateTime::OSGetCurrentDateTime().GetAsISO8601String(true);
    stamp = GStringUtils::StringReplace(GStringUtils::StringReplace(stamp, ":", "_"), "/", "_");
    name = name + "_" + stamp;
    GFileSystemSpec parent;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDisallowedFontsParentDirectory(setting, parent));
    parent.AppendPathComponent(name);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(parent));
    folder = parent;
    return 0;
}

TUInt32 GSystemFontsManager::GetFontsInPath(const GFileSystemSpec& path, std::vector<GFileSystemSpec>& vFontFiles)
{
    const std::unique_ptr<GShapeforgeConnector> connector = CreateShapeforgeConnector();
    MyFontWalkerCallback walker(true);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSEnumFolderContents(path, walker, true));
    vFontFiles.clear();
    // An outline file is found by the walk as well as named by its suitcase:
    // listed once.
    std::set<std::string> listed;
    for (const GFileSystemSpec& file : walker.FoundFiles())
    {
        if (IsTaskStopping())
            CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kStopped);
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, NoThreadsAreWaiting());
        GKVTree request;
        GKVTree reply;
        request.SetValueForKey(GValue(file.GetFullPath()), K::GetFontFileToAdd());
        request.SetValueForKey(GValue(false), K::GetCorruptionCheck());
        request.SetValueForKey(GValue(false), K::GetRepair());
        const TUInt32 processed = connector->ProcessFile(request, reply);
        if (processed != 0)
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Debug, kLogId, processed);
            continue;
        }
        const GValue* results = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
        if (results == nullptr || results->GetCount() == 0)
            continue;
        const GValue::TreePtr entry = TreeAt(*results, 0);
        if (!entry)
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
            continue;
        }
        if (const GValue* error = entry->GetValuePtrForKey(K::GetError()))
        {
            std::string text;
            const TUInt32 read = error->GetValueAsUTF8String(text);
            if (read != 0)
            {
                CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, read);
                continue;
            }
            if (text == K::GetNotAFontFile())
                continue;
        }
        if (listed.insert(file.GetFullPath()).second)
            vFontFiles.push_back(file);
        // The outline files of a classic suitcase's faces are fonts too. The
        // helper gives each bitmap face of a suitcase a tree of its own, so
        // every tree of the reply is looked at.
        for (unsigned int t = 0; t < results->GetCount(); ++t)
        {
            const GValue::TreePtr tree = t == 0 ? entry : TreeAt(*results, t);
            const GValue* faces = tree ? tree->GetValuePtrForKey(K::GetMetaDataName()) : nullptr;
            for (unsigned int i = 0; faces != nullptr && i < faces->GetCount(); ++i)
            {
                const GValue::TreePtr face = TreeAt(*faces, i);
                if (!face)
                {
                    CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
                    break;
                }
                const GValue* printer = face->GetValuePtrForKey(K::GetPrinterName());
                std::string printerPath;
                if (printer != nullptr && printer->GetValueAsUTF8String(printerPath) == 0 && !printerPath.empty() &&
                    listed.insert(printerPath).second)
                    vFontFiles.push_back(GFileSystemSpec(printerPath));
            }
        }
    }
    return 0;
}

std::vector<std::string> GSystemFontsManager::OSGetFontDirectoryPathComponents(const GFileSystemSpec& folder)
{
    return folder.GetPathComponents();
}

TUInt32 GSystemFontsManager::OSGetMSOfficeFontsDirectory(GFileSystemSpec& /*folder*/)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GSystemFontsManager::OSGetAdobeCS2FontsDirectory(GFileSystemSpec& /*folder*/)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GSystemFontsManager::OSGetAdobeCS3FontsDirectory(GFileSystemSpec& /*folder*/)
{
    return CoreErrorCodes::kNotImplemented;
}

std::unique_ptr<GShapeforgeConnector> GSystemFontsManager::CreateShapeforgeConnector()
{
    return std::make_unique<GShapeforgeConnector>();
}

bool GSystemFontsManager::IsTaskStopping()
{
    return GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping();
}
