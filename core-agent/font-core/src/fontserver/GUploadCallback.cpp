#include "GUploadCallback.h"

#include "GErrorCodeRegistry.h"
#include "GLogger.h"

namespace
{
const char* const kLogID = "FontServerProxy";
} // namespace

GUploadCallback::GUploadCallback(const std::string& url, const TByteVector& data) : mURL(url), mData(data)
{
}

GUploadCallback::~GUploadCallback() = default;

TUInt32 GUploadCallback::PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status)
{
    TByteVector response;
    const THTTPHeaders noLogin;
    const TUInt32 result = GHTTP::Put(mURL, mData, response, status, noLogin);
    if (result == 0 && status == 200)
        return 0;
    // The answer, ended so that it reads as a text.
    response.push_back('\0');
    GLogger::GetSharedInstance().LogError(
        kLogID, "Failed to upload file to server on try %u of %u, err=%u, errname=%s, statusCode=%u, response=%s",
        attempt, attemptCount, result, GetNameForErrorCode(result).c_str(), status, response.data());
    return result;
}
