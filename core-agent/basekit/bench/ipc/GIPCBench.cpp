// Local IPC over loopback, each through the project's classes and, as the
// anchors, through plain sockets in the same run:
// - a 64-byte request and its reply: GIPCClient and an echoing service
//   (service and client in this process, each with its own receiver, exactly
//   as two processes would talk); anchor: plain C speaking the same wire (the
//   length field, the acknowledgement byte, the reply on a connection of its
//   own), and a bare TCP ping-pong of 64 bytes;
// - one acknowledged message without reply;
// - one 10 MB message and its acknowledgement; anchor: plain send/recv of the
//   same frame into a reused buffer and the acknowledgement byte;
// - 10,000 small notifications posted through GIPCDeliveryLoop to one
//   receiver, the batch done once the receiver has handed on every one; the
//   same with the kernel asked before each whether the receiver's socket
//   still listens (MIPCConnectionFactory::OSGetListeningSocket, as a check
//   per delivery would ask it), and that question alone.
// Latencies are reported as p50/p99 counters in microseconds.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FmBenchSupport.h"
#include "FmRawFrame.h"
#include "FmTestSandbox.h"
#include "GIPCClient.h"
#include "GIPCDeliveryLoop.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "GProcessInfo.h"
#include "MIPCConnectionFactory.h"

namespace
{

// Measures message round trips, acknowledged sends, batched deliveries and socket lookups over
// loopback. The project benchmarks run a receiver on its own thread and drive it from the
// benchmark thread, while the anchors do the same with raw sockets and a peer thread. Each
// prepares its connections before the timed loop, and most collect one latency per iteration for
// the percentile counters. The anchors work in lockstep, with the next frame sent only after the
// previous one was acknowledged, and their frame reader depends on that. Closing a connection is
// what ends a peer thread, so it has to come before the join.
typedef std::chrono::steady_clock TClock;

// On the anchors' wire this makes a frame of 68 bytes: 4 for the length and 64 of payload.
const size_t kSmallPayload = 64;
const size_t kLargePayload = 10 * 1024 * 1024;

double MicrosecondsSince(TClock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(TClock::now() - t0).count();
}

void ReportLatencies(benchmark::State& state, std::vector<double>& latencies)
{
    // A run that failed before its first sample reports no percentiles at all, rather than figures
    // drawn from nothing.
    if (latencies.empty())
        return;
    state.counters["p50_us"] = FmBenchPercentile(latencies, 50);
    state.counters["p99_us"] = FmBenchPercentile(latencies, 99);
}

// Answers every message with the same bytes, to the client's receiver.
class GEchoHandler : public GIPCDataHandler
{
public:
    // replyTo is the name of the client's receiver, not of the service. The reply thus travels as
    // a message of its own and not back over the connection that brought the request.
    explicit GEchoHandler(const std::string& replyTo) : mReplySender(replyTo) {}
    void HandleData(const void* pData, unsigned long nLength) override
    {
        (void)mReplySender.OSSendData(pData, nLength);
    }

private:
    GIPCSender mReplySender;
};

// Does no work with the payload, so the send benchmarks measure transport and not handling.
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
        // The thread starts only if Create succeeded. The constructor then waits, with a limit of
        // 5000, for the loop to be ready, so that a sender created next does not race the start of
        // the receiver. A failed Create is not reported here; callers notice it when their first
        // connect, request or port lookup fails.
        if (mReceiver.Create() == 0) {
            mThread = std::thread([this] { (void)mReceiver.OSWaitForData(); });
            (void)mReceiver.BlockUntilWaitingForData(5000);
        }
    }
    ~GServingReceiver()
    {
        (void)mReceiver.OSStopWaitingForData();
        // The stop request above must come first, since the join waits for OSWaitForData to
        // return. The check covers a receiver that was never created and has no thread. Destroying
        // a std::thread that is still joinable would end the process.
        if (mThread.joinable())
            mThread.join();
    }

private:
    GIPCReceiver mReceiver;
    // Runs the wait loop on mReceiver, so it must be joined before that member is destroyed.
    std::thread mThread;
};

// Called at the start of the benchmarks that use the project's classes, before they create a
// receiver or sender. The raw socket anchors do without it.
void Setup()
{
    FmTestSandboxInstall();
    GLogger::GetSharedInstance().ResetAllLoggingLevels();
}

// ---- Plain sockets for the anchors ---------------------------------------

void NoDelay(int fd)
{
    // Without this, Nagle's algorithm may hold back a small write until earlier data is
    // acknowledged by TCP, and the anchors would measure that delay instead of the exchange.
    const int one = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

// Takes the port in host byte order and returns a connected descriptor that the caller closes, or
// -1.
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

// The option is set on accepted sockets too, because it governs only what its own end sends.
// Blocks until a peer connects.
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
        // send may take only part of the data, which is usual for the 10 MB frame, hence the loop.
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // whole benchmark process.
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
        // Zero means that the peer closed the connection. The peer threads rely on this to leave
        // their loops when the benchmark closes its end. A request for zero bytes succeeds without
        // reading.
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
    // Asks for as much as the buffer holds, so a small frame usually arrives complete in one call.
    // The loop goes on only while the length field is incomplete. Because a read may take more
    // than the field, the peer must not send a second frame before this one is acknowledged: have
    // must never exceed 4 + nPayload, or the remaining count below would wrap around.
    size_t have = 0;
    while (have < 4) {
        const ssize_t r = ::recv(fd, buffer.data() + have, buffer.size() - have, 0);
        if (r <= 0)
            return false;
        have += static_cast<size_t>(r);
    }
    // Read as unsigned bytes, since a plain char of 0x80 or more could be sign-extended and spoil
    // the length.
    const unsigned char* h = reinterpret_cast<const unsigned char*>(buffer.data());
    // Most significant byte first. 00 00 00 40 gives 64, and 00 A0 00 00 gives 10,485,760, the
    // large payload.
    nPayload = (size_t(h[0]) << 24) | (size_t(h[1]) << 16) | (size_t(h[2]) << 8) | size_t(h[3]);
    // The buffer is never grown, so callers size it for the largest frame they expect, including
    // the 4 length bytes.
    if (4 + nPayload > buffer.size())
        return false;
    // With a 64-byte payload and all 68 bytes already here, this asks for 0 more and returns true
    // at once.
    return RecvAll(fd, buffer.data() + have, 4 + nPayload - have);
}

// The counterpart of RecvFrame: length first, most significant byte leading, then the fill. The
// length counts the payload only, so 64 is written as 00 00 00 40 in a frame of 68 bytes. nPayload
// has to fit in 32 bits.
std::vector<char> PlainFrame(size_t nPayload, char fill)
{
    std::vector<char> frame(4 + nPayload, fill);
    frame[0] = static_cast<char>(nPayload >> 24);
    frame[1] = static_cast<char>(nPayload >> 16);
    frame[2] = static_cast<char>(nPayload >> 8);
    frame[3] = static_cast<char>(nPayload);
    return frame;
}

// The anchors check only that one byte came back, not which value it has.
const char kAck = static_cast<char>(0xFF);

// ---- Small request and reply ---------------------------------------------

void BM_IPCSmallRequestReply(benchmark::State& state)
{
    Setup();
    const std::string serviceName = "bench.service.small";
    const std::string clientName = "bench.client.small";
    // Declared before the service that holds a pointer to it, so it is destroyed only after the
    // service's thread has been joined.
    GEchoHandler echo(clientName);
    GServingReceiver service(serviceName, &echo);
    // Receives under the name the echo handler replies to; with two different names the replies
    // would not reach this client.
    GIPCClient client(clientName, serviceName);
    const std::string request(kSmallPayload, 'r');
    std::vector<char> reply;
    // An untimed first exchange. It shows that the service answers, and whatever the first use has
    // to set up stays out of the latencies.
    if (client.SendRequestSync(request.data(), static_cast<TUInt32>(request.size()), 5000, reply) != 0) {
        state.SkipWithError("service not reachable");
        return;
    }
    std::vector<double> latencies;
    // Reserved up front, so that growing the vector does not disturb the loop.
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
// A fixed count gives the project and its anchors equally many samples; with 20,000 of them, about
// 200 lie above p99.
BENCHMARK(BM_IPCSmallRequestReply)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same exchange in plain C: request on one connection, acknowledgement,
// reply frame on a second connection from the service to the client's own
// listener, acknowledgement of the reply.
void BM_IPCSmallRequestReply_AnchorPlainSameWire(benchmark::State& state)
{
    TUInt16 servicePort = 0;
    TUInt16 clientPort = 0;
    const int serviceListen = ListenRawLoopback(servicePort);
    const int clientListen = ListenRawLoopback(clientPort);
    if (serviceListen < 0 || clientListen < 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    // Plays the service. It accepts the request connection first and only then connects to the
    // client's listener, the mirror image of the order used by the benchmark thread below.
    std::thread service([&] {
        const int requests = AcceptOne(serviceListen);
        const int replies = ConnectLoopback(clientPort);
        std::vector<char> buffer(64 * 1024);
        size_t n = 0;
        char ack = 0;
        while (RecvFrame(requests, buffer, n)) {
            // Acknowledges the request, sends the received frame back unchanged with its length
            // field, then waits for the reply's acknowledgement. That wait keeps at most one reply
            // frame under way.
            if (!SendAll(requests, &kAck, 1) || !SendAll(replies, buffer.data(), 4 + n) ||
                ::recv(replies, &ack, 1, 0) != 1)
                break;
        }
        ::close(requests);
        ::close(replies);
    });
    // Connect first, then accept. If both threads began with accept, each would wait for a
    // connection that the other had not yet opened.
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
        // The four steps must stay in this order: request out, its acknowledgement in, reply in,
        // reply acknowledged. The service does not read the next request until it has the last of
        // them. A round trip thus carries 68 + 1 + 68 + 1 = 138 bytes.
        if (!SendAll(requests, frame.data(), frame.size()) || ::recv(requests, &ack, 1, 0) != 1 ||
            !RecvFrame(replies, buffer, n) || !SendAll(replies, &kAck, 1) || n != kSmallPayload) {
            state.SkipWithError("round trip failed");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ::close(requests);
    ::close(replies);
    // Closing the connections above ends the service's RecvFrame, and with it the thread. Joining
    // while they were still open would wait forever.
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
    const int listenFd = ListenRawLoopback(port);
    if (listenFd < 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    std::thread echo([&] {
        const int fd = AcceptOne(listenFd);
        char buffer[kSmallPayload];
        // No length field and no acknowledgement: both sides know the size, and the returning
        // bytes are the confirmation. The loop ends when the benchmark closes its socket.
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
    // Can finish only because fd was closed just before.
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
    // Connecting before the loop keeps that cost out of the samples and reports an unreachable
    // service once.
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
    // Counts payload bytes only, 10,485,760 per message, without the framing. The anchor counts
    // the same way, so the two rates can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_IPCTenMegabyteMessage)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IPCTenMegabyteMessage_AnchorPlainSendRecv(benchmark::State& state)
{
    TUInt16 port = 0;
    const int listenFd = ListenRawLoopback(port);
    if (listenFd < 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    std::thread receiver([&] {
        const int fd = AcceptOne(listenFd);
        // Exactly one frame in size, the least RecvFrame accepts here, and reused for every
        // message. The first read and the rest land in the same place without a copy in between.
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
        // Waiting for the byte includes the receiver's reading in the measured time; send alone
        // may return while data still sits in socket buffers.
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

// ---- Deliveries and the listening question -------------------------------

const size_t kNotifications = 10000;

// Counts what it is handed and wakes a waiter once it has all.
class GCountingHandler : public GIPCDataHandler
{
public:
    void HandleData(const void*, unsigned long) override
    {
        // Runs on the receiver's thread while the benchmark thread waits, so the count changes
        // only under the lock.
        std::lock_guard<std::mutex> guard(mLock);
        ++mCount;
        mChanged.notify_all();
    }
    // n is a running total since construction, because the count is never reset. Returns at once
    // if the total has already been reached, and false if it is not reached within 60 seconds.
    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> guard(mLock);
        // The condition is tested again under the lock at each wake-up, so being notified before
        // the batch is complete does no harm.
        return mChanged.wait_for(guard, std::chrono::seconds(60), [&] { return mCount >= n; });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    size_t mCount = 0;
};

// A counting receiver registered under name, and where it listens.
struct SListeningReceiver
{
    // The member order matters: serving keeps a pointer to handler, so handler is declared first
    // and destroyed last. found, port and inode take their defaults after serving is built and are
    // filled in by the body.
    explicit SListeningReceiver(const std::string& name) : serving(name, &handler)
    {
        uid_t uid = 0;
        // The name lookup has to succeed first, as it supplies the port for the second call. found
        // is true only when both did, and callers must check it before using port or inode.
        found = GNameServer::GetSharedInstance().GetPortByKey(name, port) == 0 &&
                MIPCConnectionFactory::OSGetListeningSocket(port, inode, uid) == 0;
    }
    // The kernel's answer, as the agent's routes ask it.
    bool StillListens() const
    {
        TUInt64 now = 0;
        uid_t uid = 0;
        // Comparing the inode tells this receiver's socket from a later one that listens on the
        // same port.
        return MIPCConnectionFactory::OSGetListeningSocket(port, now, uid) == 0 && now == inode;
    }

    GCountingHandler handler;
    GServingReceiver serving;
    TUInt16 port = 0;
    TUInt64 inode = 0;
    bool found = false;
};

void DeliverNotifications(benchmark::State& state, bool bAskEach)
{
    Setup();
    const std::string name = bAskEach ? "bench.delivery.asking" : "bench.delivery.anchor";
    SListeningReceiver receiver(name);
    if (!receiver.found) {
        state.SkipWithError("receiver not registered");
        return;
    }
    const TUInt16 port = receiver.port;
    // The resolver always hands out the port found above, so neither variant measures a name
    // lookup for each delivery.
    GIPCDeliveryLoop loop(5000, [port](const std::string&, TUInt16& resolved) -> TUInt32 {
        resolved = port;
        return 0;
    });
    // One shared buffer serves all deliveries, so the payload is allocated only once.
    const GIPCDeliveryLoop::TBytes bytes = std::make_shared<const std::vector<char>>(kSmallPayload, 'n');
    std::atomic<size_t> failed{0};
    size_t delivered = 0;
    const TClock::time_point t0 = TClock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < kNotifications; ++i) {
            // The extra question is the only difference between the two variants inside the loop.
            if (bAskEach && !receiver.StillListens()) {
                state.SkipWithError("receiver no longer listens");
                return;
            }
            loop.Deliver(name, bytes, false, [&failed](TUInt32 err) {
                if (err != 0)
                    failed.fetch_add(1);
            });
        }
        // Kept as a running total to match the handler's count: the first iteration waits for
        // 10,000, the second for 20,000. Waiting for kNotifications each time would return at once
        // from the second iteration on.
        delivered += kNotifications;
        // A notification that never arrives shows up here as the 60-second wait running out.
        if (!receiver.handler.WaitFor(delivered) || failed.load() != 0) {
            state.SkipWithError("notifications lost");
            break;
        }
    }
    // Covers sending and waiting over all iterations: 200,000 notifications in 2 seconds would
    // give 10. The check avoids dividing by zero when no batch was sent.
    if (delivered != 0)
        state.counters["us_per_notification"] = MicrosecondsSince(t0) / static_cast<double>(delivered);
    loop.Stop();
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

void BM_IPCDeliver10000Notifications(benchmark::State& state)
{
    DeliverNotifications(state, false);
}
BENCHMARK(BM_IPCDeliver10000Notifications)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IPCDeliver10000Notifications_AskingTheKernelEach(benchmark::State& state)
{
    DeliverNotifications(state, true);
}
BENCHMARK(BM_IPCDeliver10000Notifications_AskingTheKernelEach)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Times a single StillListens call, which helps to explain the gap between the two delivery
// benchmarks.
void BM_IPCListeningSocketQuestion(benchmark::State& state)
{
    Setup();
    SListeningReceiver receiver("bench.delivery.question");
    if (!receiver.found) {
        state.SkipWithError("receiver not registered");
        return;
    }
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (!receiver.StillListens()) {
            state.SkipWithError("receiver no longer listens");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ReportLatencies(state, latencies);
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}
BENCHMARK(BM_IPCListeningSocketQuestion)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Learning a client's route: the search for every process holding its
// receiver (a receiver has several holders after a fork) walks all of the
// user's processes, where the search for the first holder ends there. The
// receiver is this process's, known to neither search beforehand.
void FindReceiverHolders(benchmark::State& state, size_t maxHolders)
{
    Setup();
    // Each variant registers under a name of its own.
    SListeningReceiver receiver(maxHolders == 1 ? "bench.holders.first" : "bench.holders.every");
    if (!receiver.found) {
        state.SkipWithError("receiver not registered");
        return;
    }
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    std::vector<TUInt32> holders;
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        // The socket is identified by its inode, not by its port. maxHolders bounds the search,
        // and a result other than 0 ends the benchmark.
        if (GProcessInfo::OSFindSocketHolders(receiver.inode, {}, GProcessInfo::SSocketSearchLimits(), maxHolders,
                                              holders) != 0) {
            state.SkipWithError("no holder found");
            break;
        }
        latencies.push_back(MicrosecondsSince(t0));
    }
    ReportLatencies(state, latencies);
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

void BM_IPCFindEveryReceiverHolder(benchmark::State& state)
{
    // One process holds this receiver, so a limit of 8 is not filled and cannot end the search
    // early.
    FindReceiverHolders(state, 8);
}
BENCHMARK(BM_IPCFindEveryReceiverHolder)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_IPCFindEveryReceiverHolder_AnchorFirstHolder(benchmark::State& state)
{
    // A limit of 1 is filled by the first match, so the time depends on how soon the search comes
    // to this process.
    FindReceiverHolders(state, 1);
}
BENCHMARK(BM_IPCFindEveryReceiverHolder_AnchorFirstHolder)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
