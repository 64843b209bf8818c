// The configuration's answer that needs the vault's layout: defined with the
// vault so that the configuration layer stays below it.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFileVault.h"

namespace
{
const char* const kLogId = "Config";
}  // namespace

TUInt32 GOrchidraConfig::GetDesignFontsDirectory(const std::string& vaultRoot, std::string& designFontsDir)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !vaultRoot.empty(), CoreErrorCodes::kInvalidParam);
    GFileSystemSpec root;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, root.SetFullPath(vaultRoot));
    // Computed without making a vault object, whose constructor would create
    // the root: a vault on a disk that is not mounted must not reappear empty.
    root.AppendPathComponent(GOrchidraFileVault::GetDesignFontsDirectoryName());
    designFontsDir = root.GetFullPath();
    return CoreErrorCodes::kSuccess;
}
