// A small synchronous request through the agent link (GAgentIF::SendMessage
// against the fake agent), side by side with the bare round trip of the same
// bytes through basekit's IPC client and an echoing receiver (goals: link
// p50 under 200 us and within 2x of the bare round trip). All ends run in
// this process, each with its own receiver, as separate processes would
// talk. The round trips take turns within each iteration, so that both see
// the same load of the machine and their ratio comes from the same moments.
//
// Two fake agents: one answers on the connection's reader thread, as the
// echoing receiver does (the link's own cost); the other on a worker thread,
// as the real agent hands every message to a task thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FmTestSandbox.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GFakeAgent.h"
#include "GIPCClient.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GKVReplyMessage.h"
#include "GLogger.h"

namespace
{
typedef std::chrono::steady_clock TClock;

// The request every round trip carries: what a facade sends for a small query.
GKVMessage SmallRequest()
{
    GKVMessage request;
    request.SetMessageAction("echo");
    request.SetMessageDataValue("fontFaceID", GValue(12u));
    request.SetMessageDataValue("hint", GValue(3u));
    return request;
}

double Percentile(std::vector<double> values, size_t percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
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

// The bare round trip: basekit's client and an echoing receiver.
class GBareEcho
{
public:
    GBareEcho()
        : mEcho(kClientName), mService(kServiceName, &mEcho), mClient(kClientName, kServiceName)
    {
        if (mService.Create() != 0)
            return;
        mLoop = std::thread([this] { (void)mService.OSWaitForData(); });
        (void)mService.BlockUntilWaitingForData(5000);
        // The bytes of a link request, as the link writes them.
        GKVMessage request = SmallRequest();
        request.SetMessageID("0D3B8F9E-7C47-4D8B-9A57-3D8C2E1F4A60");
        request.SetMessageSender("TWClient.1000.12345.140000000000000.0");
        std::ostringstream xml;
        request.WriteToXMLStream(xml, "", true, 0);
        mPayload = xml.str();
        mReady = RoundTrip();
    }
    ~GBareEcho()
    {
        (void)mService.OSStopWaitingForData();
        if (mLoop.joinable())
            mLoop.join();
    }
    bool IsReady() const { return mReady; }
    bool RoundTrip()
    {
        return mClient.SendRequestSync(mPayload.data(), static_cast<TUInt32>(mPayload.size()), 5000, mReply) == 0;
    }

private:
    static constexpr const char* kServiceName = "bench.link.bare.service";
    static constexpr const char* kClientName = "bench.link.bare.client";

    GEchoHandler mEcho;
    GIPCReceiver mService;
    GIPCClient mClient;
    std::thread mLoop;
    std::string mPayload;
    std::vector<char> mReply;
    bool mReady = false;
};

// A link and the fake agent it talks to.
class GLinkEcho
{
public:
    GLinkEcho(const std::string& agentName, bool answerOnReaderThread) : mAgent(agentName)
    {
        mAgent.SetAnswerOnReaderThread(answerOnReaderThread);
        mAgent.SetHandler("echo", [](GFakeAgent& agent, const GKVMessage& request) {
            (void)agent.SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
        });
        // The agent name is "<stem>.<uid>": the stem alone tells the two apart.
        const std::string stem = agentName.substr(0, agentName.rfind('.'));
        mReady = mAgent.Start() == 0 && mLink.Initialize("TWClient", stem, 15000) == 0 && RoundTrip();
    }
    ~GLinkEcho() { mAgent.Stop(); }
    bool IsReady() const { return mReady; }
    bool RoundTrip()
    {
        GKVMessage request = SmallRequest();
        return mLink.SendMessage(request, mReply, 5000) == 0;
    }

private:
    GFakeAgent mAgent;
    GAgentIF mLink;
    GKVMessage mReply;
    bool mReady = false;
};

template <typename TEcho>
bool Timed(TEcho& echo, std::vector<double>& latencies)
{
    const TClock::time_point t0 = TClock::now();
    if (!echo.RoundTrip())
        return false;
    latencies.push_back(std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
    return true;
}

void Setup()
{
    FmTestSandboxInstall();
    GLogger::GetSharedInstance().ResetAllLoggingLevels();
}

std::string AgentName(const std::string& stem)
{
    return GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(stem);
}

void BM_LinkAgainstBareIPC(benchmark::State& state)
{
    Setup();
    std::unique_ptr<GBareEcho> bare(new GBareEcho());
    std::unique_ptr<GLinkEcho> link(new GLinkEcho(AgentName("bench.agent.reader"), true));
    std::unique_ptr<GLinkEcho> linkWorker(new GLinkEcho(AgentName("bench.agent.worker"), false));
    if (!bare->IsReady() || !link->IsReady() || !linkWorker->IsReady())
    {
        state.SkipWithError("round trips not working");
        return;
    }
    std::vector<double> bareUS, linkUS, workerUS;
    for (auto _ : state)
    {
        if (!Timed(*bare, bareUS) || !Timed(*link, linkUS) || !Timed(*linkWorker, workerUS))
        {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    const double bareP50 = Percentile(bareUS, 50);
    state.counters["bare_p50_us"] = bareP50;
    state.counters["bare_p99_us"] = Percentile(bareUS, 99);
    state.counters["link_p50_us"] = Percentile(linkUS, 50);
    state.counters["link_p99_us"] = Percentile(linkUS, 99);
    state.counters["link_worker_p50_us"] = Percentile(workerUS, 50);
    state.counters["link_worker_p99_us"] = Percentile(workerUS, 99);
    if (bareP50 > 0)
    {
        state.counters["ratio_p50"] = Percentile(linkUS, 50) / bareP50;
        state.counters["ratio_worker_p50"] = Percentile(workerUS, 50) / bareP50;
    }
}
BENCHMARK(BM_LinkAgainstBareIPC)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Each kind alone, back to back: the threads stay warm, as in a burst of
// requests.
template <typename TEcho>
void RunAlone(benchmark::State& state, TEcho& echo)
{
    if (!echo.IsReady())
    {
        state.SkipWithError("round trip not working");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state)
    {
        if (!Timed(echo, latencies))
        {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.counters["p50_us"] = Percentile(latencies, 50);
    state.counters["p99_us"] = Percentile(latencies, 99);
}

void BM_BareIPCAlone(benchmark::State& state)
{
    Setup();
    GBareEcho bare;
    RunAlone(state, bare);
}
BENCHMARK(BM_BareIPCAlone)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_LinkAlone(benchmark::State& state)
{
    Setup();
    GLinkEcho link(AgentName("bench.agent.reader"), true);
    RunAlone(state, link);
}
BENCHMARK(BM_LinkAlone)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_LinkAgentWorkerAlone(benchmark::State& state)
{
    Setup();
    GLinkEcho link(AgentName("bench.agent.worker"), false);
    RunAlone(state, link);
}
BENCHMARK(BM_LinkAgentWorkerAlone)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
