// The similar-font search through the agent controller on an index of
// 10,000 faces (the synthetic library of GFontLibraryFixture.h, its library
// 1 cut to its first 10,000 faces), results made into list items, against
// its anchor in the same program: the data facade's FindKinseekerResults
// called directly with the same query. Both start from an empty cache each
// time, so each reads and scores the whole index. Goal: within 1.2x. The
// index is GKinseekerIndexFixture.h's synthetic one.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>


#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GKinseekerIndexFixture.h"
#include "GKinseekerQuery.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
// One lazily built bench sets up the SDK, a filled database, a search index and the agent
// controller. The measured loop then searches twice a round, first through the controller and then
// straight on the data facade. SetUp gives both queries the same filters and an emptied cache
// before each clock starts. The two sets of timings are kept apart, and their medians become the
// counters and the printed ratio. The setup steps depend on their order, since plain SQLite fills
// the database between two initializations of the SDK.
const int kFaces = 10000;

struct SBench
{
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<CoreAgentController> controller;
    size_t results = 0;
};

// Built on the first call and kept for the whole run. Every early return leaves controller null,
// which is the one sign of failure the benchmark tests.
SBench& Bench()
{
    static SBench bench = []
    {
        SBench b;
        FmTestSandboxInstall();
        const auto initialize = []
        {
            return GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                            GOrchidraSdk::kSDKHostType_Generic, 0);
        };
        if (initialize() != 0)
            return b;
        GFileSystemSpec vault;
        GOrchidraFacade::GetFontVaultPath(vault);
        std::filesystem::create_directories(vault.GetFullPath() + "/Kinseeker");
        vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        // The first initialize has to come before the fill, as SQLITE_OPEN_READWRITE without the
        // create flag does not make a missing file. The SDK lets go of the database here, and the
        // second initialize takes it up again once it is filled.
        GOrchidraSdk::ReleaseDatabase();
        sqlite3* raw = nullptr;
        const bool filled =
            sqlite3_open_v2(vault.GetFullPath().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            fm_bench::FillLibrary(raw) &&
            fm_bench::Step(raw, "DELETE FROM FontFaceWorkgroup WHERE FontFace_id > " + std::to_string(kFaces));
        // Also reached when the open or a fill step failed: SQLite can hand back a handle even
        // from a failed open, and closing a null one does nothing.
        sqlite3_close(raw);
        if (!filled || initialize() != 0 || !WriteSyntheticKinseekerIndex(kFaces))
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        b.controller = CoreAgentController::create();
        return b;
    }();
    return bench;
}

void SetUp(GKinseekerQuery& query)
{
    query.ClearCachedResults();
    query.SetSearchFontID(1);
    query.SetSearchWorkgroupID(1);
    query.SetMinRelevancyPercent(0);
    query.SetShouldMatchStyle(false);
    query.SetShouldMatchClassification(false);
    query.SetCodepointString(kKinseekerFixtureText);
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bridge's search and the direct call, alternating.
void BM_BridgeSearchAgainstDirectCall(benchmark::State& state)
{
    SBench& bench = Bench();
    if (!bench.controller)
    {
        state.SkipWithError("the index could not be made");
        return;
    }
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = bench.controller->facadeWrapper();
    GKinseekerQuery* bridgeQuery = bench.controller->kinseekerQuery();
    GKinseekerQuery directQuery;
    std::vector<double> bridge, direct;
    size_t items = 0;
    size_t found = 0;
    for (auto _ : state)
    {
        SetUp(*bridgeQuery);
        auto start = std::chrono::steady_clock::now();
        const auto fonts = bench.controller->findKinseekerResults(bridgeQuery);
        bridge.push_back(Seconds(start));
        if (!fonts)
        {
            state.SkipWithError("the bridge's search failed");
            return;
        }
        items = fonts->size();

        SetUp(directQuery);
        // Made anew each round and before the clock starts, so found counts the results of one
        // search alone.
        std::multimap<double, TUInt32> results;
        start = std::chrono::steady_clock::now();
        if (wrapper->data->FindKinseekerResults(directQuery, results) != 0)
        {
            state.SkipWithError("the direct search failed");
            return;
        }
        direct.push_back(Seconds(start));
        found = results.size();
        // Only the bridge's time becomes the benchmark's own figure; the direct call shows in the
        // counters and the printed line.
        state.SetIterationTime(bridge.back());
    }
    std::sort(bridge.begin(), bridge.end());
    std::sort(direct.begin(), direct.end());
    // With nine rounds the index is 9 / 2 = 4, the fifth of the sorted times, so one slow round
    // does not move the figure.
    const double b = bridge[bridge.size() / 2];
    const double d = direct[direct.size() / 2];
    state.counters["bridge_ms"] = b * 1000;
    state.counters["direct_ms"] = d * 1000;
    state.counters["ratio"] = d > 0 ? b / d : 0;
    state.counters["items"] = static_cast<double>(items);
    std::printf("%d faces: bridge %.1f ms (%zu items), direct FindKinseekerResults %.1f ms (%zu results): ratio %.2f\n",
                kFaces, b * 1000, items, d * 1000, found, d > 0 ? b / d : 0);
}
BENCHMARK(BM_BridgeSearchAgainstDirectCall)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
