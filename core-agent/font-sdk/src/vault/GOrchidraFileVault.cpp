#include "GOrchidraFileVault.h"

#include <sys/stat.h>

#include <optional>
#include <set>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GRealPaths.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "File Vault";

// The keys of a font file's folder levels, for GetFolderPath on a tree;
// GetFolderSpec passes its values in this order.
std::vector<std::string> VaultPathKeys()
{
    return {"type", "foundry", "postscript_name", "font_version", "glyphseal"};
}

// The path as the kernel would resolve it: the longest part that exists is
// resolved with realpath, links and ".." in the order they stand (so
// "link/.." is the folder above the link's target, not the folder of the
// link); the part that does not exist yet holds no link and is appended with
// its "." and ".." taken as text. Empty for an empty or relative path.
std::string ResolvePath(const GFileSystemSpec& path)
{
    const std::string text = path.GetFullPath();
    if (text.empty() || text[0] != '/')
        return std::string();
    const std::vector<std::string> components = path.GetPathComponents();
    for (size_t existing = components.size() + 1; existing-- > 0;)
    {
        std::string prefix;
        for (size_t i = 0; i < existing; ++i)
            prefix += "/" + components[i];
        if (prefix.empty())
            prefix = "/";
        // One walk of the part, not a link read of each of its components.
        const std::optional<std::string> resolved = GRealPaths::Resolved(prefix);
        if (!resolved)
            continue;
        std::string joined = *resolved;
        for (size_t i = existing; i < components.size(); ++i)
            joined += "/" + components[i];
        std::string result;
        for (const std::string& component : GFileSystemSpec::GetNormalizedComponents(joined))
            result += "/" + component;
        return result.empty() ? std::string("/") : result;
    }
    return std::string();
}

// The path value of a resolved path text, taken as it stands.
GFileSystemSpec SpecOf(const std::string& resolved)
{
    GFileSystemSpec spec;
    (void)spec.SetFullPath(resolved);
    return spec;
}

// True when child lies strictly below parent, both resolved, compared
// component by component.
bool IsBelow(const std::string& parent, const std::string& child)
{
    if (parent.empty() || child.empty())
        return false;
    const std::string prefix = parent == "/" ? parent : parent + "/";
    return child.size() > prefix.size() && child.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

const unsigned int GOrchidraFileVault::kStandaloneServerID;

GOrchidraFileVault::GOrchidraFileVault(const GFileSystemSpec& root) : GKVFileVault(root, VaultPathKeys())
{
}

GOrchidraFileVault::~GOrchidraFileVault()
{
}

const std::string& GOrchidraFileVault::GetStandaloneFolderName()
{
    static const std::string s("SA");
    return s;
}
const std::string& GOrchidraFileVault::GetServerVaultFolderName()
{
    static const std::string s("s");
    return s;
}
const std::string& GOrchidraFileVault::GetLocalVaultFolderName()
{
    static const std::string s("l");
    return s;
}
const std::string& GOrchidraFileVault::GetWebFontVaultFolderName()
{
    static const std::string s("w");
    return s;
}
const std::string& GOrchidraFileVault::GetGoogleVaultFolderName()
{
    static const std::string s("g");
    return s;
}
const std::string& GOrchidraFileVault::GetDesignFontsDirectoryName()
{
    static const std::string s("P");
    return s;
}

std::string GOrchidraFileVault::GetFontTypeFolderName(EFontType fontType)
{
    static const char* const kNames[] = {"--", "TT", "PS", "Outline", "OTTT", "OTPS", "MM", "OCF", "CID", "TTC"};
    if (fontType < 0 || fontType >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return "Invalid";
    return kNames[fontType];
}

GFileSystemSpec GOrchidraFileVault::GetFolderSpec(unsigned int serverID, EServerVaultType type)
{
    GFileSystemSpec folder(mRoot);
    const bool isStandalone = serverID == kStandaloneServerID;
    folder.AppendPathComponent(isStandalone ? GetStandaloneFolderName()
                                            : GStringUtils::AsciiStringFromUnsignedNumber(serverID));
    switch (type)
    {
    case kServerVaultType_local:
        folder.AppendPathComponent(GetLocalVaultFolderName());
        break;
    case kServerVaultType_google:
        folder.AppendPathComponent(GetGoogleVaultFolderName());
        break;
    case kServerVaultType_webFont:
        folder.AppendPathComponent(GetWebFontVaultFolderName());
        break;
    default:
        folder.AppendPathComponent(isStandalone ? GetLocalVaultFolderName() : GetServerVaultFolderName());
        break;
    }
    return folder;
}

GFileSystemSpec GOrchidraFileVault::GetDesignFontsFolderSpec()
{
    GFileSystemSpec folder(mRoot);
    folder.AppendPathComponent(GetDesignFontsDirectoryName());
    return folder;
}

TUInt32 GOrchidraFileVault::GetFolderSpec(EFontType fontType, const std::string& foundry,
                                          const std::string& postscriptName, const std::string& fontVersion,
                                          unsigned int glyphSealChecksum, GFileSystemSpec& folder) const
{
    // In the order of VaultPathKeys().
    const std::vector<std::string> values = {GetFontTypeFolderName(fontType), foundry, postscriptName, fontVersion,
                                             GStringUtils::AsciiStringFromUnsignedNumber(glyphSealChecksum)};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFolderPathForValues(values, folder));
    return CoreErrorCodes::kSuccess;
}

std::string GOrchidraFileVault::ResolvedRoot() const
{
    std::lock_guard<std::mutex> lock(mResolvedRootLock);
    if (!mResolvedRoot.empty())
        return mResolvedRoot;
    const std::string resolved = ResolvePath(mRoot);
    // A root not made yet may resolve differently once it is.
    if (GFileSystem::OSDoesDirectoryExist(mRoot))
        mResolvedRoot = resolved;
    return resolved;
}

bool GOrchidraFileVault::IsPathSpecInVault(const GFileSystemSpec& path) const
{
    return IsBelow(ResolvedRoot(), ResolvePath(path));
}

bool GOrchidraFileVault::IsFileInVault(const GFileSystemSpec& path) const
{
    const std::string text = path.GetFullPath();
    struct stat status;
    const std::optional<std::string> resolved =
        text.empty() || text[0] != '/' ? std::nullopt : GRealPaths::Resolved(text, &status);
    return resolved && !S_ISDIR(status.st_mode) && IsBelow(ResolvedRoot(), *resolved);
}

TUInt32 GOrchidraFileVault::CopyFile(const GFileSystemSpec& srcFile, const GFileSystemSpec& destFile, bool bSyncNow)
{
    return CopyOrMoveFile(srcFile, destFile, true, bSyncNow);
}

TUInt32 GOrchidraFileVault::SyncToDisk()
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, mbVaultInitialized, kVaultNotInitialized);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSSyncFileSystem(mRoot));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFileVault::SyncFilesToDisk(const std::vector<std::string>& files)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, mbVaultInitialized, kVaultNotInitialized);
    const std::string root = mRoot.GetFullPath();
    // Files first, then each folder, each once: the faces of a collection
    // name one file, and a folder made for one file is the parent of many.
    std::vector<GFileSystemSpec> paths;
    std::set<std::string> seen, folders;
    for (const std::string& file : files)
    {
        if (file.empty() || !seen.insert(file).second)
            continue;
        paths.push_back(SpecOf(file));
        const bool belowRoot = file.size() > root.size() + 1 && file.compare(0, root.size(), root) == 0 &&
                               file[root.size()] == '/';
        for (std::string::size_type slash = file.rfind('/'); slash != std::string::npos && slash > 0;
             slash = file.rfind('/', slash - 1))
        {
            folders.insert(file.substr(0, slash));
            if (!belowRoot || slash <= root.size())
                break;
        }
    }
    for (const std::string& folder : folders)
        paths.push_back(SpecOf(folder));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSSyncPaths(paths));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFileVault::MoveFile(const GFileSystemSpec& srcFile, const GFileSystemSpec& destFile)
{
    return CopyOrMoveFile(srcFile, destFile, false);
}

TUInt32 GOrchidraFileVault::CopyOrMoveFile(const GFileSystemSpec& srcFile, const GFileSystemSpec& requestedDest,
                                           bool copy, bool bSyncNow)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, mbVaultInitialized, kVaultNotInitialized);
    // Decided once on the resolved path, and everything below acts on that
    // path: a link inside the vault can never carry the file out of it.
    const std::string resolvedDest = ResolvePath(requestedDest);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsBelow(ResolvedRoot(), resolvedDest),
             GFileSystem::kInvalidPath);
    const GFileSystemSpec destFile = SpecOf(resolvedDest);
    if (GFileSystem::OSDoesFileExist(destFile))
        return GFileSystem::kFileOrDirectoryAlreadyExists;

    GFileSystemSpec destFolder(destFile);
    destFolder.RemoveLastPathComponent();
    GFileSystemSpec tempDestFile(destFolder);
    tempDestFile.AppendPathComponent(srcFile.GetLastPathComponent());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesFileExist(tempDestFile),
             CoreErrorCodes::kError);

    if (copy)
    {
        // Straight to its name through a temporary beside it: a crash or a
        // kill never leaves a torn font there, and the temporary of a killed
        // copy is taken away by the next copy to that name.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(destFolder));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSCopyFileTo(srcFile, destFile, bSyncNow));
        const TUInt32 err = GFileSystem::OSMakeFileWritable(destFile);
        if (err != CoreErrorCodes::kSuccess)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GFileSystem::OSDeleteFile(destFile));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSMoveFile(srcFile, destFolder));

    TUInt32 err = CoreErrorCodes::kSuccess;
    const bool rename = destFile.GetLastPathComponent() != srcFile.GetLastPathComponent();
    if (rename)
    {
        err = GFileSystem::OSMakeFileWritable(tempDestFile);
        if (err == CoreErrorCodes::kSuccess)
            err = GFileSystem::OSRenameFile(tempDestFile, destFile.GetLastPathComponent());
    }
    else
    {
        err = GFileSystem::OSMakeFileWritable(destFile);
    }
    if (err != CoreErrorCodes::kSuccess)
    {
        // Leave nothing of ours behind: put the moved file back.
        const GFileSystemSpec placed = rename ? tempDestFile : destFile;
        GFileSystemSpec srcFolder(srcFile);
        srcFolder.RemoveLastPathComponent();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GFileSystem::OSMoveFile(placed, srcFolder));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFileVault::RemoveFile(const GFileSystemSpec& file)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, mbVaultInitialized, kVaultNotInitialized);
    const std::string root = ResolvedRoot();
    // The folder walk below works on the resolved path, so a link inside the
    // vault that points out of it can never make us prune outside.
    const std::string resolvedFile = ResolvePath(file);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsBelow(root, resolvedFile), GFileSystem::kInvalidPath);

    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GFileSystem::OSDeleteFile(SpecOf(resolvedFile)));

    GFileSystemSpec folder = SpecOf(resolvedFile);
    folder.RemoveLastPathComponent();
    while (folder.GetFullPath() != root)
    {
        const TUInt32 err = GFileSystem::OSDeleteDirectory(folder, false);
        if (err == GFileSystem::kDirectoryNotEmpty)
            return CoreErrorCodes::kSuccess;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        folder.RemoveLastPathComponent();
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, folder.GetFullPath().empty(), CoreErrorCodes::kError);
    }
    return CoreErrorCodes::kSuccess;
}
