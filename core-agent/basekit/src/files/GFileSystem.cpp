/*
 * Holds the file-system helpers that need no direct system call and build on the OS-prefixed
 * functions: listing a folder, making sure one exists, and cleaning a string for use as a file
 * name. GetFolderContents passes a collecting callback to the enumeration and then takes over the
 * list it gathered. The base callback's defaults accept everything, so a subclass overrides just
 * the events it cares about.
 */
#include "GFileSystem.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "FileSystem";

class GSimpleEnumFolderContentsCallback : public GEnumFolderContentsCallback
{
public:
    explicit GSimpleEnumFolderContentsCallback(const GFileSystemSpec& startFolder) : mStartFolder(startFolder) {}

    bool OnFileFound(const GFileSystemSpec& fsFile) override
    {
        mContents.push_back(fsFile);
        return true;
    }

    bool OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip) override
    {
        // The enumeration may report the start folder too, which is not part of its own contents.
        if (fsFolder != mStartFolder)
            mContents.push_back(fsFolder);
        bSkip = false;
        return true;
    }

    // Not const, so that the caller can swap the list out instead of copying it.
    std::vector<GFileSystemSpec>& GetContents() { return mContents; }

private:
    GFileSystemSpec mStartFolder;
    std::vector<GFileSystemSpec> mContents;
};

} // namespace

// Definitions of the class constants, for callers that take their address.
const TUInt32 GFileSystem::kFileNotFound;
const TUInt32 GFileSystem::kDirectoryNotFound;
const TUInt32 GFileSystem::kCouldNotDecodeInput;
const TUInt32 GFileSystem::kFileOrDirectoryAlreadyExists;
const TUInt32 GFileSystem::kInvalidPath;
const TUInt32 GFileSystem::kDirectoryNotEmpty;
const TUInt32 GFileSystem::kEnumFolderContentsCanceled;
const TUInt32 GFileSystem::kDirectoryFull;
const TUInt32 GFileSystem::kDiskFull;
const TUInt32 GFileSystem::kFileIsLocked;
const TUInt32 GFileSystem::kReadOnlyFileSystem;
const TUInt32 GFileSystem::kMoveFailed;
const TUInt32 GFileSystem::kInvalidCharacterForFileSystemRepresentation;
const TUInt32 GFileSystem::kIOError;
const size_t GFileSystem::kFinderInfoSize;

bool GEnumFolderContentsCallback::OnFileFound(const GFileSystemSpec&)
{
    return true;
}

bool GEnumFolderContentsCallback::OnFolderFound(const GFileSystemSpec&, bool& bSkip)
{
    bSkip = false;
    return true;
}

std::string GFileSystem::ReplaceIllegalFilenameChars(const std::string& strName)
{
    // The explicit length of 20 keeps the final NUL in the set; without it the string would end
    // before that character.
    static const std::string kForbidden("\"/\\[]:;=,\r\n\t()<>|?*\0", 20);
    std::string out = strName;
    for (size_t i = 0; i < out.size(); ++i) {
        // Dots are replaced at either end only: ".a.b." becomes "_a.b_", and ".." becomes "__", so
        // no result can name the current or parent folder. An empty name stays empty.
        const bool bEdgeDot = out[i] == '.' && (i == 0 || i + 1 == out.size());
        if (bEdgeDot || kForbidden.find(out[i]) != std::string::npos)
            out[i] = '_';
    }
    return out;
}

TUInt32 GFileSystem::GetFolderContents(const GFileSystemSpec& startingFolderSpec, bool recursive,
                                       std::vector<GFileSystemSpec>& vContents)
{
    GSimpleEnumFolderContentsCallback callback(startingFolderSpec);
    // Cleared before the walk, so entries from an earlier call never mix with a failed one.
    vContents.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem::OSEnumFolderContents(startingFolderSpec, callback, recursive));
    vContents.swap(callback.GetContents());
    return 0;
}

TUInt32 GFileSystem::EnsureDirectory(const GFileSystemSpec& dirSpec, bool bRecursive)
{
    const TUInt32 err = OSCreateDirectory(dirSpec, bRecursive);
    // Creating first and checking afterwards also accepts a folder that someone else makes at the
    // same moment. If a file holds the name, the already-exists code is returned.
    if (err == GFileSystem::kFileOrDirectoryAlreadyExists && OSDoesDirectoryExist(dirSpec))
        return 0;
    return err;
}
