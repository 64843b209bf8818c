// Local IPC over loopback, each through the project's classes and, as the
// anchors, through plain sockets in the same run:
// - a 64-byte request and its reply: GIPCClient and an echoing service
//   (service and client in this process, each with its own receiver, exactly
//   as two processes would talk); anchor: plain C speaking the same wire (the
//   length field, the acknowledgement byte, the reply on a connection of its
//   own), and a bare TCP ping-pong of 64 bytes;
// - one acknowledged message without reply;
// - one 10 MB message and its acknowledgement; anchor: plain send/recv of the
//   same frame into a reused buffer and the acknowledgement byte.
// Latencies are reported as p50/p99 counters in microseconds.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GIPCClient.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogger.h"

namespace
{

typedef std::chrono::steady_clock TClock;

const size_t kSmallPayload = 64;
const size_t kLargePayload = 10 * 1024 * 1024;

double MicrosecondsSince(TClock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(TClock::now() - t0).count();
}

void ReportLatencies(benchmark::State& state, std::vector<double>& latencies)
{
    if (latencies.empty())
        return;
    state.counters["p50_us"] = FmBenchPercentile(latencies, 50);
    state.counters["p99_us"] = FmBenchPercentile(latencies, 99);
}

// Answers every message with the same bytes, to the client's receiver.
class GEchoHandler : public GIPCDataHandler
{
public:
    explicit GEchoHandler(const std::string& replyTo) : mReplySender(replyTo) {}
    void HandleData(const void* pData, unsigned long nLength) override
    {
        (void)mReplySender.OSSendData(pData, nLength);
    }

private:
    GIPCSender mReplySender;
};

class GDiscardHandler : public GIPCDataHandler
{
public:
    void HandleData(const void*, unsigned long) override {}
};

// A receiver whose wait loop runs on a thread of its own.
class GServingReceiver
{
public:
    GServingReceiver(const std::string& name, GIPCDataHandler* pHandler) : mReceiver(name, pHandler)
    {
        if (mReceiver.Create() == 0) {
            mThread = std::thread([this] { (void)mReceiver.OSWaitForData(); });
            (void)mReceiver.BlockUntilWaitingForData(5000);
        }
    }
    ~GServingReceiver()
    {
        (void)mReceiver.OSStopWaitingForData();
        if (mThread.joinable())
            mThread.join();
    }

private:
    GIPCReceiver mReceiver;
    std::thread mThread;
};

void Setup()
{
    FmTestSandboxInstall();
    GLogger::GetSharedInstance().ResetAllLoggingLevels();
}

// ---- Plain sockets for the anchors ---------------------------------------

int ListenLoopback(TUInt16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

void NoDelay(int fd)
{
    const int one = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

int ConnectLoopback(TUInt16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    NoDelay(fd);
    return fd;
}

int AcceptOne(int listenFd)
{
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        NoDelay(fd);
    return fd;
}

bool SendAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool RecvAll(int fd, char* p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// One frame read the plain way: what one read brings, then the rest.
bool RecvFrame(int fd, std::vector<char>& buffer, size_t& nPayload)
{
    size_t have = 0;
    while (have < 4) {
        const ssize_t r = ::recv(fd, buffer.data() + have, buffer.size() - have, 0);
        if (r <= 0)
            return false;
        have += static_cast<size_t>(r);
    }
    const unsigned char* h = reinterpret_cast<const unsigned char*>(buffer.data());
    nPayload = (size_t(h[0]) << 24) | (size_t(h[1]) << 16) | (size_t(h[2]) << 8) | size_t(h[3]);
    if (4 + nPayload > buffer.size())
        return false;
    return RecvAll(fd, buffer.data() + have, 4 + nPayload - have);
}

std::vector<char> PlainFrame(size_t nPayload, char fill)
{
    std::vector<char> frame(4 + nPayload, fill);
    frame[0] = static_cast<char>(nPayload >> 24);
    frame[1] = static_cast<char>(nPayload >> 16);
    frame[2] = static_cast<char>(nPayload >> 8);
    frame[3] = static_cast<char>(nPayload);
    return frame;
}

const char kAck = static_cast<char>(0xFF);

// ---- Small request and reply ---------------------------------------------

void BM_IPCSmallRequestReply(benchmark::State& state)
{
    Setup();
    const std::string serviceName = "bench.service.small";
    const std::string clientName = "bench.client.small";
    GEchoHandler echo(clientName);
    GServingReceiver service(serviceName, &echo);
    GIPCClient client(clientName, serviceName);
    const std::string request(kSmallPayload, 'r');
    std::vector<char> reply;
    if (client.SendRequestSync(request.data(), static_cast<TUInt32>(request.size()), 5000, reply) != 0) {
        state.SkipWithError("service not reachable");
        return;
    }
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (client.SendRequestSync(request.data(), static_cast<TUInt32>(request.size()), 5000, reply) != 0 ||
            reply.size() != kSmallPayload) {
            state.SkipWithError("round trip failed");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_IPCSmallRequestReply)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same exchange in plain C: request on one connection, acknowledgement,
// reply frame on a second connection from the service to the client's own
// listener, acknowledgement of the reply.
void BM_IPCSmallRequestReply_AnchorPlainSameWire(benchmark::State& state)
{
    TUInt16 servicePort = 0;
    TUInt16 clientPort = 0;
    const int serviceListen = ListenLoopback(servicePort);
    const int clientListen = ListenLoopback(clientPort);
    if (serviceListen < 0 || clientListen < 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    std::thread service([&] {
        const int requests = AcceptOne(serviceListen);
        const int replies = ConnectLoopback(clientPort);
        std::vector<char> buffer(64 * 1024);
        size_t n = 0;
        char ack = 0;
        while (RecvFrame(requests, buffer, n)) {
            if (!SendAll(requests, &kAck, 1) || !SendAll(replies, buffer.data(), 4 + n) ||
                ::recv(replies, &ack, 1, 0) != 1)
                break;
        }
        ::close(requests);
        ::close(replies);
    });
    const int requests = ConnectLoopback(servicePort);
    const int replies = AcceptOne(clientListen);
    const std::vector<char> frame = PlainFrame(kSmallPayload, 'r');
    std::vector<char> buffer(64 * 1024);
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        char ack = 0;
        size_t n = 0;
        if (!SendAll(requests, frame.data(), frame.size()) || ::recv(requests, &ack, 1, 0) != 1 ||
            !RecvFrame(replies, buffer, n) || !SendAll(replies, &kAck, 1) || n != kSmallPayload) {
            state.SkipWithError("round trip failed");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ::close(requests);
    ::close(replies);
    service.join();
    ::close(serviceListen);
    ::close(clientListen);
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_IPCSmallRequestReply_AnchorPlainSameWire)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor of the machine: 64 bytes there and back on one connection.
void BM_IPCSmallRequestReply_AnchorBareTcpPingPong(benchmark::State& state)
{
    TUInt16 port = 0;
    const int listenFd = ListenLoopback(port);
    if (listenFd < 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    std::thread echo([&] {
        const int fd = AcceptOne(listenFd);
        char buffer[kSmallPayload];
        while (RecvAll(fd, buffer, sizeof(buffer)) && SendAll(fd, buffer, sizeof(buffer))) {
        }
        ::close(fd);
    });
    const int fd = ConnectLoopback(port);
    char buffer[kSmallPayload];
    std::memset(buffer, 'p', sizeof(buffer));
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (!SendAll(fd, buffer, sizeof(buffer)) || !RecvAll(fd, buffer, sizeof(buffer))) {
            state.SkipWithError("ping-pong failed");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ::close(fd);
    echo.join();
    ::close(listenFd);
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_IPCSmallRequestReply_AnchorBareTcpPingPong)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One acknowledged message without a reply: the sender's half of a round trip.
void BM_IPCSmallSendAck(benchmark::State& state)
{
    Setup();
    const std::string serviceName = "bench.service.ack";
    GDiscardHandler discard;
    GServingReceiver service(serviceName, &discard);
    GIPCSender sender(serviceName);
    if (sender.OSConnect() != 0) {
        state.SkipWithError("service not reachable");
        return;
    }
    const std::string payload(kSmallPayload, 'a');
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (sender.SendData(payload) != 0) {
            state.SkipWithError("send failed");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_IPCSmallSendAck)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- 10 MB message ---------------------------------------------------------

void BM_IPCTenMegabyteMessage(benchmark::State& state)
{
    Setup();
    const std::string serviceName = "bench.service.large";
    GDiscardHandler discard;
    GServingReceiver service(serviceName, &discard);
    GIPCSender sender(serviceName);
    if (sender.OSConnect() != 0) {
        state.SkipWithError("service not reachable");
        return;
    }
    const std::string payload(kLargePayload, 'L');
    for (auto _ : state) {
        if (sender.SendData(payload) != 0) {
            state.SkipWithError("send failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_IPCTenMegabyteMessage)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IPCTenMegabyteMessage_AnchorPlainSendRecv(benchmark::State& state)
{
    TUInt16 port = 0;
    const int listenFd = ListenLoopback(port);
    if (listenFd < 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    std::thread receiver([&] {
        const int fd = AcceptOne(listenFd);
        std::vector<char> buffer(4 + kLargePayload);
        size_t n = 0;
        while (RecvFrame(fd, buffer, n) && SendAll(fd, &kAck, 1)) {
        }
        ::close(fd);
    });
    const int fd = ConnectLoopback(port);
    const std::vector<char> frame = PlainFrame(kLargePayload, 'L');
    for (auto _ : state) {
        char ack = 0;
        if (!SendAll(fd, frame.data(), frame.size()) || ::recv(fd, &ack, 1, 0) != 1) {
            state.SkipWithError("send failed");
            break;
        }
    }
    ::close(fd);
    receiver.join();
    ::close(listenFd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargePayload));
}
BENCHMARK(BM_IPCTenMegabyteMessage_AnchorPlainSendRecv)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
