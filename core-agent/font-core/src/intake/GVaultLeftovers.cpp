#include "GVaultLeftovers.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include <sys/stat.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileVault.h"
#include "GFontAdderVaultPaths.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// When this program was loaded: a vault file changed since may be an add's
// of this process, about to be listed.
timespec LoadTime()
{
    timespec now{};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}
const timespec kLoadTime = LoadTime();

// By its change time, which placing a file (a copy or a rename) sets and
// nobody can set back.
bool IsOlderThanThisProcess(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return info.st_ctim.tv_sec < kLoadTime.tv_sec ||
           (info.st_ctim.tv_sec == kLoadTime.tv_sec && info.st_ctim.tv_nsec < kLoadTime.tv_nsec);
}

// The leftovers among the font files of one vault root, its work folders
// left out, each file looked up as it is met; stops at the cap.
class GVaultFileWalker : public GEnumFolderContentsCallback
{
public:
    GVaultFileWalker(const GFileSystemSpec& root, GOrchidraFileVault& vault, GOrchidraSql::TDatabasePtr& db,
                     std::vector<std::string>& leftovers, size_t& seen)
        : mTemp(root.GetFullPath() + "/" + GFileVaultBase::kTempFolderName), mVault(vault), mDb(db),
          mLeftovers(leftovers), mSeen(seen)
    {
    }
    bool OnFileFound(const GFileSystemSpec& file) override
    {
        if (++mSeen > GVaultLeftovers::kMaxVaultFiles)
            return false;
        const std::string path = file.GetFullPath();
        if (!IsOlderThanThisProcess(path))
            return true;
        TUInt32 assetID = 0;
        const TUInt32 err = GOrchidraSql::GetAssetIDForFileLocalPath(
            mDb, GFontAdderVaultPaths::StoredPath(mVault, path), false, assetID);
        if (err == CoreErrorCodes::kNotFound)
            mLeftovers.push_back(path);
        // A look-up that fails leaves the file alone, as a listed one.
        else
            CHK_ERR_LOG(kErr, kLogId, err);
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec& folder, bool& bSkip) override
    {
        bSkip = folder.GetFullPath() == mTemp;
        return true;
    }

private:
    const std::string mTemp;
    GOrchidraFileVault& mVault;
    GOrchidraSql::TDatabasePtr& mDb;
    std::vector<std::string>& mLeftovers;
    size_t& mSeen;
};

class GVaultLeftoversTask : public GTaskHandler
{
public:
    GVaultLeftoversTask() : GTaskHandler("VaultLeftoversTask") {}
    TUInt32 HandleTask() override
    {
        CHK_ERR(kErr, kLogId, GVaultLeftovers::GetShared().SweepOnce());
        return 0;
    }
};
}  // namespace

GVaultLeftovers& GVaultLeftovers::GetShared()
{
    // Never destroyed: adds on threads still running at exit use it.
    static GVaultLeftovers* sShared = new GVaultLeftovers();
    return *sShared;
}

TUInt32 GVaultLeftovers::ScheduleSweep()
{
    CHK_ERR(kErr, kLogId,
            GTaskManager::GetSharedInstance().ScheduleTask(std::make_shared<GVaultLeftoversTask>(),
                                                           GTaskManager::kExecutionTime_Now,
                                                           GTaskManager::kRepeatInterval_NoRepeat));
    return 0;
}

TUInt32 GVaultLeftovers::FindLeftovers(GOrchidraFileVault& vault, std::vector<std::string>& leftovers)
{
    leftovers.clear();
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    // The standalone library's own fonts (its server and local vaults are
    // one): an add into the vault puts them there. Web fonts and font
    // servers' files come back from their sources.
    std::vector<GFileSystemSpec> roots;
    for (GOrchidraFileVault::EServerVaultType type :
         {GOrchidraFileVault::kServerVaultType_server, GOrchidraFileVault::kServerVaultType_local})
    {
        const GFileSystemSpec root = vault.GetFolderSpec(GOrchidraFileVault::kStandaloneServerID, type);
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    size_t seen = 0;
    for (const GFileSystemSpec& root : roots)
    {
        if (!GFileSystem::OSDoesDirectoryExist(root))
            continue;
        GVaultFileWalker walker(root, vault, db, leftovers, seen);
        const TUInt32 walked = GFileSystem::OSEnumFolderContents(root, walker, true);
        if (walked != 0 && walked != GFileSystem::kEnumFolderContentsCanceled)
            CHK_ERR_LOG(kErr, kLogId, walked);
        if (seen > kMaxVaultFiles)
        {
            GLogger::GetSharedInstance().LogWarning(kLogId, "The vault holds more than %zu files; the rest are not "
                                                            "looked at for files the library does not list",
                                                    kMaxVaultFiles);
            break;
        }
    }
    return 0;
}

TUInt32 GVaultLeftovers::SweepOnce()
{
    std::lock_guard<std::mutex> guard(mSweepLock);
    if (mbSwept)
        return 0;
    mbSwept = true;
    CHK_ERR(kErr, kLogId, Sweep());
    return 0;
}

TUInt32 GVaultLeftovers::Sweep()
{
    GKVMessageHandler_FontAdder adder;
    // A server's library gets its files from the server.
    bool isClient = false;
    CHK_ERR(kErr, kLogId, adder.GetIsClient(isClient));
    if (isClient)
        return 0;
    GKVMessageHandler_FontAdder::TVaultPtr vault;
    CHK_ERR(kErr, kLogId, adder.GetFileVault(vault));
    CHK_NULL(kErr, kLogId, vault.get(), CoreErrorCodes::kNullPointer);
    std::vector<std::string> leftovers;
    CHK_ERR(kErr, kLogId, FindLeftovers(*vault, leftovers));
    if (leftovers.empty())
        return 0;
    GLogger::GetSharedInstance().LogInfo(kLogId, "%zu files in the vault that the library does not list are added",
                                         leftovers.size());
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, adder.GetDatabaseConnection(db));
    unsigned int library = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_LocalPersonal, library));
    {
        std::lock_guard<std::mutex> guard(mLock);
        mFound.insert(leftovers.begin(), leftovers.end());
    }
    GKVMessageHandler_FontAdder::TAddedFonts added;
    const TUInt32 err = adder.ProcessFonts(leftovers, {}, library, kAddFontLocation_Vault, false,
                                           GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added);
    {
        // Those no add met stay for the next sweep.
        std::lock_guard<std::mutex> guard(mLock);
        for (const std::string& file : leftovers)
            mFound.erase(file);
    }
    CHK_ERR(err == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, err);
    return 0;
}

bool GVaultLeftovers::Claim(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFound.erase(path) != 0;
}

void GVaultLeftovers::NoteNamed(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mLock);
    ++mNamed[path];
}

void GVaultLeftovers::ForgetNamed(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mLock);
    const std::map<std::string, size_t>::iterator it = mNamed.find(path);
    if (it != mNamed.end() && --it->second == 0)
        mNamed.erase(it);
}

bool GVaultLeftovers::IsNamedByAnotherAdd(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mLock);
    const std::map<std::string, size_t>::const_iterator it = mNamed.find(path);
    return it != mNamed.end() && it->second > 1;
}

bool GVaultLeftovers::IsListed(GOrchidraFileVault& vault, const std::string& path)
{
    GOrchidraSql::TDatabasePtr db;
    if (GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false) != 0 || !db)
        return true;
    TUInt32 assetID = 0;
    const TUInt32 err =
        GOrchidraSql::GetAssetIDForFileLocalPath(db, GFontAdderVaultPaths::StoredPath(vault, path), false, assetID);
    return err != CoreErrorCodes::kNotFound;
}
