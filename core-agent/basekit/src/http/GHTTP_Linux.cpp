#include "GHTTP.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedManagedMemory.h"
#include "GSharedLibrary.h"
#include "GDurableFile.h"
#include "GHTTPRedirects.h"
#include "GStringUtils.h"

namespace {

const char* const kLogId = "HTTP";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

const std::string kGetVerb = "GET";
const std::string kHeadVerb = "HEAD";
const std::string kPostVerb = "POST";
const std::string kPutVerb = "PUT";
const std::string kPatchVerb = "PATCH";
const std::string kDeleteVerb = "DELETE";

// libcurl is opened at the first request, not at program start: with its
// TLS, Kerberos, LDAP and HTTP/2 libraries it is some thirty shared objects,
// which every program linking basekit loaded at each start though few of them
// ever make a request. The ABI's soname has been libcurl.so.4 since 2006.
const char* const kCurlLibrary = "libcurl.so.4";

// The entry points this file uses, resolved once.
struct SCurl
{
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_free) free;
};

// The loaded and initialised library, or null (logged) when it cannot be
// opened.
const SCurl* Curl()
{
    static const SCurl* const sCurl = []() -> const SCurl* {
        void* library = GSharedLibrary::OSOpen(kCurlLibrary, kLogId);
        if (library == nullptr)
            return nullptr;
        static SCurl curl;
        const bool resolved = GSharedLibrary::Resolve(library, "curl_global_init", curl.global_init, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_easy_init", curl.easy_init, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_easy_cleanup", curl.easy_cleanup, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_easy_reset", curl.easy_reset, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_easy_setopt", curl.easy_setopt, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_easy_perform", curl.easy_perform, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_easy_getinfo", curl.easy_getinfo, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_slist_append", curl.slist_append, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_slist_free_all", curl.slist_free_all, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_url", curl.url, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_url_cleanup", curl.url_cleanup, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_url_set", curl.url_set, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_url_get", curl.url_get, kLogId) &&
                              GSharedLibrary::Resolve(library, "curl_free", curl.free, kLogId);
        if (!resolved)
            return nullptr;
        if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "%s does not start", kCurlLibrary);
            return nullptr;
        }
        return &curl;
    }();
    return sCurl;
}

struct CurlDeleter
{
    void operator()(CURL* c) const { Curl()->easy_cleanup(c); }
    void operator()(CURLU* u) const { Curl()->url_cleanup(u); }
    void operator()(curl_slist* l) const { Curl()->slist_free_all(l); }
};

} // namespace

namespace GHTTPRedirects
{
bool ParseHttpUrl(const std::string& url, SEndpoint& out)
{
    const SCurl* curl = Curl();
    if (curl == nullptr)
        return false;
    std::unique_ptr<CURLU, CurlDeleter> u(curl->url());
    if (!u || curl->url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    auto part = [&](CURLUPart which, std::string& to, unsigned flags) {
        char* text = nullptr;
        if (curl->url_get(u.get(), which, &text, flags) != CURLUE_OK)
            return false;
        to = text;
        curl->free(text);
        return true;
    };
    if (!part(CURLUPART_SCHEME, out.scheme, 0) || !part(CURLUPART_HOST, out.host, 0) ||
        !part(CURLUPART_PORT, out.port, CURLU_DEFAULT_PORT))
        return false;
    out.scheme = GStringUtils::OSToLowerCase(out.scheme);
    out.host = GStringUtils::OSToLowerCase(out.host);
    return out.scheme == "http" || out.scheme == "https";
}

bool MayFollow(const SEndpoint& origin, const SEndpoint& target, bool bHasHeaders, bool bHasBody)
{
    if (origin.scheme == "https" && target.scheme == "http")
        return false;
    return target == origin || (!bHasHeaders && !bHasBody);
}
} // namespace GHTTPRedirects

namespace {

using GHTTPRedirects::ParseHttpUrl;
using GHTTPRedirects::SEndpoint;

// Where a response body goes: memory, or a file being streamed to, and how
// much of it may come.
struct SBodySink
{
    TByteVector* memory = nullptr;
    GDurableFile* file = nullptr;
    bool failed = false;
    // 0: the settings' budget for its kind.
    TUInt64 budget = 0;
    // A download may not outgrow the length its server announced.
    bool boundByAnnouncedLength = false;
    // The response's header fields, complete once its body starts.
    const THTTPHeaders* headers = nullptr;

    // Of the response being received.
    TUInt64 limit = 0;
    TUInt64 received = 0;
    bool started = false;
    bool tooLarge = false;

    void Reset()
    {
        if (memory)
            memory->clear();
        if (file && (ftruncate(file->GetDescriptor(), 0) != 0 || lseek(file->GetDescriptor(), 0, SEEK_SET) != 0))
            failed = true;
        limit = budget;
        received = 0;
        started = false;
        tooLarge = false;
    }

    // At the first bytes of a body: an announced length over the budget is
    // refused before anything is kept, and a download takes it as its limit.
    // The field counts also where the framing overrides it (chunked), so a
    // server cannot announce one size and send another.
    void Start()
    {
        started = true;
        TUInt64 announced = 0;
        if (!AnnouncedLength(announced))
            return;
        if (announced > limit)
            tooLarge = true;
        else if (boundByAnnouncedLength)
            limit = announced;
    }

    bool AnnouncedLength(TUInt64& length) const
    {
        if (headers == nullptr)
            return false;
        for (const auto& field : *headers)
            if (GStringUtils::CompareStringsNoCase(field.first, "Content-Length") == 0)
            {
                const std::string& text = field.second;
                if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19)
                    return false;
                length = std::strtoull(text.c_str(), nullptr, 10);
                return true;
            }
        return false;
    }
};

size_t WriteBody(char* ptr, size_t size, size_t nmemb, void* userdata)
{
    SBodySink* sink = static_cast<SBodySink*>(userdata);
    const size_t n = size * nmemb;
    if (!sink->started)
        sink->Start();
    if (sink->tooLarge || n > sink->limit - sink->received)
    {
        sink->tooLarge = true;
        return 0; // aborts the transfer
    }
    sink->received += n;
    if (sink->memory)
        sink->memory->insert(sink->memory->end(), ptr, ptr + n);
    else if (sink->file && sink->file->Write(ptr, n) != 0)
    {
        sink->failed = true;
        return 0;
    }
    return n;
}

// The address as logs show it: without its query and fragment, where keys
// and tokens travel.
std::string AddressForLog(const std::string& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

size_t CollectHeader(char* buffer, size_t size, size_t nitems, void* userdata)
{
    THTTPHeaders* headers = static_cast<THTTPHeaders*>(userdata);
    const size_t n = size * nitems;
    std::string line(buffer, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // A new response (after 100 Continue): only its fields count.
        headers->clear();
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return n;
    const std::string name = line.substr(0, colon);
    std::string value = GStringUtils::StripWhitespace(line.substr(colon + 1));
    auto it = headers->find(name);
    if (it == headers->end())
        headers->emplace(name, value);
    else
        it->second += ", " + value;
    return n;
}

// A header field that would end its line (and start another header, or the
// body) or cut the text: CR, LF and NUL in a name or a value.
bool IsHeaderFieldSafe(const std::pair<const std::string, std::string>& field)
{
    static const std::string kBreaking("\r\n\0", 3);
    return field.first.find_first_of(kBreaking) == std::string::npos &&
           field.second.find_first_of(kBreaking) == std::string::npos;
}

bool IsAuthenticationChallenge(TUInt32 status, const THTTPHeaders& headers)
{
    if (status != 401)
        return false;
    for (const auto& field : headers)
        if (GStringUtils::CompareStringsNoCase(field.first, "WWW-Authenticate") == 0)
            return true;
    return false;
}

// libcurl sends a request again by itself, on a fresh connection, when a
// kept-alive one closed before any answer came. That may only happen to a
// request that changes nothing on the server (GET, HEAD); any other is
// stopped at its second attempt and fails as an unreachable server would.
struct SAttempts
{
    bool mayRepeat = false;
    int count = 0;
};

int CountAttempt(void* userdata, char*, char*, int, int)
{
    SAttempts* attempts = static_cast<SAttempts*>(userdata);
    ++attempts->count;
    return attempts->count > 1 && !attempts->mayRepeat ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// The calling thread's handle, made at its first request and kept until
// the thread ends. libcurl keeps its open connections and TLS sessions in
// the handle, so a thread's requests to one server share one kept-alive
// connection instead of a TCP and TLS handshake each. Every request resets
// it first: no option of an earlier request carries over, and a connection
// is reused only for a request whose TLS settings match.
CURL* ThreadHandle(const SCurl* api)
{
    thread_local std::unique_ptr<CURL, CurlDeleter> handle;
    if (!handle)
        handle.reset(api->easy_init());
    return handle.get();
}

// One request through libcurl, following allowed redirects. bHasData tells
// whether a body came back (false for an authentication challenge).
TUInt32 SendSynchronousRequest(const std::string& verb, const std::string& url, const THTTPHeaders& requestHeaders,
                               const TByteVector& body, TUInt32& nStatusCode, SBodySink& sink, bool& bHasData,
                               THTTPHeaders& responseHeaders)
{
    bHasData = false;
    responseHeaders.clear();
    const SCurl* api = Curl();
    CHK_NULL(kLevel, kLogId, api, GHTTP::kFailedToConnectToHost);
    SEndpoint origin;
    const bool validUrl = ParseHttpUrl(url, origin);
    CHK_TRUE(kLevel, kLogId, validUrl, CoreErrorCodes::kInvalidParam);
    for (const auto& field : requestHeaders)
    {
        // Neither name nor value is shown: the value may be a session token.
        CHK_TRUE(kLevel, kLogId, IsHeaderFieldSafe(field), CoreErrorCodes::kInvalidParam);
    }

    CURL* const c = ThreadHandle(api);
    CHK_NULL(kLevel, kLogId, c, CoreErrorCodes::kOutOfMemory);
    // The options point at this call's header list and sinks: none stays
    // set once it returns.
    struct SResetAtEnd
    {
        const SCurl* api;
        CURL* handle;
        ~SResetAtEnd() { api->easy_reset(handle); }
    } resetAtEnd{api, c};

    std::unique_ptr<curl_slist, CurlDeleter> fields;
    for (const auto& field : requestHeaders)
        fields.reset(api->slist_append(fields.release(), (field.first + ": " + field.second).c_str()));
    // No "Expect: 100-continue" round trip before a body.
    fields.reset(api->slist_append(fields.release(), "Expect:"));

    const GHTTP::SSettings settings = GHTTP::GetSettings();
    if (sink.budget == 0)
        sink.budget = sink.file ? settings.maxDownloadBytes : settings.maxReplyBytes;
    std::string currentVerb = verb;
    std::string currentUrl = url;
    bool sendBody = !body.empty();
    THTTPHeaders headers;
    long status = 0;
    for (TUInt32 hop = 0;; ++hop)
    {
        api->easy_reset(c);
        api->easy_setopt(c, CURLOPT_URL, currentUrl.c_str());
        api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        // The file takes the place of libcurl's bundle file only; its CA
        // folder (the system store, /etc/ssl/certs) is still searched.
        if (!settings.extraCAFile.empty())
            api->easy_setopt(c, CURLOPT_CAINFO, settings.extraCAFile.c_str());
        api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
        api->easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeoutMs));
        if (settings.lowSpeedBytesPerSecond > 0 && settings.lowSpeedWindowSeconds > 0)
        {
            api->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings.lowSpeedBytesPerSecond));
            api->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.lowSpeedWindowSeconds));
        }
        api->easy_setopt(c, CURLOPT_HTTPHEADER, fields.get());
        api->easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
        api->easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        api->easy_setopt(c, CURLOPT_HEADERFUNCTION, CollectHeader);
        api->easy_setopt(c, CURLOPT_HEADERDATA, &headers);
        if (currentVerb == kHeadVerb)
            api->easy_setopt(c, CURLOPT_NOBODY, 1L);
        else if (currentVerb != kGetVerb)
            api->easy_setopt(c, CURLOPT_CUSTOMREQUEST, currentVerb.c_str());
        if (sendBody)
        {
            api->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            api->easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        }
        else if (currentVerb == kPostVerb || currentVerb == kPutVerb || currentVerb == kPatchVerb)
        {
            // An empty body still announces its length of 0.
            api->easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
            api->easy_setopt(c, CURLOPT_POSTFIELDS, "");
        }

        SAttempts attempts;
        attempts.mayRepeat = currentVerb == kGetVerb || currentVerb == kHeadVerb;
        api->easy_setopt(c, CURLOPT_PREREQFUNCTION, CountAttempt);
        api->easy_setopt(c, CURLOPT_PREREQDATA, &attempts);

        headers.clear();
        sink.headers = &headers;
        sink.Reset();
        const CURLcode result = api->easy_perform(c);
        if (sink.tooLarge)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "The response from '%s' passed its limit of %llu bytes",
                                                  AddressForLog(currentUrl).c_str(),
                                                  static_cast<unsigned long long>(sink.limit));
            sink.Reset();
            return GHTTP::kResponseTooLarge;
        }
        if (result == CURLE_OPERATION_TIMEDOUT)
            GLogger::GetSharedInstance().LogError(kLogId, "'%s' timed out or stayed below %u bytes a second",
                                                  AddressForLog(currentUrl).c_str(), settings.lowSpeedBytesPerSecond);
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, result != CURLE_OK || sink.failed,
                 GHTTP::kFailedToConnectToHost);
        api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

        char* location = nullptr;
        api->easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        SEndpoint target;
        const bool redirect = status >= 300 && status < 400 && location != nullptr && hop < settings.maxRedirects &&
                              ParseHttpUrl(location, target) &&
                              GHTTPRedirects::MayFollow(origin, target, !requestHeaders.empty(), !body.empty());
        if (!redirect)
            break;
        currentUrl = location;
        if (status == 303)
        {
            currentVerb = kGetVerb;
            sendBody = false;
        }
    }

    nStatusCode = static_cast<TUInt32>(status);
    if (IsAuthenticationChallenge(nStatusCode, headers))
    {
        sink.Reset();
        responseHeaders = headers;
        return 0;
    }
    responseHeaders = std::move(headers);
    bHasData = true;
    return 0;
}

// The body verbs: a response without data (an authentication challenge)
// is not a response they can hand on.
TUInt32 SendForBody(const std::string& verb, const std::string& url, const TByteVector& body,
                    TByteVector& vResponse, TUInt32& nStatusCode, const THTTPHeaders& requestHeaders,
                    THTTPHeaders& responseHeaders, TUInt64 nMaxBodyBytes = 0)
{
    GScopedManagedMemory pool;
    vResponse.clear();
    SBodySink sink;
    sink.memory = &vResponse;
    sink.budget = nMaxBodyBytes;
    bool bHasData = false;
    const TUInt32 err =
        SendSynchronousRequest(verb, url, requestHeaders, body, nStatusCode, sink, bHasData, responseHeaders);
    if (err != 0)
    {
        // What came of a failed body is no answer; its memory goes at once.
        TByteVector().swap(vResponse);
        CHK_ERR(kLevel, kLogId, err);
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !bHasData, GHTTP::kFailedToConnectToHost);
    return 0;
}

} // namespace

TUInt32 GHTTP::OSGet(const std::string& strUrl, const THTTPHeaders& requestHeaders, TByteVector& vBytes,
                     TUInt32& nStatusCode, THTTPHeaders& responseHeaders, TUInt64 nMaxBodyBytes)
{
    CHK_ERR(kLevel, kLogId, SendForBody(kGetVerb, strUrl, TByteVector(), vBytes, nStatusCode, requestHeaders,
                                        responseHeaders, nMaxBodyBytes));
    return 0;
}

TUInt32 GHTTP::OSGet(const std::string& strUrl, const THTTPHeaders& requestHeaders,
                     const GFileSystemSpec& fsDestFileSpec, TUInt32& nStatusCode, THTTPHeaders& responseHeaders,
                     TUInt64 nMaxBodyBytes)
{
    GScopedManagedMemory pool;
    responseHeaders.clear();
    // The body streams into a private file beside the destination, which it
    // replaces only once complete, accepted and synced.
    GDurableFile file;
    CHK_ERR(kLevel, kLogId, file.Create(fsDestFileSpec));

    SBodySink sink;
    sink.file = &file;
    sink.budget = nMaxBodyBytes;
    sink.boundByAnnouncedLength = true;
    bool bHasData = false;
    TUInt32 err = SendSynchronousRequest(kGetVerb, strUrl, requestHeaders, TByteVector(), nStatusCode, sink, bHasData,
                                         responseHeaders);
    if (err == 0 && !bHasData)
        err = kFailedToConnectToHost;
    if (err == 0 && (nStatusCode >= 400 || sink.failed))
        err = CoreErrorCodes::kError;
    if (err == 0 && nStatusCode >= 200 && nStatusCode < 300)
        err = file.Commit();
    CHK_ERR(kLevel, kLogId, err);
    return 0;
}

TUInt32 GHTTP::OSHead(const std::string& strUrl, THTTPHeaders& responseHeaders, TUInt32& nHttpStatusCode,
                      const THTTPHeaders& requestHeaders)
{
    GScopedManagedMemory pool;
    nHttpStatusCode = 0;
    responseHeaders.clear();
    TByteVector discarded;
    SBodySink sink;
    sink.memory = &discarded;
    bool bHasData = false;
    CHK_ERR(kLevel, kLogId, SendSynchronousRequest(kHeadVerb, strUrl, requestHeaders, TByteVector(), nHttpStatusCode,
                                                   sink, bHasData, responseHeaders));
    return 0;
}

TUInt32 GHTTP::OSPost(const std::string& url, const TByteVector& bodyBytes, TByteVector& vResponse,
                      TUInt32& httpStatusCode, const THTTPHeaders& httpHeaders)
{
    THTTPHeaders responseHeaders;
    CHK_ERR(kLevel, kLogId, SendForBody(kPostVerb, url, bodyBytes, vResponse, httpStatusCode, httpHeaders,
                                        responseHeaders));
    return 0;
}

TUInt32 GHTTP::OSPut(const std::string& url, const TByteVector& bodyBytes, TByteVector& vResponse,
                     TUInt32& httpStatusCode, const THTTPHeaders& httpHeaders)
{
    THTTPHeaders responseHeaders;
    CHK_ERR(kLevel, kLogId, SendForBody(kPutVerb, url, bodyBytes, vResponse, httpStatusCode, httpHeaders,
                                        responseHeaders));
    return 0;
}

TUInt32 GHTTP::OSPatch(const std::string& url, const TByteVector& bodyBytes, TByteVector& vResponse,
                       TUInt32& httpStatusCode, const THTTPHeaders& httpHeaders)
{
    THTTPHeaders responseHeaders;
    CHK_ERR(kLevel, kLogId, SendForBody(kPatchVerb, url, bodyBytes, vResponse, httpStatusCode, httpHeaders,
                                        responseHeaders));
    return 0;
}

TUInt32 GHTTP::OSDelete(const std::string& url, TUInt32& statusCode, const THTTPHeaders& httpHeaders)
{
    TByteVector discarded;
    THTTPHeaders responseHeaders;
    CHK_ERR(kLevel, kLogId, SendForBody(kDeleteVerb, url, TByteVector(), discarded, statusCode, httpHeaders,
                                        responseHeaders));
    return 0;
}
