// The preview list's widget and scroll view under real Qt events on the
// offscreen platform: drag selection with auto-scroll, drags out read twice,
// the drop box, wheel and bar input, tool tips and badge hover.

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>

#include "FmTestSandbox.h"
#include "FontPreviewCell.h"
#include "FontPreviewsDataSourceCache.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "NListScrollView.h"
#include "NListViewWidget.h"
#include "PreviewCellPainters.h"
#include "PreviewSystemFont.h"

namespace
{
// Sends made-up mouse, wheel, drag, menu and tool-tip events to a preview list and compares the
// list's state, the recorded calls and grabbed pictures with expected results. The small classes
// in the anonymous namespace supply rows, heights, fonts and colours, and some count the calls
// they receive. They are locals of a test, handed to the list or the cache by address, so the
// tests detach them from the list where they could go away before it. Drags out end in a runner
// function instead of a real drag loop, which lets a test read the data on the spot. Several
// expectations come from the 40-point rows in a view 200 points high, where y 50 falls in the
// second visible row.
class Rows : public INListViewDataSource
{
public:
    std::vector<std::shared_ptr<GItem>> rows;
    // Gives row i the identifier 100 + i, so Rows(5) holds 100 to 104, named "Font 0" to "Font 4".
    // The drag-out test counts on this when it expects "101 " from a press in row 1.
    explicit Rows(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(static_cast<TUInt32>(100 + i));
            font->setMenuAKADisplayName("Font " + std::to_string(i));
            rows.push_back(font);
        }
    }
    TSInt64 numberOfRowsInListView(NListView&) override { return static_cast<TSInt64>(rows.size()); }
    std::shared_ptr<GItem> listViewObjectValueForRow(NListView&, TSInt64 row) override
    {
        // Both bounds are checked before the cast, as a negative row would turn into a huge index.
        // A row out of range gives null.
        return row >= 0 && row < static_cast<TSInt64>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
    }
};

// Gives rows one fixed height, so that a y coordinate can be turned into a row by hand: with row 0
// on top, y 50 lies in row 1, which covers 40 up to 80.
class Heights : public INListViewDelegate
{
public:
    TUInt64 dropAnswer = 1;
    // The bits name the three calls overridden below; keep the mask and the overrides in step when
    // one is added or removed.
    TUInt32 answeredCalls() const override { return kCall_HeightOfRow | kCall_ValidateDrop | kCall_AcceptDrop; }
    float listViewHeightOfRow(NListView&, TSInt64) override { return 40; }
    // A drag without file names is answered with 0, a refusal. One with files gets dropAnswer,
    // which keeps its non-zero start value in these tests.
    TUInt64 validateDrop(const SListDropInfo& info) override { return info.fileNames.empty() ? 0 : dropAnswer; }
    bool acceptDrop(const SListDropInfo&) override { return true; }
};

// Encodes dragged identifiers as plain text and counts how often it is asked to, which tells a
// cached second read from a repeated encoding.
class CountingDragHost : public IPreviewDragHost
{
public:
    int encodes = 0;
    void writeFontTypesToPasteboard(IListPasteboard& pasteboard, IListPasteboardOwner* owner) override
    {
        // Declares the type but puts no data there. The bytes are made later, by
        // encodeDraggedFontIDs, when somebody reads them.
        pasteboard.declareTypes({FontPreviewsDataSourceCache::kFontsDragType}, owner);
    }
    std::string encodeDraggedFontIDs(const std::vector<TUInt32>& ids) override
    {
        ++encodes;
        std::string text;
        // A space follows the last identifier too, so a single 101 becomes "101 " with its
        // trailing space.
        for (TUInt32 id : ids)
            text += std::to_string(id) + " ";
        return text;
    }
    TUInt32 currentOrSmartSearchWorkgroupID() override { return 0; }
    void exportThings(const std::vector<TUInt32>&, const std::string&, TUInt32, bool) override {}
};

// Counts hover messages so that a test can tell one entry into a badge from repeated moves inside
// it.
class CountingCellHost : public IFontPreviewCellHost
{
public:
    int hoverUpdates = 0;
    bool isShowingKinseeker() override { return false; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>&) override { ++hoverUpdates; }
};

// The layout cache with fonts straight from their files; chosen
// identifiers answer pending (3) or missing (5) instead.
class FileFontsCache : public FontPreviewsDataSourceCache
{
public:
    // Font file by the font's identifier. A font with no entry here and none in answers gets
    // status 4.
    std::map<TUInt32, std::string> files;
    // Status by the font's identifier, returned in place of loading. An entry here wins over one
    // in files until it is erased.
    std::map<TUInt32, TSInt32> answers;
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override
    {
        // Cleared first, so that the early returns below cannot leave an earlier face in the
        // caller's pointer.
        drawable.reset();
        const auto answer = answers.find(font->coreAgentID());
        // Looked up before the files, which lets a test keep a font pending although its file is
        // known, and then deliver it by clearing the map.
        if (answer != answers.end())
            return answer->second;
        const auto file = files.find(font->coreAgentID());
        if (file == files.end())
            return 4;
        // Size 0 stands for the cache's current preview text size. A file that cannot be loaded
        // gives 4, the same status as a font with no file.
        return DrawableFont::CreateFromFile(file->second, "", size == 0 ? previewTextSize() : size, drawable) == 0 ? 0
                                                                                                                   : 4;
    }
    // Faces come straight from files and no activation was made, so there is nothing to undo.
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>&) override {}
};

// The two fields are read when a row is painted. A test can therefore change one between two grabs
// and see the difference without building the list again.
class PaneColours : public IFontPreviewCellHost
{
public:
    bool kinseeker = false;
    // Opacity of the background colour. Below 1 the checkerboard behind it shows through, which
    // the picture test looks for at 0.5.
    double alpha = 1;
    bool isShowingKinseeker() override { return kinseeker; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>&) override {}
    SColorComponents previewBackgroundColor() override { return {1, 0.97, 0.9, alpha}; }
};

// The preview configuration's ready-made samples, as the main window hands
// them to the preview caches.
class SampleTexts : public IPreviewLayoutCacheHost
{
public:
    std::vector<std::string> samples;
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override { return nullptr; }
    std::vector<std::string> alternativePreviews() override { return samples; }
    SColorComponents previewBackgroundColor() override { return {1, 1, 1, 1}; }
    SColorComponents previewForegroundColor() override { return {0, 0, 0, 1}; }
    SColorComponents previewSelectedBackgroundColor() override { return {0.7, 0.8, 1, 1}; }
    SColorComponents selectedControlColor() override { return {0.2, 0.4, 0.8, 1}; }
};

// Heights from the cached layouts, as the pane controller gives them.
class LayoutHeights : public INListViewDelegate
{
public:
    // Borrowed, not owned. It may stay null while tile is above 0, because the height call then
    // returns before it uses the cache; the first-paint test does that.
    FontPreviewsDataSourceCache* cache = nullptr;
    // A fixed row height when above 0. At 0 the height comes from the row's own layout.
    float tile = 0;
    TUInt32 answeredCalls() const override { return kCall_HeightOfRow; }
    float listViewHeightOfRow(NListView& list, TSInt64 row) override
    {
        if (tile > 0)
            return tile;
        const auto font = std::dynamic_pointer_cast<FontProxy>(cache->listViewObjectValueForRow(list, row));
        FontPreviewCachedInfo* entry = cache->getCachedInfoForFontProxy(font, true);
        // Asking for rowHeight can lay the row out. Without an entry the text counts as 0 and the
        // row keeps just the extra height the cell needs beyond its text.
        return (entry != nullptr ? entry->rowHeight() : 0) +
               static_cast<float>(FontPreviewCell::previewCellAdditionalRowHeightBeyondPreviewText());
    }
};

// A preview list as the pane makes it: one cell for every row, painted by
// the cell painter, the rows and their heights from the sources given.
struct SPreviewRows
{
    NListViewWidget widget;
    std::shared_ptr<FontPreviewCell> cell = std::make_shared<FontPreviewCell>();
    // The host, cache and heights are taken by reference and must outlive this object, since the
    // cell and the list keep their addresses.
    SPreviewRows(IFontPreviewCellHost& host, FontPreviewsDataSourceCache& cache, INListViewDelegate& heights)
    {
        cell->setHost(&host);
        cell->setDelegate(&cache);
        widget.list().setCell(cell);
        widget.list().setDelegate(&heights);
        widget.list().setDataSource(&cache);
        // The painter captures this object's address, so an SPreviewRows must not be copied or
        // moved once it is made. One cell serves all rows, drawn into the frame passed for each.
        widget.setRowPainter([this](QPainter& painter, NListViewWidget& view, const NListView::SDrawnRow& row)
                             { FontPreviewCellPainter::paint(*cell, painter, row.cellFrame, &view); });
    }
};

// A failing QVERIFY here returns from this function alone: the test is marked as failed, but its
// caller runs on.
void SavePicture(QWidget& widget, const QString& name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/previews";
    // Saving a picture does not create missing folders, so the path is made beforehand.
    QDir().mkpath(folder);
    QVERIFY(widget.grab().save(folder + "/" + name));
}

// Delivers the event straight to the widget, and it is handled before this returns. The real
// pointer does not move. The first button is the one that changed, the second argument the ones
// held afterwards: a release passes no held button, and a move passes no changed one.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}
}  // namespace

class UiQtPreviewListTest : public QObject
{
    Q_OBJECT

private:
    // A scroll view of 300 × 200 over rows of 40 points.
    struct SFixture
    {
        // Sets the delegate before the data source, so that heights can be answered as soon as
        // there are rows. The list is passed to the scroll view, and the fixture does not delete
        // it itself.
        explicit SFixture(size_t count) : rows(count)
        {
            list = new NListViewWidget();
            scroll = std::make_unique<NListScrollView>(list);
            list->list().setDelegate(&heights);
            list->list().setDataSource(&rows);
            scroll->resize(300, 200);
            scroll->show();
            // Lets the show and resize events be handled first, so that the geometry is settled
            // before a test sends its own events.
            QTest::qWait(20);
        }
        // Runs before the members are destroyed, so the list has let go of rows and heights while
        // both still exist.
        ~SFixture()
        {
            list->list().setDataSource(nullptr);
            list->list().setDelegate(nullptr);
        }
        Rows rows;
        Heights heights;
        NListViewWidget* list;
        std::unique_ptr<NListScrollView> scroll;
    };

private slots:
    // The move itself scrolls at once, and a timer goes on scrolling while the pointer rests above
    // the view. Both extend the selection upwards from the pressed row.
    void dragSelectionAutoScrollsWhileThePointerRestsAbove()
    {
        SFixture f(60);
        NListView& list = f.list->list();
        // The move below goes straight up; it has to extend the selection here instead of starting
        // a drag out.
        list.setVerticalMotionCanBeginDrag(false);
        list.setAllowsMultipleSelection(true);
        list.setIntegerValue(30);
        // With row 30 on top, y 50 hits row 31, which becomes the fixed end of the selection.
        SendMouse(f.list, QEvent::MouseButtonPress, {20, 50}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(f.list, QEvent::MouseMove, {20, -35}, Qt::NoButton, Qt::LeftButton);
        // Checked right after the move, without running the event loop, so these three rows (30 to
        // 27) come from the move and not from the timer.
        QCOMPARE(list.integerValue(), 27);
        QVERIFY(f.list->autoScrollTimerActive());
        // The remaining six rows or more, 27 down to 21, have to come from the timer, which fires
        // only while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(list.integerValue() <= 21, 2000);
        SendMouse(f.list, QEvent::MouseButtonRelease, {20, -35}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.list->autoScrollTimerActive());
        // Read after the release has stopped the timer, so the top row no longer changes during
        // the comparisons.
        const TSInt64 top = list.integerValue();
        QCOMPARE(*list.selectedRowIndexesRef().begin(), top);
        // The last selected row is still the pressed one, while the first follows the top of the
        // view.
        QCOMPARE(*list.selectedRowIndexesRef().rbegin(), TSInt64(31));
    }

    void rightClicksAndTheMenuKeyOpenTheMenuForTheirRow()
    {
        SFixture f(20);
        NListView& list = f.list->list();
        list.setAllowsMultipleSelection(true);
        std::vector<TSInt64> menus;
        f.list->setContextMenuHandler([&](TSInt64 row, const QPoint&) { menus.push_back(row); });
        const auto centreOf = [&](TSInt64 row)
        {
            const SPreviewRect rect = list.rectForRow(row, false);
            return QRectF(rect.x, rect.y, rect.width, rect.height).center().toPoint();
        };
        f.list->setFocus();
        // An unselected row is selected alone; a selected one keeps the
        // selection; the menu key takes the selection's first row in view,
        // or none when no selected row is in view.
        const struct
        {
            // Rows 0 to 4 fit into 200 points, so 1 and 3 are in view and 12 is not.
            TListIndexSet selectedBefore;
            TSInt64 clickedRow;  // -1: the menu key
            TSInt64 menuRow;
            TListIndexSet selectedAfter;
        } cases[] = {{{1, 3}, 2, 2, {2}}, {{1, 3}, 3, 3, {1, 3}}, {{1, 3}, -1, 1, {1, 3}}, {{12}, -1, -1, {12}}};
        for (const auto& c : cases)
        {
            list.selectRowIndexes(c.selectedBefore, false);
            menus.clear();
            // A press through the window, where Qt makes its context menu
            // event; the menu key's event as X's Qt sends it, from wherever
            // the pointer rests (the offscreen platform sends none).
            QWindow* window = f.list->window()->windowHandle();
            if (c.clickedRow >= 0)
                QTest::mouseClick(window, Qt::RightButton, {}, f.list->mapTo(f.list->window(), centreOf(c.clickedRow)));
            else
            {
                // The event carries the centre of row 2, which is selected in none of the menu
                // key's cases. The expected rows 1 and -1 thus show that the position is ignored.
                QContextMenuEvent key(QContextMenuEvent::Keyboard, centreOf(2), f.list->mapToGlobal(centreOf(2)));
                QApplication::sendEvent(f.list, &key);
            }
            // Comparing the whole list also proves that the handler ran exactly once for the
            // event.
            QCOMPARE(menus, std::vector<TSInt64>{c.menuRow});
            QCOMPARE(list.selectedRowIndexes(), c.selectedAfter);
        }
    }

    // Presses row 1, drags it sideways and reads the same type twice inside the drag. The
    // identifiers must be encoded on the first read and reused on the second.
    void aDragOutIsReadTwiceWithIdentifiersMadeOnce()
    {
        CountingDragHost dragHost;
        FontPreviewsDataSourceCache source(nullptr, &dragHost);
        // Used just to make five fonts; the cache that receives them is the list's data source.
        Rows rows(5);
        source.mergePurgeNewSelectedFontsList(
            std::make_shared<const FontPreviewsDataSourceCache::TItemList>(rows.rows));
        Heights heights;
        NListViewWidget widget;
        widget.list().setDelegate(&heights);
        widget.list().setDataSource(&source);
        widget.list().setDraggingSourceOperationMask(1, false);
        widget.resize(300, 200);
        widget.show();
        QByteArray first;
        QByteArray second;
        int providerCalls = 0;
        // Runs in place of the drag loop, and the data is read in here while the drag still has
        // it. A failing QVERIFY inside leaves the lambda, not the test.
        widget.setDragRunner(
            [&](QMimeData* data)
            {
                QVERIFY(data->hasFormat("fontsDragType"));
                first = data->data("fontsDragType");
                second = data->data("fontsDragType");
                providerCalls = static_cast<PreviewDragMimeData*>(data)->providerCalls();
            });
        SendMouse(&widget, QEvent::MouseButtonPress, {20, 50}, Qt::LeftButton, Qt::LeftButton);
        // Twenty points to the right with the button held is enough to begin the drag, and the
        // runner has finished when this call returns.
        SendMouse(&widget, QEvent::MouseMove, {40, 50}, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(first, QByteArray("101 "));
        QCOMPARE(second, first);
        QCOMPARE(providerCalls, 1);
        QCOMPARE(dragHost.encodes, 1);
        // No release was sent: the list must leave its pressed state by itself once a drag has
        // ended.
        QVERIFY(!widget.list().isMouseDown());
        widget.list().setDataSource(nullptr);
        widget.list().setDelegate(nullptr);
    }

    void aDropOfFilesLightsTheBox()
    {
        SFixture f(3);
        QMimeData data;
        // The file need not exist, as the delegate looks at nothing but whether there are file
        // names.
        data.setUrls({QUrl::fromLocalFile("/tmp/a.ttf")});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.list, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(f.list->list().highlighted());
        const QImage image = f.list->grab().toImage();
        // A pixel near the left edge, where the drop box is drawn over the rows.
        QCOMPARE(image.pixelColor(1, 60), f.list->selectionColor(true));
        // Puts the box out again, so that the refused drag below starts from an unlit list.
        QDragLeaveEvent leave;
        QApplication::sendEvent(f.list, &leave);
        QVERIFY(!f.list->list().highlighted());
        QMimeData text;
        text.setText("no files");
        QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.list, &refused);
        QVERIFY(!f.list->list().highlighted());
    }

    // Moves the top row by wheel, page step, single step and middle click, and checks that the bar
    // follows the list as well as the other way round.
    void wheelAndBarsMoveTheTopRow()
    {
        SFixture f(40);
        NListView& list = f.list->list();
        list.setIntegerValue(10);
        // The angle is 2.6 notches of 120 and is expected to move five rows, 10 to 15. The pixel
        // delta is left empty, so the angle has to be used.
        QWheelEvent down(QPointF(50, 50), f.list->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -312), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.list, &down);
        QCOMPARE(list.integerValue(), 15);
        // Less than a third of a notch still moves a whole row, 15 to 14, so small wheel steps are
        // not lost.
        QWheelEvent up(QPointF(50, 50), f.list->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 36), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.list, &up);
        QCOMPARE(list.integerValue(), 14);

        QScrollBar* bar = f.scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), NListScrollView::kScrollerRange);
        QCOMPARE(bar->pageStep(), NListScrollView::kScrollerPageStep);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // Five rows fit into the view and a page moves four, from 14 to 18, which keeps one row of
        // the old page in sight.
        QCOMPARE(list.integerValue(), 14 + 4);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(list.integerValue(), 17);
        // The bar's value is the top row as a share of the last row's index: 17 of 39 for 40 rows,
        // scaled to the bar's range and rounded.
        QCOMPARE(bar->value(), static_cast<int>(std::lround(17.0 / 39.0 * NListScrollView::kScrollerRange)));

        // A middle click jumps to the place clicked, live scrolling or not.
        f.scroll->model().setLiveScrollingEnabled(false);
        // Whether a middle click jumps to the clicked place is the style's choice, so the check is
        // made just for styles that do.
        if (bar->style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, bar))
        {
            const QPoint near(bar->width() / 2, bar->height() - 20);
            SendMouse(bar, QEvent::MouseButtonPress, near, Qt::MiddleButton, Qt::MiddleButton);
            SendMouse(bar, QEvent::MouseButtonRelease, near, Qt::MiddleButton, Qt::NoButton);
            QVERIFY(list.integerValue() > 30);
        }
        // A knob drag without live scrolling changes nothing.
        const TSInt64 before = list.integerValue();
        bar->setSliderPosition(NListScrollView::kScrollerRange / 2);
        bar->triggerAction(QAbstractSlider::SliderMove);
        QCOMPARE(list.integerValue(), before);
    }

    // Paints the rows first, then asks for a tip inside the floating-preview handle and moves over
    // a badge. The widget finds both places from what the last paint recorded.
    void toolTipsAndHoverComeFromThePaintedRows()
    {
        SFixture f(3);
        CountingCellHost host;
        auto cell = std::make_shared<FontPreviewCell>();
        cell->setHost(&host);
        f.list->list().setCell(cell);
        f.list->setRowPainter([&](QPainter& painter, NListViewWidget& widget, const NListView::SDrawnRow& row)
                              { FontPreviewCellPainter::paint(*cell, painter, row.cellFrame, &widget); });
        // The tip rectangles are noted while rows are painted, so one paint has to come before
        // toolTips is read.
        f.list->grab();
        // Finds the handle's rectangle by its tip text. If there is none the result is an empty
        // rectangle, which the next check reports.
        const QRectF floating = [&]
        {
            for (const auto& tip : f.list->toolTips())
                if (tip.second == "FloatingPreviewToolTip")
                    return tip.first;
            return QRectF();
        }();
        QVERIFY(!floating.isEmpty());
        QHelpEvent help(QEvent::ToolTip, floating.center().toPoint(), f.list->mapToGlobal(floating.center().toPoint()));
        QApplication::sendEvent(f.list, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("FloatingPreviewToolTip"));

        // Row 0's badge lies at (1, 1, 17, 17).
        const QPoint badge(8, 8);
        // The real pointer is moved as well, because the events sent below do not move it and the
        // redraw further down is meant to happen under it.
        QCursor::setPos(f.list->mapToGlobal(badge));
        SendMouse(f.list, QEvent::MouseMove, badge, Qt::NoButton, Qt::NoButton);
        SendMouse(f.list, QEvent::MouseMove, badge + QPoint(2, 2), Qt::NoButton, Qt::NoButton);
        // Two moves inside the same badge count as one entry.
        QCOMPARE(host.hoverUpdates, 1);
        QCursor::setPos(f.list->mapToGlobal(badge + QPoint(2, 2)));
        f.list->grab();
        // A redraw under the resting pointer sends nothing.
        QCOMPARE(host.hoverUpdates, 1);
        // The cell points to host, and both were made after the fixture and so go before it; the
        // list must drop the cell first.
        f.list->list().setCell(nullptr);
    }

    // The first paint of a row once its font came lays out its preview: a
    // face that cannot draw the sample shows one it can, and the header of
    // that same paint says so, as every later paint of the row does.
    void theFirstPaintOfARowNamesTheSubstituteItsPreviewShows()
    {
        AdoptApplicationFontForPreviews();
        FileFontsCache cache;
        SampleTexts samples;
        samples.samples = {"The quick brown fox"};
        cache.setMasterController(&samples);
        cache.files[1] = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf";
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(1);
        font->setMenuAKADisplayName("Symbols");
        font->setCached(true);
        cache.setPreviewPaneWidth(560);
        cache.setPreviewTextSize(24);
        cache.setPreviewMode(3);
        cache.setPreviewText("The quick brown fox");
        cache.mergePurgeNewSelectedFontsList(
            std::make_shared<const FontPreviewsDataSourceCache::TItemList>(std::vector<std::shared_ptr<GItem>>{font}));
        PaneColours pane;
        // A height of its own: asked of the layout, it would lay the row
        // out before its first paint.
        LayoutHeights heights;
        // While this is above 0 the cache pointer in heights is not used, so it is left null.
        heights.tile = 60;
        SPreviewRows rows(pane, cache, heights);
        NListViewWidget& widget = rows.widget;
        const std::shared_ptr<FontPreviewCell>& cell = rows.cell;
        widget.resize(562, 120);

        // Drawn while its font is on its way, then as the activation's end
        // leaves it: the font there, the layout to be made again.
        cache.answers[1] = 3;
        (void)widget.grab();
        cache.answers.clear();
        FontPreviewCachedInfo* entry = cache.infoForID(1);
        QVERIFY(entry != nullptr);
        entry->setLastFontRequestStatus(0);
        entry->purgeCachedLayoutInfo();
        const QImage first = widget.grab().toImage();
        // The shared cell is given the font again, so that the header asked for below is this
        // font's.
        cell->setObjectValue(font);
        QCOMPARE(QString::fromStdString(cell->headerName()),
                 QString::fromStdString("Symbols  " + GLocalizedStrings::Get("SubstitutedPreview")));
        const QImage again = widget.grab().toImage();
        // The name's rectangle is computed here from the row's frame, and reading it earlier would
        // give the values of some other layout.
        cell->calcDrawInfo(widget.list().rectForRow(0, false));
        const SPreviewRect& at = cell->fontNameRect();
        // Rounded outwards, so that edge pixels of the name are compared too.
        const QRect name = QRectF(at.x, at.y, at.width, at.height).toAlignedRect();
        QVERIFY(!name.isEmpty());
        QCOMPARE(first.copy(name), again.copy(name));
        widget.list().setCell(nullptr);
    }

    // Takes one picture for each state and resets that state before the next, using one list
    // throughout. The rows are fonts at first and become thumbnail tiles at the end, with a new
    // cell, painter and row height.
    void picturesOfTheModesSelectionAlphaRelevancyAndThumbnails()
    {
        AdoptApplicationFontForPreviews();
        const char* const files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                     "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                                     "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"};
        FileFontsCache cache;
        PaneColours pane;
        std::vector<std::shared_ptr<GItem>> fonts;
        for (TUInt32 id = 1; id <= 3; ++id)
        {
            cache.files[id] = files[id - 1];
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(id);
            font->setMenuAKADisplayName(std::string("Face ") + files[id - 1]);
            // Gives 60, 80 and 100 for the three fonts, so the relevancy bars differ in length.
            font->setKinseekerRelevancy(40.0 + 20 * id);
            DrawableFont::TPtr face;
            QCOMPARE(DrawableFont::CreateFromFile(files[id - 1], "", 24, face), 0u);
            // No agent fills in the covered characters here, so they are read from the face
            // itself.
            font->setCoveredCharacterSet(face->GetCoveredCharacterSet());
            fonts.push_back(font);
        }
        cache.setPreviewPaneWidth(560);
        cache.setPreviewTextSize(24);
        cache.mergePurgeNewSelectedFontsList(std::make_shared<const FontPreviewsDataSourceCache::TItemList>(fonts));
        LayoutHeights heights;
        heights.cache = &cache;
        SPreviewRows rows(pane, cache, heights);
        NListViewWidget& widget = rows.widget;
        widget.resize(562, 420);
        widget.show();
        struct SMode
        {
            TSInt32 mode;
            const char* text;
            const char* picture;
        };
        const SMode modes[] = {{3, "The quick brown fox", "mode-3-type-line.png"},
                               {1, "Waterfall", "mode-1-waterfall.png"},
                               {2, "A paragraph of text that wraps across the width of the pane, line after line.",
                                "mode-2-paragraph.png"}};
        for (const SMode& m : modes)
        {
            cache.setPreviewMode(m.mode);
            cache.setPreviewText(m.text);
            // A new mode or text changes the height of the layouts, so the list has to ask for its
            // row heights again before the picture is taken.
            widget.list().noteHeightOfRowsWithIndexesChanged({});
            SavePicture(widget, m.picture);
        }
        cache.setPreviewMode(3);
        cache.setPreviewText("Selected row");
        widget.list().noteHeightOfRowsWithIndexesChanged({});
        widget.list().selectRowIndexes({1}, false);
        SavePicture(widget, "selected-row.png");
        // The selection's colour would otherwise hide part of the checkerboard in the next
        // picture.
        widget.list().deselectAll(nullptr);
        pane.alpha = 0.5;
        SavePicture(widget, "alpha-checkerboard.png");
        const QImage checkered = widget.grab().toImage();
        // Collects the colours of 40 neighbouring pixels in one line. A flat background without
        // ink would give one; the checkerboard gives two or more.
        QSet<QRgb> colours;
        for (int x = 40; x < 80; ++x)
            colours.insert(checkered.pixel(x, 60));
        QVERIFY(colours.size() >= 2);
        pane.alpha = 1;
        pane.kinseeker = true;
        SavePicture(widget, "relevancy-bar.png");
        pane.kinseeker = false;

        // Thumbnails: three backgrounds, a missing and a pending font.
        const TSInt32 types[] = {4, 2, 1};
        std::vector<std::shared_ptr<GItem>> tiles;
        // Makes identifiers 11 to 15. The first three have files, while 14 and 15 are given the
        // missing and the pending status below.
        for (TUInt32 id = 1; id <= 5; ++id)
        {
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(id + 10);
            font->setMenuAKADisplayName("Tile " + std::to_string(id));
            font->setFontType(id <= 3 ? types[id - 1] : 1);
            if (id <= 3)
                cache.files[id + 10] = files[id - 1];
            tiles.push_back(font);
        }
        cache.answers[14] = 5;
        cache.answers[15] = 3;
        cache.setPreviewMode(4);
        cache.setPreviewText("Abc");
        cache.mergePurgeNewSelectedFontsList(std::make_shared<const FontPreviewsDataSourceCache::TItemList>(tiles));
        auto tile = std::make_shared<ThumbnailPreviewCell>();
        // Shares the cache without owning it: the pointer has no owner behind it and deletes
        // nothing. The cache is a local declared earlier, so it outlives the tile.
        std::shared_ptr<IPreviewDelegate> delegate(std::shared_ptr<IPreviewDelegate>(), &cache);
        tile->setDelegate(delegate);
        widget.list().setCell(tile);
        // From here on the height call returns this value and no longer asks the cached layouts.
        heights.tile = 100;
        widget.list().setHorizontalMode(true, 1.15f);
        widget.list().setIntercellSpacing({9, 0});
        widget.setRowPainter([&](QPainter& painter, NListViewWidget& view, const NListView::SDrawnRow& row)
                             { ThumbnailPreviewCellPainter::paint(*tile, painter, row.cellFrame, &view, nullptr); });
        widget.list().reloadData();
        widget.grab();  // requests the fonts
        SavePicture(widget, "thumbnails.png");
        // The painter refers to the local tile, which goes before the widget. Without a data
        // source there are no rows left to paint with it.
        widget.list().setDataSource(nullptr);
        widget.list().setDelegate(nullptr);
        widget.list().setCell(nullptr);
    }
};

int main(int argc, char** argv)
{
    // Installed before the application and the test exist, so that whatever they read or write is
    // already in the sandbox.
    FmTestSandboxInstall();
    // Qt chooses its platform while the application object is constructed, so the variable must be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UiQtPreviewListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtPreviewListTest.moc"
