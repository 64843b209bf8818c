#include "GFakeFontServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>

#include "GFakeFontServerState.h"
#include "GFakeServerCertificate.h"

namespace {

// A request head of this size is far beyond any the client sends (four
// authentication headers and a few of libcurl's).
const size_t kMaxHeadBytes = 64 * 1024;
// Font files and batches of metadata stay well below this.
const size_t kMaxBodyBytes = 64 * 1024 * 1024;
// The client makes one connection per request; tests run a few threads.
const size_t kMaxConnections = 64;
// An idle keep-alive connection, or a client that stalls mid-request, is
// dropped after this; the client then opens a new one.
const int kSocketTimeoutSeconds = 30;

const char* const kPasswordHeader = "com-corvanta-password";

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* ReasonPhrase(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// FNV-1a: a body's ETag only has to change when the body does.
std::string ETagOf(const std::string& body)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : body)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof(text), "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

bool FaultMatches(const SFakeServerFault& fault, const SFakeServerRequest& request)
{
    if (!fault.method.empty() && fault.method != request.method)
        return false;
    std::string path = request.GetRelativePath();
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string pattern = fault.path;
    if (!pattern.empty() && pattern[0] == '/')
        pattern.erase(0, 1);
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    while (!pattern.empty() && pattern.back() == '/')
        pattern.pop_back();
    return path == pattern;
}

// Reading and writing on one TLS connection.
class CTLSStream
{
public:
    explicit CTLSStream(SSL* ssl) : mSSL(ssl) {}

    // Appends what arrives; false when the peer closed or failed.
    bool ReadMore(std::string& buffer)
    {
        char chunk[16384];
        const int n = SSL_read(mSSL, chunk, sizeof(chunk));
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    bool WriteAll(const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size())
        {
            const int n = SSL_write(mSSL, data.data() + sent, static_cast<int>(std::min<size_t>(data.size() - sent, 1 << 20)));
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    SSL* mSSL;
};

enum class EReadResult
{
    kRequest,
    kClosed,
    kRefused, // answered with `refusalStatus` and closed
};

// Reads one request from the stream; `buffer` keeps bytes of the next one.
EReadResult ReadRequest(CTLSStream& stream, std::string& buffer, SFakeServerRequest& request, bool& keepAlive,
                        int& refusalStatus)
{
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
    {
        if (buffer.size() > kMaxHeadBytes)
        {
            refusalStatus = 431;
            return EReadResult::kRefused;
        }
        if (!stream.ReadMore(buffer))
            return EReadResult::kClosed;
    }
    if (headEnd > kMaxHeadBytes)
    {
        refusalStatus = 431;
        return EReadResult::kRefused;
    }
    const std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd + 4);

    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1 || requestLine.compare(sp2 + 1, 7, "HTTP/1.") != 0)
    {
        refusalStatus = 400;
        return EReadResult::kRefused;
    }
    request = SFakeServerRequest();
    request.method = requestLine.substr(0, sp1);
    const std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos)
        request.query = target.substr(question + 1);
    if (request.path.empty() || request.path[0] != '/')
    {
        refusalStatus = 400;
        return EReadResult::kRefused;
    }
    keepAlive = requestLine.compare(sp2 + 1, 8, "HTTP/1.0") != 0;
    while (lineEnd != std::string::npos)
    {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        lineEnd = next;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
        {
            refusalStatus = 400;
            return EReadResult::kRefused;
        }
        const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        const size_t valueEnd = line.find_last_not_of(" \t");
        request.headers.emplace_back(line.substr(0, colon), valueStart == std::string::npos
                                                                 ? std::string()
                                                                 : line.substr(valueStart, valueEnd - valueStart + 1));
    }
    if (request.HasHeader("transfer-encoding"))
    {
        refusalStatus = 501;
        return EReadResult::kRefused;
    }
    const std::string connection = Lower(request.GetHeader("connection"));
    if (connection == "close")
        keepAlive = false;
    else if (connection == "keep-alive")
        keepAlive = true;

    size_t length = 0;
    if (request.HasHeader("content-length"))
    {
        const std::string text = request.GetHeader("content-length");
        if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        {
            refusalStatus = 400;
            return EReadResult::kRefused;
        }
        length = std::stoull(text);
        if (length > kMaxBodyBytes)
        {
            refusalStatus = 413;
            return EReadResult::kRefused;
        }
    }
    if (buffer.size() < length && Lower(request.GetHeader("expect")) == "100-continue" &&
        !stream.WriteAll("HTTP/1.1 100 Continue\r\n\r\n"))
        return EReadResult::kClosed;
    while (buffer.size() < length)
        if (!stream.ReadMore(buffer))
            return EReadResult::kClosed;
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return EReadResult::kRequest;
}

std::string FormatResponse(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                           const std::string& body, bool keepAlive, bool isHead)
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    for (const auto& header : headers)
        out += header.first + ": " + header.second + "\r\n";
    if (status != 304 && status != 204)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!isHead && status != 304 && status != 204)
        out += body;
    return out;
}

} // namespace

const char* const GFakeFontServer::kRedacted = "(redacted)";

std::string SFakeServerRequest::GetHeader(const std::string& name) const
{
    const std::string wanted = Lower(name);
    for (const auto& header : headers)
        if (Lower(header.first) == wanted)
            return header.second;
    return std::string();
}

bool SFakeServerRequest::HasHeader(const std::string& name) const
{
    const std::string wanted = Lower(name);
    for (const auto& header : headers)
        if (Lower(header.first) == wanted)
            return true;
    return false;
}

std::string SFakeServerRequest::GetRelativePath() const
{
    return path.empty() || path[0] != '/' ? path : path.substr(1);
}

struct GFakeFontServer::SImpl
{
    struct SConnection
    {
        std::thread thread;
        int fd = -1;
        std::atomic<bool> done{false};
    };

    std::string caFilePath;
    GFakeServerCertificate certificate;
    SSL_CTX* context = nullptr;
    int listenFD = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;

    std::mutex connectionsMutex;
    std::list<SConnection> connections;
    std::atomic<int> connectionCount{0};

    mutable std::mutex stateMutex;
    SFakeServerState state;
    std::vector<SFakeServerFault> faults;
    std::vector<SFakeServerRequest> log;
    std::string etagHeaderName = "ETag";

    bool Start(const std::string& folder);
    void Stop();
    void AcceptLoop();
    void ReapFinished();
    void Serve(SConnection& connection);
    // Logs the request, applies faults, answers from the state. False when
    // the connection is to be dropped without an answer.
    bool Answer(const SFakeServerRequest& request, int& status,
                std::vector<std::pair<std::string, std::string>>& headers, std::string& body);
};

bool GFakeFontServer::SImpl::Start(const std::string& folder)
{
    caFilePath = folder + "/fake-font-server-ca.pem";
    if (!certificate.IsValid() || !certificate.WriteCertificatePEM(caFilePath))
        return false;
    context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate(context, certificate.GetCertificate()) != 1 ||
        SSL_CTX_use_PrivateKey(context, certificate.GetKey()) != 1)
        return false;

    listenFD = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFD < 0)
        return false;
    const int one = 1;
    ::setsockopt(listenFD, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // 127.0.0.1 only, never a resolved name
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listenFD, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFD, 64) != 0 || ::getsockname(listenFD, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    port = ntohs(address.sin_port);
    state.baseURL = "https://127.0.0.1:" + std::to_string(port) + "/";
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void GFakeFontServer::SImpl::Stop()
{
    stopping = true;
    if (listenFD >= 0)
        ::shutdown(listenFD, SHUT_RDWR); // wakes the blocked accept
    if (acceptThread.joinable())
        acceptThread.join();
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        for (SConnection& connection : connections)
            if (!connection.done)
                ::shutdown(connection.fd, SHUT_RDWR);
    }
    for (SConnection& connection : connections)
        connection.thread.join();
    connections.clear();
    if (listenFD >= 0)
        ::close(listenFD);
    SSL_CTX_free(context);
}

void GFakeFontServer::SImpl::ReapFinished()
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    for (auto it = connections.begin(); it != connections.end();)
    {
        if (it->done)
        {
            it->thread.join();
            it = connections.erase(it);
        }
        else
            ++it;
    }
}

void GFakeFontServer::SImpl::AcceptLoop()
{
    while (!stopping)
    {
        const int fd = ::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (stopping || (errno != EINTR && errno != ECONNABORTED && errno != EMFILE && errno != ENFILE))
                break;
            continue;
        }
        ReapFinished();
        std::lock_guard<std::mutex> lock(connectionsMutex);
        if (stopping || connections.size() >= kMaxConnections)
        {
            ::close(fd);
            continue;
        }
        timeval timeout{kSocketTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        // Answers and handshake flights go out at once, not after the
        // client's delayed acknowledgement.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        connections.emplace_back();
        ++connectionCount;
        SConnection& connection = connections.back();
        connection.fd = fd;
        connection.thread = std::thread([this, &connection] { Serve(connection); });
    }
}

void GFakeFontServer::SImpl::Serve(SConnection& connection)
{
    // A peer that went away makes OpenSSL's write raise SIGPIPE in this
    // thread; blocked here, it is dropped with the thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    SSL* ssl = SSL_new(context);
    if (ssl != nullptr && SSL_set_fd(ssl, connection.fd) == 1 && SSL_accept(ssl) == 1)
    {
        CTLSStream stream(ssl);
        std::string buffer;
        bool keepAlive = true;
        bool dropped = false;
        while (keepAlive && !stopping)
        {
            SFakeServerRequest request;
            int refusalStatus = 0;
            const EReadResult read = ReadRequest(stream, buffer, request, keepAlive, refusalStatus);
            if (read == EReadResult::kClosed)
                break;
            if (read == EReadResult::kRefused)
            {
                stream.WriteAll(FormatResponse(refusalStatus, {}, "", false, false));
                break;
            }
            int status = 200;
            std::vector<std::pair<std::string, std::string>> headers;
            std::string body;
            if (!Answer(request, status, headers, body))
            {
                dropped = true; // no answer, and no TLS close either
                break;
            }
            if (!stream.WriteAll(FormatResponse(status, headers, body, keepAlive, request.method == "HEAD")))
                break;
        }
        if (!stopping && !dropped)
            SSL_shutdown(ssl);
    }
    ERR_clear_error();
    SSL_free(ssl);
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        ::close(connection.fd);
        connection.done = true;
    }
}

bool GFakeFontServer::SImpl::Answer(const SFakeServerRequest& request, int& status,
                                    std::vector<std::pair<std::string, std::string>>& headers, std::string& body)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    SFakeServerRequest logged = request;
    for (auto& header : logged.headers)
        if (Lower(header.first) == kPasswordHeader)
            header.second = kRedacted;
    log.push_back(std::move(logged));

    for (auto it = faults.begin(); it != faults.end(); ++it)
    {
        if (!FaultMatches(*it, request))
            continue;
        const SFakeServerFault fault = *it;
        if (it->times > 0 && --it->times == 0)
            faults.erase(it);
        headers.emplace_back("Content-Type", "application/json");
        switch (fault.kind)
        {
        case EFakeServerFault::kStatus:
            status = fault.status;
            body = fault.body;
            return true;
        case EFakeServerFault::kValidationErrors:
            status = 400;
            body = fault.body.empty() ? "{\"validation_errors\":{\"name\":[\"is not valid\"]}}" : fault.body;
            return true;
        case EFakeServerFault::kDropConnection:
            return false;
        case EFakeServerFault::kBadJSON:
            status = 200;
            body = "{\"libraries\": [ this is not JSON";
            return true;
        case EFakeServerFault::kMissingListKey:
            status = 200;
            body = "{}";
            return true;
        }
    }

    const SFakeServerReply reply = HandleResourceRequest(state, request);
    status = reply.status;
    body = reply.body;
    headers.emplace_back("Content-Type", reply.contentType);
    if (request.method == "GET" && status == 200)
    {
        const std::string etag = ETagOf(body);
        headers.emplace_back(etagHeaderName, etag);
        if (request.GetHeader("If-None-Match") == etag)
        {
            status = 304;
            body.clear();
        }
    }
    return true;
}

GFakeFontServer::GFakeFontServer(const std::string& folder) : mImpl(std::make_unique<SImpl>())
{
    if (!mImpl->Start(folder))
    {
        mImpl->Stop();
        mImpl->port = 0;
    }
}

GFakeFontServer::~GFakeFontServer()
{
    if (mImpl->port != 0)
        mImpl->Stop();
}

bool GFakeFontServer::IsRunning() const
{
    return mImpl->port != 0;
}

int GFakeFontServer::GetPort() const
{
    return mImpl->port;
}

int GFakeFontServer::GetConnectionCount() const
{
    return mImpl->connectionCount.load();
}

std::string GFakeFontServer::GetBaseURL() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    return mImpl->state.baseURL;
}

std::string GFakeFontServer::GetCAFilePath() const
{
    return mImpl->caFilePath;
}

void GFakeFontServer::AddAccount(const std::string& userName, const std::string& password)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->state.accounts[userName] = password;
    mImpl->state.accountUUIDs.emplace(userName, FakeNewUUID());
}

void GFakeFontServer::SetRequireSession(bool require)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->state.requireSession = require;
}

void GFakeFontServer::AddSession(const std::string& userName, const std::string& sessionID)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->state.sessions[sessionID] = userName;
}

void GFakeFontServer::SetSessionResponseBody(const std::string& body)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->state.sessionResponseBody = body;
}

std::string GFakeFontServer::UseSessionEnvelopes()
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    if (!mImpl->state.sessionSigner)
        mImpl->state.sessionSigner = std::make_shared<GFakeSessionSigner>();
    return mImpl->state.sessionSigner->GetVerificationKey();
}

void GFakeFontServer::SetSessionTimes(const SFakeSessionTimes& times)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->state.sessionTimes = times;
}

std::string GFakeFontServer::GetAccountUUID(const std::string& userName) const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    const auto uuid = mImpl->state.accountUUIDs.find(userName);
    return uuid == mImpl->state.accountUUIDs.end() ? std::string() : uuid->second;
}

std::vector<std::string> GFakeFontServer::GetLiveSessionIDs() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    std::vector<std::string> ids;
    for (const auto& session : mImpl->state.sessions)
        ids.push_back(session.first);
    return ids;
}

void GFakeFontServer::InjectFault(const SFakeServerFault& fault)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->faults.push_back(fault);
}

void GFakeFontServer::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->faults.clear();
}

void GFakeFontServer::SetETagHeaderName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->etagHeaderName = name;
}

std::vector<SFakeServerRequest> GFakeFontServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    return mImpl->log;
}

void GFakeFontServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->log.clear();
}

std::string GFakeFontServer::AddLibrary(const std::string& name, bool isCohortia)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    SFakeLibrary library;
    library.uuid = FakeNewUUID();
    library.name = name;
    library.created = "2026-01-01T00:00:00.000Z";
    library.isCohortia = isCohortia;
    mImpl->state.libraries[library.uuid] = library;
    return library.uuid;
}

std::vector<std::string> GFakeFontServer::GetLibraryUUIDs() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    std::vector<std::string> uuids;
    for (const auto& library : mImpl->state.libraries)
        uuids.push_back(library.first);
    return uuids;
}

std::string GFakeFontServer::GetLibraryName(const std::string& libraryUUID) const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    const auto found = mImpl->state.libraries.find(libraryUUID);
    return found == mImpl->state.libraries.end() ? std::string() : found->second.name;
}

void GFakeFontServer::SetLibraryPermissions(const std::string& libraryUUID, bool isAdmin, bool readOnly,
                                            bool canExportFonts)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    const auto found = mImpl->state.libraries.find(libraryUUID);
    if (found == mImpl->state.libraries.end())
        return;
    found->second.isAdmin = isAdmin;
    found->second.readOnly = readOnly;
    found->second.canExportFonts = canExportFonts;
}

int GFakeFontServer::Apply(const std::string& method, const std::string& path, const std::string& body,
                           std::string* answer)
{
    SFakeServerRequest request;
    request.method = method;
    request.path = path.empty() || path[0] != '/' ? "/" + path : path;
    request.body = body;
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    const SFakeServerReply reply = HandleResourceRequest(mImpl->state, request, false);
    if (answer)
        *answer = reply.body;
    return reply.status;
}

void GFakeFontServer::SetStaticFile(const std::string& path, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    if (bytes.empty())
        mImpl->state.staticFiles.erase(path);
    else
        mImpl->state.staticFiles[path] = bytes;
}

void GFakeFontServer::AddServerFont(const std::string& fontIdentifier, const std::string& metadataJSON,
                                    const std::string& fileBytes)
{
    {
        std::lock_guard<std::mutex> lock(mImpl->stateMutex);
        SFakeFont& font = mImpl->state.fonts[fontIdentifier];
        font.file = fileBytes;
        font.hasFile = true;
    }
    // Read through the same path a metadata row takes.
    Apply("POST", "fonts", "{\"font_metadata\":[" + metadataJSON + "]}");
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    SFakeFont& font = mImpl->state.fonts[fontIdentifier];
    if (!font.hasMetadata)
    {
        font.metadata.Set("font_identifier", FakeJSONString(fontIdentifier));
        font.hasMetadata = true;
    }
}

void GFakeFontServer::MarkFontInvalid(const std::string& fontIdentifier)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->state.invalidFonts.insert(fontIdentifier);
}

bool GFakeFontServer::GetUploadedFile(const std::string& fontIdentifier, std::string& bytes) const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    const auto found = mImpl->state.fonts.find(fontIdentifier);
    if (found == mImpl->state.fonts.end() || !found->second.hasFile)
        return false;
    bytes = found->second.file;
    return true;
}

std::vector<std::string> GFakeFontServer::GetLibraryFontIdentifiers(const std::string& libraryUUID) const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    std::vector<std::string> identifiers;
    const auto found = mImpl->state.libraries.find(libraryUUID);
    if (found != mImpl->state.libraries.end())
        for (const auto& font : found->second.fonts)
            identifiers.push_back(font.first);
    return identifiers;
}

namespace {
const SFakeSet* FindSetIn(const std::vector<SFakeSet>& sets, const std::string& uuid)
{
    for (const SFakeSet& set : sets)
    {
        if (set.uuid == uuid)
            return &set;
        if (const SFakeSet* found = FindSetIn(set.children, uuid))
            return found;
    }
    return nullptr;
}
} // namespace

std::vector<std::string> GFakeFontServer::GetSetFontIdentifiers(const std::string& libraryUUID,
                                                                const std::string& setUUID) const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    std::vector<std::string> identifiers;
    const auto found = mImpl->state.libraries.find(libraryUUID);
    if (found == mImpl->state.libraries.end())
        return identifiers;
    if (const SFakeSet* set = FindSetIn(found->second.sets, setUUID))
        for (const auto& font : set->fonts)
            identifiers.push_back(font.first);
    return identifiers;
}

std::string GFakeFontServer::GetResourceJSON(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    std::string body;
    return GetResourceBody(mImpl->state, path, body) ? body : std::string();
}

std::vector<std::string> GFakeFontServer::GetMetricsReports() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    return mImpl->state.metricsReports;
}
