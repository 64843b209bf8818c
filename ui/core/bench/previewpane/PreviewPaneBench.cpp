// The preview pane's hot paths, each against an anchor measured first in
// the same program:
// - selecting 100,000 fonts (the data source's merge, the list's reload
//   and reselecting 1,000 of them) against hashing the 100,000 identifiers
//   and laying out a screenful; goals within 2x, under 30 ms p50;
// - a scroll step at 100,000 rows with 20 pending activations (the cancel
//   pass and the preload) against the same step at 100 rows; goal 1.5x;
// - the first type-select key over 100,000 fonts (the row strings built
//   and sorted, one search) against a plain SQLite SELECT of the same
//   100,000 PostScript names; goal 2x;
// - a transparency tick over 30 floating previews against one stacking
//   look-up plus 30 rectangle tests; goal 2x.
// Each measured figure carries "ratio" and "p50_ms".

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "FloatingPreviews.h"
#include "FmBenchTimed.h"
#include "FontPreviewController.h"
#include "GMainThread.h"
#include "LibraryProxies.h"
#include "IPreviewActivationBridge.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "TableTypeSelector.h"

namespace
{
// Also the row count of the large scroll case and the number of rows in the SQLite table, so the
// paired figures cover the same amount of data.
constexpr TUInt32 kFonts = 100000;
// The selected rows are 97 apart, so (kReselected - 1) * 97 has to stay below kFonts: 999 * 97 is
// 96903.
constexpr TSInt64 kReselected = 1000;
// Used by both tick benchmarks, so the anchor tests as many rectangles as the manager has
// previews.
constexpr size_t kFloatingWindows = 30;

std::shared_ptr<GManualMainThread> MainThread()
{
    // Created and installed on the first call and then shared for the rest of the program, so the
    // panes and the scroll steps work with one clock and one queue.
    static const auto main = []
    {
        auto thread = std::make_shared<GManualMainThread>();
        GMainThread::SetShared(thread);
        return thread;
    }();
    return main;
}

// Makes new proxies for consecutive identifiers starting at first. Two lists with overlapping
// ranges share identifiers but not objects, so a merge between them cannot rely on equal pointers.
TMainWindowItemList MakeFonts(TUInt32 first, TUInt32 count)
{
    TMainWindowItemList fonts;
    fonts.reserve(count);
    for (TUInt32 id = first; id < first + count; ++id)
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(id);
        font->setCached(true);
        // Adding 1000000 keeps the numbers at seven digits, so text order is also identifier
        // order: 5 gives Bench-1000005 and 50000 gives Bench-1050000.
        font->setPostScriptName("Bench-" + std::to_string(1000000 + id));
        fonts.push_back(font);
    }
    return fonts;
}

// Every preview activation stays pending with the agent until cancelled,
// so the rows drawn and preloaded are the pending entries a scroll step
// cancels behind it.
class PendingBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<PendingBridge>
{
public:
    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        // weak_from_this yields a usable pointer only while a shared_ptr owns the bridge, so it
        // has to be created with make_shared, as the scroll step does.
        info = PreviewActivationInfo::create(font, weak_from_this());
        return PreviewActivationManager::kResult_BridgePending;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>&, bool) override { return 0; }
    std::vector<bool> cancelPendingPreviewActivationForFonts(
        const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        cancelled += fonts.size();
        // One answer per font, in a list as long as the one passed in, with each cancel reported
        // as done.
        return std::vector<bool>(fonts.size(), true);
    }
    void fontPreviewProcessQuitting() override {}
    bool googleWebFontsEnabled() override { return false; }
    TUInt32 activatedFontFile(TUInt64, std::string&) override { return 1; }
    const void* notificationSender() const override { return this; }

    // A running total since the bridge was made. The scroll step divides it by the iterations.
    size_t cancelled = 0;
};

// Stands in for the pane's owner and its layout cache host at once. The answers are fixed and the
// actions empty, so the timed work lies in the controller and the list and not in the owner.
class BenchOwner : public IPreviewPaneOwner, public IPreviewLayoutCacheHost
{
public:
    BenchOwner()
    {
        workgroup = std::make_shared<WorkgroupProxy>();
        workgroup->setWorkgroupID(1);
    }
    const void* notificationSender() override { return this; }
    // Only the address counts: it gives agent notifications a sender distinct from the owner
    // itself.
    const void* agentNotificationSender() override { return &agentToken; }
    IPreviewLayoutCacheHost* layoutCacheHost() override { return this; }
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override { return activations; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return workgroup; }
    bool shouldPreviewPaneRespondToChangeNotification() override { return true; }
    bool isAnimatingOrDraggingViews() override { return false; }
    void updateKinseekerView(const std::shared_ptr<FontProxy>&, bool) override {}
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>&, TSInt32) override {}
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>&, bool) override {}
    bool shouldEnableDeleteMenuForFontProxySelection(const TMainWindowItemList&, const std::string&) override
    {
        return false;
    }
    bool validateMenuItemWithProxySelection(const std::string&, const TMainWindowItemList&) override { return true; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return workgroup; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return workgroup; }
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override { return {}; }
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override { return {}; }
    bool isProblemFontsWindowVisible() override { return false; }
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy&, bool) override { return true; }
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy&) override { return false; }
    bool isVaultPrefAddInPlace() override { return false; }
    void addFontFiles(const std::vector<std::string>&, TUInt32, std::optional<TUInt32>, TSInt32) override {}
    bool userWorkgroupPermissionForKey(const std::string&, TUInt32) override { return true; }
    void presentPermissionsAlert(const std::string&) override {}
    void beep() override {}
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>&) override {}
    void openFindMissingFontDialogForFontID(TUInt32) override {}
    bool isCommandKeyDown() override { return false; }
    bool isOptionKeyDown() override { return false; }
    std::vector<std::string> alternativePreviews() override { return {}; }
    SColorComponents previewBackgroundColor() override { return {1, 1, 1, 1}; }
    SColorComponents previewForegroundColor() override { return {0, 0, 0, 1}; }
    SColorComponents previewSelectedBackgroundColor() override { return {0, 0, 1, 1}; }
    SColorComponents selectedControlColor() override { return {0, 0, 1, 1}; }

    std::shared_ptr<WorkgroupProxy> workgroup;
    // Only the scroll steps activate: the other figures lay nothing out.
    std::shared_ptr<PreviewActivationManager> activations;
    int agentToken = 0;
};

// Reports a visible list without keyboard focus and ignores display requests, so nothing is
// painted during a pass.
class BenchView : public IPreviewPaneView
{
public:
    bool isListHidden() override { return false; }
    void showNoFontsToShowView(bool) override {}
    bool isListFirstResponder() override { return false; }
    void updateScrollerRanges() override {}
    void installCell(bool) override {}
    void setNeedsDisplay() override {}
};

struct SPane
{
    // The main thread comes first, so that it is already shared when the controller is built. The
    // list is made next because the controller is handed a reference to it.
    SPane()
    {
        MainThread();
        list = std::make_unique<NListView>(SPreviewRect{0, 0, 800, 600});
        pane = std::make_unique<FontPreviewController>(owner, view, *list);
        pane->awakeFromNib();
    }
    // The pane is shut down before the activation manager it may still use, and both while owner,
    // view and list exist.
    ~SPane()
    {
        pane->prepareToBeDeallocated();
        if (owner.activations)
            owner.activations->prepareToBeDeallocated();
    }
    BenchOwner owner;
    BenchView view;
    std::unique_ptr<NListView> list;
    // Declared last and so destroyed first: the owner, view and list passed to its constructor
    // outlive it.
    std::unique_ptr<FontPreviewController> pane;
};

// One figure for each anchor and measured pair. Both sides pass the same variable to the timing
// helper, the anchor with true and the measured one with false, so a new pair needs its own
// variable.
double gSelectAnchor = 0;
double gScrollAnchor = 0;
double gTypeSelectAnchor = 0;
double gTickAnchor = 0;

// ---- Selecting 100,000 fonts ----

void BM_SelectAnchor_HashIdentifiersAndLayOutAScreen(benchmark::State& state)
{
    const auto fonts = MakeFonts(1, kFonts);
    SPane screen;
    // The screen gets its own short list of 40 fonts. The 100,000 are only hashed, which keeps the
    // layout part at about a screenful.
    screen.pane->setNewPreviewListFontProxies(MakeFonts(1, 40));
    FmBenchTimedAgainstAnchor(state, true, gSelectAnchor,
                              [&]
                              {
                                  std::unordered_set<TUInt32> ids;
                                  // Room for all identifiers is reserved up front, so the set does
                                  // not rehash while it is filled.
                                  ids.reserve(fonts.size());
                                  for (const auto& font : fonts)
                                      ids.insert(font->coreAgentID());
                                  screen.list->reloadData();
                                  screen.list->calcVisibleRowRects();
                                  return ids.size();
                              });
}

void BM_SelectHundredThousandFonts(benchmark::State& state)
{
    const auto first = MakeFonts(1, kFonts);
    // Shifted by one: the first list holds 1 to 100000 and this one 2 to 100001. A switch between
    // them keeps 99,999 identifiers, drops one and adds one.
    const auto second = MakeFonts(2, kFonts);
    SPane pane;
    bool flip = false;
    FmBenchTimedAgainstAnchor(state, false, gSelectAnchor,
                              [&]
                              {
                                  // Setting the selection prepares the pass, so it is done with
                                  // the clock stopped. The rows are 0, 97, 194 and so on up to
                                  // 96903, spread over the list instead of lying in one block.
                                  state.PauseTiming();
                                  TListIndexSet rows;
                                  for (TSInt64 row = 0; row < kReselected; ++row)
                                      rows.insert(row * 97);
                                  pane.list->selectRowIndexes(rows, false);
                                  state.ResumeTiming();
                                  // Flipped before use, so the first pass installs the second list
                                  // and no pass sets the list that is already shown.
                                  flip = !flip;
                                  pane.pane->setNewPreviewListFontProxies(flip ? second : first);
                                  // Layout is part of the pass, as it is in the anchor.
                                  pane.list->calcVisibleRowRects();
                                  return static_cast<size_t>(pane.list->numberOfSelectedRows());
                              });
}

// ---- A scroll step with 20 pending activations ----

void ScrollStep(benchmark::State& state, TUInt32 rows, bool anchor)
{
    // Held here for the whole run: the activation records refer to the bridge weakly, and its
    // count is read after the loop.
    const auto bridge = std::make_shared<PendingBridge>();
    SPane pane;
    // Set before the fonts go in, so the manager is there when the first rows are laid out.
    pane.owner.activations = PreviewActivationManager::create(bridge);
    pane.pane->setNewPreviewListFontProxies(MakeFonts(1, rows));
    auto main = MainThread();
    // The first screen drawn and preloaded: its activations pending.
    pane.list->calcVisibleRowRects();
    // Advancing by the controller's own delay makes the preload due, and running the pending work
    // then carries it out. Without both calls the first step would start with no preloaded rows.
    main->Advance(FontPreviewController::kPreloadDelayMs);
    main->RunPending();
    TSInt64 top = 0;
    FmBenchTimedAgainstAnchor(state, anchor, gScrollAnchor,
                              [&]
                              {
                                  // Scrolling down a page and back: each step cancels behind it and
                                  // preloads ahead once the list rests.
                                  top = top == 0 ? 40 : 0;
                                  pane.list->scrollToValue(top);
                                  main->Advance(FontPreviewController::kPreloadDelayMs);
                                  main->RunPending();
                                  return static_cast<size_t>(pane.list->rangeOfVisibleRows().length);
                              });
    // A snapshot after the last step, whereas the cancel figure below is a mean: 2000 cancels over
    // 100 steps would read 20.
    state.counters["pending"] = static_cast<double>(pane.pane->previewsDataSourceCache().pendingFontIDs().size());
    state.counters["cancelled_per_step"] =
        state.iterations() > 0 ? static_cast<double>(bridge->cancelled) / static_cast<double>(state.iterations()) : 0;
}

void BM_ScrollAnchor_HundredRows(benchmark::State& state)
{
    ScrollStep(state, 100, true);
}

void BM_ScrollStep_HundredThousandRows(benchmark::State& state)
{
    ScrollStep(state, kFonts, false);
}

// ---- The first type-select key ----

void BM_TypeSelectAnchor_SqliteSelect(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE face(id INTEGER PRIMARY KEY, postscript TEXT)", nullptr, nullptr, nullptr);
    // One transaction around the inserts, so that SQLite does not commit after each row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO face VALUES(?, ?)", -1, &insert, nullptr);
    for (TUInt32 id = 1; id <= kFonts; ++id)
    {
        // The same names as MakeFonts gives these identifiers, so both sides handle equal text.
        const std::string name = "Bench-" + std::to_string(1000000 + id);
        sqlite3_bind_int64(insert, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the name is
        // destroyed at the end of each pass.
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    FmBenchTimedAgainstAnchor(state, true, gTypeSelectAnchor,
                              [&]
                              {
                                  sqlite3_stmt* select = nullptr;
                                  // Prepared and finalized inside the timed body, so the cost of
                                  // compiling the query counts towards the anchor.
                                  sqlite3_prepare_v2(db, "SELECT id, postscript FROM face", -1, &select, nullptr);
                                  size_t rows = 0;
                                  while (sqlite3_step(select) == SQLITE_ROW)
                                      rows += sqlite3_column_bytes(select, 1) > 0 ? 1 : 0;
                                  sqlite3_finalize(select);
                                  return rows;
                              });
    // Closed after both statements are finalized, since sqlite3_close refuses a connection with
    // open statements.
    sqlite3_close(db);
}

void BM_TypeSelectFirstKey(benchmark::State& state)
{
    SPane pane;
    // The list is filled once, outside the timed body, so a pass covers the strings, the sort and
    // the search but not the merge.
    pane.pane->setNewPreviewListFontProxies(MakeFonts(1, kFonts));
    double time = 0;
    FmBenchTimedAgainstAnchor(state, false, gTypeSelectAnchor,
                              [&]
                              {
                                  // The list's fonts changed: the first key rebuilds the strings.
                                  pane.pane->resetTypeSelect();
                                  // The time handed over grows by 10 in each pass, so no two keys
                                  // carry the same time.
                                  time += 10;
                                  // The prefix fits Bench-1050000 to Bench-1059999, the
                                  // identifiers 50000 to 59999, so the match lies in the middle of
                                  // the sorted names and not at an end.
                                  pane.pane->typeSelect("Bench-105", time);
                                  return static_cast<size_t>(pane.list->numberOfSelectedRows());
                              });
}

// ---- The transparency tick ----

class BenchWindow : public IFloatingPreviewWindow
{
public:
    explicit BenchWindow(const SPreviewRect& frame) : mFrame(frame) {}
    SPreviewRect frame() override { return mFrame; }
    void setFrame(const SPreviewRect& frame, bool) override { mFrame = frame; }
    bool isVisible() override { return true; }
    void orderFront() override {}
    void orderOut() override {}
    void close() override {}
    void redisplay() override {}

private:
    SPreviewRect mFrame;
};

class BenchPlatform : public IFloatingPreviewPlatform
{
public:
    std::shared_ptr<IFloatingPreviewWindow> createWindow(FloatingPreviewWindowController&,
                                                         const SPreviewRect& frame) override
    {
        // Creation order is the stacking order, with the newest window in front. The platform
        // keeps its own reference, so closing a window does not take it out of this list.
        windows.push_back(std::make_shared<BenchWindow>(frame));
        return windows.back();
    }
    SPreviewPoint mouseLocation() override { return mouse; }
    const void* topLevelWindowAt(const SPreviewPoint& point) override
    {
        // The platform's stacking: front to back.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        {
            const SPreviewRect f = (*it)->frame();
            // The right and bottom edges are outside: a window from 0 to 200 contains x 199 but
            // not 200.
            if (point.x >= f.x && point.x < f.MaxX() && point.y >= f.y && point.y < f.MaxY())
                return it->get();
        }
        return nullptr;
    }
    // Must be the same address that topLevelWindowAt returns. BenchWindow has a single base, so
    // both pointers are equal; another base placed ahead of it could shift one of them and the
    // comparison would fail.
    const void* windowToken(IFloatingPreviewWindow& window) override { return &window; }
    std::vector<SPreviewRect> visibleScreenFrames() override { return {{0, 0, 1920, 1080}}; }
    SPreviewRect screenFrameFor(const SPreviewRect&) override { return {0, 0, 1920, 1080}; }

    // Set by the benchmarks before each tick. The starting point serves only until then.
    SPreviewPoint mouse{5, 5};
    std::vector<std::shared_ptr<BenchWindow>> windows;
};

// Gives each font a fixed text height and always claims to have text, so no text is measured while
// the previews are made.
class BenchContent : public IFloatingPreviewContent
{
public:
    void addFont(const std::shared_ptr<FontProxy>&) override {}
    void removeFont(TUInt32) override {}
    std::optional<double> previewTextHeight(TUInt32, bool) override { return 30; }
    void setTextContainerWidth(TUInt32, double) override {}
    bool hasPreviewText(TUInt32) override { return true; }
};

void BM_TickAnchor_StackingLookUpAndRectangles(benchmark::State& state)
{
    BenchPlatform platform;
    for (size_t index = 0; index < kFloatingWindows; ++index)
        platform.windows.push_back(std::make_shared<BenchWindow>(SPreviewRect{index * 60.0, index * 30.0, 200, 60}));
    FmBenchTimedAgainstAnchor(
        state, true, gTickAnchor,
        [&]
        {
            size_t hits = 0;
            // A pass is 1000 ticks here and in the manager's benchmark, so the reported time has
            // to be divided by 1000 to get one tick.
            for (int tick = 0; tick < 1000; ++tick)
            {
                // With ticks from 0 to 999 neither remainder wraps, so the pointer moves from (0,
                // 0) to (999, 999). It crosses window 0 for ticks 0 to 59 and window 1 for 60 to
                // 89, then lies over no window: the look-up and the rectangle tests give 90 hits
                // each, 180 in a pass.
                platform.mouse = {static_cast<double>(tick % 1900), static_cast<double>(tick % 1000)};
                hits += platform.topLevelWindowAt(platform.mouse) ? 1 : 0;
                for (const auto& window : platform.windows)
                {
                    const SPreviewRect f = window->frame();
                    hits += platform.mouse.x >= f.x && platform.mouse.x < f.MaxX() && platform.mouse.y >= f.y &&
                            platform.mouse.y < f.MaxY();
                }
            }
            return hits;
        });
}

void BM_TransparencyTick_ThirtyWindows(benchmark::State& state)
{
    // The shared main thread has to be in place before the manager is made.
    MainThread();
    BenchPlatform platform;
    BenchContent content;
    // Made after the platform and the content it is given, so it is destroyed before them.
    FloatingPreviewsManager manager(platform, content);
    for (size_t index = 0; index < kFloatingWindows; ++index)
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(static_cast<TUInt32>(index + 1));
        // One font per preview, with the size and origin of the anchor's rectangle at the same
        // index, so both benchmarks ask for the same arrangement.
        manager.dragCreateFloatingPreviewImage({200, 60}, {index * 60.0, index * 30.0}, {font});
    }
    FmBenchTimedAgainstAnchor(
        state, false, gTickAnchor,
        [&]
        {
            size_t opaque = 0;
            for (int tick = 0; tick < 1000; ++tick)
            {
                platform.mouse = {static_cast<double>(tick % 1900), static_cast<double>(tick % 1000)};
                // The timer's method is called directly, so a tick is one update and no waiting
                // for a timer is measured.
                manager.updateWindowTransparenciesTimerMethod();
                // Reads the outcome of the update, so the pass returns how many ticks ended with
                // an opaque preview.
                opaque += manager.controllerOfCurrentNonTransparentWindow() ? 1 : 0;
            }
            return opaque;
        });
    // Closed while the platform, the content and the windows are still alive.
    manager.close();
}
}  // namespace

// Each anchor is registered just ahead of the figure that divides by it, and both use the same
// unit. A pair must keep this order when entries are moved.
BENCHMARK(BM_SelectAnchor_HashIdentifiersAndLayOutAScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectHundredThousandFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollAnchor_HundredRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStep_HundredThousandRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeSelectAnchor_SqliteSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelectFirstKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickAnchor_StackingLookUpAndRectangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransparencyTick_ThirtyWindows)->Unit(benchmark::kMicrosecond);
