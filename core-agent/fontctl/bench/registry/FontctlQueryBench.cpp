// queryForFontData run in this process, as fontctl runs it, over the
// synthetic 100,000-face library, its result set written to /dev/null;
// beside it the same SELECT through sqlite3_exec on a plain connection to
// the same file. Goal: under 2 s, within 2x of the anchor. The paired
// benchmark runs the two in turn and prints their ratio.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GFontQuery.h"
#include "GLibXML.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GQuilloCommandRegistration.h"
#include "GQuilloCommands.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
struct SLibrary
{
    boost::shared_ptr<GSqliteDatabase> db;
    sqlite3* raw = nullptr;
};

// The library in this program's sandbox, cached as the thread's connection
// as fontctl's start-up registers the vault's, and a plain connection to it.
SLibrary& Library()
{
    static SLibrary library = [] {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        std::string vault;
        GOrchidraConfig::GetVaultDirectory(vault);
        std::filesystem::create_directories(vault);
        SLibrary lib;
        const std::string path = FmTestMakeTempFolder("bench") + "/fonts.db";
        lib.db.reset(new GSqliteDatabase(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef())));
        lib.db->Open(GFileSystemSpec(path), true);
        GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(lib.db);
        sqlite3_open_v2(path.c_str(), &lib.raw, SQLITE_OPEN_READWRITE, nullptr);
        if (!fm_bench::FillLibrary(lib.raw))
            lib.raw = nullptr;
        return lib;
    }();
    return library;
}

// Every face, with the columns a font list shows, sorted by display name.
const char* const kQuery =
    "<font-query><column-specs>"
    "<column-spec id=\"FontFace__id\" sort-option=\"NoSorting\"/>"
    "<column-spec id=\"FontFace__postscript_name\" sort-option=\"NoSorting\"/>"
    "<column-spec id=\"FontFace__display_name\" sort-option=\"Ascending\"/>"
    "<column-spec id=\"FontFace__type\" sort-option=\"NoSorting\"/>"
    "<column-spec id=\"FontFoundry__value\" sort-option=\"NoSorting\"/>"
    "<column-spec id=\"FontActivation__status\" sort-option=\"NoSorting\"/>"
    "</column-specs></font-query>";

void BM_QueryForFontData100k(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    RegisterQuilloCommands();
    std::ofstream devNull("/dev/null");
    GQuilloCommandInterpreter interpreter;
    for (auto _ : state)
    {
        interpreter.InterpretCommands({"-queryForFontData", std::string("xml=") + kQuery}, devNull);
        if (interpreter.GetLastLineOutcome() != GCLICommandInterpreter::kLineSucceeded)
            state.SkipWithError("queryForFontData failed");
    }
}
BENCHMARK(BM_QueryForFontData100k)->Unit(benchmark::kMillisecond)->UseRealTime();

int CountRow(void* rows, int columns, char** values, char**)
{
    for (int c = 0; c < columns; ++c)
        benchmark::DoNotOptimize(values[c]);
    ++*static_cast<size_t*>(rows);
    return 0;
}

// The statement the query writes, as a plain connection can run it; empty
// when it cannot be written.
std::string AnchorSql()
{
    GLibXMLDoc doc;
    GLibXMLNode root;
    GFontQuery query;
    std::string sql;
    if (GLibXML::ParseString(kQuery, doc) != 0 || doc.GetRootElement(root) != 0 || query.SetFromXMLNode(root) != 0 ||
        query.GetSqlString(sql, true) != 0)
        return std::string();
    // Only our connections register StringNoCase.
    for (size_t at = sql.find("StringNoCase"); at != std::string::npos; at = sql.find("StringNoCase"))
        sql.replace(at, 12, "NOCASE");
    return sql;
}

void BM_QueryForFontData100k_AnchorSqliteExec(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    const std::string sql = AnchorSql();
    if (sql.empty())
        return state.SkipWithError("the query cannot be written");
    size_t rows = 0;
    for (auto _ : state)
    {
        rows = 0;
        if (sqlite3_exec(Library().raw, sql.c_str(), &CountRow, &rows, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(Library().raw));
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_QueryForFontData100k_AnchorSqliteExec)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn within each iteration, so that they see the same moments of
// the machine; the ratio is of the medians.
void BM_QueryForFontData100kAgainstSqliteExec(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    const std::string sql = AnchorSql();
    if (sql.empty())
        return state.SkipWithError("the query cannot be written");
    RegisterQuilloCommands();
    std::ofstream devNull("/dev/null");
    GQuilloCommandInterpreter interpreter;
    const std::vector<std::string> line = {"-queryForFontData", std::string("xml=") + kQuery};
    typedef std::chrono::steady_clock TClock;
    std::vector<double> queryMS, anchorMS;
    for (auto _ : state)
    {
        TClock::time_point t0 = TClock::now();
        interpreter.InterpretCommands(line, devNull);
        queryMS.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
        if (interpreter.GetLastLineOutcome() != GCLICommandInterpreter::kLineSucceeded)
            return state.SkipWithError("queryForFontData failed");
        size_t rows = 0;
        t0 = TClock::now();
        if (sqlite3_exec(Library().raw, sql.c_str(), &CountRow, &rows, nullptr) != SQLITE_OK)
            return state.SkipWithError(sqlite3_errmsg(Library().raw));
        anchorMS.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
    }
    const double query = FmBenchPercentile(queryMS, 50);
    const double anchor = FmBenchPercentile(anchorMS, 50);
    state.counters["query_ms"] = query;
    state.counters["sqlite3_exec_ms"] = anchor;
    state.counters["ratio"] = anchor > 0 ? query / anchor : 0;
}
BENCHMARK(BM_QueryForFontData100kAgainstSqliteExec)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
} // namespace
