#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

#include "CodePages.h"
#include "FmTestSandbox.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GQtMainThread.h"
#include "GSystemBeep.h"
#include "GlyphMatrix.h"
#include "GlyphResources.h"
#include "GlyphWindow.h"

namespace
{
// The tests read these system files directly, so their results depend on both fonts being
// installed at these paths.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Opens real faces by font id and counts references per font.
class FaceCache : public IGlyphFontCache
{
public:
    // Keyed by coreAgentID. The pair goes to CreateFromFile in this order: file path, then the
    // name of the face within it.
    std::map<TUInt32, std::pair<std::string, std::string>> faces;
    // Goes up on a successful activation and down on a deactivation, so a font whose calls balance
    // ends at zero.
    std::map<TUInt32, int> references;

    TSInt32 activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                            DrawableFont::TPtr* drawable) override
    {
        auto face = faces.find(font->coreAgentID());
        // An unknown id is refused before anything is counted, so a failed activation leaves no
        // reference to give back.
        if (face == faces.end())
            return 5;
        // The reference is taken even when no drawable can be made: with a null drawable or a size
        // of 0 the call only counts.
        ++references[font->coreAgentID()];
        if (drawable != nullptr && size > 0)
            DrawableFont::CreateFromFile(face->second.first, face->second.second, size, *drawable);
        return 0;
    }
    void deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font) override
    {
        // An id that was never activated gets a new entry at 0 here and ends at -1, so a surplus
        // release shows as a negative count.
        --references[font->coreAgentID()];
    }
    void retainGlyphWindowFont(const std::shared_ptr<FontProxy>&) override {}
    void releaseGlyphWindowFont(const std::shared_ptr<FontProxy>&) override {}
    // The cache's own address identifies it as sender, which is unique for as long as the cache
    // lives.
    const void* notificationSender() const override { return this; }
};

// Gives fixed texts, so that tests can compare whole labels without depending on installed
// translations.
class FormatStrings : public ILocalizedStrings
{
public:
    std::string Lookup(const std::string&, const std::string& key) const override
    {
        // Built on the first lookup and kept for later ones. The value replaces %@: for U+0041 the
        // code point format yields "Code point: U+0041".
        static const std::map<std::string, std::string> texts = {
            {"CodePointTooltip", "Code point: %@"}, {"GlyphIDTooltip", "Glyph: %@"},  {"CodePageTooltip", "Block: %@"},
            {"GlyphNameTooltip", "Name: %@"},       {"KeystrokeTooltip", "Keys: %@"}, {"SelectedGlyphNameFormat", "%@"},
            {"EntireFontCodePage", "Entire Font"}};
        auto text = texts.find(key);
        // A key without an entry comes back as its own text; the table name passed first plays no
        // part.
        return text == texts.end() ? key : text->second;
    }
};

// Answers that a font is in no workgroup, as an empty list rather than as nullopt, and ignores
// requests to activate.
class NoHost : public IGlyphWindowHost
{
public:
    std::optional<std::vector<TUInt32>> workgroupIDsOfFont(TUInt32) override { return std::vector<TUInt32>{}; }
    void activateSelectedFonts(const std::vector<std::shared_ptr<FontProxy>>&, TSInt32) override {}
};

// The id must be a key of FaceCache::faces, or activation for preview is refused. The name is what
// tooltips and copied text are checked against.
std::shared_ptr<GItem> Font(TUInt32 id, const std::string& name)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setCached(true);
    font->setMenuAKADisplayName(name);
    font->setActivationMode(4);
    return font;
}

// Cell frames count from the top left of the whole grid, while mouse events count from the
// viewport, so the scrolled origin is subtracted. A frame at x 300 and 40 wide, seen with the
// viewport scrolled to 250, gives 320 - 250 = 70. The cell must already be scrolled into view, or
// the point lies outside the viewport.
QPoint CellCentre(GlyphMatrix* matrix, GlyphGrid& grid, size_t row, size_t column)
{
    const SPreviewRect frame = grid.cellFrameAtRow(row, column);
    const QRect visible = matrix->visibleRect();
    return QPoint(static_cast<int>(frame.x + frame.width / 2) - visible.x(),
                  static_cast<int>(frame.y + frame.height / 2) - visible.y());
}
}  // namespace

class GlyphWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        PreviewResources::SetFolder(FM_UI_RESOURCES);
        GLocalizedStrings::Install(std::make_shared<FormatStrings>());
        mCache = std::make_shared<FaceCache>();
        // Ids 1 and 3 open the same file, which gives two windows with distinct fonts but the same
        // glyphs.
        mCache->faces[1] = {kDejaVuSans, ""};
        mCache->faces[2] = {kCJKCollection, "NotoSansCJKsc-Regular"};
        mCache->faces[3] = {kDejaVuSans, ""};
    }
    void cleanupTestCase()
    {
        GlyphWindowController::prepareToBeDeallocated();
        CodePages::prepareToBeDeallocated();
        // Torn down while it is still the shared main thread, and only then replaced by null. The
        // member keeps the object alive across both steps.
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
        GLocalizedStrings::Install(nullptr);
    }
    // Qt Test calls this after each test function, also when a check has returned early, so no
    // window stays open for the next one.
    void cleanup()
    {
        GlyphWindowController::closeAllGlyphWindows();
        // Events posted by the closing get their turn before the controller's static state is torn
        // down.
        QApplication::processEvents();
        GlyphWindowController::prepareToBeDeallocated();
    }

    void clickSelectsAndFillsTheInformationLine()
    {
        GlyphWindow* window = Open({Font(1, "DejaVu Sans")});
        GlyphGrid& grid = window->controller().glyphMatrix();
        QVERIFY(grid.numberOfRows() > 0);
        size_t row = 0, column = 0;
        EFontGlyphCell::TPtr target;
        // The loop runs to the end, so if several cells carry 'A' the last one becomes the target.
        for (const auto& cell : grid.cells())
            if (cell->codepointForCell() == 'A')
                target = cell;
        QVERIFY(target && grid.getRowColumnOfCell(target.get(), row, column));
        // The cell may lie far below the first rows; without this the click would miss the
        // viewport.
        window->glyphMatrix()->scrollCellToVisible(row, column);
        QTest::mouseClick(window->glyphMatrix()->viewport(), Qt::LeftButton, {},
                          CellCentre(window->glyphMatrix(), grid, row, column));
        QCOMPARE(window->controller().selectedCell(), target);
        QVERIFY(target->isSelected());
        QCOMPARE(window->codepointTextField()->text(), QString("Code point: U+0041"));
        QCOMPARE(window->glyphIDTextField()->text(), QString("Glyph: %1").arg(target->glyphForCell()));
        QCOMPARE(window->glyphNameTextField()->text(), QString("LATIN CAPITAL LETTER A"));
        QCOMPARE(window->totalNumGlyphs()->text(), QString::number(window->controller().glyphsInFont().size()));
        // A click between cells keeps the selection.
        const SPreviewRect frame = grid.cellFrameAtRow(row, column);
        // One point past the right edge of the cell, two below its top: a frame ending at x 50
        // gives x 51.
        const QPoint gap(static_cast<int>(frame.MaxX()) + 1 - window->glyphMatrix()->visibleRect().x(),
                         static_cast<int>(frame.y + 2) - window->glyphMatrix()->visibleRect().y());
        // With narrower spacing that point would fall on the neighbouring cell and select it, so
        // the click is left out and the comparison below holds unchanged.
        if (grid.intercellSpacing().width >= 2)
            QTest::mouseClick(window->glyphMatrix()->viewport(), Qt::LeftButton, {}, gap);
        QCOMPARE(window->controller().selectedCell(), target);
    }

    void doubleClickAndReturnFillBothRecentRows()
    {
        GlyphWindow* first = Open({Font(1, "DejaVu Sans")});
        GlyphWindow* second = Open({Font(3, "DejaVu Sans copy")});
        GlyphGrid& grid = first->controller().glyphMatrix();
        // Row 0 is in view in a fresh window, so no scrolling is needed before the double click.
        QTest::mouseDClick(first->glyphMatrix()->viewport(), Qt::LeftButton, {},
                           CellCentre(first->glyphMatrix(), grid, 0, 2));
        const TUInt32 doubled = grid.cellAtRow(0, 2)->glyphForCell();
        second->controller().resetMatrixSelectionForCodepoint('Q', false);
        second->glyphMatrix()->setFocus();
        QTest::keyClick(second->glyphMatrix(), Qt::Key_Return);
        // Exactly two, so this test must start with an empty recent row.
        QCOMPARE(GlyphWindowController::topRowGlyphs().size(), size_t(2));
        for (GlyphWindow* window : {first, second})
        {
            GlyphGrid& row = window->controller().topCharacterGlyphMatrix();
            // The newest glyph comes first: Q, entered last from the second window, is at column 0
            // and pushes the double-clicked glyph to column 1, in both windows.
            QCOMPARE(row.cellAtRow(0, 0)->codepointForCell(), TUInt32('Q'));
            QCOMPARE(row.cellAtRow(0, 1)->glyphForCell(), doubled);
        }
        // A double click in the recent row adds nothing.
        GlyphGrid& row = first->controller().topCharacterGlyphMatrix();
        QTest::mouseDClick(first->topCharacterGlyphMatrix()->viewport(), Qt::LeftButton, {},
                           CellCentre(first->topCharacterGlyphMatrix(), row, 0, 1));
        QCOMPARE(GlyphWindowController::topRowGlyphs().size(), size_t(2));
    }

    void recentRowKeepsWholeCellsAboveItsScrollBar()
    {
        // A style whose bars are taller than the usual 16 points.
        qApp->setStyleSheet("QScrollBar:horizontal { height: 28px; }");
        // The style sheet applies to the whole application. The guard removes it even if a failing
        // check returns early, so later tests get the plain bars.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        GlyphWindow* window = Open({Font(1, "DejaVu Sans")});
        window->resize(420, 500);
        QApplication::processEvents();
        GlyphMatrix* recent = window->topCharacterGlyphMatrix();
        GlyphGrid& row = window->controller().topCharacterGlyphMatrix();
        const int before = recent->height();
        GlyphGrid& grid = window->controller().glyphMatrix();
        // Bounded by the number of columns, because a narrow window may show fewer than 12 cells
        // in its first row.
        for (size_t column = 0; column < std::min<size_t>(grid.numberOfColumns(), 12); ++column)
            QTest::mouseDClick(window->glyphMatrix()->viewport(), Qt::LeftButton, {},
                               CellCentre(window->glyphMatrix(), grid, 0, column));
        QApplication::processEvents();
        // More recent glyphs than the window is wide: the bar shows below
        // whole cells, and the row neither grows nor shrinks for it.
        QVERIFY(recent->horizontalScrollBar()->isVisible());
        QVERIFY(recent->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(recent->height(), before);
        // Cell heights may be fractional while the viewport has whole pixels: a cell of 40.5 needs
        // 41.
        QVERIFY(recent->viewport()->height() >= static_cast<int>(std::ceil(row.cellSize().height)));
        // Qt keeps the scroll bar inside a container widget, so its position is mapped to the
        // matrix before it is compared with the viewport's geometry.
        QVERIFY(recent->viewport()->geometry().bottom() <
                recent->horizontalScrollBar()->mapTo(recent, QPoint(0, 0)).y());
    }

    void dragAndCopyCarryTheSameTextAndTooltipsDescribeTheCell()
    {
        GlyphWindow* window = Open({Font(1, "DejaVu Sans")});
        window->controller().resetMatrixSelectionForCodepoint(0xE9, false);
        EFontGlyphCell::TPtr cell = window->controller().selectedCell();
        QVERIFY(cell);
        window->copyAction()->trigger();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        // The caller owns the returned object here, whereas the one read from the clipboard
        // belongs to the clipboard.
        std::unique_ptr<QMimeData> dragged(GlyphWindow::mimeDataForPasteboard(*cell->pasteboardContents()));
        QCOMPARE(copied->text(), QString::fromUtf8("\u00E9"));
        QCOMPARE(copied->text(), dragged->text());
        QCOMPARE(copied->data("text/rtf"), dragged->data("text/rtf"));
        QVERIFY(copied->data("text/rtf").contains("DejaVu Sans"));
        QVERIFY(copied->html().contains("DejaVu Sans"));

        size_t row = 0, column = 0;
        QVERIFY(window->controller().glyphMatrix().getRowColumnOfCell(cell.get(), row, column));
        window->glyphMatrix()->scrollCellToVisible(row, column);
        const QPoint at = CellCentre(window->glyphMatrix(), window->controller().glyphMatrix(), row, column);
        // Sent straight to the viewport, which skips the hover delay; the event needs the same
        // point in viewport and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, at, window->glyphMatrix()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(window->glyphMatrix()->viewport(), &help);
        const QString tip = QToolTip::text();
        QVERIFY2(tip.startsWith("DejaVu Sans\n"), qPrintable(tip));
        QVERIFY2(tip.contains("U+00E9"), qPrintable(tip));
        QVERIFY2(tip.contains("Latin-1 Supplement"), qPrintable(tip));
    }

    void fontPopupPreviousAndNext()
    {
        GlyphWindow* window = Open({Font(1, "DejaVu Sans"), Font(2, "Noto Sans CJK SC")});
        QCOMPARE(window->fontListPopup()->count(), 2);
        // The first font of the list is shown on opening, so there is nothing before it; on the
        // second and last one the buttons swap roles.
        QVERIFY(!window->previousButton()->isEnabled());
        QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        QCOMPARE(window->fontListPopup()->currentIndex(), 1);
        QCOMPARE(window->controller().currentFontProxy()->coreAgentID(), TUInt32(2));
        QVERIFY(window->previousButton()->isEnabled());
        QVERIFY(!window->nextButton()->isEnabled());
        QTest::mouseClick(window->previousButton(), Qt::LeftButton);
        QCOMPARE(window->controller().currentFontProxy()->coreAgentID(), TUInt32(1));
    }

    void goToSheetBeepsAndStaysOnAMissingGlyph()
    {
        GlyphWindow* window = Open({Font(1, "DejaVu Sans")});
        QTest::mouseClick(window->gotoGlyphButton(), Qt::LeftButton);
        QVERIFY(window->gotoGlyphPanel()->isVisible());
        // The counter is global to the process, so the test compares a difference and not an
        // absolute count.
        const unsigned long beeps = GSystemBeep::GetCount();
        window->gotoTextField()->setText("4E00");
        // Found by position: the last push button among the panel's children. Another button
        // created after it would be clicked instead.
        auto* go = window->gotoGlyphPanel()->findChildren<QPushButton*>().last();
        QTest::mouseClick(go, Qt::LeftButton);
        QCOMPARE(GSystemBeep::GetCount(), beeps + 1);
        QVERIFY(window->gotoGlyphPanel()->isVisible());
        // The field takes a code point with the U+ prefix as well as the bare hexadecimal digits
        // used above.
        window->gotoTextField()->setText("U+00E9");
        QTest::mouseClick(go, Qt::LeftButton);
        QVERIFY(!window->gotoGlyphPanel()->isVisible());
        QCOMPARE(window->controller().selectedCell()->codepointForCell(), TUInt32(0xE9));
    }

    void twoWindowsKeepCellsSizedByTheirOwnFonts()
    {
        GlyphWindow* latin = Open({Font(1, "DejaVu Sans")});
        GlyphWindow* cjk = Open({Font(2, "Noto Sans CJK SC")});
        const SPreviewSize latinCell = latin->controller().glyphMatrix().cellSize();
        const SPreviewSize cjkCell = cjk->controller().glyphMatrix().cellSize();
        // The windows are resized in turn (600 and 560 wide, then 640 and 590, then 680 and 620),
        // so a cell size leaking from one to the other would show in some round.
        for (int round = 0; round < 3; ++round)
        {
            latin->resize(600 + round * 40, 500);
            QApplication::processEvents();
            cjk->resize(560 + round * 30, 480);
            QApplication::processEvents();
            QCOMPARE(latin->controller().glyphMatrix().cellSize(), latinCell);
            QCOMPARE(cjk->controller().glyphMatrix().cellSize(), cjkCell);
        }
        // Without a difference between the two fonts the comparisons above would pass even if the
        // windows shared one size.
        QVERIFY(!(latinCell == cjkCell));
    }

private:
    // The first item is the font shown. The returned pointer is good until cleanup closes the
    // windows, so it must not be kept for another test.
    GlyphWindow* Open(const std::vector<std::shared_ptr<GItem>>& items)
    {
        GlyphWindow* window = GlyphWindow::showGlyphWindowWithFonts(items, mCache, std::make_shared<NoHost>());
        // The second stage of opening runs 10 ms later.
        QTest::qWait(40);
        QApplication::processEvents();
        return window;
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<FaceCache> mCache;
};

int main(int argc, char** argv)
{
    // The sandbox and the platform must be set before the application object exists, because
    // QApplication reads QT_QPA_PLATFORM when it is constructed.
    FmTestSandboxInstall();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    GlyphWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GlyphWindowTest.moc"
