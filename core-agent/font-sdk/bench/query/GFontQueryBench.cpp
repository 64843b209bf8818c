// Font queries on a synthetic library of 100,000 faces (one file each, 5,000
// family groups, 50 foundries, 10 classifications, keywords on every third
// face, a second library holding every fourth face, every fifth face
// activated; faces 90,001 to 100,000 repeat the PostScript names of faces 1
// to 10,000):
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
const int kFaces = 100000;
const int kDuplicatedFaces = 10000;
const int kFamilies = 5000;
const int kConflictIds = 10000;

struct SLibrary
{
    GOrchidraSql::TDatabasePtr db;
    std::string path;
    sqlite3* raw = nullptr;
};

bool Step(sqlite3* raw, const std::string& sql)
{
    return sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs one prepared INSERT over the rows that fill binds each time.
template <typename TFill>
bool InsertRows(sqlite3* raw, const char* sql, int rows, TFill fill)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (int i = 1; i <= rows && ok; ++i)
    {
        if (!fill(stmt, i))
            continue;
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    return ok;
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.c_str(), -1, SQLITE_TRANSIENT);
}

bool Fill(sqlite3* raw)
{
    bool ok = Step(raw, "BEGIN;");
    ok = ok && InsertRows(raw, "INSERT INTO FontFoundry (id, value) VALUES (?1, ?2);", 50,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, i == 1 ? "Adobe Systems" : "Foundry " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw, "INSERT INTO FontClassification (id, value) VALUES (?1, ?2);", 10,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, "Class " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw, "INSERT INTO FontFamily (id, value) VALUES (?1, ?2);", kFamilies,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, "Family " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw,
                          "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                          "VALUES (?1, ?2, ?1, ?3, 'TrueType');",
                          kFamilies, [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              sqlite3_bind_int(s, 2, i % 50 + 1);
                              BindText(s, 3, "Family " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw, "INSERT INTO FontKeyword (id, keyword) VALUES (?1, ?2);", 100,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, "Keyword " + std::to_string(i));
                              return true;
                          });
    ok = ok && Step(raw, "INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3'), "
                         "(2, 'Shared', '10');");
    ok = ok && InsertRows(
                   raw,
                   "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                   "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                   "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                   "platform, system_font_kind, addedBy, date_added) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, "
                   "?7, ?7, ?8, ?9, 0, ?1, 0, ?10, '2', 0, ?11, '2020-01-02');",
                   kFaces, [](sqlite3_stmt* s, int i) {
                       const int family = i % kFamilies + 1;
                       const int named = i > kFaces - kDuplicatedFaces ? i - (kFaces - kDuplicatedFaces) : i;
                       sqlite3_bind_int(s, 1, i);
                       sqlite3_bind_int(s, 2, family % 50 + 1);
                       sqlite3_bind_int(s, 3, i % 10 + 1);
                       sqlite3_bind_int(s, 4, family);
                       BindText(s, 5, "Face-" + std::to_string(named));
                       BindText(s, 6, "Display " + std::to_string(i));
                       BindText(s, 7, "Full " + std::to_string(i));
                       BindText(s, 8, "1." + std::to_string(i % 20));
                       BindText(s, 9, i % 2 ? "TrueType" : "OpenType - PS");
                       BindText(s, 10, i % 3 ? "1" : "2");
                       BindText(s, 11, "user" + std::to_string(i % 10));
                       return true;
                   });
    ok = ok && InsertRows(raw,
                          "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) "
                          "VALUES (?1, ?2, 'f', 1, 1);",
                          kFaces, [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, i % 3 ? "f/" + std::to_string(i) + ".ttf"
                                                   : "/fonts/" + std::to_string(i) + ".otf");
                              return true;
                          });
    ok = ok && Step(raw, "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) SELECT id, id FROM FontFace;"
                         "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 1 FROM FontFace;"
                         "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 2 FROM "
                         "FontFace WHERE id % 4 = 0;"
                         "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) "
                         "SELECT id, id % 10 + 1 FROM FontFace;"
                         "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) SELECT id, id % 50 + 1 "
                         "FROM FontFace;"
                         "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) SELECT id, id % 100 + 1 "
                         "FROM FontFace WHERE id % 3 = 0;"
                         "INSERT INTO FontActivation (face_id, user_id, status, activationID) SELECT id, 0, "
                         "'4', id FROM FontFace WHERE id % 5 = 0;"
                         "INSERT INTO Favorite (FontFace_id, User_id, is_favorite) SELECT id, 0, 1 FROM "
                         "FontFace WHERE id % 50 = 0;");
    return ok && Step(raw, "COMMIT; ANALYZE;");
}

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
        if (!Fill(lib.raw))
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
