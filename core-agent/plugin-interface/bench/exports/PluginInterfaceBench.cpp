// The plug-in interface's two hot reads on a library of 100,000 faces
// (GFontLibraryFixture.h) with 20 libraries, each beside its anchor in the
// same program:
// - GetSmartListFonts of the vault smart list (every face, six columns,
//   sorted by display name, into CoreFoundation dictionaries) against the
//   data facade's run of the same smart-list query into a result set;
// - GetFontsByPostscriptName over library 0 (every library the user may
//   activate from) against an indexed SELECT of the name on plain sqlite3.
// Goals: the smart list under 1.5 s and within 3 times its anchor; the
// lookup's median under 5 ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "CorvantaPluginInterface.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GSqliteResultset.h"

namespace
{
const std::string& DatabasePath()
{
    static const std::string path = [] {
        FmTestSandboxInstall();
        auto initialize = [] {
            return GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                            GOrchidraSdk::kSDKHostType_Generic, 0);
        };
        if (initialize() != 0)
            return std::string();
        GFileSystemSpec vault;
        GOrchidraFacade::GetFontVaultPath(vault);
        vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        GOrchidraSdk::ReleaseDatabase();
        sqlite3* raw = nullptr;
        const std::string file = vault.GetFullPath();
        bool ok = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  fm_bench::FillLibrary(raw);
        // Eighteen more libraries: the lookup over library 0 asks each for
        // its activation permission.
        for (int id = 3; ok && id <= 20; ++id)
            ok = fm_bench::Step(raw, "INSERT INTO FontWorkgroup (id, name, type) VALUES (" + std::to_string(id) +
                                         ", 'Library " + std::to_string(id) + "', '3');");
        sqlite3_close(raw);
        return ok && initialize() == 0 ? file : std::string();
    }();
    return path;
}

void BM_GetSmartListFonts(benchmark::State& state)
{
    if (DatabasePath().empty())
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    CorvantaPluginFacadeRef facade = GetPluginFacadeInstance();
    long fonts = 0;
    for (auto _ : state)
    {
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (GetSmartListFonts(facade, 0xFFFFFFFF, array) != 0)
            state.SkipWithError("GetSmartListFonts failed");
        fonts = CFArrayGetCount(array);
        CFRelease(array);
    }
    state.counters["fonts"] = static_cast<double>(fonts);
}

void BM_SmartListQueryOnTheSqliteLayer(benchmark::State& state)
{
    if (DatabasePath().empty())
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    boost::shared_ptr<GOrchidraFacade> facade;
    GOrchidraFacade::CreateInstance(facade);
    boost::shared_ptr<GOrchidraDataFacade> data;
    facade->GetDataFacade(data);
    std::vector<GSqliteQuery::SDataColumnSpec> specs(6);
    const std::string columns[] = {GOrchidraColumnID::GetDisplayNameColumnName(),
                                   GOrchidraColumnID::GetFontFaceIdColumnName(),
                                   GOrchidraColumnID::GetPostscriptNameColumnName(),
                                   GOrchidraColumnID::GetActivationStateColumnName(),
                                   GOrchidraColumnID::GetFontLocationColumnName(),
                                   GOrchidraColumnID::GetIsFontLocalColumnName()};
    for (size_t i = 0; i < specs.size(); ++i)
        specs[i].strColumnId = columns[i];
    specs[0].eSort = GSqliteQuery::eAscending;
    long rows = 0;
    for (auto _ : state)
    {
        GSqliteResultset results;
        if (data->QueryForSmartListFonts(0xFFFFFFFFu, specs, results) != 0)
            state.SkipWithError("the query failed");
        rows = results.GetRowCount();
    }
    state.counters["fonts"] = static_cast<double>(rows);
    GOrchidraFacade::DeleteInstance(facade);
}

// Library 0 (state.range(0) == 0) or the first library alone: the
// difference is the listing of the libraries the user may activate from.
void BM_GetFontsByPostscriptName(benchmark::State& state)
{
    if (DatabasePath().empty())
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    CorvantaPluginFacadeRef facade = GetPluginFacadeInstance();
    const uint32_t all[1] = {static_cast<uint32_t>(state.range(0))};
    int i = 0;
    for (auto _ : state)
    {
        const std::string name = "Face-" + std::to_string(i++ % 90000 + 1);
        uint32_t ids[4];
        uint32_t count = 0;
        if (GetFontsByPostscriptName(facade, name.c_str(), all, 1, ids, 4, &count) != 0 || count == 0)
            state.SkipWithError("the lookup failed");
    }
}

void BM_IndexedSelectOfThePostscriptName(benchmark::State& state)
{
    if (DatabasePath().empty())
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    sqlite3* raw = nullptr;
    sqlite3_open_v2(DatabasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT id FROM FontFace WHERE postscript_name = ?1;", -1, &stmt, nullptr);
    int i = 0;
    for (auto _ : state)
    {
        const std::string name = "Face-" + std::to_string(i++ % 90000 + 1);
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        int found = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++found;
        sqlite3_reset(stmt);
        if (found == 0)
            state.SkipWithError("no row");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

BENCHMARK(BM_GetSmartListFonts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmartListQueryOnTheSqliteLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GetFontsByPostscriptName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedSelectOfThePostscriptName)->Unit(benchmark::kMicrosecond);
}  // namespace
