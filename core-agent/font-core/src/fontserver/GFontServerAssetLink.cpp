#include "GFontServerAssetLink.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerProxy.h"
#include "GOrchidraServerFacade.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogId = "FontServerProxy";
}  // namespace

TUInt32 GFontServerAssetLink::GetIsLoggedIn(bool& loggedIn)
{
    loggedIn = false;
    std::string userName;
    const TUInt32 err = GTressorySessionManager::GetSharedInstance().GetLoggedInUserName(userName);
    if (err == GOrchidraServerFacade::kNotLoggedIn)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    loggedIn = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerAssetLink::DownloadAssetFile(const std::string& fontIdentifier,
                                                const GFileSystemSpec& targetFile)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFontServerProxy::GetSharedInstance().DownloadAssetFile(fontIdentifier, targetFile));
    return CoreErrorCodes::kSuccess;
}
