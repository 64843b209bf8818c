/*
 * Checks where a preview row and a thumbnail tile put their controls, texts and previews, and how
 * a cell handles hover, tooltips, copies and header names. Layout cases run calcDrawInfo on a row
 * rectangle first and then read the rectangles the cell derived from it. Two user defaults decide
 * which drag controls appear, and the cell class holds on to what it read, so the fixture clears
 * both the defaults and the class state around each test. Hover reports go to a small host that
 * records font identifiers. The static helpers of ThumbnailPreviewCell are checked directly from
 * tables, without drawing.
 */
#include "FontPreviewCell.h"
#include "GLocalizedStrings.h"
#include "GUserDefaults.h"
#include "PreviewTestSupport.h"
#include "UiTestSupport.h"

namespace
{
// Stands in for the list that owns the cell. It keeps the identifiers in the order they arrive, so
// a test can see both how often the cell reported and for which font.
class CountingCellHost : public IFontPreviewCellHost
{
public:
    bool kinseeker = false;
    std::vector<TUInt32> hoverUpdates;
    bool isShowingKinseeker() override { return kinseeker; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font) override
    {
        // A null font is stored as 0, so a report without a font still shows up as an element
        // instead of crashing the test.
        hoverUpdates.push_back(font ? font->coreAgentID() : 0);
    }
};

class PreviewCellLayoutTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // Runs after the base set-up and again before the base tear-down, so a switch left by
        // another test can't shift the controls here, and none set here leaks out.
        ClearSwitches();
    }
    void TearDown() override
    {
        ClearSwitches();
        UiServicesTest::TearDown();
    }
    // Both halves are needed. Removing the stored defaults alone would leave the values the class
    // has already read, and resetting the class alone would let it read the old defaults again.
    static void ClearSwitches()
    {
        GUserDefaults::Standard().Remove(FontPreviewCell::kPreviewDragInsertEnableKey);
        GUserDefaults::Standard().Remove(FontPreviewCell::kPreviewImageDragEnableKey);
        FontPreviewCell::resetClassSwitchesForTesting();
        ThumbnailPreviewCell::resetClassSwitchesForTesting();
    }
};

TEST_F(PreviewCellLayoutTest, HeaderControlsLineUpFromTheRightEdge)
{
    constexpr double W = 500;
    struct SCase
    {
        const char* name;
        std::optional<bool> dragInsert;
        std::optional<bool> previewImage;
        bool kinseeker;
        double floating, dragInsertX, previewImageX, favorite;  // x - W, or 0 for none
        // The row width less 17 on the left, another 17, and 17 for each control shown. With three
        // controls in a row of 500 that is 500 - 17 - 17 - 51 = 415; a fourth control brings it to
        // 398, and only two leave 432.
        double nameWidth;
        SPreviewRect bar;
    };
    // Unset switches mean no drag-insert control but an image control. Controls are 17 wide and
    // placed every 21 points from the right edge, and a missing one leaves no gap: without the
    // image control the favourite button moves from -63 to -42.
    const SCase cases[] = {
        {"registered defaults", std::nullopt, std::nullopt, false, -21, 0, -42, -63, W - 17 - 17 - 51, {}},
        {"with the drag-insert control", true, std::nullopt, false, -21, -42, -63, -84, W - 17 - 17 - 68, {}},
        {"without the image control", std::nullopt, false, false, -21, 0, 0, -42, W - 17 - 17 - 34, {}},
        {"the similar-font listing",
         std::nullopt,
         std::nullopt,
         true,
         -21,
         0,
         -42,
         -63,
         W - 17 - 17 - 51,
         {W - 139, 10, 72, 15}},
    };
    for (const SCase& c : cases)
    {
        // Needed on each pass, because the cell of the case before has already made the class read
        // its switches.
        ClearSwitches();
        if (c.dragInsert)
            GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewDragInsertEnableKey, *c.dragInsert);
        if (c.previewImage)
            GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewImageDragEnableKey, *c.previewImage);
        CountingCellHost host;
        host.kinseeker = c.kinseeker;
        FontPreviewCell cell;
        cell.setHost(&host);
        cell.setObjectValue(MakeFont(1));
        cell.calcDrawInfo({0, 10, W, 80});
        // A control that isn't shown has a zero rectangle. Without the test for it the result
        // would be -500 rather than the 0 the table uses for none.
        const auto x = [&](const SPreviewRect& rect) { return rect.IsZero() ? 0 : rect.x - W; };
        EXPECT_EQ(c.floating, x(cell.getFloatPreviewDragInitiateRect())) << c.name;
        EXPECT_EQ(c.dragInsertX, x(cell.getDragInsertDragInitiateRect())) << c.name;
        EXPECT_EQ(c.previewImageX, x(cell.getPreviewImageDragInitiateRect())) << c.name;
        EXPECT_EQ(c.favorite, x(cell.getFavoriteButtonDragRect())) << c.name;
        EXPECT_EQ((SPreviewRect{W - 21, 10, 17, 17}), cell.getFloatPreviewDragInitiateRect()) << c.name;
        EXPECT_EQ(c.nameWidth, cell.fontNameRect().width) << c.name;
        EXPECT_EQ((SPreviewRect{0, 10, 17, 17}), cell.getActiveBadgeRect()) << c.name;
        EXPECT_EQ((SPreviewRect{17, 12, c.nameWidth, 17}), cell.fontNameRect()) << c.name;
        // The preview starts 22 points below the row's top, 10 + 22 = 32, and is 24 points shorter
        // than the row, 80 - 24 = 56. It ends at 88, two points above the row's bottom at 90.
        EXPECT_EQ((SPreviewRect{0, 32, W, 56}), cell.previewRect()) << c.name;
        EXPECT_EQ(c.kinseeker, cell.hasLevelIndicator()) << c.name;
        // The bar's bounds matter only in the similar-font listing. There it runs from 361 to 433
        // and ends four points before the favourite button at 437.
        if (c.kinseeker)
        {
            EXPECT_EQ(c.bar, cell.levelIndicatorBounds()) << c.name;
        }
    }
    // A change while running takes effect only at the next launch.
    ClearSwitches();
    GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewImageDragEnableKey, false);
    FontPreviewCell first;
    // This first layout makes the class read the switch as false. Without it the second cell would
    // be the first reader and would pick up true.
    first.calcDrawInfo({0, 0, W, 80});
    GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewImageDragEnableKey, true);
    FontPreviewCell cell;
    cell.calcDrawInfo({0, 0, W, 80});
    EXPECT_TRUE(cell.getPreviewImageDragInitiateRect().IsZero());
}

TEST_F(PreviewCellLayoutTest, TheNameWidthCountsTheRowsOwnX)
{
    FontPreviewCell cell;
    cell.calcDrawInfo({30, 0, 400, 24});
    // The name begins at 30 + 17 = 47, and that whole x is taken off the width: 400 - 47 - 17 - 51
    // = 285. The same row at x 0 would give 315, so a shifted row loses its offset from the name.
    EXPECT_EQ(400 - 47 - 17 - 51, cell.fontNameRect().width);
    EXPECT_EQ(0, cell.previewRect().height) << "a row of 24 points has no preview";
    // The height isn't held at 0 for a row lower than its header, so code that uses previewRect
    // has to expect a negative height.
    cell.calcDrawInfo({30, 0, 400, 20});
    EXPECT_LT(cell.previewRect().height, 0);
}

TEST_F(PreviewCellLayoutTest, HoverFollowsTheFontIdentifierNotTheObject)
{
    CountingCellHost host;
    FontPreviewCell cell;
    cell.setHost(&host);
    const auto font = MakeFont(3);
    // Two separate objects share identifier 3. Entering with the second while the first is hovered
    // must count as the same hover and report nothing new.
    const auto sameFont = MakeFont(3);
    cell.setObjectValue(font);
    cell.calcDrawInfo({0, 0, 400, 80});
    cell.mouseEntered(FontPreviewCell::kBadgeFontProxyKey, font);
    cell.mouseEntered(FontPreviewCell::kBadgeFontProxyKey, sameFont);
    // The point lies inside the 17 by 17 badge at the row's origin, so the hover stays and no
    // report is added.
    cell.updateHoverForMouse(FontPreviewCell::kBadgeFontProxyKey, {5, 5});
    EXPECT_EQ(std::vector<TUInt32>{3}, host.hoverUpdates) << "one notification per badge entry";
    cell.updateHoverForMouse(FontPreviewCell::kBadgeFontProxyKey, {50, 50});
    EXPECT_EQ(nullptr, cell.badgeHoverProxy()) << "a draw under a moved mouse clears the hover";
    cell.mouseExited(FontPreviewCell::kBadgeFontProxyKey, sameFont);
    // Just one more 3 is added by the clearing draw and the exit together. The exit is given the
    // other object, so it too has to match by identifier.
    EXPECT_EQ((std::vector<TUInt32>{3, 3}), host.hoverUpdates);
    // The favourite button hovers apart from the badge.
    cell.mouseEntered(FontPreviewCell::kFavoriteHoverFontProxyKey, font);
    EXPECT_TRUE(cell.favoriteButtonIsHovered());
    EXPECT_EQ(nullptr, cell.badgeHoverProxy());
    cell.mouseEntered(FontPreviewCell::kBadgeFontProxyKey, MakeFont(0));
    EXPECT_EQ(nullptr, cell.badgeHoverProxy()) << "a font without identifier never hovers";
}

TEST_F(PreviewCellLayoutTest, RelevancyToolTipsAreCappedAndRounded)
{
    struct SCase
    {
        double relevancy;
        const char* text;
    };
    // 123.4 is above the scale and becomes 100.0, 57.06 is rounded up to 57.1, and 0 still prints
    // one decimal.
    const SCase cases[] = {{123.4, "KinseekerRelevancyIndicatorToolTip: 100.0%"},
                           {57.06, "KinseekerRelevancyIndicatorToolTip: 57.1%"},
                           {0, "KinseekerRelevancyIndicatorToolTip: 0.0%"}};
    for (const SCase& c : cases)
        EXPECT_EQ(c.text, FontPreviewCell::relevancyToolTipText(c.relevancy)) << c.relevancy;
    FontPreviewCell cell;
    auto font = MakeFont(4);
    font->setKinseekerRelevancy(57.06);
    cell.setObjectValue(font);
    // Called twice on purpose: each call adds a tooltip of its own rather than replacing the one
    // before, which gives the count of 2 below.
    cell.makeRelevancyToolTip();
    cell.makeRelevancyToolTip();
    EXPECT_EQ(2u, cell.levelIndicatorToolTips().size()) << "kept while their rectangles exist";
    cell.addTrackingArea({{0, 0, 17, 17}, FontPreviewCell::kBadgeFontProxyKey, font});
    // The copy is taken before the original is emptied. If the two shared their arrays,
    // removeAllTrackingAreas would empty the copy as well.
    std::shared_ptr<INListViewCell> copy = cell.copyCell();
    cell.removeAllTrackingAreas();
    EXPECT_TRUE(cell.levelIndicatorToolTips().empty());
    EXPECT_TRUE(cell.hoverTrackingAreas().empty());
    const auto* copied = dynamic_cast<FontPreviewCell*>(copy.get());
    // Stops here on a failed cast, since the lines below dereference the pointer.
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(2u, copied->levelIndicatorToolTips().size()) << "a copy holds its own arrays";
    EXPECT_EQ(1u, copied->hoverTrackingAreas().size());
    // Tooltips and tracking areas go along with a copy, but the font doesn't, so a copied cell
    // needs setObjectValue before it can show one.
    EXPECT_EQ(nullptr, copied->fontProxy());
}

TEST_F(PreviewCellLayoutTest, ThumbnailsPickTheirPictureByTypeAndStatus)
{
    struct SType
    {
        TSInt32 type;
        const char* picture;
    };
    // 2, 3 and 6 share one picture and 4 and 5 another. The remaining values tried, -1 among them,
    // get the TrueType picture, so an unset type still has something to draw.
    const SType types[] = {{2, "FontThumbnailPostscript"}, {3, "FontThumbnailPostscript"},
                           {6, "FontThumbnailPostscript"}, {4, "FontThumbnailOpenType"},
                           {5, "FontThumbnailOpenType"},   {9, "FontThumbnailTrueType"},
                           {1, "FontThumbnailTrueType"},   {-1, "FontThumbnailTrueType"}};
    for (const SType& t : types)
        EXPECT_STREQ(t.picture, ThumbnailPreviewCell::backgroundImageForFontType(t.type)) << t.type;
    struct SStatus
    {
        TSInt32 status;
        ThumbnailPreviewCell::EStatusDrawing drawing;
    };
    // 3 and 6 both draw as pending, and 4 and 5 both as missing. 1 and 7 draw nothing.
    const SStatus statuses[] = {
        {0, ThumbnailPreviewCell::kStatus_Sample},  {3, ThumbnailPreviewCell::kStatus_Pending},
        {6, ThumbnailPreviewCell::kStatus_Pending}, {4, ThumbnailPreviewCell::kStatus_Missing},
        {5, ThumbnailPreviewCell::kStatus_Missing}, {9, ThumbnailPreviewCell::kStatus_WrongPlatform},
        {1, ThumbnailPreviewCell::kStatus_Nothing}, {7, ThumbnailPreviewCell::kStatus_Nothing}};
    for (const SStatus& s : statuses)
        EXPECT_EQ(s.drawing, ThumbnailPreviewCell::statusDrawingFor(s.status)) << s.status;

    const SPreviewRect tile{10, 20, 115, 84};
    EXPECT_EQ((SPreviewRect{10, 20, 114, 70}), ThumbnailPreviewCell::innerRect(tile));
    // The sample keeps the inner size but starts lower, by a quarter of the inner height plus 7:
    // 20 + 17.5 + 7 = 44.5.
    EXPECT_EQ((SPreviewRect{10, 20 + 70 * 0.25 + 7, 114, 70}), ThumbnailPreviewCell::sampleBasisRect(tile));
    const SPreviewRect narrow = ThumbnailPreviewCell::footerRect(tile, 40, 14.9);
    // The middle of the tile is 10 + 57.5 = 67.5, and half the name's width taken off gives 47.5.
    // The footer's y is 90, a whole 14 points up, although the text height passed is 14.9.
    EXPECT_EQ(10 + 57.5 - 20, narrow.x) << "a narrower name is centred";
    EXPECT_EQ(20 + 84 - 14, narrow.y) << "placed 14 points above the bottom";
    // Centring a name of 300 would put it at 67.5 - 150 = -82.5, outside the tile, so x stops at
    // the tile's left edge.
    EXPECT_EQ(10, ThumbnailPreviewCell::footerRect(tile, 300, 14.9).x) << "a wider name starts at the left";

    ThumbnailPreviewCell cell;
    cell.calcDrawInfo(tile);
    // Unlike a row, a tile gives its whole rectangle to the preview, with no header taken off.
    EXPECT_EQ(tile, cell.previewRect());
    EXPECT_EQ((SPreviewRect{10 + 115 - 21, 20, 17, 17}), cell.getFloatPreviewDragInitiateRect());
    // Again the name's own x, 10 + 17 = 27, is taken off, and just two controls count: 115 - 27 -
    // 17 - 34 = 37.
    EXPECT_EQ(115 - 27 - 17 - 34, cell.fontNameRect().width) << "no favourite button in a tile";
}
}  // namespace

// The tooltip's "Version:" line shows the number once, whatever word the
// font's own version text begins with.
TEST_F(PreviewCellLayoutTest, TheTooltipVersionDropsTheFontsOwnWordVersion)
{
    // The word goes whatever its case, but only when a space and more text follow. "Versionless 3"
    // therefore stays whole, and the text after the number is kept as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"Version 0.016", "0.016"},              // EB Garamond's way
        {"version 2.37", "2.37"},
        {"Version 1.10; ttfautohint (v1.8)", "1.10; ttfautohint (v1.8)"},
        {"1.00", "1.00"},                        // DejaVu's name table says only the number
        {"Version", "Version"},                  // nothing after the word: kept
        {"Versionless 3", "Versionless 3"},
        {"", ""},
    };
    for (const auto& [given, shown] : cases)
        EXPECT_EQ(shown, ThumbnailPreviewCell::toolTipVersion(given)) << given;
}

TEST_F(PreviewCellLayoutTest, TheHeaderNamesTheFaceByItsDisplayNameOnceItsDetailsAreRead)
{
    // A face the window has met only by its PostScript name (the find's
    // twin of a library face, as the window lists it before the fill).
    struct SCase
    {
        bool cached;
        const char* displayName;
        std::string header;
    };
    // The uncached face already has a PostScript name, yet the header still says it is loading.
    // Once cached, the display name wins, and the PostScript name fills in when the display name
    // is empty.
    const SCase cases[] = {{false, "", GLocalizedStrings::Get("Loading...")},
                           {true, "Nimbus Roman Bold", "Nimbus Roman Bold"},
                           {true, "", "NimbusRoman-Bold"}};
    // One cell serves the three cases, and their fonts share identifier 7. A header remembered by
    // identifier from the case before would fail here.
    FontPreviewCell cell;
    for (const SCase& c : cases)
    {
        const auto font = MakeFont(7);
        font->setPostScriptName("NimbusRoman-Bold");
        font->setMenuAKADisplayName(c.displayName);
        font->setCached(c.cached);
        cell.setObjectValue(font);
        EXPECT_EQ(c.header, cell.headerName()) << c.cached << " " << c.displayName;
    }
}
