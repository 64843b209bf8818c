// The glyph window on the Simplified Chinese face of NotoSansCJK-Regular.ttc
// (about 65,000 glyphs), offscreen, each figure against an anchor measured
// first in this program:
// - opening a window (glyph lookup, code-page popup, grid fill) against a
//   plain FreeType walk of the face's charmap and of its glyph boxes; goal
//   400 ms and within 1.5x ("ratio");
// - a screenful of 300 cells drawn warm against QPainter::drawGlyphRun with
//   QRawFont for the same glyphs at the same places; goal under 16 ms and
//   within 2x.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <memory>
#include <string>
#include <vector>

#include "CodePages.h"
#include "FmBenchTimed.h"
#include "FontProxies.h"
#include "GMainThread.h"
#include "GlyphMatrix.h"
#include "GlyphResources.h"
#include "GlyphWindowController.h"

namespace
{
const char* const kCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// A .ttc holds several faces, so the face is picked by its PostScript name rather than by a fixed
// index.
const char* const kSimplifiedChinese = "NotoSansCJKsc-Regular";
// An upper limit: a grid with fewer cells gives a shorter screenful, and both draw benchmarks then
// work on that.
const size_t kScreenCells = 300;
// Shared by the two opening benchmarks: the anchor passes it with true, the window benchmark with
// false. It stays 0 if a filter leaves the anchor out, so run the two together. sDrawAnchorSeconds
// links the drawing pair in the same way.
double sOpenAnchorSeconds = 0;
double sDrawAnchorSeconds = 0;

// Ignores which proxy is asked for and always opens the Simplified Chinese face, so the
// benchmark's fonts need no file path of their own. Retain and release do nothing, as there is no
// activation to keep alive.
class FaceCache : public IGlyphFontCache
{
public:
    TSInt32 activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>&, float size,
                                            DrawableFont::TPtr* drawable) override
    {
        // A null pointer or a size that is not positive loads nothing, and the call still returns
        // 0.
        if (drawable != nullptr && size > 0)
            DrawableFont::CreateFromFile(kCJKCollection, kSimplifiedChinese, size, *drawable);
        return 0;
    }
    void deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>&) override {}
    void retainGlyphWindowFont(const std::shared_ptr<FontProxy>&) override {}
    void releaseGlyphWindowFont(const std::shared_ptr<FontProxy>&) override {}
    const void* notificationSender() const override { return this; }
};

// A window without widgets: the notifications are dropped, so the figures hold the controller's
// work and no painting. The fixed visible rectangle gives every run the same space to lay the grid
// out in.
class FixedView : public IGlyphWindowView
{
public:
    void showWindow() override {}
    void performClose() override {}
    void controlsChanged() override {}
    void gridChanged() override {}
    void topRowChanged() override {}
    SPreviewRect visibleRect() const override { return SPreviewRect{0, 0, 600, 450}; }
    void scrollCellToVisible(size_t, size_t) override {}
    void scrollPage(bool) override {}
    void showGotoSheet() override {}
    void endGotoSheet() override {}
    void writeToClipboard(const EFontGlyphCell::SPasteboard&) override {}
};

class NoHost : public IGlyphWindowHost
{
public:
    // An optional that holds an empty list, which is a different answer from nullopt.
    std::optional<std::vector<TUInt32>> workgroupIDsOfFont(TUInt32) override { return std::vector<TUInt32>{}; }
    void activateSelectedFonts(const std::vector<std::shared_ptr<FontProxy>>&, TSInt32) override {}
};

// Tries the faces one after another. FT_New_Face fails for the index after the last face, which
// ends the loop, and the result is then 0, the first face.
int FaceIndexOfSimplifiedChinese(FT_Library library)
{
    for (int index = 0;; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, kCJKCollection, index, &face) != 0)
            return 0;
        const char* name = FT_Get_Postscript_Name(face);
        // Compared before FT_Done_Face, because the name belongs to the face and goes away with
        // it.
        const bool found = name != nullptr && std::string(name) == kSimplifiedChinese;
        FT_Done_Face(face);
        if (found)
            return index;
    }
}

void BM_OpenAnchor_FreeTypeCharmapAndBoxes(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    // Looked up outside the timed body, so the anchor is not charged for opening the other faces
    // of the collection.
    const int faceIndex = FaceIndexOfSimplifiedChinese(library);
    FmBenchTimedAgainstAnchor(
        state, true, sOpenAnchorSeconds,
        [&]
        {
            FT_Face face = nullptr;
            FT_New_Face(library, kCJKCollection, faceIndex, &face);
            // FreeType takes 1/64 points: 40 * 64 = 2560 is 40 points, which at 72 dpi is 40
            // pixels. The boxes below don't depend on it, as FT_LOAD_NO_SCALE gives metrics in
            // font units.
            FT_Set_Char_Size(face, 0, 40 * 64, 72, 72);
            size_t mapped = 0;
            FT_UInt glyph = 0;
            // The end of the charmap shows as glyph index 0, not as a character code, so the loop
            // tests glyph and leaves c alone.
            for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
                ++mapped;
            FT_BBox box{};
            // Starts at 1 because glyph 0 is the missing-glyph shape.
            for (FT_Long g = 1; g < face->num_glyphs; ++g)
                if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                    box.xMax = std::max(box.xMax, face->glyph->metrics.width);
            FT_Done_Face(face);
            // Keeps the compiler from dropping the box loop, whose result is otherwise unused.
            benchmark::DoNotOptimize(box);
            return mapped;
        });
    FT_Done_FreeType(library);
}

void BM_OpenGlyphWindowOnCJKFace(benchmark::State& state)
{
    auto cache = std::make_shared<FaceCache>();
    auto host = std::make_shared<NoHost>();
    FmBenchTimedAgainstAnchor(state, false, sOpenAnchorSeconds,
                              [&]
                              {
                                  // Each window makes its lookup anew, as opening does.
                                  CodePages::prepareToBeDeallocated();
                                  // Declared before the controller, which gets a plain pointer to
                                  // it, so the view is destroyed after the controller.
                                  FixedView view;
                                  auto font = std::make_shared<FontProxy>();
                                  font->setCoreAgentID(1);
                                  font->setMenuAKADisplayName("Noto Sans CJK SC");
                                  font->setActivationMode(4);
                                  GlyphWindowController::TPtr controller =
                                      GlyphWindowController::controller(&view, host);
                                  controller->showGlyphWindowWithFonts({font}, cache);
                                  controller->finishOpening();
                                  // Read before the window closes. The close itself is still
                                  // inside the timed body, so each figure covers opening and
                                  // closing.
                                  const size_t cells = controller->glyphMatrix().cells().size();
                                  controller->windowWillClose();
                                  return cells;
                              });
}

// The first screenful of the grid as the window lays it out.
struct SScreen
{
    // Kept here so that the grid outlives the function that fills it and the draw benchmarks share
    // one window.
    GlyphWindowController::TPtr controller;
    FixedView view;
    std::vector<std::pair<EFontGlyphCell::TPtr, SPreviewRect>> cells;
};

// Built on first use, and the draw benchmarks call it ahead of their timed bodies, so laying out
// the grid is not in their figures. main calls it as well, to close the window; if a filter
// skipped the draw benchmarks, the window is first built there.
SScreen& Screen()
{
    static SScreen screen;
    if (!screen.controller)
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(1);
        font->setActivationMode(4);
        screen.controller = GlyphWindowController::controller(&screen.view, std::make_shared<NoHost>());
        screen.controller->showGlyphWindowWithFonts({font}, std::make_shared<FaceCache>());
        screen.controller->finishOpening();
        // A manual size that puts about 300 cells in view.
        screen.controller->glyphSizeComboBoxChanged(1, 18);
        GlyphGrid& grid = screen.controller->glyphMatrix();
        // Row by row, with the limit tested in both loops so that it can stop within a row. With
        // 32 columns, nine rows give 288 cells and the tenth adds 12.
        for (size_t row = 0; row < grid.numberOfRows() && screen.cells.size() < kScreenCells; ++row)
            for (size_t column = 0; column < grid.numberOfColumns() && screen.cells.size() < kScreenCells; ++column)
                screen.cells.emplace_back(grid.cellAtRow(row, column), grid.cellFrameAtRow(row, column));
    }
    return screen;
}

void BM_DrawAnchor_QRawFontGlyphRun(benchmark::State& state)
{
    SScreen& screen = Screen();
    // The size of the first cell's font is used for the whole run. front() needs at least one cell
    // in the screenful.
    const double size = screen.cells.front().first->fontForCell()->GetPointSize();
    QRawFont raw(QString::fromUtf8(kCJKCollection), size);
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    for (const auto& [cell, frame] : screen.cells)
    {
        glyphs.push_back(cell->glyphForCell());
        // A glyph run is placed by its baseline, not by a box: a quarter of the way across the
        // cell and 0.8 of the way down. A 20 by 20 frame at (40, 60) gives (45, 76).
        positions.push_back(QPointF(frame.x + frame.width / 4, frame.y + frame.height * 0.8));
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QImage image(620, 480, QImage::Format_ARGB32_Premultiplied);
    FmBenchTimedAgainstAnchor(state, true, sDrawAnchorSeconds,
                              [&]
                              {
                                  // A painter per pass, as in BM_DrawScreenfulOfCells. Both also
                                  // fill the image first, so the two figures carry the same fixed
                                  // cost and differ in how the glyphs are drawn.
                                  QPainter painter(&image);
                                  painter.fillRect(image.rect(), Qt::white);
                                  painter.drawGlyphRun(QPointF(0, 0), run);
                                  return glyphs.size();
                              });
}

void BM_DrawScreenfulOfCells(benchmark::State& state)
{
    SScreen& screen = Screen();
    QImage image(620, 480, QImage::Format_ARGB32_Premultiplied);
    FmBenchTimedAgainstAnchor(state, false, sDrawAnchorSeconds,
                              [&]
                              {
                                  QPainter painter(&image);
                                  painter.fillRect(image.rect(), Qt::white);
                                  // As a repaint draws: one fill, then every cell's glyph.
                                  for (const auto& [cell, frame] : screen.cells)
                                      GlyphMatrix::drawCell(painter, *cell,
                                                            QRectF(frame.x, frame.y, frame.width, frame.height), false);
                                  return screen.cells.size();
                              });
}

// Google Benchmark runs these in the order registered, so each anchor has to stand before the
// benchmark measured against it.
BENCHMARK(BM_OpenAnchor_FreeTypeCharmapAndBoxes)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenGlyphWindowOnCJKFace)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_DrawAnchor_QRawFontGlyphRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawScreenfulOfCells)->Unit(benchmark::kMillisecond);
}  // namespace

// The order matters at both ends. The main thread and the resource folder are set before any
// controller is made, and afterwards the window is closed and the controller's shared state
// dropped while the main thread is still installed; it is torn down last.
int main(int argc, char** argv)
{
    // Qt reads this when the application object is made, so setting it later would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto mainThread = std::make_shared<GManualMainThread>();
    GMainThread::SetShared(mainThread);
    PreviewResources::SetFolder(FM_UI_RESOURCES);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Screen().controller->windowWillClose();
    GlyphWindowController::prepareToBeDeallocated();
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    return 0;
}
