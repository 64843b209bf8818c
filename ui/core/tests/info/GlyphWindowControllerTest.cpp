/*
 * Tests the glyph window's controller from opening a font to closing the window: grid layout,
 * sizes, selection, the go-to panel, the recent row, copying, library notices and reference
 * counts. Two plain tests cover the geometry functions and the grid on their own; the others share
 * a fixture that supplies the counting cache, the scripted host and one recording view per window.
 * Its Open helper shows the fonts and then runs the main thread's pending work, so a test can
 * assert right after it. Open windows, recent glyphs and remembered sizes are static state of the
 * controller, which is why the fixture tears that state down on both sides of each test.
 */
#include <gtest/gtest.h>

#include "CodePages.h"
#include "GSystemBeep.h"
#include "GlyphResources.h"
#include "GlyphViewerTestSupport.h"
#include "LibraryProxies.h"
#include "previews/PreviewTestSupport.h"
#include "UiTestSupport.h"

namespace
{
constexpr TUInt32 kDejaVu = 1;
constexpr TUInt32 kSerif = 2;
constexpr TUInt32 kCJK = 3;

class GlyphWindowControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mStrings->LoadEnglish();
        PreviewResources::SetFolder(FM_UI_RESOURCES);
        CodePages::prepareToBeDeallocated();
        // The recent list is static and outlives a test. Entries left by an earlier one would
        // break the exact list sizes and hold counts expected below.
        GlyphWindowController::prepareToBeDeallocated();
        mCache = std::make_shared<CountingGlyphCache>();
        mCache->faces[kDejaVu] = {PreviewFonts::kDejaVuSans, ""};
        mCache->faces[kSerif] = {PreviewFonts::kLiberationSerif, ""};
        // A collection file holds several faces, so this entry picks one by its PostScript name.
        mCache->faces[kCJK] = {PreviewFonts::kCJKCollection, PreviewFonts::kCJKSimplifiedChinese};
        mHost = std::make_shared<ScriptedGlyphHost>();
    }
    void TearDown() override
    {
        // The controllers were given raw view pointers, so the windows close and the static state
        // goes before mViews destroys the views.
        GlyphWindowController::closeAllGlyphWindows();
        GlyphWindowController::prepareToBeDeallocated();
        CodePages::prepareToBeDeallocated();
        mViews.clear();
        UiServicesTest::TearDown();
    }

    // Makes a proxy in activation mode 4 whose menu name equals its name. A test that needs
    // another mode or platform changes the proxy before Open, because the controller sorts out
    // unusable fonts when it is shown. A second call with the same id replaces the entry in
    // mFonts.
    std::shared_ptr<FontProxy> Font(TUInt32 id, const std::string& name)
    {
        auto font = MakeFont(id, name);
        font->setMenuAKADisplayName(name);
        font->setActivationMode(4);
        mFonts[id] = font;
        return font;
    }

    GlyphWindowController::TPtr Open(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                     SPreviewRect visible = SPreviewRect{0, 0, 500, 400})
    {
        auto view = std::make_shared<RecordingGlyphView>();
        // Set before the fonts are shown, since the number of columns is worked out from this
        // width.
        view->visible = visible;
        GlyphWindowController::TPtr controller = GlyphWindowController::controller(view.get(), mHost);
        // Without this link the view's performClose could not tell the controller that its window
        // is closing.
        view->controller = controller;
        mViews.push_back(view);
        std::vector<std::shared_ptr<GItem>> items(fonts.begin(), fonts.end());
        controller->showGlyphWindowWithFonts(items, mCache);
        // Moves the test clock on and then runs what is queued, so work the controller deferred to
        // the main thread is done before the caller looks at the grid.
        mMainThread->Advance(20);
        mMainThread->RunPending();
        return controller;
    }
    RecordingGlyphView& ViewOf(size_t index) { return *mViews.at(index); }
    // Counts the cells that show a glyph; the trailing cells of the last row report glyph 0. The
    // reference test uses the result as the number of references the cells should hold.
    static size_t FilledCells(GlyphWindowController& c)
    {
        size_t filled = 0;
        for (const auto& cell : c.glyphMatrix().cells())
            filled += cell->glyphForCell() != 0;
        return filled;
    }

    std::shared_ptr<CountingGlyphCache> mCache;
    std::shared_ptr<ScriptedGlyphHost> mHost;
    std::map<TUInt32, std::shared_ptr<FontProxy>> mFonts;
    // Owns the views in the order of the Open calls, so ViewOf(0) belongs to the first window of a
    // test.
    std::vector<std::shared_ptr<RecordingGlyphView>> mViews;
};
}  // namespace

TEST(GlyphGridGeometryTest, ColumnsRowsAndSizes)
{
    struct SCase
    {
        const char* name;
        double clip, spacing, cell;
        size_t count, columns, rows;
    };
    // Columns round down and rows round up. With spacing 2 a column takes 62: 8 columns need 496
    // and fit in 500, but not in 480, which leaves 7. Then 17 glyphs over 8 columns make 3 rows. A
    // clip of 30 still gives one column, so rowsForCount is not handed a zero.
    const SCase cases[] = {
        {"500 wide, cells of 60", 500, 0, 60, 17, 8, 3},
        {"spacing counts per column", 500, 2, 60, 17, 8, 3},
        {"spacing pushes one column out", 480, 2, 60, 17, 7, 3},
        {"narrower than one cell", 30, 0, 60, 5, 1, 5},
        {"exact fill", 480, 0, 60, 16, 8, 2},
        {"no glyphs", 500, 0, 60, 0, 8, 0},
    };
    for (const SCase& c : cases)
    {
        size_t columns = GlyphGridGeometry::columnsForWidth(c.clip, c.spacing, c.cell);
        EXPECT_EQ(columns, c.columns) << c.name;
        EXPECT_EQ(GlyphGridGeometry::rowsForCount(c.count, columns), c.rows) << c.name;
    }

    struct SSizeCase
    {
        const char* name;
        SPreviewRect box;
        float expected;
    };
    // The size grows as the longer side of the box shrinks. A box ten times smaller gives 581 and
    // not 580, so the fraction is dropped at the end and not before scaling. An empty box has no
    // side to divide by and keeps 40.
    const SSizeCase sizes[] = {
        {"100 by 50 at 40 points", {0, 0, 100, 50}, 58},
        {"the taller side rules", {0, 0, 50, 100}, 58},
        {"an empty box keeps the base size", {0, 0, 0, 30}, 40},
        {"a tiny box grows", {0, 0, 10, 10}, 581},
    };
    for (const SSizeCase& c : sizes)
        EXPECT_EQ(GlyphGridGeometry::automaticSize(c.box, 160, 160), c.expected) << c.name;

    // The width of 30 is below the smallest side allowed at size 40 and is raised to 44; the
    // height of 90 is above it and stays.
    const SPreviewSize cell = GlyphGridGeometry::cellSizeForBox(SPreviewRect{0, 0, 30, 90}, 40);
    EXPECT_FLOAT_EQ(cell.width, 44.f);
    EXPECT_FLOAT_EQ(cell.height, 90.f);
}

// Renewing the grid reuses cell objects by index, not by position. Pointers to cells, such as a
// selection, therefore stay valid for the indexes that survive.
TEST(GlyphGridTest, RenewalKeepsCellsInOrderAndHitTests)
{
    GlyphGrid grid;
    grid.setCellSize(SPreviewSize{60, 60});
    grid.setIntercellSpacing(SPreviewSize{2, 2});
    grid.renewRows(3, 8);
    std::vector<EFontGlyphCell*> before;
    for (const auto& cell : grid.cells())
        before.push_back(cell.get());
    // From 24 cells to 20. The cell at index 9 stays the same object but moves from row 1, column
    // 1 to row 0, column 9.
    grid.renewRows(2, 10);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(grid.cells()[i].get(), before[i]) << i;
    grid.renewRows(4, 10);
    EXPECT_EQ(grid.cells().size(), 40u);
    // Index 19 is the last one that survived the shrink. The old pointers 20 to 23 are left out,
    // as their cells may be gone.
    EXPECT_EQ(grid.cells()[19].get(), before[19]);

    size_t row = 9, column = 9;
    // One step is 60 plus 2 of spacing. x = 196 is 3 steps and 10, y = 121 is 1 step and 59, the
    // last unit inside the cell. At x = 61 the point lies in the gap, and y = 249 is past 4 rows
    // of 62.
    EXPECT_TRUE(grid.getRowColumnForPoint(62 * 3 + 10, 62 + 59, row, column));
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(column, 3u);
    EXPECT_FALSE(grid.getRowColumnForPoint(61, 10, row, column)) << "the spacing between cells hits nothing";
    EXPECT_FALSE(grid.getRowColumnForPoint(10, 62 * 4 + 1, row, column)) << "below the last row";
    // Index 23 with 10 columns is row 2, column 3.
    EXPECT_TRUE(grid.getRowColumnOfCell(grid.cells()[23].get(), row, column));
    EXPECT_EQ(row, 2u);
    EXPECT_EQ(column, 3u);
}

TEST_F(GlyphWindowControllerTest, GridFillsInGlyphOrderAndTagsTrailingCells)
{
    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    ASSERT_FALSE(c->glyphsInFont().empty());
    ASSERT_TRUE(c->selectCodePageWithTitle("Greek and Coptic"));
    const auto& grid = c->glyphMatrix();
    // Once a block is chosen, glyphsInFont holds just what the grid shows, so n is the block's
    // count and not the whole font's.
    const size_t n = c->glyphsInFont().size();
    const size_t columns = grid.numberOfColumns();
    EXPECT_EQ(columns, GlyphGridGeometry::columnsForWidth(500, 0, grid.cellSize().width));
    // Integer division that rounds up: 17 glyphs in 8 columns give (17 + 7) / 8 = 3 rows, the last
    // with 7 trailing cells.
    EXPECT_EQ(grid.numberOfRows(), (n + columns - 1) / columns);
    size_t k = 0;
    for (TUInt32 glyph : c->glyphsInFont())
    {
        const auto& cell = grid.cells()[k++];
        EXPECT_EQ(cell->glyphForCell(), glyph);
        EXPECT_EQ(cell->tag(), static_cast<TSInt64>(glyph));
        EXPECT_NE(cell->fontForCell(), nullptr);
    }
    for (; k < grid.cells().size(); ++k)
    {
        // Tag -1 cannot be mistaken for a glyph number, and without a font a trailing cell needs
        // no reference in the cache.
        EXPECT_EQ(grid.cells()[k]->tag(), -1);
        EXPECT_EQ(grid.cells()[k]->fontForCell(), nullptr);
    }
    EXPECT_EQ(c->controls().totalGlyphs, std::to_string(n));

    // A clip narrower than one cell still gives one column.
    ViewOf(0).visible = SPreviewRect{0, 0, 10, 400};
    // The recording view sends no resize events, so the test tells the controller itself that the
    // rectangle has changed.
    c->glyphWindowChangedSize();
    EXPECT_EQ(c->glyphMatrix().numberOfColumns(), 1u);
    EXPECT_EQ(c->glyphMatrix().numberOfRows(), n);
}

TEST_F(GlyphWindowControllerTest, SizesStayWithinTheSliderAndTheSearchEnds)
{
    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    EXPECT_TRUE(c->autoFontSizeMode());
    EXPECT_GE(c->controls().sliderValue, c->controls().sliderMinimum);
    EXPECT_LE(c->controls().sliderValue, c->controls().sliderMaximum);

    // A window smaller than the font's box at every size: the search stops
    // at the slider's minimum.
    auto tiny = Open({Font(kSerif, "Liberation Serif")}, SPreviewRect{0, 0, 3, 3});
    tiny->resetSliderMaxBasedOnWindowSize();
    EXPECT_EQ(tiny->controls().sliderMaximum, GlyphWindowController::kSliderMinimum);

    // Manual size from the combo box, then back to automatic.
    c->glyphSizeComboBoxChanged(3, 24);
    EXPECT_FALSE(c->autoFontSizeMode());
    EXPECT_EQ(c->controls().sliderValue, 24);
    // Looks at the font inside a cell, because a slider that shows 24 does not prove that the
    // glyphs are drawn at 24.
    EXPECT_FLOAT_EQ(static_cast<float>(c->glyphMatrix().cells()[0]->fontForCell()->GetPointSize()), 24.f);
    c->glyphSizeComboBoxChanged(0, 0);
    EXPECT_TRUE(c->autoFontSizeMode());
}

TEST_F(GlyphWindowControllerTest, SelectionByCodePointGlyphArrowsAndTyping)
{
    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    // Gives 0 when nothing is selected. Checks for an empty selection compare selectedCell with
    // null instead, since a glyph without a code point has the value 0 too.
    auto selectedCodepoint = [&c] { return c->selectedCell() ? c->selectedCell()->codepointForCell() : 0u; };

    // Arrows with no selection take the first cell.
    c->handleKeyboardSelection(GlyphWindowController::kKey_RightArrow);
    ASSERT_TRUE(c->selectedCell());
    EXPECT_EQ(c->selectedCell(), c->glyphMatrix().cellAtRow(0, 0));
    // Up in the first row and left in the first column change nothing.
    c->handleKeyboardSelection(GlyphWindowController::kKey_UpArrow);
    EXPECT_EQ(c->selectedCell(), c->glyphMatrix().cellAtRow(0, 0));
    c->handleKeyboardSelection(GlyphWindowController::kKey_LeftArrow);
    EXPECT_EQ(c->selectedCell(), c->glyphMatrix().cellAtRow(0, 0));
    // Right goes from column 0 to column 1, and Down keeps that column and moves to row 1.
    c->handleKeyboardSelection(GlyphWindowController::kKey_RightArrow);
    EXPECT_EQ(c->selectedCell(), c->glyphMatrix().cellAtRow(0, 1));
    c->handleKeyboardSelection(GlyphWindowController::kKey_DownArrow);
    EXPECT_EQ(c->selectedCell(), c->glyphMatrix().cellAtRow(1, 1));
    // This key leaves the selection alone, so the cell at row 1, column 1 is still the selected
    // one.
    c->handleKeyboardSelection(GlyphWindowController::kKey_Begin);
    EXPECT_EQ(c->selectedCell(), c->glyphMatrix().cellAtRow(1, 1));

    EXPECT_TRUE(c->resetMatrixSelectionForCodepoint('A', false));
    EXPECT_EQ(selectedCodepoint(), TUInt32('A'));
    const TUInt32 glyphA = c->selectedCell()->glyphForCell();
    // Glyph 0 is refused, yet the call also clears the selection. The go-to panel test relies on
    // that to start each case with nothing selected.
    EXPECT_FALSE(c->resetMatrixSelectionForGlyph(0));
    EXPECT_EQ(c->selectedCell(), nullptr);
    EXPECT_TRUE(c->resetMatrixSelectionForGlyph(glyphA));
    EXPECT_EQ(selectedCodepoint(), TUInt32('A'));

    // Typing in a chosen block switches to the typed character's block.
    ASSERT_TRUE(c->selectCodePageWithTitle("Basic Latin"));
    c->insertText("\u03A9");
    EXPECT_EQ(selectedCodepoint(), 0x3A9u);
    ASSERT_TRUE(c->selectedCodePage());
    EXPECT_EQ(c->selectedCodePage()->name(), "Greek and Coptic");
    // A block the font has no glyph in: the chosen block stays, nothing selected.
    c->insertText("\u4E00");
    EXPECT_EQ(c->selectedCell(), nullptr);
    EXPECT_EQ(c->selectedCodePage()->name(), "Greek and Coptic");
    // A character beyond the BMP arrives as a surrogate and clears the selection.
    c->insertText("\u03B1");
    // Something has to be selected first, or the clearing by the next text could not be seen.
    ASSERT_TRUE(c->selectedCell());
    // In UTF-16 this character is the pair D835 DC00, and neither half is a character that a font
    // maps to a glyph.
    c->insertText("\U0001D400");
    EXPECT_EQ(c->selectedCell(), nullptr);
}

TEST_F(GlyphWindowControllerTest, GoToPanelParsing)
{
    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    struct SCase
    {
        const char* text;
        bool glyphMode;
        TUInt32 codepoint;  // selected; 0: nothing selected and a beep
    };
    // Text that starts with decimal digits is read as decimal, so 233 becomes 0xE9, while E9 has
    // no leading digits and is read as hexadecimal. After the prefix, in either case, the rest is
    // hexadecimal, so 00E9 is not cut to 0. The last case asks for glyph 0, which cannot be
    // selected.
    const SCase cases[] = {
        {"U+00E9", false, 0xE9},  {"E9", false, 0xE9}, {"233", false, 0xE9},
        {"u+03a9", false, 0x3A9}, {"4E00", false, 0},  // its leading digits read first: U+0004, which the font lacks
        {"", false, 0},           {"zz", false, 0},    {"0", true, 0},
    };
    for (const SCase& k : cases)
    {
        // Cleared for each case, so the selection of the previous one cannot pass for the result
        // of this one.
        c->resetMatrixSelectionForGlyph(0);
        c->openGotoPanel();
        // Both counters keep running over the cases, so each case compares with the values read
        // just before the action.
        const unsigned long beeps = GSystemBeep::GetCount();
        const int ended = ViewOf(0).sheetsEnded;
        c->gotoPanelAction(k.text, k.glyphMode);
        if (k.codepoint != 0)
        {
            ASSERT_TRUE(c->selectedCell()) << k.text;
            EXPECT_EQ(c->selectedCell()->codepointForCell(), k.codepoint) << k.text;
            EXPECT_EQ(ViewOf(0).sheetsEnded, ended + 1) << k.text;
        }
        else
        {
            EXPECT_EQ(c->selectedCell(), nullptr) << k.text;
            EXPECT_EQ(GSystemBeep::GetCount(), beeps + 1) << k.text;
            EXPECT_EQ(ViewOf(0).sheetsEnded, ended) << k.text << ": the panel stays";
        }
    }
    // Glyph mode switches to the entire font and selects by number.
    c->selectCodePageWithTitle("Basic Latin");
    c->resetMatrixSelectionForCodepoint('B', false);
    // Glyph numbers depend on the font file, so the number is looked up here and not written into
    // the test.
    const TUInt32 glyphB = c->selectedCell()->glyphForCell();
    c->selectCodePageWithTitle("Greek and Coptic");
    c->gotoPanelAction(std::to_string(glyphB), true);
    // No code page means the entire font. The letter B is not in the Greek block chosen before, so
    // it can be selected only after that switch.
    EXPECT_EQ(c->selectedCodePage(), nullptr);
    ASSERT_TRUE(c->selectedCell());
    EXPECT_EQ(c->selectedCell()->codepointForCell(), TUInt32('B'));
}

TEST_F(GlyphWindowControllerTest, InformationLineAndTooltips)
{
    struct SCase
    {
        TUInt32 codepoint;
        const char* text;
    };
    // The number is padded to at least four hexadecimal digits and never shortened: 0xE9 gives
    // 00E9, while 0x10FFFF keeps its six digits.
    for (const SCase& c :
         {SCase{0xE9, "U+00E9"}, SCase{0x1F600, "U+1F600"}, SCase{0x100000, "U+100000"}, SCase{0x10FFFF, "U+10FFFF"}})
        EXPECT_EQ(GlyphWindowController::codepointText(c.codepoint), c.text);

    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    c->resetMatrixSelectionForCodepoint(0xE9, false);
    ASSERT_TRUE(c->selectedCell());
    // A reference, not a copy, so the check at the end of the test sees what
    // displayInfoForCell(nullptr) changes.
    const auto& controls = c->controls();
    EXPECT_NE(controls.codepointText.find("U+00E9"), std::string::npos) << controls.codepointText;
    EXPECT_NE(controls.glyphName.find("LATIN SMALL LETTER E WITH ACUTE"), std::string::npos) << controls.glyphName;
    EXPECT_NE(controls.glyphIDText.find(std::to_string(c->selectedCell()->glyphForCell())), std::string::npos);

    const std::string tip = c->toolTipForCell(*c->selectedCell());
    // rfind with position 0 can match only at the start, so this asks whether the tip begins with
    // the font's name.
    EXPECT_EQ(tip.rfind("DejaVu Sans\n", 0), 0u) << tip;
    EXPECT_NE(tip.find("U+00E9"), std::string::npos) << tip;
    EXPECT_NE(tip.find("Latin-1 Supplement"), std::string::npos) << tip;
    EXPECT_NE(tip.find("LATIN SMALL LETTER E WITH ACUTE"), std::string::npos) << tip;

    // A glyph without code point: name and glyph number only.
    TUInt32 unmapped = 0;
    // A newly opened window lists the entire font, including glyphs no character maps to; the
    // lookup answers 0 for those. The first one found will do, and the assertion below stops the
    // test if the font has none.
    for (TUInt32 glyph : c->glyphsInFont())
        if (c->codePageLookup()->codepointForGlyph(glyph) == 0)
        {
            unmapped = glyph;
            break;
        }
    ASSERT_NE(unmapped, 0u);
    ASSERT_TRUE(c->resetMatrixSelectionForGlyph(unmapped));
    const std::string bare = c->toolTipForCell(*c->selectedCell());
    // One line break means two lines. The lines for code point, block and character name are
    // absent.
    EXPECT_EQ(std::count(bare.begin(), bare.end(), '\n'), 1) << bare;
    EXPECT_NE(bare.find(std::to_string(unmapped)), std::string::npos) << bare;
    // Copied, it is U+FFFD in the system font.
    c->copy();
    ASSERT_EQ(ViewOf(0).clipboard.size(), 1u);
    EXPECT_EQ(ViewOf(0).clipboard[0].plainText, "\uFFFD");
    // RTF writes a UTF-16 unit as a signed 16-bit number, so 0xFFFD, or 65533, becomes 65533 -
    // 65536 = -3. The question mark is the fallback for readers without Unicode support.
    EXPECT_NE(ViewOf(0).clipboard[0].rtf.find("\\u-3?"), std::string::npos);
    EXPECT_NE(ViewOf(0).clipboard[0].rtf.find(DrawableFont::GetSystemFontFamily()), std::string::npos);

    c->displayInfoForCell(nullptr);
    EXPECT_EQ(controls.codepointText.find("U+"), std::string::npos);
}

TEST_F(GlyphWindowControllerTest, RecentListPushesAcrossWindows)
{
    auto first = Open({Font(kDejaVu, "DejaVu Sans")});
    auto second = Open({Font(kSerif, "Liberation Serif")});
    const size_t emptied = GlyphWindowController::kRecentRowCells;

    // Selects a character and presses Return, which puts the glyph in the recent list. A failed
    // ASSERT leaves just this lambda, so the caller carries on.
    auto push = [](GlyphWindowController& c, TUInt32 codepoint)
    {
        ASSERT_TRUE(c.resetMatrixSelectionForCodepoint(codepoint, false)) << codepoint;
        c.handleKeyboardSelection(GlyphWindowController::kKey_Return);
    };
    push(*first, 'A');
    push(*second, 'B');
    push(*first, 'A');  // a repeat moves to the front
    // Refers to the live shared list, so the later size checks see each push and removal without
    // fetching it again.
    const auto& list = GlyphWindowController::topRowGlyphs();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->codepointForCell(), TUInt32('A'));
    EXPECT_EQ(list[1]->codepointForCell(), TUInt32('B'));
    for (auto* c : {first.get(), second.get()})
    {
        const auto& row = c->topCharacterGlyphMatrix();
        // Three pushes made two entries, and each entry added a column in front of the empty cells
        // the row started with. Pushes from either window show up in both rows.
        EXPECT_EQ(row.numberOfColumns(), 2 + emptied);
        EXPECT_EQ(row.cellAtRow(0, 0)->codepointForCell(), TUInt32('A'));
        EXPECT_EQ(row.cellAtRow(0, 1)->codepointForCell(), TUInt32('B'));
    }
    // Only the first window holds the entries for glyph windows.
    EXPECT_EQ(mCache->holds[kSerif], 1 + 1) << "the displayed font of the second window and its entry";
    EXPECT_EQ(mCache->holds[kDejaVu], 1 + 1);

    // 49 distinct pushes keep 48; every row drops its rightmost column.
    for (TUInt32 codepoint = 0x41; codepoint < 0x41 + 49; ++codepoint)
        push(*first, codepoint);
    EXPECT_EQ(list.size(), GlyphWindowController::kMaxTopRowGlyphs);
    // The pushes run from 0x41 to 0x71. A and B were already listed and just move forward, so 49
    // different glyphs compete for 48 places: 0x41 drops out and 0x71 is at the front.
    EXPECT_EQ(list.front()->codepointForCell(), 0x41u + 48);
    for (auto* c : {first.get(), second.get()})
        EXPECT_EQ(c->topCharacterGlyphMatrix().numberOfColumns(), GlyphWindowController::kMaxTopRowGlyphs);

    // A window opened later shows the list newest first, then its emptied cells.
    auto third = Open({Font(kSerif, "Liberation Serif")});
    const auto& row = third->topCharacterGlyphMatrix();
    // The two older rows have shrunk to the limit, but a new row is built from the full list plus
    // its own empty cells and is therefore wider.
    EXPECT_EQ(row.numberOfColumns(), GlyphWindowController::kMaxTopRowGlyphs + emptied);
    EXPECT_EQ(row.cellAtRow(0, 0)->uniqueID(), list.front()->uniqueID());
    EXPECT_EQ(row.cellAtRow(0, row.numberOfColumns() - 1)->glyphForCell(), 0u);

    // Removal by id: unknown ids change nothing.
    GlyphWindowController::topRowGlyphsRemoveGlyphWithID("999-1");
    EXPECT_EQ(list.size(), GlyphWindowController::kMaxTopRowGlyphs);
    // Copied, because the entry that owns the string leaves the list in the next call.
    const std::string id = list[3]->uniqueID();
    GlyphWindowController::topRowGlyphsRemoveGlyphWithID(id);
    EXPECT_EQ(list.size(), GlyphWindowController::kMaxTopRowGlyphs - 1);
    for (const auto& entry : list)
        EXPECT_NE(entry->uniqueID(), id);
}

TEST_F(GlyphWindowControllerTest, LibraryReloadsAndDeletedFonts)
{
    auto library = [](TUInt32 id)
    {
        auto workgroup = std::make_shared<WorkgroupProxy>();
        workgroup->setWorkgroupID(id);
        return workgroup;
    };
    // Posts the notice a library reload would send, with the given workgroups as the complete set
    // that still exists.
    auto reload = [&library](std::vector<TUInt32> ids)
    {
        std::vector<GDictValue> values;
        for (TUInt32 id : ids)
            values.push_back(GDictValue::Object(std::static_pointer_cast<GItem>(library(id))));
        GNotification notice;
        notice.name = GlyphWindowController::kWorkgroupsReloadedNotification;
        notice.userInfo = GDictionary::Make();
        notice.userInfo->Set("Notification_WorkgroupsKey", GDictValue::Array(values));
        GNotificationCenter::Default().Post(notice);
    };
    // The font is in workgroup 7 alone, so whether the window survives a reload depends on 7 being
    // in the posted set.
    mHost->memberships[kDejaVu] = {7};
    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    reload({7, 8});
    EXPECT_FALSE(c->isClosed());
    // The same reload without 7 is posted twice, first with the query failing and then with it
    // answering. Just the second may close the window, since an unknown membership is no proof
    // that the font is gone.
    mHost->failQueries = true;
    reload({8});
    EXPECT_FALSE(c->isClosed()) << "a failed membership query keeps the window";
    mHost->failQueries = false;
    reload({8});
    EXPECT_TRUE(c->isClosed());
    EXPECT_TRUE(GlyphWindowController::openWindows().empty());

    // A font deleted while its glyph is in the recent row: the entry leaves
    // the shared list and the window closes.
    auto d = Open({Font(kDejaVu, "DejaVu Sans")});
    d->resetMatrixSelectionForCodepoint('A', false);
    d->handleKeyboardSelection(GlyphWindowController::kKey_Return);
    ASSERT_EQ(GlyphWindowController::topRowGlyphs().size(), 1u);
    GNotification deleted;
    deleted.name = GlyphWindowController::kFontsDeletedNotification;
    deleted.userInfo = GDictionary::Make();
    // This notice carries plain font ids, unlike the activation notice, which carries the proxy
    // itself.
    deleted.userInfo->Set(PreviewActivationManager::kFontsDeletedNotificationKey,
                          GDictValue::Array({GDictValue::UInt32(kDejaVu)}));
    GNotificationCenter::Default().Post(deleted);
    EXPECT_TRUE(d->isClosed());
    EXPECT_TRUE(GlyphWindowController::topRowGlyphs().empty());
}

TEST_F(GlyphWindowControllerTest, FontPopupNavigationAndCopyOfInactiveFont)
{
    auto windows = Font(99, "Windows only");
    windows->setFontPlatformType(0);  // a Mac resource-fork font: the other platform here
    auto missing = Font(98, "Missing");
    missing->setActivationMode(7);
    auto twinA = Font(kDejaVu, "Same");
    auto twinB = Font(kSerif, "Same");
    twinB->setActivationMode(0);
    auto c = Open({windows, twinA, missing, twinB});
    // The font of the other platform and the one in mode 7 are left out. The remaining two share a
    // title, yet both keep their place, because the popup selects by index and not by text.
    EXPECT_EQ(c->controls().fontTitles, (std::vector<std::string>{"Same", "Same"}));
    EXPECT_FALSE(c->controls().previousEnabled);
    EXPECT_TRUE(c->controls().nextEnabled);
    const unsigned long beeps = GSystemBeep::GetCount();
    // Calls the handler although the button is disabled: at the end of the list it beeps and does
    // not wrap round to the last font.
    c->previousFontButtonPressed();
    EXPECT_EQ(GSystemBeep::GetCount(), beeps + 1);

    ASSERT_TRUE(c->selectCodePageWithTitle("Greek and Coptic"));
    c->nextFontButtonPressed();
    EXPECT_EQ(c->currentFontProxy()->coreAgentID(), kSerif);
    EXPECT_TRUE(c->controls().previousEnabled);
    EXPECT_FALSE(c->controls().nextEnabled);
    ASSERT_TRUE(c->selectedCodePage()) << "the block stays when the new font has glyphs in it";
    EXPECT_EQ(c->selectedCodePage()->name(), "Greek and Coptic");
    c->nextFontButtonPressed();
    EXPECT_EQ(GSystemBeep::GetCount(), beeps + 2);

    // Copy without a selection beeps; with one, an inactive font is
    // activated temporarily first.
    c->copy();
    EXPECT_EQ(GSystemBeep::GetCount(), beeps + 3);
    c->resetMatrixSelectionForCodepoint(0x3A9, false);
    c->copy();
    ASSERT_EQ(mHost->activations.size(), 1u);
    EXPECT_EQ(mHost->activations[0].first, std::vector<TUInt32>{kSerif});
    EXPECT_EQ(mHost->activations[0].second, 3);
    // One entry in total, so the copy without a selection wrote nothing to the clipboard.
    ASSERT_EQ(ViewOf(0).clipboard.size(), 1u);
    EXPECT_EQ(ViewOf(0).clipboard[0].plainText, "\u03A9");
    EXPECT_NE(ViewOf(0).clipboard[0].rtf.find("Liberation Serif"), std::string::npos);
    std::string title;
    // The host just records the activation and the proxy stays in mode 0, so the menu item still
    // offers to activate the font first.
    EXPECT_TRUE(c->validateCopyMenuItem(title));
    EXPECT_EQ(title, GLocalizedStrings::Get("Activate Font and Copy Glyph"));
}

TEST_F(GlyphWindowControllerTest, ReferencesBalanceAcrossOpenSwitchArrivalAndClose)
{
    auto pending = Font(kDejaVu, "DejaVu Sans");
    auto other = Font(kSerif, "Liberation Serif");
    // The preview pane's row of the same font holds its own reference.
    ASSERT_EQ(mCache->activateForPreviewFromFontProxy(pending, 40, nullptr), 0);
    // Scripted after the pane's activation, which needed the normal answer. The window's own
    // attempt now stays pending and takes no reference, so the count remains 1.
    mCache->results[kDejaVu] = 3;
    auto c = Open({pending, other});
    EXPECT_TRUE(c->controls().loadingShown);
    EXPECT_TRUE(c->glyphMatrix().cells().empty());
    EXPECT_EQ(mCache->references[kDejaVu], 1);

    // The notice brings the font but no reference. The window has to take its own for itself and
    // for the cells it fills.
    mCache->Complete(pending, true);
    EXPECT_FALSE(c->controls().loadingShown);
    ASSERT_FALSE(c->glyphMatrix().cells().empty());
    const int cells = static_cast<int>(FilledCells(*c));
    // With 20 filled cells, for example, the count would be 22. One reference per cell lets each
    // cell give up its font without regard to the others.
    EXPECT_EQ(mCache->references[kDejaVu], 1 + 1 + cells) << "the pane, the window's own hold, one per cell";
    EXPECT_EQ(mCache->holds[kDejaVu], 1);

    c->nextFontButtonPressed();
    // A switch must return exactly what the window took. One release too many would show here as 0
    // and take the font away from the pane.
    EXPECT_EQ(mCache->references[kDejaVu], 1) << "the pane's reference survives the switch";
    EXPECT_EQ(mCache->holds[kDejaVu], 0);
    EXPECT_GT(mCache->references[kSerif], 1);

    // Goes back to the first font, so the close is tested on the font that the pane holds too.
    c->fontListPopupButtonChanged(0);
    c->performClose();
    EXPECT_TRUE(GlyphWindowController::openWindows().empty());
    // Drops the last pointer the test holds, so releases made while the controller is destroyed
    // are counted as well.
    c.reset();
    EXPECT_EQ(mCache->references[kDejaVu], 1);
    mCache->deactivatePreviewFontFromFontProxy(pending);
    EXPECT_TRUE(mCache->Balanced());

    // A failed arrival shows the unavailable text and holds nothing.
    mCache->results[kSerif] = 3;
    auto d = Open({other});
    mCache->Complete(other, false);
    EXPECT_TRUE(d->controls().unavailableShown);
    EXPECT_EQ(d->controls().unavailableMessage, GLocalizedStrings::Get("PreviewFontNotAvailableText"));
    d->performClose();
    EXPECT_TRUE(mCache->Balanced());
}

TEST_F(GlyphWindowControllerTest, RememberedSizesReachTheNextWindow)
{
    auto c = Open({Font(kDejaVu, "DejaVu Sans")});
    c->glyphSizeComboBoxChanged(4, 36);
    // The fraction is cut off, not rounded: 36.7 is remembered as 36, not 37.
    c->setPointSize(36.7);
    EXPECT_FALSE(GlyphWindowController::rememberedAutoFontSizeMode());
    EXPECT_EQ(GlyphWindowController::rememberedPointSize(), 36);
    auto d = Open({Font(kSerif, "Liberation Serif")});
    // The new window shows a different font, so the size and the manual mode come from the
    // remembered values and not from anything tied to the first font.
    EXPECT_FALSE(d->autoFontSizeMode());
    EXPECT_EQ(d->controls().sliderValue, 36);
}

TEST_F(GlyphWindowControllerTest, EveryTextTheWindowShowsHasATranslation)
{
    (void)mStrings->TakeMissing();
    auto windows = Font(99, "Windows only");
    windows->setFontPlatformType(0);  // a Mac resource-fork font: the other platform here
    // Makes the second font unavailable, so that moving to it brings up the message for that state
    // as well.
    mCache->results[kSerif] = 5;
    auto c = Open({Font(kDejaVu, "DejaVu Sans"), Font(kSerif, "Missing file")});
    c->resetMatrixSelectionForCodepoint(0xE9, false);
    (void)c->toolTipForCell(*c->selectedCell());
    std::string title;
    c->validateCopyMenuItem(title);
    (void)GlyphWindowController::comboBoxItems();
    c->nextFontButtonPressed();
    EXPECT_TRUE(c->controls().unavailableShown);
    // Compares with an empty set, and not just its size, so that a failure prints the keys that
    // lack a translation.
    EXPECT_EQ(mStrings->TakeMissing(), std::set<std::string>{});
}

TEST_F(GlyphWindowControllerTest, AnActivationThatCannotArriveShowsTheUnavailableView)
{
    // Answers after which no asynchronous end follows: no drawable font at
    // the size (a file gone from the vault), a refusal, no font item.
    for (const TSInt32 answer : {4, 7, 1})
    {
        mCache->results[kSerif] = answer;
        auto c = Open({Font(kSerif, "Liberation Serif")});
        EXPECT_FALSE(c->controls().loadingShown) << answer;
        EXPECT_TRUE(c->controls().unavailableShown) << answer;
        EXPECT_EQ(c->controls().unavailableMessage, GLocalizedStrings::Get("PreviewFontNotAvailableText")) << answer;
        c->performClose();
        // The cache counted nothing for these answers, so a window that released a reference
        // anyway on closing would leave -1 here.
        EXPECT_TRUE(mCache->Balanced()) << answer;
    }
    // A pending one keeps loading until its end arrives.
    mCache->results[kSerif] = 3;
    auto pending = Open({Font(kSerif, "Liberation Serif")});
    EXPECT_TRUE(pending->controls().loadingShown);
    EXPECT_FALSE(pending->controls().unavailableShown);
    pending->performClose();
}
