// The font list's reads on the synthetic library of 100,000 faces
// (GFontLibraryFixture.h), through the agent controller with items made by
// a minimal item cache, each against its anchor in the same program: the
// plain SELECTs the queries generate, run on a plain sqlite3 connection to
// the same file and walked to their end with every column read.
//
// - BM_FontViewByName: the whole font view of library 1 sorted by name;
// - BM_FamilyView: the family view, two queries (family groups, then the
//   font pass that hands each family its fonts);
// - BM_QuickSearchRefresh: a quick-search refresh of about 100 matches
//   (p50 goal under 30 ms);
// - BM_BatchFill300: one batch fill of 300 items, three queries (p50 goal
//   under 10 ms);
// - BM_Libraries: 20 libraries with 500 sets, each library with its font
//   count and set tree; its anchor is the libraries' SELECT, then per
//   library the count and the sets' SELECT, written by hand.
// Each project figure carries its ratio to the anchor run just before it
// ("ratio", the goal within 2x) and its median in milliseconds ("p50_ms").

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FmBenchTimed.h"
#include "FmTestSandbox.h"
#include "FontListConstants.h"
#include "GFakeAgent.h"
#include "GFamilyGroupQuery.h"
#include "GFileSystemSpec.h"
#include "GSdkLibraryFixture.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GSqliteResultset.h"
#include "LibraryProxies.h"

namespace
{
// Counts the fixture's two libraries as well, so AddLibrariesAndSets inserts only 18. The ids must
// run from 1 to 20 without a gap, because the anchor of BM_Libraries walks them by number.
const int kLibraries = 20;
const int kSets = 500;
const char* const kQuickSearchText = "Display 999";  // 999, 9990-9999, 99900-99999

// Items from rows, as the item cache makes them, without a cache of its own.
class MinimalProxyCache : public IProxyCache
{
public:
    void prepareToBeDeallocated() override {}
    void flushFontCaches(const std::vector<TUInt32>&) override {}
    void flushFamilyCache(TUInt32) override {}
    // This cache keeps no fonts, so a lookup by id finds nothing.
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32) override { return nullptr; }
    void pauseFillingInProxies() override {}
    void resumeFillingInProxies() override {}
    // Makes one item per row, in row order. With buildFamilies it also gathers each run of
    // neighbouring rows with the same group id and hands it to that family. The rows must
    // therefore come ordered by group: a family split into two runs would be handed over twice,
    // each time with only part of its fonts.
    std::vector<std::shared_ptr<FontProxy>> buildFontProxiesWithResultSet(const GSqliteResultset& rows, TUInt32,
                                                                          bool buildFamilies,
                                                                          const GDictionary& uiState, TError*) override
    {
        std::vector<std::shared_ptr<FontProxy>> fonts;
        fonts.reserve(rows.GetRowCount());
        // The column positions are looked up once here, so the loop over up to 100,000 rows reads
        // by index instead of searching by name.
        unsigned int idColumn = 0;
        unsigned int groupColumn = 0;
        (void)rows.GetColumnIndex(GOrchidraColumnID::GetFontFaceIdColumnName(), idColumn);
        if (buildFamilies)
            (void)rows.GetColumnIndex(GOrchidraColumnID::GetScannedFamilyGroupIDColumnName(), groupColumn);
        std::vector<std::shared_ptr<FontProxy>> members;
        unsigned int current = 0;
        for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            (void)rows.GetValue(row, idColumn, id);
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(id);
            fonts.push_back(font);
            if (!buildFamilies)
                continue;
            unsigned int group = 0;
            (void)rows.GetValue(row, groupColumn, group);
            // A change of group closes the run before it. For groups 7, 7, 9 the third row hands
            // two fonts to family 7 and starts a new run for 9. The empty test keeps the first row
            // from handing over a run that never began.
            if (group != current && !members.empty())
                HandOver(current, members, uiState);
            current = group;
            members.push_back(font);
        }
        // The last run has no following row to close it, so it is handed over here; for an empty
        // result there is nothing to hand over.
        if (!members.empty())
            HandOver(current, members, uiState);
        return fonts;
    }
    // First half of the family view: it makes the family items and remembers them by id, so that
    // the font pass that follows can find them. It must run before buildFontProxiesWithResultSet
    // is called with buildFamilies.
    std::vector<std::shared_ptr<FamilyProxy>> buildFamilyProxiesWithResultSet(const GSqliteResultset& rows, TUInt32,
                                                                              TError*) override
    {
        std::vector<std::shared_ptr<FamilyProxy>> families;
        families.reserve(rows.GetRowCount());
        // Drops the families of the previous request. They would otherwise stay alive through the
        // map, and a later font pass could still hand fonts to them.
        mFamilies.clear();
        for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            (void)rows.GetValue(row, GOrchidraColumnID::GetFamilyGroupIDColumnName(), id);
            auto family = std::make_shared<FamilyProxy>();
            family->setCoreAgentID(id);
            mFamilies[id] = family;
            families.push_back(family);
        }
        return families;
    }
    // Reports success without reading anything. The batch benchmark measures filling through the
    // controller's fillInFontProxiesInDictionary instead.
    TError fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>&) override { return std::nullopt; }
    void fillInFontProxies() override {}
    bool fillingInFontProxies() override { return false; }

private:
    // Gives a finished run to its family and empties the run, whether or not the family is known.
    // Fonts of an unknown group get no family here but stay in the list the caller returns.
    void HandOver(unsigned int group, std::vector<std::shared_ptr<FontProxy>>& members, const GDictionary& uiState)
    {
        // A find instead of operator[], which would insert a null family for an unknown id and
        // then call through it.
        if (const auto family = mFamilies.find(group); family != mFamilies.end())
            family->second->setFontsInFamily(members, uiState);
        members.clear();
    }

    // The link between the two passes of a family view: written by the family pass, read by the
    // font pass. It shares ownership of the items until the next family pass clears it.
    std::map<TUInt32, std::shared_ptr<FamilyProxy>> mFamilies;
};

// The state shared by all benchmarks here. The controller is declared after the agent and so is
// destroyed before it.
struct SBench
{
    std::string path;
    sqlite3* raw = nullptr;
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<CoreAgentController> controller;
};

// The libraries and sets of BM_Libraries, beside the fixture's two.
bool AddLibrariesAndSets(sqlite3* raw)
{
    // All rows go into one transaction, which spares SQLite a commit per row. Each step runs only
    // if those before it succeeded, the COMMIT included.
    bool ok = fm_bench::Step(raw, "BEGIN;");
    ok = ok &&
         fm_bench::InsertRows(raw, "INSERT INTO FontWorkgroup (id, name, type) VALUES (?1, ?2, '3');", kLibraries - 2,
                              [](sqlite3_stmt* s, int i)
                              {
                                  // With i counted from 1, the 18 rows take ids 3 to 20, following
                                  // the fixture's libraries 1 and 2.
                                  sqlite3_bind_int(s, 1, i + 2);
                                  fm_bench::BindText(s, 2, "Library " + std::to_string(i + 2));
                                  return true;
                              });
    ok = ok && fm_bench::InsertRows(raw,
                                    "INSERT INTO FontSet (id, parentSet_id, workgroup_id, name, lineage, type) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, 0);",
                                    kSets,
                                    [](sqlite3_stmt* s, int i)
                                    {
                                        // Deals the sets out in turn: i = 19 goes to library 20, i
                                        // = 20 would go to library 1. Children follow their parent
                                        // instead, so libraries 5, 10, 15 and 20 get 50 of these
                                        // sets each, 1, 6, 11 and 16 get none, and the others 25.
                                        const int library = i % kLibraries + 1;
                                        // Every fifth set is a child of the set before it;
                                        // the fixture's own set is id 1.
                                        sqlite3_bind_int(s, 1, i + 1);
                                        // The set before has i - 1 and therefore id i, which makes
                                        // i the parent's id. That row has already been inserted.
                                        if (i % 5 == 0)
                                            sqlite3_bind_int(s, 2, i);
                                        else
                                            sqlite3_bind_null(s, 2);
                                        // A child must lie in its parent's library. For i = 20 the
                                        // parent is i = 19 in library 20, and (20 - 1) % 20 + 1
                                        // gives 20 as well, where the plain rule would give 1.
                                        sqlite3_bind_int(s, 3, i % 5 == 0 ? (i - 1) % kLibraries + 1 : library);
                                        fm_bench::BindText(s, 4, "Set " + std::to_string(i));
                                        fm_bench::BindText(s, 5, std::to_string(i + 1));
                                        return true;
                                    });
    return ok && fm_bench::Step(raw, "COMMIT;");
}

// Builds the setup once, on the first call, and returns the same object afterwards. Every early
// return leaves the controller null, which is how Ready recognises a setup that failed.
SBench& Bench()
{
    static SBench bench = []
    {
        SBench b;
        if (!fm_bench::StartSdkOnFilledLibrary(b.raw, b.path, AddLibrariesAndSets))
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        // Registered before the controller is created, so that its list items come from
        // MinimalProxyCache. The controller passed in is ignored, as this cache never calls back.
        CoreAgentController::setProxyCacheFactory([](const std::shared_ptr<CoreAgentController>&)
                                                  { return std::make_shared<MinimalProxyCache>(); });
        b.controller = CoreAgentController::create();
        return b;
    }();
    return bench;
}

// Each benchmark calls this before its timed part, so the costly first setup is not measured.
// After false the caller must return at once, since the state is already marked as skipped.
bool Ready(benchmark::State& state)
{
    if (Bench().raw == nullptr || !Bench().controller)
    {
        state.SkipWithError("the library could not be made");
        return false;
    }
    return true;
}

// The statement as a plain connection runs it, walked to its end.
size_t RunPlain(benchmark::State& state, std::string sql)
{
    // A plain connection lacks the SDK's StringNoCase collation and could not prepare the
    // statement, so SQLite's built-in NOCASE takes its place. 12 is the length of the replaced
    // name. The loop ends because the replacement does not contain the name searched for.
    for (size_t at = sql.find("StringNoCase"); at != std::string::npos; at = sql.find("StringNoCase"))
        sql.replace(at, 12, "NOCASE");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Bench().raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    {
        state.SkipWithError(sqlite3_errmsg(Bench().raw));
        return 0;
    }
    size_t rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        // Reading each column as text makes SQLite produce the value, and DoNotOptimize keeps the
        // compiler from dropping the unused result. Without the reads the anchor would do less
        // work than the query it stands against.
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The request for library 1 by display name. The same request drives the controller and, through
// ListSql, the anchor's statement, so the two stay comparable.
CoreAgentController::SListQuery ListOfLibrary(bool familyView, const std::string& search = std::string())
{
    CoreAgentController::SListQuery request;
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(1);
    request.workgroups.push_back(library);
    request.sortColumnIdentifier = std::string(FontList::displayNameColumnIdentifier);
    request.familyView = familyView;
    // An empty text leaves searchString unset, and ListSql then adds no search filter.
    if (!search.empty())
    {
        request.searchString = search;
        // Searches names only. ListSql names the matching display name filter by hand, so a change
        // to one needs the same change in the other.
        request.searchStringParameters.Set("Name", GDictValue::Bool(true));
    }
    return request;
}

// The statement of the list query for the request, built as it builds it.
std::string ListSql(const CoreAgentController::SListQuery& request, bool buildFamilies)
{
    // Both queries are made but only one is used. The reference binds to the chosen object itself,
    // not to a copy, so a family query keeps its own type through the shared steps below.
    GFontQuery fontQuery;
    GFamilyGroupQuery familyQuery;
    GFontQuery& query = request.familyView ? familyQuery : fontQuery;
    (void)CoreAgentController::addMinimumColumnsToQuery(&query, request.sortColumnIdentifier, true, request.familyView,
                                                        false, false, buildFamilies);
    (void)query.FilterByFontsInWorkgroups({1});
    if (request.searchString)
        (void)query.FilterByQuickSearchText(*request.searchString, {GFontQuery::kQuickSearchFilter_DisplayName});
    std::string sql;
    (void)query.GetSqlString(sql);
    return sql;
}

// 300 consecutive ids, both ends included, from the middle of the library. The batch fill and its
// anchor both take them from here, so they read the same faces.
std::vector<TUInt32> BatchIds()
{
    std::vector<TUInt32> ids;
    for (TUInt32 id = 50001; id <= 50300; ++id)
        ids.push_back(id);
    return ids;
}

// Builds the three statements of one batch fill: the metadata columns, then the keyword ids, then
// the style ids, all over the same faces.
std::vector<std::string> BatchSql()
{
    const std::vector<TUInt32> ids = BatchIds();
    std::vector<std::string> statements;
    GFontQuery metadata;
    CoreAgentController::addFontMetaDataColumnsToQuery(&metadata);
    (void)metadata.FontsByIds(ids);
    statements.emplace_back();
    (void)metadata.GetSqlString(statements.back());
    for (const std::string* column :
         {&GOrchidraColumnID::GetKeywordIdColumnName(), &GOrchidraColumnID::GetStyleIdColumnName()})
    {
        GFontQuery attribute;
        (void)attribute.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending);
        (void)attribute.AddColumn(*column);
        (void)attribute.FontsByIds(ids);
        statements.emplace_back();
        (void)attribute.GetSqlString(statements.back());
    }
    return statements;
}

// Carries the anchor's time to the project benchmark that runs next. Each anchor overwrites it, so
// it belongs only to the pair being run; it is 0 until an anchor has run.
double sAnchorSeconds = 0;

// Times each run; the project figure reports its ratio and median.
template <typename FRun>
void Timed(benchmark::State& state, bool anchor, FRun run)
{
    FmBenchTimedAgainstAnchor(state, anchor, sAnchorSeconds, run);
}

void BM_FontViewByName_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    // The statement is built before timing starts, so only preparing and walking it is measured.
    const std::string sql = ListSql(ListOfLibrary(false), false);
    Timed(state, true, [&] { return RunPlain(state, sql); });
}

void BM_FontViewByName(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const auto request = ListOfLibrary(false);
    Timed(state, false, [&] { return Bench().controller->getListOfFontsOrFamilies(request, nullptr).size(); });
}

void BM_FamilyView_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string families = ListSql(ListOfLibrary(true), false);
    // The second query of the family view is a font query, not a family one: familyView is false,
    // while buildFamilies asks for the columns that tie each font to its family.
    const std::string fonts = ListSql(ListOfLibrary(false), true);
    Timed(state, true, [&] { return RunPlain(state, families) + RunPlain(state, fonts); });
}

void BM_FamilyView(benchmark::State& state)
{
    if (!Ready(state))
        return;
    // One request covers both passes; the controller runs the two queries that the anchor steps
    // one after the other.
    const auto request = ListOfLibrary(true);
    Timed(state, false, [&] { return Bench().controller->getListOfFontsOrFamilies(request, nullptr).size(); });
}

void BM_QuickSearchRefresh_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string sql = ListSql(ListOfLibrary(false, kQuickSearchText), false);
    Timed(state, true, [&] { return RunPlain(state, sql); });
}

void BM_QuickSearchRefresh(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const auto request = ListOfLibrary(false, kQuickSearchText);
    Timed(state, false, [&] { return Bench().controller->getListOfFontsOrFamilies(request, nullptr).size(); });
}

void BM_BatchFill300_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::vector<std::string> statements = BatchSql();
    Timed(state, true,
          [&]
          {
              size_t rows = 0;
              for (const std::string& sql : statements)
                  rows += RunPlain(state, sql);
              return rows;
          });
}

void BM_BatchFill300(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::vector<TUInt32> ids = BatchIds();
    Timed(state, false,
          [&]
          {
              // The items are made anew in each run, so that no run meets items an earlier one has
              // filled. Making them is part of the measured time.
              CoreAgentController::TFontDictionary batch;
              for (TUInt32 id : ids)
              {
                  auto font = std::make_shared<FontProxy>();
                  font->setCoreAgentID(id);
                  batch[id] = font;
              }
              (void)Bench().controller->fillInFontProxiesInDictionary(batch, nullptr);
              return batch.size();
          });
}

void BM_Libraries_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Timed(state, true,
          [&]
          {
              size_t rows = RunPlain(state,
                                     "SELECT type, name, id, serverAssignedUuid, createdBy, creation_date, "
                                     "modifiedBy, modification_date FROM FontWorkgroup ORDER BY type, name;");
              // Two statements for each of the 20 libraries, so with the list above a run takes 41
              // statements.
              for (int library = 1; library <= kLibraries; ++library)
              {
                  const std::string id = std::to_string(library);
                  // COUNT(*) returns a single row whatever the count, so this adds 1 to rows and
                  // not the number of fonts.
                  rows +=
                      RunPlain(state, "SELECT COUNT(*) FROM FontFaceWorkgroup WHERE FontWorkgroup_id = " + id + ";");
                  rows += RunPlain(state,
                                   "SELECT name, id, workgroup_id, type, createdBy, creation_date, fontCount, "
                                   "permActiveFontCount, tempActiveFontCount, isServerPermActive, "
                                   "parentSet_id, appIdentifier FROM FontSet WHERE workgroup_id = " +
                                       id + " ORDER BY name COLLATE NOCASE;");
              }
              return rows;
          });
}

void BM_Libraries(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Timed(state, false,
          [&]
          {
              CoreAgentController::TError error;
              const auto libraries = Bench().controller->getListOfWorkgroupsWithError(&error);
              // A failed read gives no list and counts as 0.
              return libraries ? libraries->size() : 0;
          });
}
}  // namespace

// Google Benchmark runs these in the order of registration by default. Each anchor must stand
// directly before its project benchmark, or the ratio would be taken against another pair's time.
BENCHMARK(BM_FontViewByName_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontViewByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchRefresh_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchFill300_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchFill300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libraries_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libraries)->Unit(benchmark::kMillisecond);
