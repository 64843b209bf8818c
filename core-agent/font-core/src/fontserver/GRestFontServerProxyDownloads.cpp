// Font files from the server: one GET per try, tried again while the server
// is failing, then written where the asset manager wants them.

#include <stdexcept>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GExponentialBackoff.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GRestFontServerProxy.h"
#include "RestfulMapperApi.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

class GFontFileDownloadTry : public GExponentialBackoff::Callback
{
public:
    GFontFileDownloadTry(GRestFontServerProxy& proxy, const std::string& fontIdentifier)
        : mProxy(proxy), mFontIdentifier(fontIdentifier)
    {
    }
    TUInt32 PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status) override
    {
        THTTPHeaders headers;
        CHK_ERR(kError, kLogId, mProxy.GetAuthHeaders(headers, false));
        const TUInt32 err = mProxy.ReloadOneFontFile(headers, mFontIdentifier, mBytes, status);
        if (err != 0 || status != 200)
            GLogger::GetSharedInstance().Log(
                kLogId, kError,
                "Failed to download file on try %u of %u, err=%u, errname=%s, statusCode=%u, statusCodeName=%s",
                attempt + 1, attemptCount, err, GetNameForErrorCode(err).c_str(), status,
                std::to_string(status).c_str());
        return err;
    }
    const TByteVector& Bytes() const { return mBytes; }

private:
    GRestFontServerProxy& mProxy;
    const std::string mFontIdentifier;
    TByteVector mBytes;
};
}  // namespace

TUInt32 GRestFontServerProxy::ReloadOneFontFile(THTTPHeaders& headers, const std::string& fontIdentifier,
                                                TByteVector& bytes, TUInt32& status)
{
    status = 1;
    if (fontIdentifier.empty())
        return CoreErrorCodes::kSuccess;
    try
    {
        const std::string url = "fonts/" + restful_mapper::Api::escape_(fontIdentifier) + "/file";
        bytes = restful_mapper::Api::get_file(url, headers);
        status = 200;
        return CoreErrorCodes::kSuccess;
    }
    catch (const restful_mapper::TModuleErrorCodeError& e)
    {
        return e.error();
    }
    catch (const restful_mapper::ApiError& e)
    {
        status = static_cast<TUInt32>(e.code());
        return CoreErrorCodes::kSuccess;
    }
    catch (const std::runtime_error&)
    {
        return CoreErrorCodes::kUnknownError;
    }
}

TUInt32 GRestFontServerProxy::DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& destination)
{
    GExponentialBackoff backoff;
    backoff.AddSuccessStatusCode(200);
    for (TUInt32 status : {500u, 502u, 503u, 504u})
        backoff.AddRetryStatusCode(status);
    GFontFileDownloadTry download(*this, fontIdentifier);
    CHK_ERR(kError, kLogId, backoff.Execute(download, kLogId));

    GFileSystemSpec folder(destination);
    folder.RemoveLastPathComponent();
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        CHK_ERR(kError, kLogId, GFileSystem::OSCreateDirectory(folder, true));
    const TByteVector& bytes = download.Bytes();
    CHK_COND(kError, kLogId, bytes.empty(), CoreErrorCodes::kNotFound);
    GFile file;
    CHK_ERR(kError, kLogId, file.Open(destination, GFile::eWrite | GFile::eTruncate));
    CHK_ERR(kError, kLogId, file.Write(bytes.data(), bytes.size()));
    CHK_ERR(kError, kLogId, file.Close());
    return CoreErrorCodes::kSuccess;
}
