// The similar-font view's search through its controller, on the synthetic
// library of GFontLibraryFixture.h (100,000 faces; library 1 cut to its
// first 10,000, which the index holds), each against its anchor in the
// same program:
// - an answer of 5,000 fonts (a fixed search answer at the bridge's seam:
//   ids and scores made into items by the bridge, their rows read in, and
//   the list handed to a preview list's data source) against a plain
//   SELECT of the same 5,000 FontFace rows into a vector. Goal: under
//   50 ms and within 2x.
// - a search over the 10,000-face index through the controller (the bridge's
//   query, items, the preview list) against the data facade's
//   FindKinseekerResults alone with the same query, both from an empty
//   cache, taking turns at going first. Goal: within 1.1x.
// The index's masks are synthetic: the ten glyphs of "Handgloves" drawn as
// boxes, each face a base with a few pixels flipped.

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
#include "FontPreviewsDataSourceCache.h"
#include "FontProxies.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GKinseekerIndexFixture.h"
#include "GKinseekerQuery.h"
#include "GMainThread.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "KinseekerController.h"
#include "LibraryProxies.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
// The same number cuts library 1's memberships and sizes the index, so the two cover the same
// faces; change it in one place only.
const int kIndexedFaces = 10000;
// Both the count of ids AnswerIDs makes and the IN list's length; times the step of 19 it must
// stay below kFaces for the ids to spread without wrapping.
const int kAnswer = 5000;

// A panel that keeps nothing: the layout is not what is measured.
class QuietPanel : public IKinseekerPanelView
{
public:
    SPreviewRect parentFrame() override { return {0, 0, 800, 600}; }
    SPreviewRect controlsFrame() override { return {0, 0, 800, 40}; }
    SPreviewRect listAreaFrame() override { return {0, 0, 800, 456}; }
    SPreviewRect panelFrame() override { return {0, 457, 800, 144}; }
    SPreviewSize matchedFontViewParentSize() override { return {800, 144}; }
    double matchedFontViewHeight() override { return 48; }
    void setFrames(const SPreviewRect&, const SPreviewRect&) override {}
    void animateFrames(const SPreviewRect&, const SPreviewRect&, double) override {}
    bool isAnimating() override { return false; }
    double sliderDoubleValue() override { return 10; }
    TSInt64 sliderIntegerValue() override { return 10; }
    void setSliderIntegerValue(TSInt64) override {}
    void redrawSliderNow() override {}
    // Both checkboxes stay off, so that the controller's search matches neither style nor
    // classification, as ClearAndSet sets for the direct one.
    TSInt32 styleCheckboxState() override { return kStateOff; }
    void setStyleCheckboxState(TSInt32) override {}
    TSInt32 classificationCheckboxState() override { return kStateOff; }
    void setClassificationCheckboxState(TSInt32) override {}
    void setHeaderText(const std::string&) override {}
    void setMatchedFont(const std::shared_ptr<FontProxy>&) override {}
    void redisplayMatchedFont() override {}
};

// The window around the controller: the real bridge, or a fixed answer at
// its seam, and a preview list's data source.
class BenchHost : public IKinseekerHost
{
public:
    std::shared_ptr<CoreAgentController> bridge;
    std::shared_ptr<WorkgroupProxy> library;
    FontPreviewsDataSourceCache list;
    // Not owned: points to the running benchmark's local answer and must be null again before that
    // goes out of scope. Null sends searches to the real bridge.
    const std::multimap<double, TUInt32>* fixedAnswer = nullptr;
    // The size of the last list handed over; the benchmarks read it to see that a requery reached
    // the preview list.
    size_t handed = 0;

    void cancelFindMode() override {}
    bool isPreviewPaneHidden() override { return false; }
    void showHidePreviews() override {}
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return library; }
    bool isAnimatingOrDraggingViews() override { return false; }
    bool showingPreviewConfigPanel() override { return false; }
    void respondToShowHidePreviewConfigButton(const void*) override {}
    void hidePreviewHeader() override {}
    void showPreviewHeader() override {}
    bool isFontListShowing() override { return false; }
    float fontListMinHeight() override { return 0; }
    bool isMouseButtonDown() override { return false; }
    // The bridge posts its notifications with itself as sender, so the same pointer is given here
    // for matching them.
    const void* agentNotificationSender() override { return bridge.get(); }
    void incrementNumKinseekerUses() override {}
    std::optional<TFonts> findKinseekerResultsForFont(const std::shared_ptr<FontProxy>& font,
                                                      const std::shared_ptr<WorkgroupProxy>& workgroup,
                                                      double minimumRelevance, bool style, bool classification,
                                                      const std::optional<std::string>& codepoints) override
    {
        // With no fixed answer the whole search runs: query, items and rows.
        if (fixedAnswer == nullptr)
            return bridge->findKinseekerResultsForFont(font, workgroup, minimumRelevance, style, classification,
                                                       codepoints);
        // From here on the work is the bridge's own: items are made from ids and scores, then the
        // rows are read in for the whole batch. Only the search itself is left out, so its time
        // does not enter the measurement.
        TFonts fonts = bridge->kinseekerResultsToFontProxies(*fixedAnswer);
        bridge->fillInFontInformationForProxies(fonts);
        return fonts;
    }
    std::optional<std::string> currentPreviewString() override { return std::string(kKinseekerFixtureText); }
    void setNewPreviewListFontProxies(const TFonts& fonts, bool) override
    {
        handed = fonts.size();
        // The data source takes a shared constant list, so the fonts are copied into a new one;
        // that copy is part of the measured time.
        list.mergePurgeNewSelectedFontsList(
            std::make_shared<const FontPreviewsDataSourceCache::TItemList>(fonts.begin(), fonts.end()));
    }
    std::vector<TUInt32> displayedFontIDs() override { return {}; }
    void redisplayPreviewList() override {}
    IPreviewDelegate* previewDelegate() override { return nullptr; }
};

// What both benchmarks share. Members are destroyed in reverse order, so the controller goes
// before the panel and host it was made with, and the host's bridge before the agent it talks to.
// Keep that order when adding members.
struct SBench
{
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<GMainThread> mainThread;
    BenchHost host;
    QuietPanel panel;
    std::unique_ptr<KinseekerController> controller;
    std::string database;
    std::shared_ptr<FontProxy> font;
};

// Builds the shared setup on the first call and hands out the same one afterwards. Every failure
// returns early with controller still null, which is how the benchmarks recognise it.
SBench& Bench()
{
    static SBench bench;
    static bool made = false;
    if (made)
        return bench;
    // Set before the work, so a setup that failed is not tried again by the second benchmark.
    made = true;
    FmTestSandboxInstall();
    bench.mainThread = std::make_shared<GManualMainThread>();
    GMainThread::SetShared(bench.mainThread);
    // Kept as a lambda because it runs twice: first to have the database made, then again after
    // the rows were filled in behind the SDK's back.
    const auto initialize = []
    {
        return GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                        GOrchidraSdk::kSDKHostType_Generic, 0);
    };
    if (initialize() != 0)
        return bench;
    GFileSystemSpec vault;
    GOrchidraFacade::GetFontVaultPath(vault);
    // Must come before the next step, which turns the vault's path into the database file's path.
    std::filesystem::create_directories(vault.GetFullPath() + "/Kinseeker");
    vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
    bench.database = vault.GetFullPath();
    // The SDK lets go of the database before a raw connection writes to it.
    GOrchidraSdk::ReleaseDatabase();
    sqlite3* raw = nullptr;
    // The chain stops at the first failing step. The DELETE removes memberships only: the FontFace
    // rows above 10,000 stay, so the fixed answer can still name them.
    const bool filled =
        sqlite3_open_v2(bench.database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        fm_bench::FillLibrary(raw) &&
        fm_bench::Step(raw, "DELETE FROM FontFaceWorkgroup WHERE FontFace_id > " + std::to_string(kIndexedFaces));
    // Runs whether or not the filling worked; SQLite accepts a null handle here.
    sqlite3_close(raw);
    if (!filled || initialize() != 0 || !WriteSyntheticKinseekerIndex(kIndexedFaces))
        return bench;
    bench.agent = std::make_unique<GFakeAgent>();
    if (bench.agent->Start() != 0)
        return bench;
    bench.host.bridge = CoreAgentController::create();
    if (!bench.host.bridge)
        return bench;
    bench.host.library = std::make_shared<WorkgroupProxy>();
    // Library 1 and face 1 are the ids ClearAndSet uses too; change them together, or the two
    // searches differ.
    bench.host.library->setWorkgroupID(1);
    bench.font = std::make_shared<FontProxy>();
    bench.font->setCoreAgentID(1);
    bench.font->setPostScriptName("Face1");
    // Made last, once database, index, agent and bridge are there, so a non-null controller means
    // that all of them came up.
    bench.controller = std::make_unique<KinseekerController>(bench.host, bench.panel);
    bench.controller->awakeFromNib();
    bench.controller->enterKinseeker(bench.font);
    return bench;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values: of 10 values, index 5, the sixth smallest. An empty list gives 0, which
// the callers' ratios check for.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The 5,000 ids the fixed answer names, spread over the database.
std::vector<TUInt32> AnswerIDs()
{
    std::vector<TUInt32> ids;
    // Steps of 19 give 1, 20, 39 and so on up to 1 + 4999 * 19 = 94,982. With 100,000 faces the
    // remainder changes nothing, so no id comes twice and the IN list yields one row per id.
    for (int i = 0; i < kAnswer; ++i)
        ids.push_back(static_cast<TUInt32>(1 + (i * 19) % fm_bench::kFaces));
    return ids;
}

struct SRow
{
    TUInt32 id = 0;
    std::string postScriptName, displayName, fullName, version;
    int type = 0, location = 0, platform = 0, foundry = 0, classification = 0;
};

// The anchor: one statement with the ids written into its text, read row by row into plain
// structs. Building and preparing the text count towards its time. Rows come in the database's
// order, not that of ids.
bool SelectRows(sqlite3* raw, const std::vector<TUInt32>& ids, std::vector<SRow>& rows)
{
    std::string sql =
        "SELECT id, postscript_name, display_name, full_name, font_version, type, fontLocation, platform, "
        "scanned_foundry_id, scanned_classification_id FROM FontFace WHERE id IN (";
    for (size_t i = 0; i < ids.size(); ++i)
        sql += (i ? "," : "") + std::to_string(ids[i]);
    sql += ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    rows.clear();
    // A NULL column becomes an empty string, since std::string cannot be made from a null pointer.
    // The text is copied because SQLite's buffer lasts only until the next step.
    const auto text = [stmt](int column)
    {
        const unsigned char* value = sqlite3_column_text(stmt, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        SRow row;
        // Columns are read by position, so these numbers follow the order of the SELECT list.
        row.id = static_cast<TUInt32>(sqlite3_column_int64(stmt, 0));
        row.postScriptName = text(1);
        row.displayName = text(2);
        row.fullName = text(3);
        row.version = text(4);
        row.type = sqlite3_column_int(stmt, 5);
        row.location = sqlite3_column_int(stmt, 6);
        row.platform = sqlite3_column_int(stmt, 7);
        row.foundry = sqlite3_column_int(stmt, 8);
        row.classification = sqlite3_column_int(stmt, 9);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return true;
}

// Each round times a requery with the fixed answer and then the plain SELECT of the same ids; the
// medians of both are compared.
void BM_FiveThousandResultsAgainstPlainSelect(benchmark::State& state)
{
    SBench& bench = Bench();
    if (!bench.controller)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    std::multimap<double, TUInt32> answer;
    const std::vector<TUInt32> ids = AnswerIDs();
    // Scores run from 10.0 to 99.9 in steps of 0.1 and start over every 900 ids: ids[0] and
    // ids[900] both get 10.0. The multimap keeps such equal scores, so all 5,000 entries survive.
    for (size_t i = 0; i < ids.size(); ++i)
        answer.emplace(10.0 + static_cast<double>(i % 900) / 10.0, ids[i]);
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(bench.database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        state.SkipWithError("the database does not open");
        return;
    }
    std::vector<double> ours, anchor;
    std::vector<SRow> rows;
    for (auto _ : state)
    {
        bench.host.fixedAnswer = &answer;
        auto start = std::chrono::steady_clock::now();
        bench.controller->performRequery();
        ours.push_back(Seconds(start));
        // Reset before the check below can leave the loop, so the host never keeps a pointer to
        // this function's local answer and the other benchmark reaches the real bridge.
        bench.host.fixedAnswer = nullptr;
        if (bench.host.handed != ids.size())
        {
            state.SkipWithError("the preview list did not get the answer");
            break;
        }
        start = std::chrono::steady_clock::now();
        if (!SelectRows(raw, ids, rows))
        {
            state.SkipWithError("the SELECT failed");
            break;
        }
        anchor.push_back(Seconds(start));
        // Keeps the compiler from dropping the rows as unused.
        benchmark::DoNotOptimize(rows.data());
        // Only the controller's side is reported as the iteration's time; the SELECT shows in the
        // counters.
        state.SetIterationTime(ours.back());
    }
    sqlite3_close(raw);
    const double o = Median(ours);
    const double a = Median(anchor);
    state.counters["ours_ms"] = o * 1000;
    state.counters["select_ms"] = a * 1000;
    // 0 stands for no anchor, as when the first round ended before its SELECT.
    state.counters["ratio"] = a > 0 ? o / a : 0;
    std::printf("%d results through the controller %.1f ms, plain SELECT of the rows %.1f ms (%zu rows): ratio %.2f\n",
                kAnswer, o * 1000, a * 1000, rows.size(), a > 0 ? o / a : 0);
}
// An odd count, so Median picks the true middle value, the eighth of 15.
BENCHMARK(BM_FiveThousandResultsAgainstPlainSelect)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// Gives the direct query the values the controller's search gets from the bench's font, library,
// checkboxes and preview text. The cache is emptied first, as each round asks the same question
// again.
void ClearAndSet(GKinseekerQuery& query)
{
    query.ClearCachedResults();
    query.SetSearchFontID(1);
    query.SetSearchWorkgroupID(1);
    query.SetMinRelevancyPercent(KinseekerController::kMinimumRelevance);
    query.SetShouldMatchStyle(false);
    query.SetShouldMatchClassification(false);
    query.SetCodepointString(kKinseekerFixtureText);
}

void BM_ControllerSearchAgainstFindKinseekerResults(benchmark::State& state)
{
    SBench& bench = Bench();
    if (!bench.controller)
    {
        state.SkipWithError("the index could not be made");
        return;
    }
    // Held for the whole run, so the facade stays alive even if the bridge replaces its wrapper.
    // Calling it directly also leaves out withDataFacade's relaunch and repeat.
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = bench.host.bridge->facadeWrapper();
    // Owned by the bridge; needed here only to empty its cache between rounds.
    GKinseekerQuery* bridgeQuery = bench.host.bridge->kinseekerQuery();
    // A query of its own, so neither side can answer from results the other one cached.
    GKinseekerQuery directQuery;
    std::vector<double> ours, direct;
    size_t found = 0;
    // The two sides take turns at going first: the second one finds the
    // index's pages and the scoring threads' memory warm.
    bool controllerFirst = true;
    for (auto _ : state)
    {
        const auto throughController = [&]
        {
            // Emptied before the clock starts: otherwise a repeated search could be answered from
            // the cache and the search itself would not be measured.
            bridgeQuery->ClearCachedResults();
            const auto start = std::chrono::steady_clock::now();
            bench.controller->performRequery();
            ours.push_back(Seconds(start));
        };
        const auto alone = [&]
        {
            ClearAndSet(directQuery);
            std::multimap<double, TUInt32> results;
            const auto start = std::chrono::steady_clock::now();
            // A failed search records no time, and the loop below ends the benchmark on it.
            if (wrapper->data->FindKinseekerResults(directQuery, results) != 0)
                return false;
            direct.push_back(Seconds(start));
            found = results.size();
            return true;
        };
        if (controllerFirst)
            throughController();
        if (!alone())
        {
            state.SkipWithError("the direct search failed");
            return;
        }
        if (!controllerFirst)
            throughController();
        controllerFirst = !controllerFirst;
        // Valid in either order, as the controller's search has run once by now in every round.
        state.SetIterationTime(ours.back());
    }
    const double o = Median(ours);
    const double d = Median(direct);
    state.counters["controller_ms"] = o * 1000;
    state.counters["direct_ms"] = d * 1000;
    state.counters["ratio"] = d > 0 ? o / d : 0;
    // The items of the last requery, printed beside the direct search's result count so that a
    // difference between the two searches shows.
    state.counters["items"] = static_cast<double>(bench.host.handed);
    std::printf(
        "%d indexed faces: controller %.1f ms (%zu items to the list), FindKinseekerResults %.1f ms "
        "(%zu results): ratio %.2f\n",
        kIndexedFaces, o * 1000, bench.host.handed, d * 1000, found, d > 0 ? o / d : 0);
}
// An even count lets each side go first five times.
BENCHMARK(BM_ControllerSearchAgainstFindKinseekerResults)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
