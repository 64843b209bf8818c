#include "GVaultLeftovers.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GAgentOwnFiles.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GFileVault.h"
#include "GFontAdderVaultPaths.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GOrchidraConfig.h"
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
bool IsOlderThanThisProcess(const struct stat& info)
{
    return info.st_ctim.tv_sec < kLoadTime.tv_sec ||
           (info.st_ctim.tv_sec == kLoadTime.tv_sec && info.st_ctim.tv_nsec < kLoadTime.tv_nsec);
}

// What an add places: a regular file of the user's own.
bool IsOwnRegularFile(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// The file as remembered: any change to it (its bytes, its name, its
// owner) sets its change time, and it is judged again.
std::string IdentityOf(const struct stat& info)
{
    return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
           std::to_string(info.st_ctim.tv_sec) + " " + std::to_string(info.st_ctim.tv_nsec);
}

std::string SidecarName(const std::string& name)
{
    return "._" + name;
}

// The file of the remembered identities, in the agent's data folder.
std::string RememberedFilePath()
{
    GFileSystemSpec folder;
    if (GOrchidraConfig::GetAgentDataDirectory(folder) != 0)
        return std::string();
    folder.AppendPathComponent("VaultFilesKeptOut.txt");
    return folder.GetFullPath();
}

// One identity a line; a file longer than the cap allows is not ours and
// is read as none.
std::set<std::string> ReadRemembered()
{
    // An identity line is five decimal numbers of at most 20 digits.
    constexpr off_t kMaxLine = 5 * 21;
    std::set<std::string> remembered;
    const std::string path = RememberedFilePath();
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0 || !IsOwnRegularFile(info) ||
        info.st_size > static_cast<off_t>(GVaultLeftovers::kMaxRemembered) * kMaxLine)
        return remembered;
    std::ifstream in(path);
    for (std::string line; remembered.size() < GVaultLeftovers::kMaxRemembered && std::getline(in, line);)
        if (!line.empty())
            remembered.insert(line);
    return remembered;
}

// Replaces the file by one holding identities (none: the file goes).
void WriteRemembered(const std::set<std::string>& identities)
{
    const std::string path = RememberedFilePath();
    if (path.empty())
        return;
    if (identities.empty())
    {
        (void)::unlink(path.c_str());
        return;
    }
    std::string text;
    for (const std::string& identity : identities)
        text += identity + "\n";
    // The next start may read it at any moment: old or new, never cut off.
    GDurableFile file;
    TUInt32 err = file.Create(GFileSystemSpec(path));
    if (err == 0)
        err = file.Write(text.data(), text.size());
    if (err == 0)
        err = file.Commit(GDurableFile::kReplace, GDurableFile::kSyncDataOnly);
    if (err != 0)
        GLogger::GetSharedInstance().LogWarning(kLogId, "Could not write %s (%s)", path.c_str(),
                                                GetNameForErrorCode(err).c_str());
}

// Removes name in the folder dir (held open) when it is still the file
// met, and its resource-fork sidecar when that is a file of the user's
// own; never through a link.
bool RemoveIfSame(int dir, const std::string& name, const GVaultLeftovers::SVaultFile& file)
{
    struct stat info;
    if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!IsOwnRegularFile(info) || info.st_dev != file.device || info.st_ino != file.inode)
        return false;
    if (::unlinkat(dir, name.c_str(), 0) != 0)
        return errno == ENOENT;
    const std::string sidecar = SidecarName(name);
    if (::fstatat(dir, sidecar.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && IsOwnRegularFile(info))
        (void)::unlinkat(dir, sidecar.c_str(), 0);
    return true;
}

// Removes the vault file when it is still the one met: its folder is
// opened without following a link and must lie in the vault as the kernel
// reached it. False when it stays.
bool RemoveVaultFile(GOrchidraFileVault& vault, const GVaultLeftovers::SVaultFile& file)
{
    const size_t slash = file.path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string folder = file.path.substr(0, slash), name = file.path.substr(slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    std::error_code error;
    const std::filesystem::path reached = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(dir), error);
    const bool removed =
        !error && vault.IsPathSpecInVault(GFileSystemSpec(reached.string())) && RemoveIfSame(dir, name, file);
    ::close(dir);
    return removed;
}

// The leftovers among the files of one vault root, its work folders left
// out, each file looked up as it is met; stops at the cap.
class GVaultFileWalker : public GEnumFolderContentsCallback
{
public:
    GVaultFileWalker(const GFileSystemSpec& root, GOrchidraFileVault& vault, GOrchidraSql::TDatabasePtr& db,
                     const std::set<std::string>& remembered, std::set<std::string>& rememberedMet,
                     std::vector<GVaultLeftovers::SVaultFile>& leftovers,
                     std::vector<GVaultLeftovers::SVaultFile>& refused, size_t& seen)
        : mTemp(root.GetFullPath() + "/" + GFileVaultBase::kTempFolderName), mVault(vault), mDb(db),
          mRemembered(remembered), mRememberedMet(rememberedMet), mLeftovers(leftovers), mRefused(refused), mSeen(seen)
    {
    }
    bool OnFileFound(const GFileSystemSpec& file) override
    {
        if (++mSeen > GVaultLeftovers::kMaxVaultFiles)
            return false;
        const std::string path = file.GetFullPath();
        // A link, a FIFO, a device or another user's file is nothing an add
        // placed: it is not read, followed or looked up.
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !IsOwnRegularFile(info) || !IsOlderThanThisProcess(info))
            return true;
        // A database of this process is not even opened: closing a second
        // descriptor on it would drop SQLite's locks.
        if (GAgentOwnFiles::IsOwnFile(file))
            return true;
        const std::string identity = IdentityOf(info);
        if (mRemembered.count(identity) != 0)
        {
            mRememberedMet.insert(identity);
            return true;
        }
        TUInt32 assetID = 0;
        const TUInt32 err = GOrchidraSql::GetAssetIDForFileLocalPath(
            mDb, GFontAdderVaultPaths::StoredPath(mVault, path), false, assetID);
        // A look-up that fails leaves the file alone, as a listed one.
        if (err != CoreErrorCodes::kNotFound)
        {
            CHK_ERR_LOG(kErr, kLogId, err);
            return true;
        }
        // The analysis reads a sidecar's resource fork with the file.
        const size_t slash = path.rfind('/');
        const std::string sidecar = path.substr(0, slash + 1) + SidecarName(path.substr(slash + 1));
        struct stat fork;
        const bool hasSidecar = ::lstat(sidecar.c_str(), &fork) == 0;
        if (hasSidecar && !IsOwnRegularFile(fork))
            return true;
        // Opened without following a link or waiting for a writer: a file
        // put in its place since the lstat is not the one judged.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return true;
        struct stat opened;
        const bool same = ::fstat(fd, &opened) == 0 && IsOwnRegularFile(opened) && opened.st_dev == info.st_dev &&
                          opened.st_ino == info.st_ino;
        ::close(fd);
        if (!same)
            return true;
        const GVaultLeftovers::SVaultFile met{path, info.st_dev, info.st_ino};
        // An add finds no font in an empty file without a fork.
        if (opened.st_size == 0 && (!hasSidecar || fork.st_size == 0))
            mRefused.push_back(met);
        else
            mLeftovers.push_back(met);
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec& folder, bool& bSkip) override
    {
        // The vault's own folders are the user's; another's holds nothing
        // an add placed.
        struct stat info;
        bSkip = folder.GetFullPath() == mTemp || ::lstat(folder.GetFullPath().c_str(), &info) != 0 ||
                !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid();
        if (!bSkip)
            mFolders.push_back(folder);
        return true;
    }
    // The vault's own folders the walk entered.
    const std::vector<GFileSystemSpec>& GetFolders() const { return mFolders; }

private:
    const std::string mTemp;
    GOrchidraFileVault& mVault;
    GOrchidraSql::TDatabasePtr& mDb;
    const std::set<std::string>& mRemembered;
    std::set<std::string>& mRememberedMet;
    std::vector<GVaultLeftovers::SVaultFile>& mLeftovers;
    std::vector<GVaultLeftovers::SVaultFile>& mRefused;
    size_t& mSeen;
    std::vector<GFileSystemSpec> mFolders;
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

TUInt32 GVaultLeftovers::FindLeftovers(GOrchidraFileVault& vault, std::vector<SVaultFile>& leftovers,
                                       std::vector<SVaultFile>& refused)
{
    leftovers.clear();
    refused.clear();
    mRememberedMet.clear();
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
        GVaultFileWalker walker(root, vault, db, mRemembered, mRememberedMet, leftovers, refused, seen);
        const TUInt32 walked = GFileSystem::OSEnumFolderContents(root, walker, true);
        if (walked != 0 && walked != GFileSystem::kEnumFolderContentsCanceled)
            CHK_ERR_LOG(kErr, kLogId, walked);
        // What an add killed during its copy left: its durable writer's
        // temporary, whose lock nobody holds any more (a copy still being
        // written keeps its lock, and anything but a regular file stays).
        std::vector<GFileSystemSpec> folders = walker.GetFolders();
        GFileSystemSpec work(root);
        work.AppendPathComponent(GFileVaultBase::kTempFolderName);
        folders.push_back(work);
        for (const GFileSystemSpec& folder : folders)
            CHK_ERR_LOG(kErr, kLogId, GDurableFile::RemoveStaleTemporaries(folder));
        if (seen > kMaxVaultFiles)
        {
            GLogger::GetSharedInstance().LogWarning(kLogId,
                                                    "The vault holds more than %zu files; the rest are not "
                                                    "looked at for files the library does not list",
                                                    kMaxVaultFiles);
            // What the walk did not reach stays remembered.
            mRememberedMet = mRemembered;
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
    mRemembered = ReadRemembered();
    std::vector<SVaultFile> leftovers, refused;
    CHK_ERR(kErr, kLogId, FindLeftovers(*vault, leftovers, refused));
    std::set<std::string> kept = mRememberedMet;
    if (!refused.empty())
        GLogger::GetSharedInstance().LogInfo(kLogId,
                                             "%zu empty files in the vault that the library does not list "
                                             "are refused",
                                             refused.size());
    RemoveRefused(*vault, refused, kept);
    if (!leftovers.empty())
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "%zu files in the vault that the library does not list are added",
                                             leftovers.size());
        GOrchidraSql::TDatabasePtr db;
        CHK_ERR(kErr, kLogId, adder.GetDatabaseConnection(db));
        unsigned int library = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_LocalPersonal, library));
        std::vector<std::string> paths;
        for (const SVaultFile& file : leftovers)
            paths.push_back(file.path);
        {
            std::lock_guard<std::mutex> guard(mLock);
            mFound.insert(paths.begin(), paths.end());
            mSweeping.insert(paths.begin(), paths.end());
        }
        GKVMessageHandler_FontAdder::TAddedFonts added;
        const TUInt32 err = adder.ProcessFonts(paths, {}, library, kAddFontLocation_Vault, false,
                                               GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added);
        std::vector<SVaultFile> settled;
        {
            // Those no add met stay for the next sweep; those the add
            // judged go, unless its run did not end.
            std::lock_guard<std::mutex> guard(mLock);
            for (const SVaultFile& file : leftovers)
            {
                mFound.erase(file.path);
                if (err == 0 && mSettled.count(file.path) != 0)
                    settled.push_back(file);
            }
            mSweeping.clear();
            mSettled.clear();
        }
        RemoveRefused(*vault, settled, kept);
        CHK_ERR_LOG(err == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, err);
    }
    if (kept != mRemembered)
        WriteRemembered(kept);
    return 0;
}

void GVaultLeftovers::RemoveRefused(GOrchidraFileVault& vault, const std::vector<SVaultFile>& files,
                                    std::set<std::string>& kept)
{
    for (const SVaultFile& file : files)
    {
        {
            // One step with the names' check: an add that names the file
            // after it finds it gone, and places its own copy.
            std::lock_guard<std::mutex> guard(mLock);
            if (mNamed.count(file.path) != 0 || IsListed(vault, file.path))
                continue;
            if (RemoveVaultFile(vault, file))
                continue;
        }
        struct stat info;
        if (::lstat(file.path.c_str(), &info) != 0 || info.st_ino != file.inode || info.st_dev != file.device)
            continue;
        GLogger::GetSharedInstance().LogWarning(kLogId,
                                                "A file in the vault that the library does not list could "
                                                "not be removed, and is passed over from now on: %s",
                                                file.path.c_str());
        if (kept.size() < kMaxRemembered)
            kept.insert(IdentityOf(info));
    }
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

void GVaultLeftovers::NoteSettled(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mSweeping.count(path) != 0)
        mSettled.insert(path);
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
