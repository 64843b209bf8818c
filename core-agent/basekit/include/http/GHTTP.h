#pragma once

// GHTTP makes one synchronous HTTP request per call: GET into memory or into
// a file, HEAD, POST, PUT, PATCH and DELETE. An HTTP status is not an error
// here: whenever a response arrives the call returns 0 with the status and
// the body as received, and the caller decides what the status means. Only a
// failure to get a response at all (bad URL, refused scheme, no connection,
// time-out) gives a non-zero code. The one exception is the download into a
// file, which never leaves an error page behind: a status of 400 or more
// leaves the destination untouched and gives CoreErrorCodes::kError.
//
// Transport (libcurl): http and https only, certificates always verified,
// connect and total time-outs from GHTTP::SetSettings. Certificates are
// checked against the system store; the settings may name one more PEM file
// of trusted certificates (a private server's own authority), which is added
// to that store, never in place of the verification. Redirects are followed
// within the same scheme, host and port; when the caller sets request
// headers (session tokens travel there) or sends a body, a redirect elsewhere
// is not followed and its 3xx response is returned as it came, so neither
// reaches another host; a redirect from https to http is never followed.
// Header names and values holding CR, LF or NUL (which would add header
// lines of their own) are refused with CoreErrorCodes::kInvalidParam before
// anything is sent. A server that answers with an authentication challenge (401 with
// WWW-Authenticate) is reported as status 401 without a body, since this
// layer never supplies credentials.
//
// Bounded on hostile or broken servers: a body is counted as it arrives and
// the transfer ends as soon as it passes its budget, with kResponseTooLarge
// (logged with the address cut before its query, which may hold a key). A
// body kept in memory has the caller's budget, else the settings'
// maxReplyBytes; a download into a file may not outgrow the length its
// server announced (Content-Length) nor the caller's budget, else the
// settings' maxDownloadBytes. A transfer that stays slower than the
// settings' low-speed limit for its window ends as a failure to connect, so
// a trickling server cannot hold a request until the total time-out. A body
// that failed is never handed on: the memory body is emptied and a download
// leaves neither the destination changed nor a temporary file behind.
//
// Connections: each thread keeps its own libcurl handle, so its requests to
// one server reuse one kept-alive connection (and TLS session) while the
// server keeps it open; a request whose TLS settings differ never takes
// another's connection. What is sent does not depend on it: when a kept
// connection turns out closed under a request, only a GET or HEAD is sent
// again on a fresh one; any other request fails as if the server were
// unreachable, so that no change reaches a server twice.
//
// No shared mutable state: any thread may call, also concurrently. Logs go
// to the identifier "HTTP".
#include <map>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

typedef std::vector<char> TByteVector;
typedef std::map<std::string, std::string> THTTPHeaders;

class GHTTP
{
public:
    static constexpr TUInt32 kFailedToConnectToHost = FM_REGISTERED_ERROR_CODE(GHTTP, kFailedToConnectToHost);
    static constexpr TUInt32 kResponseTooLarge = FM_REGISTERED_ERROR_CODE(GHTTP, kResponseTooLarge);

    // Transport settings shared by every request of the process.
    struct SSettings
    {
        TUInt32 connectTimeoutMs = 30000;
        TUInt32 totalTimeoutMs = 300000; // 0: no limit
        TUInt32 maxRedirects = 8;
        // A PEM file of further trusted certificates; empty: the system
        // store alone. A file that cannot be read fails every https request.
        std::string extraCAFile;
        // The font server's JSON replies are a few MiB at most, a library of
        // thousands of fonts included; a body kept in memory beyond this is
        // not a reply of any server we speak to.
        TUInt64 maxReplyBytes = 16ull * 1024 * 1024;
        // A download whose server announces no length: the largest font or
        // asset archive we take.
        TUInt64 maxDownloadBytes = 512ull * 1024 * 1024;
        // Slower than this many bytes a second for lowSpeedWindowSeconds in
        // a row ends the transfer; either 0: no low-speed limit.
        TUInt32 lowSpeedBytesPerSecond = 1024;
        TUInt32 lowSpeedWindowSeconds = 30;
    };
    static void SetSettings(const SSettings& settings);
    static SSettings GetSettings();

    static const std::string& GetReferrerFieldName();
    static const std::string& GetUserAgentFieldName();
    static const std::string& GetContentTypeFieldName();
    static const std::string& GetLastModifiedFieldName();
    static const std::string& GetContentEncodingFieldName();
    static const std::string& GetGZipValueName();

    // nMaxBodyBytes: the body's budget; 0 takes the settings' maxReplyBytes.
    static TUInt32 Get(const std::string& strUrl, TByteVector& vBytes, TUInt32& nHttpStatusCode,
                       THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders = THTTPHeaders(),
                       TUInt64 nMaxBodyBytes = 0);
    // Streams the body into a temporary file beside the destination and moves
    // it into place once the whole body has arrived; the destination's folder
    // is created when missing. nMaxBodyBytes: the body's budget besides the
    // announced length; 0 takes the settings' maxDownloadBytes.
    static TUInt32 Get(const std::string& strUrl, const GFileSystemSpec& fsDestFileSpec, TUInt32& nHttpStatusCode,
                       THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders = THTTPHeaders(),
                       TUInt64 nMaxBodyBytes = 0);
    static TUInt32 Head(const std::string& strUrl, THTTPHeaders& responseHeaders, TUInt32& nHttpStatusCode,
                        const THTTPHeaders& requestHeaders);
    static TUInt32 Post(const std::string& strUrl, const TByteVector& vBody, TByteVector& vResponse,
                        TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders);
    static TUInt32 Put(const std::string& strUrl, const TByteVector& vBody, TByteVector& vResponse,
                       TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders = THTTPHeaders());
    static TUInt32 Patch(const std::string& strUrl, const TByteVector& vBody, TByteVector& vResponse,
                         TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders);
    static TUInt32 Delete(const std::string& strUrl, TUInt32& nHttpStatusCode, const THTTPHeaders& requestHeaders);

    // The platform half, one per verb.
    static TUInt32 OSGet(const std::string& strUrl, const THTTPHeaders& requestHeaders, TByteVector& vBytes,
                         TUInt32& nStatusCode, THTTPHeaders& responseHeaders, TUInt64 nMaxBodyBytes);
    static TUInt32 OSGet(const std::string& strUrl, const THTTPHeaders& requestHeaders,
                         const GFileSystemSpec& fsDestFileSpec, TUInt32& nStatusCode, THTTPHeaders& responseHeaders,
                         TUInt64 nMaxBodyBytes);
    static TUInt32 OSHead(const std::string& strUrl, THTTPHeaders& responseHeaders, TUInt32& nHttpStatusCode,
                          const THTTPHeaders& requestHeaders);
    static TUInt32 OSPost(const std::string& url, const TByteVector& bodyBytes, TByteVector& vResponse,
                          TUInt32& httpStatusCode, const THTTPHeaders& httpHeaders);
    static TUInt32 OSPut(const std::string& url, const TByteVector& bodyBytes, TByteVector& vResponse,
                         TUInt32& httpStatusCode, const THTTPHeaders& httpHeaders);
    static TUInt32 OSPatch(const std::string& url, const TByteVector& bodyBytes, TByteVector& vResponse,
                           TUInt32& httpStatusCode, const THTTPHeaders& httpHeaders);
    static TUInt32 OSDelete(const std::string& url, TUInt32& statusCode, const THTTPHeaders& httpHeaders);
};
