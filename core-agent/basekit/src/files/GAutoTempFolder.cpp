#include "GAutoTempFolder.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "FileSystem";

// Makes a new folder below the temporary folder. mkdtemp picks a name
// nobody can predict and creates it 0700 atomically, so no one can have
// planted it first; the owner and mode are checked all the same.
TUInt32 MakeWorkFolder(const GFileSystemSpec& fsTemp, GFileSystemSpec& outFolder)
{
    std::string pattern = fsTemp.GetFullPath();
    if (pattern != "/")
        pattern += "/";
    pattern += "corvanta-XXXXXX";
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::mkdtemp(pattern.data()) == nullptr,
             CoreErrorCodes::kError);
    struct stat st;
    const bool bOurs = ::lstat(pattern.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                       st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    if (!bOurs)
        ::rmdir(pattern.c_str());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !bOurs, GFileSystem::kFileIsLocked);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, outFolder.SetFullPath(pattern));
    return 0;
}

} // namespace

GScopedAutoTempFolder::GScopedAutoTempFolder() = default;

GScopedAutoTempFolder::~GScopedAutoTempFolder()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, Cleanup());
}

TUInt32 GScopedAutoTempFolder::GetFolderPath(GFileSystemSpec& outFolder)
{
    outFolder = GFileSystemSpec::GetEmptyFileSpec();
    if (mfsWorkFolder == GFileSystemSpec::GetEmptyFileSpec()) {
        GFileSystemSpec fsFolder;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetTempDirectory(fsFolder));
        GFileSystemSpec fsNew;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MakeWorkFolder(fsFolder, fsNew));
        mfsWorkFolder = fsNew;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mfsWorkFolder.GetFullPath().empty(),
             CoreErrorCodes::kError);
    outFolder = mfsWorkFolder;
    return 0;
}

TUInt32 GScopedAutoTempFolder::Cleanup()
{
    TUInt32 err = 0;
    if (mfsWorkFolder != GFileSystemSpec::GetEmptyFileSpec())
        err = GFileSystem::OSDeleteDirectory(mfsWorkFolder, true);
    mfsWorkFolder = GFileSystemSpec::GetEmptyFileSpec();
    return err;
}
