// A quick-search change in the main window on the synthetic library of
// 100,000 faces (GFontLibraryFixture.h): the search field's new text goes
// through the controller (UI state, list-query thread with its spacing
// off, the result queue, the main thread) until the font pane holds the
// rows; font view and family view. Anchor of each: the same SELECTs on a
// plain sqlite3 connection, walked to their end, run just before it.
// Goals: within 2x of the anchor; the narrow search ("Display 4242", 11
// rows) under 30 ms p50. Each project figure carries "ratio" and "p50_ms".
//
// In the same program, a condition change of the find (the name contains
// the text) as the window gets it from the find editor, until the font pane
// holds the rows; anchor: the find's smart-set SQL in plain sqlite3. Goal:
// within 2x.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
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
#include "GMainThread.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GUserDefaults.h"
#include "MainWindowController.h"
#include "ProxyCacheController.h"
#include "QueryController.h"

namespace
{
// A real main window controller runs here on stub panes and a manually pumped main thread, over a
// library built once on first use. A project figure changes the search text or the find condition,
// then pumps the main thread until the font pane's delivery counter moves. Its anchor builds
// matching SQL with the SDK's query classes and walks it on the plain connection. Anchor and
// project share one stored time, so each pair must run in that order. The main function stops the
// window before the process winds down.
const char* const kNarrowSearch = "Display 4242";  // 4242, 42420-42429
// The text also matches every longer number that begins with 1: among names numbered up to five
// digits that is 1 + 10 + 100 + 1000 + 10000 = 11111 of 99999.
const char* const kBroadSearch = "Display 1";      // about one face in nine

// The panes the refresh reaches: library 1 selected, rows counted.
class GBenchFontPane : public IFontPane
{
public:
    // The waits below watch shown, not rows: repeating the same search brings the same number of
    // rows, so only the count of deliveries tells that a new one has come. A null list counts as a
    // delivery of 0 rows.
    void setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>& items,
                                     const std::shared_ptr<const GDictionary>&) override
    {
        rows = items ? items->size() : 0;
        ++shown;
    }
    void saveSelectionInformation() override {}
    void restoreSelectionInformation() override {}
    void resetSelectionInformation() override {}
    TMainWindowItemList itemProxiesForSelectionOrAll(const std::shared_ptr<const GDictionary>&) override { return {}; }
    void updateSelectedAndTotalItemCounts() override {}
    void redrawFontTable() override {}
    // The pane's own address serves as its token, so each live pane has a different one.
    TListViewToken tableViewToken() override { return this; }
    bool showingDateAdded() override { return false; }
    bool showingAddedBy() override { return false; }
    bool showingLocation() override { return false; }
    bool showingFoundry() override { return false; }
    bool showingClassification() override { return false; }
    bool sortingByFoundry() override { return false; }
    bool sortingByClassification() override { return false; }
    void prepareToBeDeallocated() override {}
    size_t rows = 0;
    size_t shown = 0;
};

// Stands for a library list in which library 1 is permanently selected. The one proxy made here
// answers every question about workgroups, and its id matches the filter that SearchSql and
// FindSql put on the anchors.
class GBenchLibraryPane : public ILibraryPane
{
public:
    GBenchLibraryPane()
    {
        library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(1);
    }
    TListViewToken tableViewToken() override { return this; }
    TMainWindowWorkgroupList selectedWorkgroups() override { return {library}; }
    // An optional that holds an empty list, not an empty optional: the pane does answer, and the
    // answer is that no set is selected.
    std::optional<TMainWindowSetList> selectedSets() override { return TMainWindowSetList(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return library; }
    // The id is ignored, as library 1 is the only workgroup these benchmarks use.
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return library; }
    void setWorkgroupContents(const TMainWindowWorkgroupList&) override {}
    void setWorkgroupFontCount(TSInt64, TUInt32) override {}
    void setSetActivationState(TSInt32, TUInt32) override {}
    void processSetActivationChanges(const GDictionaryPtr&) override {}
    void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool) override {}
    void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState() override {}
    void restoreSelectionInformation() override {}
    void prepareToBeDeallocated() override {}
    std::shared_ptr<WorkgroupProxy> library;
};

// Reports that no smart set is selected, so the selection stays with library 1 alone.
class GBenchSmartSetPane : public ISmartSetPane
{
public:
    TListViewToken tableViewToken() override { return this; }
    std::optional<TMainWindowSetList> selectedSmartSets() override { return TMainWindowSetList(); }
};

// The find editor while the find bar shows one condition on library 1.
class GBenchFindEditor : public IFindEditor
{
public:
    GBenchFindEditor()
    {
        library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(1);
        find = std::make_shared<SmartSetProxy>();
        find->setMatchesAllConditions(true);
    }
    // Replaces the whole criteria array, so repeated calls leave one condition and never pile up.
    // FindSql and ConditionChange both go through here, which keeps the anchor's condition the
    // same as the measured one.
    void setNameContains(const std::string& text)
    {
        auto condition = GDictionary::Make();
        condition->Set(FontList::kCriteriaKey, GDictValue::Int32(2));    // the menu name
        condition->Set(FontList::kOperatorKey, GDictValue::Int32(300));  // contains
        condition->Set(FontList::kRightExpressionKey, GDictValue::String(text));
        find->setSmartSetCriteriaArray({condition});
    }
    // The finding flag switches the same window between the two kinds of figure: SearchChange
    // clears it and ConditionChange sets it before asking for a refresh.
    TSInt32 currentFindAndSmartSetUIState() override { return finding ? kUIState_Find : kUIState_None; }
    std::shared_ptr<WorkgroupProxy> workgroupForFindOrSmartSetQuery() override { return library; }
    std::shared_ptr<SmartSetProxy> findSmartSetProxy() override { return find; }
    // Wraps the proxy's current conditions on each call, so a text set by setNameContains shows at
    // the next query without a second copy to keep in step.
    std::optional<std::vector<GDictValue>> criteriaArray() override
    {
        std::vector<GDictValue> criteria;
        for (const GDictionaryPtr& condition : find->smartSetCriteriaArray())
            criteria.push_back(GDictValue::Dictionary(condition));
        return criteria;
    }
    bool isAnimatingViews() override { return false; }
    bool finding = false;
    std::shared_ptr<WorkgroupProxy> library;
    std::shared_ptr<SmartSetProxy> find;
};

// Members are destroyed in reverse order, so the references to the panes and the window are
// dropped before those to the main thread and the agent.
struct SBench
{
    sqlite3* raw = nullptr;
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<GManualMainThread> mainThread;
    std::shared_ptr<MainWindowController> window;
    std::shared_ptr<GBenchFontPane> fonts;
    std::shared_ptr<GBenchFindEditor> find;
};

// Lets main learn whether the bench was set up without calling Bench(), since that call would
// itself build the whole library.
bool gBenchMade = false;

// Setup can stop at several points. A failed fill or agent start leaves window null, while a
// failed controller leaves window set but fonts null; Ready tests for both.
SBench& Bench()
{
    static SBench bench = []
    {
        gBenchMade = true;
        SBench b;
        if (!fm_bench::StartSdkOnFilledLibrary(b.raw))
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        // Put in place before the controller and the window are made, so that work they hand to
        // the main thread waits for the RunUntil calls below to pump it.
        b.mainThread = std::make_shared<GManualMainThread>();
        GMainThread::SetShared(b.mainThread);
        ProxyCacheController::installAsProxyCacheFactory();
        GUserDefaults& defaults = GUserDefaults::Standard();
        // Stored before the window is made. Display name, ascending, is also the order that
        // SearchSql and FindSql ask for, so both sides of a ratio sort alike.
        defaults.SetString(MainWindowController::kCurrentSortColumnKey, FontList::displayNameColumnIdentifier);
        defaults.SetBool(MainWindowController::kSortIsAscendingKey, true);
        b.window = MainWindowController::createSharedInstance(CoreAgentController::create());
        if (!b.window->coreAgentController())
            return b;
        b.fonts = std::make_shared<GBenchFontPane>();
        b.window->setFontPane(b.fonts);
        b.window->setLibraryPane(std::make_shared<GBenchLibraryPane>());
        b.window->setSmartSetPane(std::make_shared<GBenchSmartSetPane>());
        b.find = std::make_shared<GBenchFindEditor>();
        b.window->setFindEditor(b.find);
        b.window->setMostRecentWorkgroupFirstResponder(b.window->workgroupController()->tableViewToken());
        // Comes after the panes, the find editor and the first responder are set, so the window
        // does not wake without them.
        b.window->awakeFromNib();
        // Any spacing between queries would be added to every measured refresh as waiting time,
        // which the anchor does not have.
        b.window->queryController()->setQuerySpacingMs(0);
        // Limits the quick search to the name, matching the kQuickSearchFilter_DisplayName filter
        // in the anchor's SQL.
        b.window->quickSearchMenuItemSelected(MainWindowController::kQuickSearchNameKey, true);
        return b;
    }();
    return bench;
}

bool Ready(benchmark::State& state)
{
    if (Bench().raw == nullptr || !Bench().window || !Bench().fonts)
    {
        state.SkipWithError("the library could not be made");
        return false;
    }
    return true;
}

// Returns the number of rows walked, or 0 after marking the benchmark as skipped when the SQL does
// not compile.
size_t RunPlain(benchmark::State& state, std::string sql)
{
    // The plain connection does not know the SDK's collation, and preparing a statement that names
    // it would fail. The 12 is the length of "StringNoCase"; searching again from the start ends,
    // as "NOCASE" does not contain that text.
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
        // Reading each column makes SQLite produce its value as text, so the anchor pays for
        // fetching the data and not just for stepping over rows.
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The statements the list query runs for the search in library 1.
std::vector<std::string> SearchSql(bool familyView, const std::string& search)
{
    std::vector<std::string> statements;
    // The family view needs two statements, the families first and then their fonts; the font view
    // needs only the second kind. The last argument of addMinimumColumnsToQuery is true just for
    // the fonts statement of a family view.
    for (bool families : familyView ? std::vector<bool>{true, false} : std::vector<bool>{false})
    {
        // Made anew on each pass, so the filters of one statement do not carry over to the next.
        // The reference picks one of the two without slicing the family query.
        GFontQuery fontQuery;
        GFamilyGroupQuery familyQuery;
        GFontQuery& query = families ? familyQuery : fontQuery;
        (void)CoreAgentController::addMinimumColumnsToQuery(&query, std::string(FontList::displayNameColumnIdentifier),
                                                            true, families, false, false, familyView && !families);
        (void)query.FilterByFontsInWorkgroups({1});
        (void)query.FilterByQuickSearchText(search, {GFontQuery::kQuickSearchFilter_DisplayName});
        statements.emplace_back();
        (void)query.GetSqlString(statements.back());
    }
    return statements;
}

// The statements the list query runs for the find in library 1.
std::vector<std::string> FindSql(bool familyView, const std::string& text)
{
    // A separate editor, so building the anchor's SQL leaves the window's own find condition
    // untouched.
    GBenchFindEditor editor;
    editor.setNameContains(text);
    std::vector<std::string> statements;
    for (bool families : familyView ? std::vector<bool>{true, false} : std::vector<bool>{false})
    {
        GFontQuery fontQuery;
        GFamilyGroupQuery familyQuery;
        GFontQuery& query = families ? familyQuery : fontQuery;
        (void)CoreAgentController::addMinimumColumnsToQuery(&query, std::string(FontList::displayNameColumnIdentifier),
                                                            true, families, false, false, familyView && !families);
        // Each statement gets its own smart-set query, limited to library 1 before it is added.
        const auto smartSet = CoreAgentController::createSmartSetQueryWithSmartSet(*editor.find, nullptr);
        smartSet->AddWorkgroupID(1);
        (void)query.AddSmartSet(smartSet);
        statements.emplace_back();
        (void)query.GetSqlString(statements.back());
    }
    return statements;
}

// Holds the time of the latest anchor for the project figure that follows. It starts at 0, so a
// project figure run alone through a filter has no anchor time to compare with.
double sAnchorSeconds = 0;

template <typename FRun>
void Timed(benchmark::State& state, bool anchor, FRun run)
{
    FmBenchTimedAgainstAnchor(state, anchor, sAnchorSeconds, run);
}

// One change of the search field, until the font pane holds the rows.
size_t SearchChange(bool familyView, const std::string& search)
{
    SBench& b = Bench();
    GUserDefaults& defaults = GUserDefaults::Standard();
    // Written only when the view really changes. The untimed first call of each project figure
    // makes that change, so the timed rounds merely read the setting.
    if (defaults.GetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey) != familyView)
        defaults.SetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey, familyView);
    b.find->finding = false;
    // Taken before the change is sent, so that a delivery is counted however soon it comes.
    const size_t before = b.fonts->shown;
    b.window->quickSearchStringValueChanged(search);
    b.mainThread->RunUntil([&] { return b.fonts->shown > before; }, 60000);
    return b.fonts->rows;
}

// One change of the find's condition, until the font pane holds the rows.
size_t ConditionChange(bool familyView, const std::string& text)
{
    SBench& b = Bench();
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (defaults.GetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey) != familyView)
        defaults.SetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey, familyView);
    // Flag and condition are both set before the refresh is asked for, because the window reads
    // them from the editor. There is no text event here as there is for the search field, so the
    // refresh is requested directly.
    b.find->finding = true;
    b.find->setNameContains(text);
    const size_t before = b.fonts->shown;
    b.window->getFontListAndDisplay();
    b.mainThread->RunUntil([&] { return b.fonts->shown > before; }, 60000);
    return b.fonts->rows;
}

// The anchors: the same statements through plain SQLite.
void PlainStatements(benchmark::State& state, const std::vector<std::string>& statements)
{
    // All statements are timed together, but the returned count is that of the last one, which in
    // the family view is the fonts statement.
    Timed(state, true,
          [&]
          {
              size_t rows = 0;
              for (const std::string& sql : statements)
                  rows = RunPlain(state, sql);
              return rows;
          });
}

void FindAnchor(benchmark::State& state, bool familyView, const std::string& text)
{
    // Ready comes first because it sets up the SDK, and the SQL is built before timing begins, so
    // the anchor measures SQLite alone.
    if (Ready(state))
        PlainStatements(state, FindSql(familyView, text));
}

void FindProject(benchmark::State& state, bool familyView, const std::string& text)
{
    if (!Ready(state))
        return;
    // The quick search left empty, as while the find bar shows.
    (void)SearchChange(familyView, "");
    (void)ConditionChange(familyView, text);
    // Every round sets the same condition again on items that already exist, so the figure is that
    // of a repeated refresh and not of the first one.
    Timed(state, false, [&] { return ConditionChange(familyView, text); });
}

void Anchor(benchmark::State& state, bool familyView, const std::string& search)
{
    if (Ready(state))
        PlainStatements(state, SearchSql(familyView, search));
}

void Project(benchmark::State& state, bool familyView, const std::string& search)
{
    if (!Ready(state))
        return;
    (void)SearchChange(familyView, search);  // the items exist from here on, as in a running window
    Timed(state, false, [&] { return SearchChange(familyView, search); });
}

void BM_BroadSearchFontView_Anchor(benchmark::State& state)
{
    Anchor(state, false, kBroadSearch);
}
void BM_BroadSearchFontView(benchmark::State& state)
{
    Project(state, false, kBroadSearch);
}
void BM_BroadSearchFamilyView_Anchor(benchmark::State& state)
{
    Anchor(state, true, kBroadSearch);
}
void BM_BroadSearchFamilyView(benchmark::State& state)
{
    Project(state, true, kBroadSearch);
}
void BM_NarrowSearchFontView_Anchor(benchmark::State& state)
{
    Anchor(state, false, kNarrowSearch);
}
void BM_NarrowSearchFontView(benchmark::State& state)
{
    Project(state, false, kNarrowSearch);
}
void BM_NarrowSearchFamilyView_Anchor(benchmark::State& state)
{
    Anchor(state, true, kNarrowSearch);
}
void BM_NarrowSearchFamilyView(benchmark::State& state)
{
    Project(state, true, kNarrowSearch);
}
// The condition figures reuse the search texts, so a find and a quick search for the same words
// can be set side by side.
void BM_BroadConditionFontView_Anchor(benchmark::State& state)
{
    FindAnchor(state, false, kBroadSearch);
}
void BM_BroadConditionFontView(benchmark::State& state)
{
    FindProject(state, false, kBroadSearch);
}
void BM_NarrowConditionFontView_Anchor(benchmark::State& state)
{
    FindAnchor(state, false, kNarrowSearch);
}
void BM_NarrowConditionFontView(benchmark::State& state)
{
    FindProject(state, false, kNarrowSearch);
}
void BM_NarrowConditionFamilyView_Anchor(benchmark::State& state)
{
    FindAnchor(state, true, kNarrowSearch);
}
void BM_NarrowConditionFamilyView(benchmark::State& state)
{
    FindProject(state, true, kNarrowSearch);
}
}  // namespace

// Google Benchmark runs these in the order of registration by default. Each anchor must stay
// directly above its project figure, or the ratio would be taken against another figure's time.
BENCHMARK(BM_BroadSearchFontView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadSearchFontView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadSearchFamilyView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadSearchFamilyView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowSearchFontView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowSearchFontView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowSearchFamilyView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowSearchFamilyView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadConditionFontView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadConditionFontView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowConditionFontView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowConditionFontView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowConditionFamilyView_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowConditionFamilyView)->Unit(benchmark::kMillisecond);

// The window's threads (and the item cache's fill) stop before main returns,
// while the agent link and the SDK's statics still stand: the SDK's query
// tables made during the runs go before any exit handler registered earlier.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The flag is tested first: when a filter matches nothing or the benchmarks are only listed,
    // Bench() is not called and no library is built at exit. The window test covers a setup that
    // stopped before making one.
    if (gBenchMade && Bench().window)
        MainWindowController::prepareSharedInstanceToBeDeallocated();
    return 0;
}
