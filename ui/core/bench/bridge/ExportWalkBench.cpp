// The export's walk of a library item over the 100,000-face fixture
// (GFontLibraryFixture.h): the font, set and smart-set id lists the export
// command builds from one library item (a font query through the data
// facade, its id column read into a vector), against the same statement
// run by a plain sqlite3 connection and its ids read into a vector, in
// alternating pairs; "ratio" is the median of the per-pair ratios, the goal
// within 1.5x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

#include "CoreAgentController.h"
#include "FmBenchSupport.h"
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

// The anchor: the statement on the plain connection, its ids read.
bool PlainSelect(const std::string& sql, std::vector<TUInt32>& ids)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Bench().raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.push_back(static_cast<TUInt32>(sqlite3_column_int64(stmt, 0)));
    return sqlite3_finalize(stmt) == SQLITE_OK;
}

// Pairs of one walk and one plain SELECT (FmBenchRunPair); the figure is
// the median of the per-pair ratios.
void BM_ExportWalkAgainstPlainSelect(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string sql = LibrarySql();
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(1);
    const ExportFontOperation::TThings things = {std::static_pointer_cast<GItem>(library)};
    std::vector<double> walkMs, anchorMs, ratios;
    size_t faces = 0, anchorFaces = 0;
    int pair = 0;
    for (auto _ : state)
    {
        double walk = 0, anchor = 0;
        const auto walkRun = [&]
        {
            const auto start = std::chrono::steady_clock::now();
            std::vector<TUInt32> fontIDs;
            std::vector<TUInt32> setIDs;
            std::vector<TUInt32> smartSetIDs;
            if (Bench().controller->exportIDsOfThings(things, fontIDs, setIDs, smartSetIDs) != 0)
            {
                state.SkipWithError("the library read failed");
                return false;
            }
            walk = FmBenchMsSince(start);
            faces = fontIDs.size();
            return true;
        };
        const auto anchorRun = [&]
        {
            const auto start = std::chrono::steady_clock::now();
            std::vector<TUInt32> ids;
            if (!PlainSelect(sql, ids))
            {
                state.SkipWithError(sqlite3_errmsg(Bench().raw));
                return false;
            }
            anchor = FmBenchMsSince(start);
            anchorFaces = ids.size();
            return true;
        };
        if (!FmBenchRunPair(pair, walkRun, anchorRun))
            return;
        ++pair;
        walkMs.push_back(walk);
        anchorMs.push_back(anchor);
        ratios.push_back(walk / anchor);
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["anchor_faces"] = static_cast<double>(anchorFaces);
    state.counters["walk_ms"] = FmBenchPercentile(walkMs, 50);
    state.counters["anchor_ms"] = FmBenchPercentile(anchorMs, 50);
    state.counters["ratio"] = FmBenchPercentile(ratios, 50);
    state.counters["ratio_max"] = FmBenchPercentile(ratios, 100);
}
}  // namespace

BENCHMARK(BM_ExportWalkAgainstPlainSelect)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
