#pragma once

// GFakeFontServer: a font server and cloud font-sync service of our own for
// tests, so that the REST client is tried against real TLS, real HTTP and
// resources that keep their state, without any network.
//
// It listens on 127.0.0.1 only, on an ephemeral port, and speaks HTTP/1.1
// over TLS with keep-alive. Its certificate is made when it starts (a fresh
// key, self-signed for the address 127.0.0.1) and written to the folder the
// test gives; GetCAFilePath names that file, which the client sets as
// GHTTP::SSettings::extraCAFile. Every request is answered from the state
// below (GetBaseURL is the base service URL, ending in "/"):
//
//   sessions                      POST log in (user name and password headers), DELETE
//                                 end every session of the user
//   sessions/{id}                 GET refresh, DELETE log out (with UseSessionEnvelopes
//                                 both answer a session envelope, GFakeSessionEnvelope.h)
//   libraries                     GET the list, POST create
//   libraries/{L}                 GET, PUT, DELETE
//   libraries/{L}/permissions     GET
//   libraries/{L}/sets            GET the tree, PUT a whole tree (each set comes back with
//                                 its "token" and a "uuid"), POST a top-level set, PATCH
//                                 move and copy operations
//   libraries/{L}/sets/{S}        POST a child set, PUT, DELETE
//   libraries/{L}[/sets/{S}]/fonts  GET, PUT (announce fonts or send their metadata),
//                                 PATCH remove operations
//   fonts                         POST only: the account's collection
//   fonts/{identifier}/file       GET the uploaded file
//   upload/{identifier}/{token}   PUT a font file to the URL an announcement handed out
//   smartsearches[/{U}]           GET, POST; GET, PUT, DELETE
//   favorites                     GET, PUT
//   metadata/{category}[/fonts]   GET, PUT, PATCH (removal) of attributes and relations
//   metrics                       POST
//   any path given to SetStaticFile GET, its bytes as they are
//
// The two-step add: announced identifiers whose file the server lacks get an
// https upload URL on this server; those it holds (uploaded before, or given
// with AddServerFont) are added at once; invalid ones (MarkFontInvalid) are
// listed in "invalid_fonts_to_upload". Metadata rows whose file never
// arrived, or that are marked invalid, are listed in "invalid_font_rows".
// An upload URL names its font (URL-escaped), so a fault on the path
// "upload/{identifier}/*" refuses that one font's file.
//
// Every GET answer carries an ETag computed from its body; a GET whose
// If-None-Match equals it is answered 304 without a body.
//
// Faults are injected per verb and path (InjectFault) and are checked before
// the request touches any state: a status with an optional body, a 400 with
// "validation_errors", a connection closed without an answer, a 200 whose
// body is not JSON, a 200 without its list key. A fault may be limited to its
// next N matches, after which the path works again.
//
// Every request that arrives whole is logged (verb, path, query, headers,
// body) before faults are applied; the password header's value is replaced by
// kRedacted. GetRequests returns a copy, so tests read it at any time.
//
// Limits: request heads over 64 KiB and bodies over 64 MiB are refused, as
// are chunked bodies; at most 64 connections are served at once.
//
// Threading: one thread accepts, one thread serves each connection; the
// state is guarded by one lock, so every public member may be called from
// any thread while requests are being served. The destructor closes every
// connection and joins every thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SFakeServerRequest
{
    std::string method;
    std::string path;  // as sent, without the query; "/" first
    std::string query; // after "?", empty without one
    std::vector<std::pair<std::string, std::string>> headers; // in the order sent
    std::string body;

    // The first header of that name (case-insensitive); empty without one.
    std::string GetHeader(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The path relative to the base URL: no leading "/".
    std::string GetRelativePath() const;
};

enum class EFakeServerFault
{
    kStatus,           // the given status with the given body (may be empty)
    kValidationErrors, // 400 with {"validation_errors": ...}
    kDropConnection,   // the connection is closed with no answer
    kBadJSON,          // 200 with a body that is not JSON
    kMissingListKey,   // 200 with "{}": an answer without its list
};

struct SFakeServerFault
{
    std::string method; // empty: every verb
    // Relative to the base URL, without a leading "/"; a last character "*"
    // matches every path that begins with the text before it.
    std::string path;
    EFakeServerFault kind = EFakeServerFault::kStatus;
    int status = 500;
    std::string body;
    // Matches left before the fault goes away; 0: for ever.
    int times = 0;
};

// What the minted sessions say of their times, relative to the moment of
// the login or refresh (seconds; negative for the past).
struct SFakeSessionTimes
{
    std::int64_t expiresIn = 3600;
    std::int64_t refreshIn = 1800;
    std::int64_t refreshRetryMinutes = 5;
    std::int64_t syncIntervalSeconds = 900;
};

class GFakeFontServer
{
public:
    static const char* const kRedacted;

    // Makes the certificate, writes it into `folder` (which must exist) and
    // starts listening. IsRunning tells whether all of it worked.
    explicit GFakeFontServer(const std::string& folder);
    ~GFakeFontServer();
    GFakeFontServer(const GFakeFontServer&) = delete;
    GFakeFontServer& operator=(const GFakeFontServer&) = delete;

    bool IsRunning() const;
    int GetPort() const;
    // "https://127.0.0.1:<port>/".
    std::string GetBaseURL() const;
    // The PEM file of the server's certificate, for GHTTP::SSettings.
    std::string GetCAFilePath() const;
    // Connections served since the start (a kept-alive one counts once).
    int GetConnectionCount() const;

    // --- Accounts and sessions.
    void AddAccount(const std::string& userName, const std::string& password);
    // When set, every request but the session calls needs the user name and
    // session id headers of a live session; otherwise it is answered 401.
    // Off by default.
    void SetRequireSession(bool require);
    // Makes a live session with that id, as a login would.
    void AddSession(const std::string& userName, const std::string& sessionID);
    // The body of login and refresh answers; by default a JSON object with
    // "session_id" and "link" (sessions/{id}).
    void SetSessionResponseBody(const std::string& body);
    std::vector<std::string> GetLiveSessionIDs() const;
    // From now on logins and refreshes answer session envelopes, minted for
    // the user, product and machine of the request's headers and signed with
    // a key pair made here; returns the verification key (Base64 of the
    // public key's PEM). Every account has a user UUID of its own.
    std::string UseSessionEnvelopes();
    void SetSessionTimes(const SFakeSessionTimes& times);
    // The account's user UUID; empty for an unknown account.
    std::string GetAccountUUID(const std::string& userName) const;

    // --- Faults.
    void InjectFault(const SFakeServerFault& fault);
    void ClearFaults();
    // The name of the header that carries ETags; "ETag" by default.
    void SetETagHeaderName(const std::string& name);

    // --- The request log.
    std::vector<SFakeServerRequest> GetRequests() const;
    void ClearRequests();

    // --- State that tests seed and read.
    // Applies a request to the state as if it had arrived, without logging
    // it, without faults and without the session check; returns the status
    // and, when `answer` is given, the body. Seeds any resource.
    int Apply(const std::string& method, const std::string& path, const std::string& body,
              std::string* answer = nullptr);
    // A library as POST "libraries" would make it; returns its UUID.
    std::string AddLibrary(const std::string& name, bool isCohortia = false);
    std::vector<std::string> GetLibraryUUIDs() const;
    // The library's name; empty when there is no such library.
    std::string GetLibraryName(const std::string& libraryUUID) const;
    void SetLibraryPermissions(const std::string& libraryUUID, bool isAdmin, bool readOnly, bool canExportFonts);
    // A font the server already holds (file and metadata, a JSON object).
    void AddServerFont(const std::string& fontIdentifier, const std::string& metadataJSON,
                       const std::string& fileBytes);
    // Announcements and metadata rows of this identifier are refused.
    void MarkFontInvalid(const std::string& fontIdentifier);
    // The bytes uploaded for a font; false when none arrived.
    bool GetUploadedFile(const std::string& fontIdentifier, std::string& bytes) const;
    // Font identifiers of a library, or of one of its sets, in byte order.
    std::vector<std::string> GetLibraryFontIdentifiers(const std::string& libraryUUID) const;
    std::vector<std::string> GetSetFontIdentifiers(const std::string& libraryUUID, const std::string& setUUID) const;
    // The body a GET of the path (relative) would be answered with now, or
    // empty when that path names nothing.
    std::string GetResourceJSON(const std::string& path) const;
    // Bodies of every POST "metrics", in order.
    std::vector<std::string> GetMetricsReports() const;
    // Bytes served as they are to a GET of the path (relative, without the
    // query), needing no session: the files of other services (a web-font
    // catalogue's list and fonts). Empty bytes remove the file.
    void SetStaticFile(const std::string& path, const std::string& bytes);

    struct SImpl;

private:
    std::unique_ptr<SImpl> mImpl;
};
