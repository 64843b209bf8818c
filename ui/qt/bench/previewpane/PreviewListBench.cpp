// The preview list's speed, each side against an anchor in this program:
// 50 previews drawn warm through the row painter against
// QPainter::drawGlyphRun with QRawFont for the same glyphs; a scroll step
// (top row and visible layout) at 100,000 rows against the same at 100;
// merging a 100,000-font selection into 2,000 entries against hashing the
// 100,000 identifiers. Offscreen; never run by CTest.

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "FmBenchTimed.h"
#include "FontPreviewCell.h"
#include "FontPreviewsDataSourceCache.h"
#include "FontProxies.h"
#include "GlyphResources.h"
#include "NListView.h"
#include "PreviewCellPainters.h"

namespace
{
// Face 0 of each file, so QRawFont loads the face the layout used.
const char* const kFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
};
constexpr size_t kDrawnPreviews = 50;
constexpr float kPreviewSize = 24;
constexpr double kRowWidth = 600;

// The layout cache with fonts straight from their files (no agent).
class FileFontsCache : public FontPreviewsDataSourceCache
{
public:
    // The file is chosen by id modulo the five entries of kFiles, so id 1 gives the second file,
    // id 5 the first and id 6 the second again. SDrawBench picks its QRawFont by the same
    // expression; if the two differed, glyph indexes of one face would be drawn with another. A
    // size of 0 stands for the cache's preview text size, and a failed load of whatever kind is
    // answered as 4.
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override
    {
        drawable.reset();
        const char* path = kFiles[font->coreAgentID() % std::size(kFiles)];
        return DrawableFont::CreateFromFile(path, "", size == 0 ? previewTextSize() : size, drawable) == 0 ? 0 : 4;
    }
    // Nothing to undo: generateNSFontForFont opens the file directly and activates nothing.
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>&) override {}
};

std::shared_ptr<FontProxy> Font(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setMenuAKADisplayName("Font " + std::to_string(id));
    return font;
}

// Inputs shared by both drawing benchmarks. fonts, frames and runs are parallel: index i is the
// same row in all three.
struct SDrawBench
{
    // Declared before cell, which is handed its address, so the cell is destroyed first.
    FileFontsCache cache;
    FontPreviewCell cell;
    std::vector<std::shared_ptr<FontProxy>> fonts;
    std::vector<SPreviewRect> frames;
    QImage image;
    // The anchor's runs: the same glyphs at the same positions.
    std::vector<std::pair<QRawFont, QGlyphRun>> runs;

    SDrawBench()
    {
        // The settings go in before the first entry is requested, so that the heights and glyphs
        // read below belong to this width, size and text.
        cache.setPreviewPaneWidth(static_cast<float>(kRowWidth));
        cache.setPreviewTextSize(kPreviewSize);
        cache.setPreviewMode(FontPreviewCachedInfo::kPreviewMode_TypeLine);
        cache.setPreviewText("The quick brown fox jumps over the lazy dog");
        cell.setDelegate(&cache);
        double y = 0;
        for (size_t i = 0; i < kDrawnPreviews; ++i)
        {
            fonts.push_back(Font(static_cast<TUInt32>(i + 1)));
            FontPreviewCachedInfo* entry = cache.getCachedInfoForFontProxy(fonts.back(), true);
            const double height = entry->rowHeight() + FontPreviewCell::kInternalPreviewTotalHeightBeyondPreviewText;
            // Rows stack without gaps. With heights of 50 and 60 the tops would be 0, 50 and 110.
            frames.push_back({0, y, kRowWidth, height});
            y += height;
            QRawFont raw(QString(kFiles[fonts.back()->coreAgentID() % std::size(kFiles)]), kPreviewSize);
            QGlyphRun run;
            run.setRawFont(raw);
            QVector<quint32> indexes;
            QVector<QPointF> positions;
            for (const PreviewTextLayout::SGlyph& glyph : entry->layoutManager()->glyphs())
            {
                // Skipped for both vectors at once, because the glyph run pairs indexes and
                // positions by place.
                if (glyph.glyph == PreviewTextLayout::kControlGlyph)
                    continue;
                indexes.push_back(glyph.glyph);
                // Positions are absolute in the image: a row whose top is 50 and whose baseline is
                // 20 puts its glyphs at 50 + 22 + 20 = 92. The frame's x is left out of the sum
                // because every frame starts at 0.
                positions.push_back(QPointF(glyph.x + glyph.xOffset, frames.back().y + 22 + glyph.baseline));
            }
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            runs.emplace_back(raw, run);
        }
        // The cast drops the fraction of the total height and the added 1 covers it: 2503.6
        // becomes 2504 lines.
        image = QImage(static_cast<int>(kRowWidth), static_cast<int>(y) + 1, QImage::Format_ARGB32_Premultiplied);
    }
};

// Built on the first call, which comes from a running benchmark and so after main has made the
// QApplication. Both callers fetch it before they enter the timed part, so laying out the rows is
// not measured.
SDrawBench& DrawBench()
{
    static SDrawBench bench;
    return bench;
}

// Handed by reference to the anchor's run and then to the painter's run, which is compared with
// it; the anchor therefore has to run first.
double sDrawAnchorSeconds = 0;

void BM_DrawGlyphRunAnchor(benchmark::State& state)
{
    SDrawBench& b = DrawBench();
    FmBenchTimedAgainstAnchor(state, true, sDrawAnchorSeconds,
                              [&]
                              {
                                  // Made anew in each run on both sides, so beginning and ending a
                                  // painter weighs on both alike.
                                  QPainter painter(&b.image);
                                  for (size_t i = 0; i < b.runs.size(); ++i)
                                  {
                                      // Wipes the text of the previous run. Without it the
                                      // antialiased edges would be blended over themselves and
                                      // grow darker from run to run.
                                      painter.fillRect(
                                          QRectF(b.frames[i].x, b.frames[i].y, b.frames[i].width, b.frames[i].height),
                                          Qt::white);
                                      painter.setPen(Qt::black);
                                      // Drawn at the origin because the run's positions already
                                      // include the row's place in the image.
                                      painter.drawGlyphRun(QPointF(0, 0), b.runs[i].second);
                                  }
                                  return b.runs.size();
                              });
}

void BM_DrawPreviewRows(benchmark::State& state)
{
    SDrawBench& b = DrawBench();
    FmBenchTimedAgainstAnchor(state, false, sDrawAnchorSeconds,
                              [&]
                              {
                                  QPainter painter(&b.image);
                                  for (size_t i = 0; i < b.fonts.size(); ++i)
                                  {
                                      // One cell serves every row, so its font has to be set
                                      // before each paint.
                                      b.cell.setObjectValue(b.fonts[i]);
                                      FontPreviewCellPainter::paint(b.cell, painter, b.frames[i], nullptr);
                                  }
                                  return b.fonts.size();
                              });
}

// Rows whose heights come from a fixed table, as cached layouts give them.
class ScrollRows : public INListViewDataSource, public INListViewDelegate
{
public:
    std::vector<std::shared_ptr<GItem>> rows;
    explicit ScrollRows(size_t count)
    {
        rows.reserve(count);
        for (size_t i = 0; i < count; ++i)
            rows.push_back(Font(static_cast<TUInt32>(i + 1)));
    }
    TSInt64 numberOfRowsInListView(NListView&) override { return static_cast<TSInt64>(rows.size()); }
    // The row is not checked, so it must lie between 0 and the number of rows less one.
    std::shared_ptr<GItem> listViewObjectValueForRow(NListView&, TSInt64 row) override
    {
        return rows[static_cast<size_t>(row)];
    }
    TUInt32 answeredCalls() const override { return kCall_HeightOfRow | kCall_RangeChange; }
    // Heights repeat every seven rows from 40 to 76: row 9 has 9 % 7 = 2 and is 52 high. The
    // pattern does not depend on the row count, so the short and the long list lay out similar
    // rows.
    float listViewHeightOfRow(NListView&, TSInt64 row) override { return 40.0f + static_cast<float>(row % 7) * 6; }
};

double sScrollAnchorSeconds = 0;

// Both scroll benchmarks run this same code and differ only in count and in which of them is the
// anchor. The rows are declared before the list that points to them, so they outlive it.
void ScrollSteps(benchmark::State& state, size_t count, bool anchor)
{
    ScrollRows rows(count);
    NListView list(SPreviewRect{0, 0, kRowWidth, 900});
    list.setDelegate(&rows);
    list.setDataSource(&rows);
    FmBenchTimedAgainstAnchor(state, anchor, sScrollAnchorSeconds,
                              [&]
                              {
                                  // Goes back to the top before the rows run out: with 100 rows,
                                  // once the top row reaches 70. Thirty rows are at least 30 * 40
                                  // = 1200 high, more than the 900 of the view, so a step never
                                  // measures a half-empty view.
                                  if (list.integerValue() + 30 >= static_cast<TSInt64>(count))
                                      list.setIntegerValue(0);
                                  list.scrollLineUp();
                                  // Reading the visible range belongs to the timed step, so
                                  // working out which rows fit is measured with the move.
                                  return static_cast<size_t>(list.rangeOfVisibleRows().length);
                              });
    // Unhooked while both objects still live, so the list holds no pointer to the rows when it is
    // torn down.
    list.setDataSource(nullptr);
    list.setDelegate(nullptr);
}

void BM_ScrollStepAt100Rows(benchmark::State& state)
{
    ScrollSteps(state, 100, true);
}

// A thousand times the anchor's rows: a step whose cost grew with the row count would show up as a
// large ratio.
void BM_ScrollStepAt100kRows(benchmark::State& state)
{
    ScrollSteps(state, 100000, false);
}

constexpr size_t kSelection = 100000;
constexpr size_t kEntries = 2000;
double sMergeAnchorSeconds = 0;

// Made once and shared by both merge benchmarks, so they work on the same font objects, with ids 1
// to 100,000.
std::vector<std::shared_ptr<GItem>>& Selection()
{
    static std::vector<std::shared_ptr<GItem>> fonts = []
    {
        std::vector<std::shared_ptr<GItem>> made;
        made.reserve(kSelection);
        for (size_t i = 0; i < kSelection; ++i)
            made.push_back(Font(static_cast<TUInt32>(i + 1)));
        return made;
    }();
    return fonts;
}

void BM_HashSelectionAnchor(benchmark::State& state)
{
    const auto& fonts = Selection();
    FmBenchTimedAgainstAnchor(state, true, sMergeAnchorSeconds,
                              [&]
                              {
                                  // Made and freed inside the run, so its allocations count; the
                                  // reserve keeps rehashing out of the figure. The ids are
                                  // distinct, so the size returned is 100,000.
                                  std::unordered_set<TUInt32> ids;
                                  ids.reserve(fonts.size());
                                  // The unchecked cast holds because Selection puts nothing but
                                  // FontProxy objects in the list.
                                  for (const auto& item : fonts)
                                      ids.insert(static_cast<const FontProxy*>(item.get())->coreAgentID());
                                  return ids.size();
                              });
}

void BM_MergeSelectionIntoEntries(benchmark::State& state)
{
    const auto& fonts = Selection();
    FontPreviewsDataSourceCache cache;
    // Takes every 50th font (100,000 / 2,000), so the entries are spread over the whole selection;
    // the last index is 1999 * 50 = 99,950. kSelection must not fall below kEntries, or the step
    // becomes 0 and every pass asks for the first font.
    for (size_t i = 0; i < kEntries; ++i)
        cache.getCachedInfoForFontProxy(std::static_pointer_cast<FontProxy>(fonts[i * (kSelection / kEntries)]), false);
    // A new list object each run, so every merge compares and keeps all.
    auto selection = std::make_shared<const std::vector<std::shared_ptr<GItem>>>(fonts);
    FmBenchTimedAgainstAnchor(state, false, sMergeAnchorSeconds,
                              [&]
                              {
                                  cache.mergePurgeNewSelectedFontsList(selection);
                                  return cache.entryCount();
                              });
}

// Benchmarks run in the order they are registered, so each anchor stands directly before the one
// measured against it. A filter that leaves out an anchor leaves its seconds at 0.
BENCHMARK(BM_DrawGlyphRunAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPreviewRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStepAt100Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStepAt100kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HashSelectionAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeSelectionIntoEntries)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Set before any benchmark runs, since the cells and painters are first used there.
    PreviewResources::SetFolder(FM_UI_RESOURCES);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
