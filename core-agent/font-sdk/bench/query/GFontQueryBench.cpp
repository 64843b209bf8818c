// Font queries on the synthetic library of 100,000 faces of
// GFontLibraryFixture.h:
//
// - BM_LibraryPage: one page of 100 faces of library 1 at offset 50,000,
//   sorted by display name, with the columns a font list shows;
// - BM_QuickSearchAllFields: quick search of one text over all nine fields;
// - BM_DuplicateFonts: the faces of the default duplicate-fonts smart set;
// - BM_ConflictSearch10k: the conflict groups of 10,000 face ids (with the
//   10,000 duplicates' partners among them).
//
// Each has an anchor in the same program, on a plain sqlite3 connection to
// the same file: the statement that the query writes (COLLATE StringNoCase,
// which only our connections register, read as NOCASE) stepped to its end
// with every column read; for the conflict search, the two reads it needs
// (the records of the ids and the active faces) written by hand. The ratio
// of a pair is the cost of building the statement and its result set.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFontLibraryFixture.h"
#include "GFileSystemSpec.h"
#include "GFontActivationUtils.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GSmartSetQuery.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
using fm_bench::kDuplicatedFaces;
using fm_bench::kFaces;
const int kConflictIds = 10000;

struct SLibrary
{
    GOrchidraSql::TDatabasePtr db;
    std::string path;
    sqlite3* raw = nullptr;
};

SLibrary& Library()
{
    static SLibrary library = [] {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        std::string vault;
        GOrchidraConfig::GetVaultDirectory(vault);
        std::filesystem::create_directories(vault);
        SLibrary lib;
        lib.path = FmTestMakeTempFolder("bench") + "/fonts.db";
        boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
        lib.db.reset(new GSqliteDatabase(schema));
        lib.db->Open(GFileSystemSpec(lib.path), true);
        GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(lib.db);
        sqlite3_open_v2(lib.path.c_str(), &lib.raw, SQLITE_OPEN_READWRITE, nullptr);
        if (!fm_bench::FillLibrary(lib.raw))
            lib.raw = nullptr;
        return lib;
    }();
    return library;
}

// The statement as a plain connection can run it, stepped to its end.
size_t RunPlain(benchmark::State& state, sqlite3* raw, std::string sql)
{
    for (size_t at = sql.find("StringNoCase"); at != std::string::npos; at = sql.find("StringNoCase"))
        sql.replace(at, 12, "NOCASE");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    {
        state.SkipWithError(sqlite3_errmsg(raw));
        return 0;
    }
    size_t rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

size_t RunQuery(benchmark::State& state, GSqliteQuery& query)
{
    GSqliteResultset rs;
    if (Library().db->ExecQuery(query, rs) != 0)
        state.SkipWithError("the query failed");
    return rs.GetRowCount();
}

void MakeLibraryPage(GFontQuery& query)
{
    query.FilterByFontsInWorkgroups({1});
    for (const std::string* id :
         {&GOrchidraColumnID::GetFontFaceIdColumnName(), &GOrchidraColumnID::GetPostscriptNameColumnName(),
          &GOrchidraColumnID::GetFontTypeColumnName(), &GOrchidraColumnID::GetFoundryColumnName(),
          &GOrchidraColumnID::GetActivationStateColumnName(),
          &GOrchidraColumnID::GetFontIsFavoriteColumnName(),
          &GOrchidraColumnID::GetLocalPathSubbingVaultColumnName()})
        query.AddColumn(*id);
    query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName(), GSqliteQuery::eAscending);
    query.SetPagingOptions(50000, 100);
}

void MakeQuickSearch(GFontQuery& query)
{
    std::vector<GFontQuery::EQuickSearchFilter> all;
    for (TUInt32 f = 0; f < GFontQuery::kQuickSearchFilter_Unknown; ++f)
        all.push_back(static_cast<GFontQuery::EQuickSearchFilter>(f));
    query.FilterByQuickSearchText("Display 4242", all);
    query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName());
}

void MakeDuplicates(GFontQuery& query)
{
    boost::shared_ptr<GSmartSetQuery> spDuplicates(new GSmartSetQuery(kFontMatchCriteria_Any, true));
    spDuplicates->AddQueryTerm(kQueryTarget_Duplicates, kQueryOperator_Matches,
                               GOrchidraColumnID::GetPostscriptNameColumnName());
    query.AddSmartSet(spDuplicates);
    query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
}

template <void (*Make)(GFontQuery&)>
void BM_Query(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    size_t rows = 0;
    for (auto _ : state)
    {
        GFontQuery query;
        Make(query);
        rows = RunQuery(state, query);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

template <void (*Make)(GFontQuery&)>
void BM_Plain(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    GFontQuery query;
    Make(query);
    std::string sql;
    query.GetSqlString(sql, true);
    size_t rows = 0;
    for (auto _ : state)
        rows = RunPlain(state, Library().raw, sql);
    state.counters["rows"] = static_cast<double>(rows);
}

// Every tenth face: faces 90,010 to 100,000 among them repeat the names of
// faces 10 to 10,000, which are among them too.
std::vector<TUInt32> ConflictIds()
{
    std::vector<TUInt32> ids;
    for (TUInt32 id = 10; ids.size() < static_cast<size_t>(kConflictIds); id += 10)
        ids.push_back(id);
    return ids;
}

void BM_ConflictSearch10k(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    const std::vector<TUInt32> ids = ConflictIds();
    size_t groups = 0;
    for (auto _ : state)
    {
        std::vector<GFontActivationUtils::SConflict> conflicts;
        if (GFontActivationUtils::GetSharedInstance().FindConflictsAndSortViaPickBestMatch(
                ids, GFontActivationUtils::kDontIgnoreActiveFonts, true, conflicts) != 0)
            state.SkipWithError("the conflict search failed");
        groups = conflicts.size();
    }
    state.counters["groups"] = static_cast<double>(groups);
}

void BM_PlainConflictReads10k(benchmark::State& state)
{
    if (!Library().raw)
        return state.SkipWithError("filling the library failed");
    std::string inList;
    for (TUInt32 id : ConflictIds())
        inList += (inList.empty() ? "" : ", ") + std::to_string(id);
    const std::string columns =
        "SELECT DISTINCT FontFace.id, FontFace.postscript_name, FontFoundry.value, FontFace.type, "
        "FontFace.font_version, FontFace.glyphseal_chk, FontFace.fontLocation, FontActivation.status, "
        "FontActivation.user_id, FontActivation.activationID, AssetFile.local_path, "
        "AssetFile.isDizovariFile, FontFace.system_font_kind, FontFace.platform, FontFace.display_name "
        "FROM FontFace JOIN FontFoundry ON FontFace.scanned_foundry_id = FontFoundry.id "
        "LEFT OUTER JOIN FontActivation ON FontFace.id = FontActivation.face_id "
        "LEFT OUTER JOIN FontFaceFile ON FontFace.id = FontFaceFile.FontFace_id "
        "LEFT OUTER JOIN AssetFile ON FontFaceFile.AssetFile_id = AssetFile.id WHERE ";
    size_t rows = 0;
    for (auto _ : state)
    {
        rows = RunPlain(state, Library().raw, columns + "FontFace.id IN (" + inList + ");");
        rows += RunPlain(state, Library().raw,
                         columns + "FontActivation.status NOT IN ('0', '7', '8');");
    }
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK_TEMPLATE(BM_Query, MakeLibraryPage)->Name("BM_LibraryPage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Plain, MakeLibraryPage)->Name("BM_PlainLibraryPage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Query, MakeQuickSearch)->Name("BM_QuickSearchAllFields")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Plain, MakeQuickSearch)->Name("BM_PlainQuickSearchAllFields")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Query, MakeDuplicates)->Name("BM_DuplicateFonts")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Plain, MakeDuplicates)->Name("BM_PlainDuplicateFonts")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflictSearch10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConflictReads10k)->Unit(benchmark::kMillisecond);
}  // namespace
