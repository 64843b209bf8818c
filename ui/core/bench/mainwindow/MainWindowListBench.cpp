// The main window's list machinery on the synthetic library of 100,000
// faces (GFontLibraryFixture.h), each figure against its anchor in the
// same program:
//
// - BM_FontViewRefresh: a refresh through the list-query thread (spacing
//   off) to the items on the main thread, the font view of library 1;
//   anchor: the same SQL (GetSqlString) on a plain sqlite3 connection,
//   walked to its end (sqlite3 has no StringNoCase, so the anchor sorts
//   with NOCASE, which the display names' NOCASE index serves without a
//   sort); the figure also carries "ratio_same_collation" to a second
//   anchor, BM_FontViewRefresh_AnchorSameCollation: the SQL as it stands,
//   with the SDK's own StringNoCase collation registered on that plain
//   connection, so that it sorts as the refresh's SQL must;
// - BM_FamilyViewRefresh: the same for the view of 5,000 families (both of
//   its queries), with both anchors;
// - BM_QuickSearchRefresh: a quick-search refresh of "Display 4242" (p50
//   goal under 30 ms);
// - BM_BackgroundFillAll: the item cache's fill of every item, no pauses;
//   anchor: the plain SELECT of the 19 detail columns of every face;
// - BM_TypeSelectFirstKey: a refill with 100,000 names and the first
//   keystroke (goal under 150 ms); BM_TypeSelectNextKey: a later keystroke
//   (goal under 1 ms); anchor: std::sort of the names with strcasecmp.
// Goals: within 2x of the anchor (type-select within 3x). Each project
// figure carries "ratio" to the anchor run just before it and "p50_ms".

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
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
#include "GSqliteColumnDef.h"
#include "GMainThread.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "ProxyCacheController.h"
#include "QueryController.h"
#include "TableTypeSelector.h"

namespace
{
const char* const kQuickSearchText = "Display 4242";  // 4242, 42420-42429

// The main window as the list-query thread sees it: one fixed view.
class GBenchWindow : public IQueryResultsReceiver
{
public:
    std::shared_ptr<const GDictionary> uiStateDictionary() override { return state; }
    void fontOrFamilyQueryResult(const GDictionaryPtr& result) override
    {
        const auto* items = result->Get(QueryController::kFontOrFamilyResultArrayKey)
                                ->GetObjectAs<std::shared_ptr<const CoreAgentController::TItemList>>();
        count = items != nullptr ? (*items)->size() : 0;
        ++results;
    }
    void workgroupCountQueryResult(const GDictionaryPtr&) override {}
    void staticSetActivationStateResultQuery(const GDictionaryPtr&) override {}
    void getFontListAndDisplay() override {}

    std::shared_ptr<const GDictionary> state;
    size_t count = 0;
    size_t results = 0;
};

struct SBench
{
    std::string path;
    sqlite3* raw = nullptr;
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<GManualMainThread> mainThread;
    std::shared_ptr<CoreAgentController> controller;
    std::shared_ptr<ProxyCacheController> cache;
    std::shared_ptr<GBenchWindow> window;
    std::unique_ptr<QueryController> queries;
    std::vector<std::string> names;
};

SBench& Bench()
{
    static SBench bench = []
    {
        SBench b;
        if (!fm_bench::StartSdkOnFilledLibrary(b.raw, b.path, [](sqlite3*) { return true; }))
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        b.mainThread = std::make_shared<GManualMainThread>();
        GMainThread::SetShared(b.mainThread);
        ProxyCacheController::installAsProxyCacheFactory();
        b.controller = CoreAgentController::create();
        if (!b.controller)
            return b;
        b.cache = std::dynamic_pointer_cast<ProxyCacheController>(b.controller->proxyCacheController());
        b.window = std::make_shared<GBenchWindow>();
        b.queries = std::make_unique<QueryController>(b.window, b.controller);
        b.queries->setQuerySpacingMs(0);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(b.raw, "SELECT display_name FROM FontFace", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                b.names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return b;
    }();
    return bench;
}

bool Ready(benchmark::State& state)
{
    if (Bench().raw == nullptr || !Bench().controller || !Bench().cache)
    {
        state.SkipWithError("the library could not be made");
        return false;
    }
    return true;
}

// The SDK's collation, called as the SDK's connections call it.
int CompareStringNoCase(void* context, int aLength, const void* a, int bLength, const void* b)
{
    return static_cast<const GSqliteStringCollationSequence*>(context)->Compare(
        const_cast<char*>(static_cast<const char*>(a)), static_cast<unsigned int>(aLength),
        const_cast<char*>(static_cast<const char*>(b)), static_cast<unsigned int>(bLength));
}

// Anchors on the plain connection: with NOCASE in StringNoCase's place, or
// with the SDK's StringNoCase registered there (same collation).
enum class ECollation
{
    kNoCase,
    kSame
};

size_t RunPlain(benchmark::State& state, std::string sql, ECollation collation = ECollation::kNoCase)
{
    static const GSqliteStringCollationSequence sStringNoCase;
    static const bool sRegistered =
        sqlite3_create_collation(Bench().raw, sStringNoCase.GetName().c_str(), SQLITE_UTF8,
                                 const_cast<GSqliteStringCollationSequence*>(&sStringNoCase),
                                 &CompareStringNoCase) == SQLITE_OK;
    if (collation == ECollation::kSame && !sRegistered)
    {
        state.SkipWithError("the collation could not be registered");
        return 0;
    }
    if (collation == ECollation::kNoCase)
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
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The UI state of library 1, sorted by name, with an optional search.
std::shared_ptr<const GDictionary> View(const std::string& search)
{
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(1);
    auto state = std::make_shared<GDictionary>();
    state->Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(library));
    state->Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String(FontList::displayNameColumnIdentifier));
    state->Set(FontList::kSortIsAscendingKey, GDictValue::Bool(true));
    state->Set(FontList::kQuickSearchTextKey, GDictValue::String(search));
    GDictionaryPtr parameters = GDictionary::Make();
    parameters->Set("Name", GDictValue::Bool(true));
    state->Set(FontList::kSearchStringParametersKey, GDictValue::Dictionary(parameters));
    return state;
}

// The statements of the view, built as the list query builds them.
std::vector<std::string> ViewSql(bool familyView, const std::string& search)
{
    std::vector<std::string> statements;
    for (bool families : familyView ? std::vector<bool>{true, false} : std::vector<bool>{false})
    {
        GFontQuery fontQuery;
        GFamilyGroupQuery familyQuery;
        GFontQuery& query = families ? familyQuery : fontQuery;
        (void)CoreAgentController::addMinimumColumnsToQuery(&query, std::string(FontList::displayNameColumnIdentifier),
                                                            true, families, false, false, familyView && !families);
        (void)query.FilterByFontsInWorkgroups({1});
        if (!search.empty())
            (void)query.FilterByQuickSearchText(search, {GFontQuery::kQuickSearchFilter_DisplayName});
        statements.emplace_back();
        (void)query.GetSqlString(statements.back());
    }
    return statements;
}

double sAnchorSeconds = 0;
double sSameCollationSeconds = 0;

template <typename FRun>
void Timed(benchmark::State& state, bool anchor, FRun run)
{
    FmBenchTimedAgainstAnchor(state, anchor, sAnchorSeconds, run);
}

// One refresh: queued, run on the query thread, handed to the main thread.
size_t Refresh(bool familyView, const std::string& search)
{
    SBench& b = Bench();
    // The view switches only between figures: a stored default is a write.
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (defaults.GetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey) != familyView)
        defaults.SetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey, familyView);
    b.window->state = View(search);
    const size_t before = b.window->results;
    b.queries->addRequestToQueue({});
    b.mainThread->RunUntil([&] { return b.window->results > before; }, 60000);
    return b.window->count;
}

void Anchor(benchmark::State& state, bool familyView, const std::string& search,
            ECollation collation = ECollation::kNoCase)
{
    if (!Ready(state))
        return;
    const std::vector<std::string> statements = ViewSql(familyView, search);
    const auto run = [&]
    {
        size_t rows = 0;
        for (const std::string& sql : statements)
            rows = RunPlain(state, sql, collation);
        return rows;
    };
    if (collation == ECollation::kSame)
    {
        // Kept aside: "ratio" stays the one to the NOCASE anchor.
        const double anchorSeconds = sAnchorSeconds;
        FmBenchTimedAgainstAnchor(state, true, sSameCollationSeconds, run);
        sAnchorSeconds = anchorSeconds;
    }
    else
    {
        sSameCollationSeconds = 0;  // each figure's own anchors only
        Timed(state, true, run);
    }
}

void Project(benchmark::State& state, bool familyView, const std::string& search)
{
    if (!Ready(state))
        return;
    (void)Refresh(familyView, search);  // the items exist from here on, as in a running window
    Timed(state, false, [&] { return Refresh(familyView, search); });
    if (sSameCollationSeconds > 0 && state.counters.count("ratio") != 0)
        state.counters["ratio_same_collation"] = state.counters["ratio"].value * sAnchorSeconds / sSameCollationSeconds;
}

void BM_FontViewRefresh_Anchor(benchmark::State& state)
{
    Anchor(state, false, "");
}
void BM_FontViewRefresh_AnchorSameCollation(benchmark::State& state)
{
    Anchor(state, false, "", ECollation::kSame);
}
void BM_FontViewRefresh(benchmark::State& state)
{
    Project(state, false, "");
}
void BM_FamilyViewRefresh_Anchor(benchmark::State& state)
{
    Anchor(state, true, "");
}
void BM_FamilyViewRefresh_AnchorSameCollation(benchmark::State& state)
{
    Anchor(state, true, "", ECollation::kSame);
}
void BM_FamilyViewRefresh(benchmark::State& state)
{
    Project(state, true, "");
}
void BM_QuickSearchRefresh_Anchor(benchmark::State& state)
{
    Anchor(state, false, kQuickSearchText);
}
void BM_QuickSearchRefresh(benchmark::State& state)
{
    Project(state, false, kQuickSearchText);
}

void BM_BackgroundFillAll_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    GFontQuery details;
    CoreAgentController::addFontMetaDataColumnsToQuery(&details);
    std::string sql;
    (void)details.GetSqlString(sql);
    Timed(state, true, [&] { return RunPlain(state, sql); });
}

void BM_BackgroundFillAll(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SBench& b = Bench();
    (void)Refresh(false, "");
    std::vector<std::shared_ptr<FontProxy>> fonts;
    std::vector<TUInt32> ids;
    for (TUInt32 id = 1; id <= static_cast<TUInt32>(fm_bench::kFaces); ++id)
        if (const auto font = b.cache->getFontProxyForID(id))
        {
            fonts.push_back(font);
            ids.push_back(id);
        }
    const std::atomic<bool> never{false};
    Timed(state, false,
          [&]
          {
              b.cache->flushFontCaches(ids);
              IProxyCache::TError error;
              b.cache->fillFontProxies(fonts, ProxyCacheController::kFontBatch, 0, &never, &error);
              return fonts.size();
          });
}

void BM_TypeSelect_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Timed(state, true,
          [&]
          {
              std::vector<std::string> names = Bench().names;
              std::sort(names.begin(), names.end(),
                        [](const std::string& a, const std::string& b)
                        { return strcasecmp(a.c_str(), b.c_str()) < 0; });
              return names.size();
          });
}

void BM_TypeSelectFirstKey(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TableTypeSelector selector;
    double time = 0;
    Timed(state, false,
          [&]
          {
              selector.setAllRowStrings(Bench().names);
              time += 10;
              benchmark::DoNotOptimize(selector.rowForNextCharacter("D", time));
              return Bench().names.size();
          });
}

void BM_TypeSelectNextKey(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TableTypeSelector selector;
    selector.setAllRowStrings(Bench().names);
    double time = 0;
    (void)selector.rowForNextCharacter("D", time);
    const char* keys[] = {"i", "s", "p", "l", "a", "y", " ", "4"};
    size_t next = 0;
    Timed(state, false,
          [&]
          {
              time += 0.1;
              benchmark::DoNotOptimize(selector.rowForNextCharacter(keys[next++ % 8], time));
              return size_t(1);
          });
}
}  // namespace

BENCHMARK(BM_FontViewRefresh_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontViewRefresh_AnchorSameCollation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontViewRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyViewRefresh_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyViewRefresh_AnchorSameCollation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyViewRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchRefresh_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundFillAll_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundFillAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelect_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelectFirstKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelect_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelectNextKey)->Unit(benchmark::kMillisecond);
