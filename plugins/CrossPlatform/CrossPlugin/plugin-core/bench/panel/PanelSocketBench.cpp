// The panel's socket transport against plain loopback sockets:
//  - 10,000 request and answer pairs (message 16 and its answer) through the
//    panel's poll, dispatch and queue, against a plain echo of the same
//    bytes; goal within 3 times the echo, p50 under 1 ms;
//  - 200 preview images of 20 KB (one Base64 message each) to a client that
//    reads them, against raw sends of the same bytes; goal within 2 times.
// Client and panel run on one thread, as a host's timer would drive them.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "FlashPanel.h"
#include "HostAppInterface.h"
#include "TressoryGlobals.h"

namespace
{
// One benchmark iteration is this many pairs on both the panel and the echo side, so their times
// compare directly.
constexpr int kPairs = 10000;
constexpr int kImages = 200;
constexpr size_t kImageBytes = 20 * 1024;
// The NUL is appended as a char so that size() counts it and it goes out with the text;
// ReadMessages tells messages apart by that byte alone.
const std::string kRequest = std::string("{\"messageID\":16}") + '\0';

class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

// Takes the port in host byte order and gives back a blocking socket, or -1 when the connection is
// refused.
int Connect(uint16_t port)
{
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? client : -1;
}

// Reads until count NULs have come, polling the panel between reads when given.
void ReadMessages(int client, int count, FlashPanel* panel)
{
    char buffer[65536];
    while (count > 0)
    {
        // The panel has no thread of its own, so a blocking read here would wait for an answer
        // that nobody is producing. With a panel each turn polls it and then reads without
        // waiting; with none, recv may block.
        if (panel != nullptr)
            panel->SelectSocket(false);
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), panel != nullptr ? MSG_DONTWAIT : 0);
        // An empty non-blocking read gives -1, which skips this loop and leaves count as it was.
        // One read may hold several messages or a part of one; NULs beyond count are consumed too,
        // so callers ask for all the messages they expect.
        for (ssize_t i = 0; i < n; ++i)
            count -= buffer[i] == '\0' ? 1 : 0;
    }
}

void ServicesOn()
{
    TressoryGlobals::SetConnectedToCore(true);
    TressoryGlobals::SetPluginServicesEnabled(true);
    TressoryGlobals::SetLoggedIn(true);
    TressoryGlobals::SetUserHasWorkgroups(true);
}

// A panel with one connected client that has read its handshake.
struct SConnectedPanel
{
    SConnectedPanel()
    {
        ServicesOn();
        panel.OpenSocket();
        // The port is known only once the socket is open. The kernel completes a loopback
        // connection from the listen queue, so connect can return before the panel has had a turn
        // on this thread.
        client = Connect(static_cast<uint16_t>(panel.GetBoundPort()));
        // Taking the handshake here keeps its NUL from being counted as the first answer in a
        // timed loop.
        ReadMessages(client, 1, &panel);
    }
    // The destructor's body runs before members are destroyed, so the client's end closes while
    // the panel still exists.
    ~SConnectedPanel() { ::close(client); }
    FlashPanel panel;
    int client = -1;
};

// A plain connected pair of loopback sockets.
struct SPlainPair
{
    // Binding with port 0 lets the kernel pick a free one, which getsockname reads back in network
    // order. Connect comes before accept on the same thread, which works because the listen queue
    // holds the finished connection.
    SPlainPair()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        ::listen(listener, 2);
        client = Connect(ntohs(address.sin_port));
        server = ::accept(listener, nullptr, nullptr);
    }
    ~SPlainPair()
    {
        ::close(client);
        ::close(server);
        ::close(listener);
    }
    int listener = -1, client = -1, server = -1;
};

// Sorts the caller's samples in place and takes the upper middle one: of 10,000 samples, index
// 5,000. The pairs counter is multiplied by the iteration count, so 3 iterations report 30,000.
void ReportP50(benchmark::State& state, std::vector<double>& microseconds)
{
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["p50_us"] = microseconds.empty() ? 0 : microseconds[microseconds.size() / 2];
    state.counters["pairs"] =
        benchmark::Counter(static_cast<double>(kPairs), benchmark::Counter::kIsIterationInvariant);
}

void BM_PanelRequestAndAnswer(benchmark::State& state)
{
    SConnectedPanel link;
    std::vector<double> times;
    for (auto _ : state)
    {
        // Clearing on each iteration means the reported median describes the last iteration only,
        // while the benchmark's own time covers them all.
        times.clear();
        for (int i = 0; i < kPairs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            ::send(link.client, kRequest.data(), kRequest.size(), MSG_NOSIGNAL);
            // The panel reads the request, answers it and sends the answer inside this call's
            // polling, so the sample spans the whole round trip.
            ReadMessages(link.client, 1, &link.panel);
            times.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    ReportP50(state, times);
}
BENCHMARK(BM_PanelRequestAndAnswer)->Unit(benchmark::kMillisecond);

void BM_LoopbackEcho(benchmark::State& state)
{
    SPlainPair pair;
    const std::string answer = std::string("({\"messageID\":16,\"isWindows\":false})") + '\0';
    char buffer[4096];
    std::vector<double> times;
    for (auto _ : state)
    {
        times.clear();
        for (int i = 0; i < kPairs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            ::send(pair.client, kRequest.data(), kRequest.size(), MSG_NOSIGNAL);
            benchmark::DoNotOptimize(::recv(pair.server, buffer, sizeof(buffer), 0));
            ::send(pair.server, answer.data(), answer.size(), MSG_NOSIGNAL);
            ReadMessages(pair.client, 1, nullptr);
            times.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    ReportP50(state, times);
}
BENCHMARK(BM_LoopbackEcho)->Unit(benchmark::kMillisecond);

// The caller owns the returned dictionary and must release it. Keys are the numbers 1 to 200, each
// with an entry holding its image under "pngBytes".
CFDictionaryRef NewImages()
{
    CFMutableDictionaryRef images =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const std::string png(kImageBytes, '\x89');
    for (int32_t id = 1; id <= kImages; ++id)
    {
        CFMutableDictionaryRef entry =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFDataRef data =
            CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(png.data()), static_cast<CFIndex>(png.size()));
        CFDictionarySetValue(entry, CFSTR("pngBytes"), data);
        CFNumberRef key = CFNumberCreate(nullptr, kCFNumberSInt32Type, &id);
        CFDictionarySetValue(images, key, entry);
        // The dictionaries retained what was put into them, so dropping the local references
        // leaves images as the sole owner.
        CFRelease(key);
        CFRelease(data);
        CFRelease(entry);
    }
    return images;
}

void BM_PanelFontImages(benchmark::State& state)
{
    SConnectedPanel link;
    // Built before the loop so that making 200 images is not timed.
    CFDictionaryRef images = NewImages();
    for (auto _ : state)
    {
        link.panel.SendFontImages(images);
        // Waits for one NUL per image; polling goes on meanwhile, so output the panel still holds
        // can leave as the client makes room.
        ReadMessages(link.client, kImages, &link.panel);
    }
    CFRelease(images);
}
BENCHMARK(BM_PanelFontImages)->Unit(benchmark::kMillisecond);

void BM_RawImageSends(benchmark::State& state)
{
    SPlainPair pair;
    // The same bytes a panel message carries: Base64 is 4/3 of the image.
    const std::string message = std::string(kImageBytes * 4 / 3 + 48, 'A') + '\0';
    char buffer[65536];
    for (auto _ : state)
    {
        int received = 0;
        for (int i = 0; i < kImages; ++i)
        {
            // A message is 20480 * 4 / 3 + 48 = 27,354 characters and a NUL, so 200 of them come
            // to about 5.5 MB. That can exceed the socket buffers, and a blocking send would then
            // hang, as the reader is this same thread; hence each turn sends what fits and drains
            // the client.
            size_t sent = 0;
            while (sent < message.size())
            {
                const ssize_t n =
                    ::send(pair.server, message.data() + sent, message.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                // A partial send resumes at the new offset; a full buffer gives -1 and leaves the
                // offset for the next turn.
                if (n > 0)
                    sent += static_cast<size_t>(n);
                const ssize_t r = ::recv(pair.client, buffer, sizeof(buffer), MSG_DONTWAIT);
                for (ssize_t k = 0; k < r; ++k)
                    received += buffer[k] == '\0' ? 1 : 0;
            }
        }
        // Everything has been handed to the kernel by now, so a blocking read is enough to collect
        // the rest.
        while (received < kImages)
        {
            const ssize_t r = ::recv(pair.client, buffer, sizeof(buffer), 0);
            for (ssize_t k = 0; k < r; ++k)
                received += buffer[k] == '\0' ? 1 : 0;
        }
    }
}
BENCHMARK(BM_RawImageSends)->Unit(benchmark::kMillisecond);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Created on the first call and never deleted, so the pointer stays valid through static
    // destruction.
    static HostAppInterface* const sHost = new QuietHost();
    return sHost;
}
