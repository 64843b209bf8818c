// The preview list as the program builds it (the shell's own preview pane
// call), drawn by X (Xvfb) against the real Typewarden with DejaVu,
// Liberation, Noto and URW faces in the sandboxed vault: the type line,
// waterfall and paragraph modes from the panel's pop-up, a row selected by
// a click, the pane's background at alpha 0.5 over the checkerboard, the
// relevancy bars of the similar-font view, and thumbnails on the
// TrueType, OpenType and PostScript backgrounds with a face whose file
// left the vault. Pictures go to build/ui/screenshots/previews/list-*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <QComboBox>
#include <QCoreApplication>
#include <QPrinter>
#include <QtTest>

#include "CoreAgentController.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GQtMainWindowContext.h"
#include "GUserDefaults.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "ShellWindowRightSide.h"
#include "UiQtAgentFaces.h"
#include "UiQtRightSideSupport.h"

namespace
{
namespace fs = std::filesystem;

const char* const kListFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                                  "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                  "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                  "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
                                  "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
const char* const kListNames[] = {"DejaVuSans",         "LiberationSerif", "NotoSans-Regular", "NotoSansCJKsc-Regular",
                                  "NimbusSans-Regular", "LiberationSans"};

// Distinct colours along a horizontal line of the picture.
size_t ColoursAlong(const QImage& image, int y, int from, int to)
{
    std::set<QRgb> colours;
    for (int x = from; x < to; ++x)
        if (image.rect().contains(x, y))
            colours.insert(image.pixel(x, y));
    return colours.size();
}
}  // namespace

TEST_F(UiQtWindowRightSideTest, PreviewListModesSelectionAlphaRelevancyAndThumbnails)
{
    for (const char* face : kListFaces)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    GUserDefaults::Standard().SetString(PreviewConfigController::kPreferencesPreviewKey_ModePrefKey, "3");
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    std::map<std::string, std::shared_ptr<FontProxy>> faces =
        UiQtAddFaces(*bridge, std::vector<std::string>(std::begin(kListFaces), std::end(kListFaces)),
                     std::vector<std::string>(std::begin(kListNames), std::end(kListNames)), "PreviewList");
    for (const char* name : kListNames)
        ASSERT_TRUE(faces.count(name)) << name;

    const std::shared_ptr<MainWindowController> controller = MainWindowController::createSharedInstance(bridge);
    ASSERT_TRUE(controller);
    auto* window = new MainWindow(controller);
    controller->setView(std::shared_ptr<IMainWindowView>(window, [](IMainWindowView*) {}));
    GMainWindowContext::Install(controller);
    window->resize(1000, 760);
    QPrinter printer(QPrinter::HighResolution);
    const SShellPreviewPane previews = MakeShellWindowPreviewPane(*window, printer);
    ASSERT_NE(previews.view, nullptr);
    controller->awakeFromNib();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // No font list here: the previews take the whole split, as in the
    // view control's "Previews".
    controller->segmentedControlChanged(1);
    ASSERT_TRUE(UiQtTurn([&] { return window->isFontListCollapsed() && !window->isFontSplitAnimatingOrDragging(); },
                         5000));

    const std::vector<std::string> textFaces = {"DejaVuSans", "LiberationSerif", "NotoSans-Regular"};
    TMainWindowItemList selected;
    for (const std::string& name : textFaces)
        selected.push_back(faces[name]);
    SelectInFontList(selected);
    PreviewListView* listView = previews.view->listView();
    NListView& list = listView->list();
    FontPreviewsDataSourceCache& cache = previews.pane->previewsDataSourceCache();
    const auto allDrawn = [&](const TMainWindowItemList& fonts)
    {
        listView->repaint();
        for (const auto& item : fonts)
        {
            FontPreviewCachedInfo* entry =
                cache.getCachedInfoForFontProxy(std::dynamic_pointer_cast<FontProxy>(item), false);
            if (entry == nullptr || entry->lastFontRequestStatus() != 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(UiQtTurn([&] { return list.numberOfRows() == 3 && allDrawn(selected); }, 60000));

    // The three text modes from the panel's pop-up; each row has its badge
    // and its preview.
    auto* cell = dynamic_cast<FontPreviewCell*>(list.cell().get());
    ASSERT_NE(cell, nullptr);
    controller->respondToShowHidePreviewConfigButton(window->previewConfigButton());
    ASSERT_TRUE(
        UiQtTurn([&] { return previews.panel->isVisible() && !window->isPreviewConfigPanelAnimating(); }, 5000));
    QComboBox* modes = previews.panel->modePopUp();
    const struct
    {
        TSInt32 mode;
        const char* picture;
    } textModes[] = {{PreviewConfigController::kPreviewMode_TypeLine, "list-mode-3-type-line.png"},
                     {PreviewConfigController::kPreviewMode_Waterfall, "list-mode-1-waterfall.png"},
                     {PreviewConfigController::kPreviewMode_Paragraph, "list-mode-2-paragraph.png"}};
    QImage previous;
    for (const auto& m : textModes)
    {
        SCOPED_TRACE(m.picture);
        modes->setCurrentIndex(modes->findData(m.mode));
        emit modes->activated(modes->currentIndex());
        ASSERT_TRUE(
            UiQtTurn([&] { return previews.config->currentPreviewMode() == m.mode && allDrawn(selected); }, 20000));
        const QImage picture = Save(*listView, "previews", m.picture);
        EXPECT_NE(picture, previous);
        previous = picture;
        const TSInt64 visible = std::min<TSInt64>(2, list.numberOfRows());
        for (TSInt64 row = 0; row < visible; ++row)
        {
            cell->setObjectValue(selected[static_cast<size_t>(row)]);
            cell->calcDrawInfo(list.rectForRow(row, false));
            EXPECT_GT(Ink(picture, ToQt(cell->getActiveBadgeRect())), 10) << "badge of row " << row;
            EXPECT_GT(Ink(picture, ToQt(cell->previewRect())), 50) << "preview of row " << row;
        }
    }
    modes->setCurrentIndex(modes->findData(PreviewConfigController::kPreviewMode_TypeLine));
    emit modes->activated(modes->currentIndex());
    ASSERT_TRUE(UiQtTurn(
        [&] { return previews.config->currentPreviewMode() == 3 && list.numberOfRows() == 3 && allDrawn(selected); },
        20000));

    // A click selects the second row; only its picture changes.
    const QImage plain = listView->grab().toImage();
    const QRect second = ToQt(list.rectForRow(1, false));
    const QRect third = ToQt(list.rectForRow(2, false));
    QTest::mouseClick(listView, Qt::LeftButton, {}, QPoint(second.right() - 30, second.center().y()));
    ASSERT_TRUE(UiQtTurn([&] { return list.isRowSelected(1) && !list.isRowSelected(0); }, 5000));
    const QImage chosen = Save(*listView, "previews", "list-selected-row.png");
    EXPECT_NE(chosen.copy(second), plain.copy(second));
    EXPECT_EQ(chosen.copy(third.intersected(chosen.rect())), plain.copy(third.intersected(plain.rect())));
    list.deselectAll(nullptr);

    // The pane's background at alpha 0.5 shows the checkerboard through.
    const SColorComponents opaque = previews.pane->backgroundColor();
    previews.pane->setBackgroundColor({opaque.red, opaque.green, opaque.blue, 0.5});
    listView->repaint();
    const QImage checkered = Save(*listView, "previews", "list-alpha-checkerboard.png");
    const int lineY = second.bottom() - 2;
    EXPECT_EQ(ColoursAlong(plain, lineY, second.right() - 80, second.right() - 8), 1u);
    EXPECT_GE(ColoursAlong(checkered, lineY, second.right() - 80, second.right() - 8), 2u);
    previews.pane->setBackgroundColor(opaque);

    // The similar-font view's relevancy bars.
    const double relevancies[] = {100.0, 57.1, 20.0};
    for (size_t i = 0; i < selected.size(); ++i)
        std::dynamic_pointer_cast<FontProxy>(selected[i])->setKinseekerRelevancy(relevancies[i]);
    previews.view->setShowingKinseeker([] { return true; });
    listView->repaint();
    const QImage relevancy = Save(*listView, "previews", "list-relevancy-bar.png");
    EXPECT_NE(relevancy.copy(second), plain.copy(second));
    previews.view->setShowingKinseeker([] { return false; });

    // Thumbnails: a TrueType, an OpenType and a PostScript face, and one
    // whose file left the vault.
    const std::shared_ptr<FontProxy> gone = faces["LiberationSans"];
    ASSERT_FALSE(gone->location().empty());
    fs::remove(gone->location());
    const TMainWindowItemList tiles = {faces["DejaVuSans"], faces["NotoSansCJKsc-Regular"], faces["NimbusSans-Regular"],
                                       gone};
    std::set<std::string> backgrounds;
    for (size_t i = 0; i + 1 < tiles.size(); ++i)
        backgrounds.insert(ThumbnailPreviewCell::backgroundImageForFontType(
            std::dynamic_pointer_cast<FontProxy>(tiles[i])->fontType()));
    EXPECT_EQ(backgrounds.size(), 3u) << "three kinds of face";
    // The tiles are the fonts the list showed, in a strip as low as the
    // font list the web modes lay it over (those modes' pages are not part
    // of this window).
    SelectInFontList(tiles);
    const TMainWindowItemList present(tiles.begin(), tiles.end() - 1);
    ASSERT_TRUE(UiQtTurn([&] { return list.numberOfRows() == 4 && allDrawn(present); }, 60000));
    previews.view->setFixedHeight(96);
    previews.pane->enterThumbnailMode(PreviewConfigController::kPreviewMode_WebPage);
    ASSERT_TRUE(UiQtTurn([&] { return allDrawn(present); }, 60000));
    FontPreviewCachedInfo* missing = cache.getCachedInfoForFontProxy(gone, false);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            listView->repaint();
            return ThumbnailPreviewCell::statusDrawingFor(missing->lastFontRequestStatus()) !=
                   ThumbnailPreviewCell::kStatus_Pending;
        },
        30000));
    const QImage thumbnails = Save(*listView, "previews", "list-thumbnails.png");
    EXPECT_NE(ThumbnailPreviewCell::statusDrawingFor(missing->lastFontRequestStatus()),
              ThumbnailPreviewCell::kStatus_Sample)
        << "status " << missing->lastFontRequestStatus();
    // Each kind of face has its own card; the face without its file has
    // its name.
    std::set<QRgb> cards;
    for (TSInt64 tile = 0; tile < 4; ++tile)
    {
        const SPreviewRect frame = list.rectForRow(tile, false);
        ASSERT_LE(frame.MaxX(), listView->width()) << "tile " << tile << " in view";
        EXPECT_GT(Ink(thumbnails, ToQt(frame)), 20) << "tile " << tile;
        const SPreviewRect inner = ThumbnailPreviewCell::innerRect(frame);
        if (tile < 3)
            cards.insert(thumbnails.pixel(static_cast<int>(inner.x + 4), static_cast<int>(inner.MaxY() - 4)));
    }
    EXPECT_EQ(cards.size(), 3u);

    MainWindowController::prepareSharedInstanceToBeDeallocated();
    delete window;
    QCoreApplication::processEvents();
    GUserDefaults::Standard().Remove("PreviewTypeLineText");
}
