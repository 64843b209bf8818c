// Clean-up of the design-font folders of processes that have ended.

#include "GOrchidraAssetManager.h"

#include <algorithm>
#include <iterator>

#include "GAssetStoreInternal.h"
#include "GFileSystem.h"
#include "GProcessInfo.h"
#include "GStringUtils.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;

// Collects the process ids named by the sub-folders of the design-fonts
// folder (a name counts as the number it starts with).
class GDesignFontFolderCleanupEnumCallback : public GEnumFolderContentsCallback
{
public:
    bool OnFolderFound(const GFileSystemSpec& folder, bool& skip) override
    {
        if (folder != mRootFolderSpec)
            mProcessIDs.insert(GStringUtils::UTF8StringToUInt32(folder.GetLastPathComponent()));
        skip = false;
        return true;
    }

    GFileSystemSpec mRootFolderSpec;
    std::set<TUInt32> mProcessIDs;
};
}  // namespace

TUInt32 GOrchidraAssetManager::DesignFontFileCleanup()
{
    GFileSystemSpec designFontsDirectorySpec;
    CHK_ERR(kError, kLog, GetDesignFontsDirectory(designFontsDirectorySpec));
    if (!GFileSystem::OSDoesDirectoryExist(designFontsDirectorySpec))
        return 0;

    GDesignFontFolderCleanupEnumCallback callback;
    callback.mRootFolderSpec = designFontsDirectorySpec;
    CHK_ERR(kDebug, kLog, GFileSystem::OSEnumFolderContents(designFontsDirectorySpec, callback, false));

    std::set<TUInt32> runningIDs;
    CHK_ERR(kError, kLog, GProcessInfo::OSGetAllProcessIDs(runningIDs));
    std::vector<TUInt32> idsToClean;
    std::set_difference(callback.mProcessIDs.begin(), callback.mProcessIDs.end(), runningIDs.begin(),
                        runningIDs.end(), std::back_inserter(idsToClean));
    for (TUInt32 processID : idsToClean)
    {
        GFileSystemSpec folderToDelete = designFontsDirectorySpec;
        folderToDelete.AppendPathComponent(GStringUtils::AsciiStringFromUnsignedNumber(processID));
        // A process folder that is a link loses the link, never its target.
        CHK_ERR_LOG(kDebug, kLog, GFileSystem::OSDeleteDirectory(folderToDelete, true));
    }
    return 0;
}
