// Local IPC over loopback: 10,000 small request/reply round trips through
// GIPCClient and an echoing service (goals: p50 under 100 us, all 10,000
// under 2 s), and one 10 MB message sent and acknowledged (goal: under
// 200 ms). Service and client run in this process, each with its own
// receiver, exactly as two processes would talk.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FmTestSandbox.h"
#include "GIPCClient.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogger.h"

namespace
{

typedef std::chrono::steady_clock TClock;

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

void BM_IPCSmallRequestReply(benchmark::State& state)
{
    Setup();
    const std::string serviceName = "bench.service.small";
    const std::string clientName = "bench.client.small";
    GEchoHandler echo(clientName);
    GServingReceiver service(serviceName, &echo);
    GIPCClient client(clientName, serviceName);
    const std::string request(64, 'r');
    std::vector<char> reply;
    if (client.SendRequestSync(request.data(), static_cast<TUInt32>(request.size()), 5000, reply) != 0) {
        state.SkipWithError("service not reachable");
        return;
    }

    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(state.max_iterations));
    const TClock::time_point start = TClock::now();
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (client.SendRequestSync(request.data(), static_cast<TUInt32>(request.size()), 5000, reply) != 0) {
            state.SkipWithError("round trip failed");
            break;
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
    }
    const double totalMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_us"] = latencies.back();
    state.counters["total_ms"] = totalMs;
}
BENCHMARK(BM_IPCSmallRequestReply)->Iterations(10000)->Unit(benchmark::kMicrosecond);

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
    const std::string payload(64, 'a');
    std::vector<double> latencies;
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (sender.SendData(payload) != 0) {
            state.SkipWithError("send failed");
            break;
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
    }
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
}
BENCHMARK(BM_IPCSmallSendAck)->Iterations(10000)->Unit(benchmark::kMicrosecond);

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
    const std::string payload(10 * 1024 * 1024, 'L');
    double worstMs = 0;
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        if (sender.SendData(payload) != 0) {
            state.SkipWithError("send failed");
            break;
        }
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
    }
    state.counters["worst_ms"] = worstMs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_IPCTenMegabyteMessage)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
