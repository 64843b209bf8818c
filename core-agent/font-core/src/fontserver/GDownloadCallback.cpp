#include "GDownloadCallback.h"

#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GLogger.h"
#include "GRestFontServerProxy.h"

namespace
{
const char* const kLogID = "FontServerProxy";
} // namespace

GDownloadCallback::GDownloadCallback(GRestFontServerProxy& server, const std::string& fontIdentifier)
    : mServer(&server)
{
    mFontMetadata.font_identifier = fontIdentifier;
}

GDownloadCallback::~GDownloadCallback() = default;

TUInt32 GDownloadCallback::PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status)
{
    THTTPHeaders headers;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, mServer->GetAuthHeaders(headers, false));
    const TUInt32 result = mServer->GFontMetadataCollection_ReloadOneFile(headers, mFontMetadata, status);
    if (result == 0 && status == 200)
        return 0;
    GLogger::GetSharedInstance().LogError(
        kLogID, "Failed to download file on try %u of %u, err=%u, errname=%s, statusCode=%u, statusCodeName=%s",
        attempt, attemptCount, result, GetNameForErrorCode(result).c_str(), status,
        GetNameForErrorCode(status).c_str());
    return result;
}
