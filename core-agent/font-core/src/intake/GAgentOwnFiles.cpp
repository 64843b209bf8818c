#include "GAgentOwnFiles.h"

#include <sys/stat.h>

#include "GCheck.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabaseFiles.h"

namespace
{
const char* const kLogId = "FontAdderHandler";

bool FolderID(const GFileSystemSpec& folder, std::pair<dev_t, ino_t>& id)
{
    struct stat st;
    if (folder.GetFullPath().empty() || ::stat(folder.GetFullPath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id = std::make_pair(st.st_dev, st.st_ino);
    return true;
}
}  // namespace

GAgentOwnFiles::GAgentOwnFiles(const std::vector<GFileSystemSpec>& vaultFolders)
{
    // The product's data folder holds the home vault and the activation
    // links; a vault configured elsewhere comes in with the vaults given.
    GFileSystemSpec dataFolder;
    const TUInt32 err = GOrchidraConfig::GetAgentDataDirectory(dataFolder);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    if (err == 0)
        Add(dataFolder);
    GFileSystemSpec homeVault;
    if (GOrchidraConfig::OSGetHomeVaultDirectory(homeVault) == 0)
    {
        Add(homeVault);
        Add(homeVault.RemoveLastPathComponent());
    }
    for (const GFileSystemSpec& folder : vaultFolders)
        Add(folder);
}

void GAgentOwnFiles::Add(const GFileSystemSpec& folder)
{
    std::pair<dev_t, ino_t> id;
    if (FolderID(folder, id))
        mFolders.insert(id);
}

bool GAgentOwnFiles::IsOwnFolder(const GFileSystemSpec& folder) const
{
    std::pair<dev_t, ino_t> id;
    return FolderID(folder, id) && mFolders.count(id) != 0;
}

bool GAgentOwnFiles::IsOwnFile(const GFileSystemSpec& file)
{
    return GSqliteDatabaseFiles::IsDatabaseOrCompanion(file.GetFullPath());
}

bool GAgentOwnFiles::IsOwn(const GFileSystemSpec& item) const
{
    return IsOwnFolder(item) || IsOwnFile(item);
}
