// The export's walk of a library item over the 100,000-face fixture
// (GFontLibraryFixture.h): the font, set and smart-set id lists the export
// command builds from one library item (a font query through the data
// facade, its id column read into a vector), against the same statement
// run by a plain sqlite3 connection and its ids read into a vector. The
// project path's figure carries its ratio to the anchor's last run
// ("ratio"); the goal is within 1.5x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GSdkLibraryFixture.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "LibraryProxies.h"

namespace
{
double sAnchorSeconds = 0;

struct SBench
{
    sqlite3* raw = nullptr;
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<CoreAgentController> controller;
};

SBench& Bench()
{
    static SBench bench = []
    {
        SBench b;
        if (!fm_bench::StartSdkOnFilledLibrary(b.raw))
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        b.controller = CoreAgentController::create();
        return b;
    }();
    return bench;
}

bool Ready(benchmark::State& state)
{
    if (Bench().raw == nullptr || !Bench().controller)
    {
        state.SkipWithError("the library could not be made");
        return false;
    }
    return true;
}

// The statement of the export's library query.
std::string LibrarySql()
{
    GFontQuery query;
    (void)query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    (void)query.FilterByFontsInWorkgroups({1});
    std::string sql;
    (void)query.GetSqlString(sql);
    return sql;
}

void BM_PlainSelectOfTheLibrarysIds_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string sql = LibrarySql();
    double seconds = 0;
    size_t count = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(Bench().raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        {
            state.SkipWithError(sqlite3_errmsg(Bench().raw));
            return;
        }
        std::vector<TUInt32> ids;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids.push_back(static_cast<TUInt32>(sqlite3_column_int64(stmt, 0)));
        sqlite3_finalize(stmt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        count = ids.size();
    }
    if (state.iterations() > 0)
        sAnchorSeconds = seconds / state.iterations();
    state.counters["faces"] = static_cast<double>(count);
}

void BM_ExportWalkOfALibraryItem(benchmark::State& state)
{
    if (!Ready(state))
        return;
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(1);
    const ExportFontOperation::TThings things = {std::static_pointer_cast<GItem>(library)};
    double seconds = 0;
    size_t count = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<TUInt32> fontIDs;
        std::vector<TUInt32> setIDs;
        std::vector<TUInt32> smartSetIDs;
        if (Bench().controller->exportIDsOfThings(things, fontIDs, setIDs, smartSetIDs) != 0)
        {
            state.SkipWithError("the library read failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        count = fontIDs.size();
    }
    state.counters["faces"] = static_cast<double>(count);
    if (sAnchorSeconds > 0 && state.iterations() > 0)
        state.counters["ratio"] = (seconds / state.iterations()) / sAnchorSeconds;
}
}  // namespace

// The anchor first, so the project path can state its ratio.
BENCHMARK(BM_PlainSelectOfTheLibrarysIds_Anchor)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_ExportWalkOfALibraryItem)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
