/*
 * Passes each HTTP verb to its platform implementation and holds the process-wide settings those
 * requests run under. A mutex guards the settings, which any thread may replace. The return value
 * reports whether the exchange worked, while the server's verdict arrives separately in the status
 * code, so callers need to check both.
 */
#include "GHTTP.h"

#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"

namespace {
const char* const kLogId = "HTTP";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

std::mutex sSettingsMutex;
GHTTP::SSettings sSettings;
} // namespace

void GHTTP::SetSettings(const SSettings& settings)
{
    std::lock_guard<std::mutex> lock(sSettingsMutex);
    sSettings = settings;
}

// Hands out a copy made under the lock, so a request keeps one consistent set while another thread
// calls SetSettings.
GHTTP::SSettings GHTTP::GetSettings()
{
    std::lock_guard<std::mutex> lock(sSettingsMutex);
    return sSettings;
}

const std::string& GHTTP::GetReferrerFieldName()
{
    // HTTP itself spells this field with a single r in the middle; correcting it would name a
    // field servers don't know.
    static const std::string s("Referer");
    return s;
}

const std::string& GHTTP::GetUserAgentFieldName()
{
    static const std::string s("User-Agent");
    return s;
}

const std::string& GHTTP::GetContentTypeFieldName()
{
    static const std::string s("Content-Type");
    return s;
}

const std::string& GHTTP::GetLastModifiedFieldName()
{
    static const std::string s("Last-Modified");
    return s;
}

const std::string& GHTTP::GetContentEncodingFieldName()
{
    static const std::string s("Content-Encoding");
    return s;
}

const std::string& GHTTP::GetGZipValueName()
{
    static const std::string s("gzip");
    return s;
}

// On Linux a 404 still returns 0 here, with the error page in vBytes. A limit of 0 means the
// settings' maxReplyBytes.
TUInt32 GHTTP::Get(const std::string& strUrl, TByteVector& vBytes, TUInt32& nHttpStatusCode,
                   THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders, TUInt64 nMaxBodyBytes)
{
    vBytes.clear();
    return OSGet(strUrl, requestHeaders, vBytes, nHttpStatusCode, responseHeaders, nMaxBodyBytes);
}

TUInt32 GHTTP::Get(const std::string& strUrl, const GFileSystemSpec& fsDestFileSpec, TUInt32& nHttpStatusCode,
                   THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders, TUInt64 nMaxBodyBytes)
{
    GFileSystemSpec fsDir = fsDestFileSpec;
    fsDir.RemoveLastPathComponent();
    // The Linux download streams into a temporary file beside the destination, so the folder must
    // exist before the request starts.
    CHK_ERR(kLevel, kLogId, GFileSystem::EnsureDirectory(fsDir));
    CHK_ERR(kLevel, kLogId,
            GHTTP::OSGet(strUrl, requestHeaders, fsDestFileSpec, nHttpStatusCode, responseHeaders, nMaxBodyBytes));
    // Statuses from 400 up already failed above on Linux. A 304 gets here and returns 0 with the
    // destination untouched, so success alone doesn't prove a new file.
    if (nHttpStatusCode != 200)
        GLogger::GetSharedInstance().LogInfo(kLogId, "HTTP status code returned: %u", nHttpStatusCode);
    return 0;
}

TUInt32 GHTTP::Head(const std::string& strUrl, THTTPHeaders& responseHeaders, TUInt32& nHttpStatusCode,
                    const THTTPHeaders& requestHeaders)
{
    return OSHead(strUrl, responseHeaders, nHttpStatusCode, requestHeaders);
}

TUInt32 GHTTP::Post(const std::string& strUrl, const TByteVector& vBody, TByteVector& vResponse,
                    TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders)
{
    return OSPost(strUrl, vBody, vResponse, nHttpStatusCode, requestHeaders);
}

TUInt32 GHTTP::Put(const std::string& strUrl, const TByteVector& vBody, TByteVector& vResponse,
                   TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders)
{
    return OSPut(strUrl, vBody, vResponse, nHttpStatusCode, requestHeaders);
}

TUInt32 GHTTP::Patch(const std::string& strUrl, const TByteVector& vBody, TByteVector& vResponse,
                     TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders)
{
    return OSPatch(strUrl, vBody, vResponse, nHttpStatusCode, requestHeaders);
}

// The reply body is dropped, yet on Linux it still counts against maxReplyBytes and can fail the
// call.
TUInt32 GHTTP::Delete(const std::string& strUrl, TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders)
{
    return OSDelete(strUrl, nHttpStatusCode, requestHeaders);
}
