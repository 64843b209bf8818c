// The font list on the synthetic library of 100,000 faces
// (GFontLibraryFixture.h), offscreen, each figure against its anchor in the
// same program:
//
// - BM_ModelReset: the pane takes the 100,000 rows and the model resets;
//   anchor: a QStringListModel given the 100,000 names shown;
// - BM_Screenful: data() of a screenful, 40 rows by the 13 columns, as a
//   repaint asks for it; anchor: as many data() calls on the
//   QStringListModel;
// - BM_ScreenfulNewRows: the same, each run 40 rows further on, so every
//   cell is read from its item (the list keeps a few screenfuls' texts);
//   anchor: as many data() calls on the QStringListModel's rows there;
// - BM_FirstPaint: the first paint of 40 rows, grabbed; anchor: a QTreeView
//   of the QStringListModel of the same size, grabbed;
// - BM_TypeSelectFirstKey: the first keystroke after a refill, with the
//   synchronous fill of every row's details; anchor: the plain SELECT of
//   those details on a sqlite3 connection, walked to its end.
// Goals: model reset, screenful and first paint under 30 ms p50 and within
// 3x of their anchors; type-select within 2x. The rows read anew have no
// goal of their own: they show what a row costs when it is first drawn.
// Each project figure carries "ratio" to the anchor run just before it and
// "p50_ms".

#include <QApplication>
#include <QHeaderView>
#include <QStringListModel>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FmBenchTimed.h"
#include "FmTestSandbox.h"
#include "FontListConstants.h"
#include "FontOutlineTableView.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GSdkLibraryFixture.h"
#include "GFontQuery.h"
#include "GMainThread.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GUserDefaults.h"
#include "ProxyCacheController.h"
#include "UiQtFontPaneOwner.h"

namespace
{
constexpr int kScreenRows = 40;

// The bench's window: the test owner, filling details through the bridge.
class BenchOwner : public UiQtFontPaneOwner
{
public:
    std::shared_ptr<CoreAgentController> controller;
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        controller->fillInFontInformationForProxies(fonts);
    }
};

struct SBench
{
    sqlite3* raw = nullptr;
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<GManualMainThread> mainThread;
    std::shared_ptr<CoreAgentController> controller;
    std::shared_ptr<ProxyCacheController> cache;
    std::unique_ptr<BenchOwner> owner;
    std::unique_ptr<FontOutlineTableView> view;
    CoreAgentController::TItemList rows;
    QStringList names;
    std::vector<TUInt32> ids;
    std::vector<std::shared_ptr<FontProxy>> fonts;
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
        b.mainThread = std::make_shared<GManualMainThread>();
        GMainThread::SetShared(b.mainThread);
        ProxyCacheController::installAsProxyCacheFactory();
        b.controller = CoreAgentController::create();
        if (!b.controller)
            return b;
        b.cache = std::dynamic_pointer_cast<ProxyCacheController>(b.controller->proxyCacheController());
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        GUserDefaults::Standard().Remove(FontPaneController::kSavedColumnLayoutKey);

        // The font view of library 1, sorted by name.
        auto library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(1);
        GDictionary state;
        state.Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(library));
        state.Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String(FontList::displayNameColumnIdentifier));
        state.Set(FontList::kSortIsAscendingKey, GDictValue::Bool(true));
        CoreAgentController::SListQuery query = CoreAgentController::listQueryForUIState(state);
        CoreAgentController::TError error;
        b.rows = b.controller->getListOfFontsOrFamilies(query, &error);
        for (const auto& row : b.rows)
            if (row->kind() == GItem::kItem_FontProxy)
            {
                b.fonts.push_back(std::static_pointer_cast<FontProxy>(row));
                b.ids.push_back(row->coreAgentID());
            }
        // Every row shows its details, as after the background fill.
        if (b.cache)
            b.cache->fillFontProxies(b.fonts);
        for (const auto& row : b.rows)
            b.names.push_back(QString::fromStdString(row->menuAKADisplayName()));

        b.owner = std::make_unique<BenchOwner>();
        b.owner->controller = b.controller;
        b.owner->setWorkgroup(1, 3, "Library");
        b.view = std::make_unique<FontOutlineTableView>(*b.owner);
        b.view->pane().awakeFromNib(nullptr, nullptr, nullptr);
        b.view->resize(1000, b.view->header()->height() + kScreenRows * 18 + 4);
        return b;
    }();
    return bench;
}

bool Ready(benchmark::State& state)
{
    if (Bench().raw == nullptr || !Bench().controller || Bench().rows.size() < size_t(fm_bench::kFaces) / 2)
    {
        state.SkipWithError("the library could not be made");
        return false;
    }
    return true;
}

double sAnchorSeconds = 0;

template <typename FRun>
void Timed(benchmark::State& state, bool anchor, FRun run)
{
    FmBenchTimedAgainstAnchor(state, anchor, sAnchorSeconds, run);
}

void ShowRows()
{
    SBench& b = Bench();
    b.view->pane().setItemsAtTopLevel(b.rows);
    b.view->reloadData();
}

void BM_ModelReset_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    QStringListModel model;
    Timed(state, true,
          [&]
          {
              model.setStringList(Bench().names);
              return size_t(model.rowCount());
          });
}

void BM_ModelReset(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Timed(state, false,
          [&]
          {
              ShowRows();
              return size_t(Bench().view->listModel().rowCount());
          });
}

void BM_Screenful_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    QStringListModel model(Bench().names);
    const int columns = int(FontPaneController::columnSpecs().size());
    Timed(state, true,
          [&]
          {
              for (int row = 0; row < kScreenRows; ++row)
                  for (int column = 0; column < columns; ++column)
                      benchmark::DoNotOptimize(model.data(model.index(row + 5000, 0), Qt::DisplayRole));
              return size_t(kScreenRows * columns);
          });
}

void BM_Screenful(benchmark::State& state)
{
    if (!Ready(state))
        return;
    ShowRows();
    FontListModel& model = Bench().view->listModel();
    const int columns = model.columnCount();
    Timed(state, false,
          [&]
          {
              for (int row = 0; row < kScreenRows; ++row)
                  for (int column = 0; column < columns; ++column)
                      benchmark::DoNotOptimize(model.data(model.index(row + 5000, column), Qt::DisplayRole));
              return size_t(kScreenRows * columns);
          });
}

// A screenful 40 rows further on at each call, from row 5000 round the list.
template <typename TModel>
size_t NextScreenful(const TModel& model, int columns, int& top, bool eachColumn)
{
    top = top + kScreenRows + kScreenRows > model.rowCount() ? 5000 : top + kScreenRows;
    for (int row = 0; row < kScreenRows; ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(model.data(model.index(row + top, eachColumn ? column : 0), Qt::DisplayRole));
    return size_t(kScreenRows * columns);
}

void BM_ScreenfulNewRows_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    QStringListModel model(Bench().names);
    const int columns = int(FontPaneController::columnSpecs().size());
    int top = 5000;
    Timed(state, true, [&] { return NextScreenful(model, columns, top, false); });
}

void BM_ScreenfulNewRows(benchmark::State& state)
{
    if (!Ready(state))
        return;
    ShowRows();
    FontListModel& model = Bench().view->listModel();
    int top = 5000;
    Timed(state, false, [&] { return NextScreenful(model, model.columnCount(), top, true); });
}

void BM_FirstPaint_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    QStringListModel model(Bench().names);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(Bench().view->size());
    Timed(state, true,
          [&]
          {
              model.setStringList(Bench().names);
              benchmark::DoNotOptimize(view.grab());
              return size_t(kScreenRows);
          });
}

void BM_FirstPaint(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Timed(state, false,
          [&]
          {
              ShowRows();
              benchmark::DoNotOptimize(Bench().view->grab());
              return size_t(kScreenRows);
          });
}

void BM_TypeSelectFirstKey_Anchor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    GFontQuery details;
    CoreAgentController::addFontMetaDataColumnsToQuery(&details);
    std::string sql;
    (void)details.GetSqlString(sql);
    for (size_t at = sql.find("StringNoCase"); at != std::string::npos; at = sql.find("StringNoCase"))
        sql.replace(at, 12, "NOCASE");
    Timed(state, true,
          [&]
          {
              sqlite3_stmt* stmt = nullptr;
              size_t rows = 0;
              if (sqlite3_prepare_v2(Bench().raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                  return rows;
              const int columns = sqlite3_column_count(stmt);
              while (sqlite3_step(stmt) == SQLITE_ROW)
              {
                  for (int c = 0; c < columns; ++c)
                      benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                  ++rows;
              }
              sqlite3_finalize(stmt);
              return rows;
          });
}

void BM_TypeSelectFirstKey(benchmark::State& state)
{
    if (!Ready(state) || !Bench().cache)
        return;
    SBench& b = Bench();
    double time = 0;
    Timed(state, false,
          [&]
          {
              b.cache->flushFontCaches(b.ids);
              ShowRows();
              time += 10;
              b.view->pane().typeSelect("D", time);
              return b.fonts.size();
          });
}
}  // namespace

BENCHMARK(BM_ModelReset_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelReset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screenful_Anchor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Screenful)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenfulNewRows_Anchor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenfulNewRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPaint_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelectFirstKey_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelectFirstKey)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench().view.reset();
    return 0;
}
