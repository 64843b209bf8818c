#include "GFontAdderVaultPaths.h"

#include "GCheck.h"
#include "GFileSystem.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
}  // namespace

std::string GFontAdderVaultPaths::StoredPath(const GOrchidraFileVault& vault, const std::string& path)
{
    const std::string root = vault.GetRoot().GetFullPath();
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/' || !vault.IsPathSpecInVault(GFileSystemSpec(path)))
        return path;
    return path.substr(root.size() + 1);
}

TUInt32 GFontAdderVaultPaths::CreateTempFolder(const GOrchidraFileVault& vault, std::string& folder)
{
    GFileSystemSpec spec(vault.GetRoot());
    spec.AppendPathComponent("temp");
    spec.AppendPathComponent(GUuid().GetString());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSCreateDirectory(spec, true));
    folder = spec.GetFullPath();
    return 0;
}
