/*
 * Answers HTTP requests on a port the kernel picks, so that tests running side by side don't
 * collide. The constructor listens before it starts the thread, and a client may connect as soon
 * as it returns. That thread accepts, reads, records, calls the handler and sends for one
 * connection at a time, so a slow answer holds up the next client. The test's own thread shares
 * two things with it: the recorded requests, under a mutex, and the atomic stop flag that the
 * destructor sets.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: one request per
// connection, answered by the handler the test gives. Runs on its own thread
// until destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FmTestHttpRequest
{
    std::string raw; // the request line and header lines as they came
    std::string method, target;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
};

struct FmTestHttpResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Slept on the server's thread before the first byte of the answer goes out.
    int delayMs = 0;
    // A body made while it is sent, for servers that never stop or trickle:
    // called again for each next piece until it returns false, the client
    // goes away or the server stops. No Content-Length is added then (the
    // headers may name one, true or not); with "Transfer-Encoding: chunked"
    // among the headers each piece goes as one chunk.
    std::function<bool(std::string& piece)> stream;
};

class FmTestHttpServer
{
public:
    typedef std::function<FmTestHttpResponse(const FmTestHttpRequest&)> Handler;

    explicit FmTestHttpServer(Handler handler, const char* address = "127.0.0.1") : mHandler(std::move(handler))
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &addr.sin_addr);
        // Port 0 lets the kernel choose; getsockname below reads the choice back for Url.
        addr.sin_port = 0;
        ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(mListen, 16);
        socklen_t len = sizeof(addr);
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        mAddress = address;
        // Started last, when the members Run uses are all initialised and the socket listens.
        mThread = std::thread([this] { Run(); });
    }

    ~FmTestHttpServer()
    {
        // The flag must be set before the join, or Run would never return; the socket closes only
        // after it, because Run still polls it.
        mStop = true;
        mThread.join();
        ::close(mListen);
    }

    std::string Url(const std::string& path) const
    {
        return "http://" + mAddress + ":" + std::to_string(mPort) + path;
    }

    // A copy taken under the lock, so a test may look through it while the server goes on
    // recording.
    std::vector<FmTestHttpRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

private:
    void Run()
    {
        while (!mStop)
        {
            pollfd p{mListen, POLLIN, 0};
            // The short wait lets an idle server notice the stop flag within about 20 ms.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
            {
                Serve(fd);
                ::close(fd);
            }
        }
    }

    static std::string Lower(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    void Serve(int fd)
    {
        std::string data;
        char buf[65536];
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                return;
            // This may take in the start of the body as well; what follows the blank line is moved
            // to request.body below.
            data.append(buf, n);
        }
        FmTestHttpRequest request;
        const std::string head = data.substr(0, headerEnd);
        request.raw = head;
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
        request.method = requestLine.substr(0, sp1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4: "/a".
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size())
        {
            // The head was cut before its blank line, so its last header has no line end: next is
            // npos there, the rest is taken, and the loop ends.
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ')
                    value.erase(0, 1);
                // A header sent twice keeps its last value here; raw still has both.
                request.headers[Lower(line.substr(0, colon))] = value;
            }
            lineEnd = next;
        }
        const size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        request.body = data.substr(headerEnd + 4);
        // A client that announced its body waits for the go-ahead.
        if (request.body.size() < length && request.headers.count("expect") &&
            Lower(request.headers["expect"]) == "100-continue")
        {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (::send(fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL) <= 0)
                return;
        }
        while (request.body.size() < length)
        {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                return;
            request.body.append(buf, n);
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Recorded before the handler runs, so a client that has its answer finds its request
            // in Requests. The lock is released first, which lets the handler call Requests
            // itself.
            mRequests.push_back(request);
        }
        const FmTestHttpResponse response = mHandler(request);
        if (response.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(response.delayMs));
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Status\r\n";
        bool chunked = false;
        for (const auto& h : response.headers)
        {
            out += h.first + ": " + h.second + "\r\n";
            chunked = chunked || (Lower(h.first) == "transfer-encoding" && Lower(h.second) == "chunked");
        }
        if (!response.stream)
            out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // A HEAD answer still names the body's length but carries no body.
        if (request.method != "HEAD" && !response.stream)
            out += response.body;
        if (!SendAll(fd, out) || !response.stream || request.method == "HEAD")
            return;
        std::string piece;
        while (!mStop && response.stream(piece))
        {
            if (chunked)
            {
                char size[32];
                // The size goes in hexadecimal: a piece of 26 bytes is sent as "1a", the bytes,
                // then a line end. An empty piece would read as the closing chunk, so a chunked
                // stream must not return true with one.
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                piece = size + piece + "\r\n";
            }
            if (!SendAll(fd, piece))
                return;
            piece.clear();
        }
        // When the server is stopping, SendAll refuses this, and the client sees a chunked body
        // without its end.
        if (chunked)
            SendAll(fd, "0\r\n\r\n");
    }

    // False when the client went away; a stopping server gives up too.
    bool SendAll(int fd, const std::string& out)
    {
        size_t sent = 0;
        while (sent < out.size())
        {
            pollfd p{fd, POLLOUT, 0};
            if (mStop)
                return false;
            if (::poll(&p, 1, 20) <= 0)
                continue;
            // Without MSG_DONTWAIT a large send could block on a client that doesn't read, and the
            // stop flag would go unseen. MSG_NOSIGNAL turns a closed connection into an error
            // instead of a SIGPIPE that ends the test process.
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    Handler mHandler;
    int mListen = -1;
    int mPort = 0;
    std::string mAddress;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<FmTestHttpRequest> mRequests;
};
