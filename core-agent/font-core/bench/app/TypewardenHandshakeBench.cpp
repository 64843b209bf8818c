// "handshake" through the SDK's agent link against the real agent (the
// Typewarden program, started in a sandboxed home), side by side with the
// same round trip against the link's fake agent in this process (goals: p50
// under 500 us and within 3x of the fake; 8 clients together at least 5,000
// handshakes a second). The real agent runs every request as a task:
// intake, scheduling, a task thread, the handler and the reply through its
// sender cache; the fake answers on one worker thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "GAgentIF.h"
#include "GFakeAgent.h"
#include "GKVControlMessages.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"

namespace
{
typedef std::chrono::steady_clock TClock;
const char* const kFakeAgentStem = "bench.fake.agent";

double Percentile(std::vector<double> values, size_t percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// The real agent and the fake one, started once for the whole program.
struct SAgents
{
    FcAgentProcess real;
    GFakeAgent fake{GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(kFakeAgentStem)};
    bool ready = false;

    SAgents()
    {
        FmTestSandboxInstall();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        ready = real.StartService() && fake.Start() == 0;
    }
    // Before the process exits: the links need the process's statics.
    void Stop()
    {
        std::unique_ptr<GAgentIF> link = NewLink(GOrchidraConfig::GetAgentIPCReceiverBaseName());
        GKVMessage reply;
        if (link)
            (void)link->ShutdownAgent(false, reply, 20000);
        (void)real.WaitForExit();
        fake.Stop();
    }
    static std::unique_ptr<GAgentIF> NewLink(const std::string& agentStem)
    {
        auto link = std::make_unique<GAgentIF>();
        if (link->Initialize(GOrchidraConfig::GetClientIPCIdentifier(), agentStem, 15000) != 0)
            return nullptr;
        return link;
    }
};

SAgents* gAgents = nullptr;

SAgents& Agents()
{
    if (gAgents == nullptr)
        gAgents = new SAgents();
    return *gAgents;
}

bool Handshake(GAgentIF& link, std::vector<double>* latencies)
{
    GKVMessage_Handshake request;
    GKVMessage reply;
    const TClock::time_point t0 = TClock::now();
    if (link.SendMessage(request, reply, 5000) != 0 || reply.GetMessageAction() != "success.ok")
        return false;
    if (latencies != nullptr)
        latencies->push_back(std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
    return true;
}

// One client, the two agents taking turns, so both see the same moments of
// the machine's load.
void BM_HandshakeRealAgentAgainstFake(benchmark::State& state)
{
    SAgents& agents = Agents();
    std::unique_ptr<GAgentIF> real = SAgents::NewLink(GOrchidraConfig::GetAgentIPCReceiverBaseName());
    std::unique_ptr<GAgentIF> fake = SAgents::NewLink(kFakeAgentStem);
    if (!agents.ready || !real || !fake || !Handshake(*real, nullptr) || !Handshake(*fake, nullptr))
    {
        state.SkipWithError("agents not answering");
        return;
    }
    std::vector<double> realUS, fakeUS;
    for (auto _ : state)
    {
        if (!Handshake(*real, &realUS) || !Handshake(*fake, &fakeUS))
        {
            state.SkipWithError("handshake failed");
            break;
        }
    }
    state.counters["real_p50_us"] = Percentile(realUS, 50);
    state.counters["real_p99_us"] = Percentile(realUS, 99);
    state.counters["fake_p50_us"] = Percentile(fakeUS, 50);
    state.counters["fake_p99_us"] = Percentile(fakeUS, 99);
    if (Percentile(fakeUS, 50) > 0)
        state.counters["ratio_p50"] = Percentile(realUS, 50) / Percentile(fakeUS, 50);
}
BENCHMARK(BM_HandshakeRealAgentAgainstFake)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// Several clients at once, each with its own link: handshakes per second
// over all of them.
template <bool kReal>
void HandshakesFromManyClients(benchmark::State& state)
{
    SAgents& agents = Agents();
    std::unique_ptr<GAgentIF> link =
        SAgents::NewLink(kReal ? GOrchidraConfig::GetAgentIPCReceiverBaseName() : std::string(kFakeAgentStem));
    if (!agents.ready || !link || !Handshake(*link, nullptr))
    {
        state.SkipWithError("agent not answering");
        return;
    }
    for (auto _ : state)
    {
        if (!Handshake(*link, nullptr))
        {
            state.SkipWithError("handshake failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_HandshakeRealAgentManyClients(benchmark::State& state)
{
    HandshakesFromManyClients<true>(state);
}
void BM_HandshakeFakeAgentManyClients(benchmark::State& state)
{
    HandshakesFromManyClients<false>(state);
}
BENCHMARK(BM_HandshakeRealAgentManyClients)->Threads(8)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandshakeFakeAgentManyClients)->Threads(8)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}  // namespace

// The agents end before the program does.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (gAgents != nullptr)
        gAgents->Stop();
    benchmark::Shutdown();
    return 0;
}
