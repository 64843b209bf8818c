#include <gtest/gtest.h>

#include "../previews/PreviewTestSupport.h"
#include "FloatingPreviewCell.h"

// The floating cell's header makes room for the close control at its left,
// and its background completes the window's fading fill to the pane's own
// alpha, whatever the fade.
TEST(FloatingPreviewCellTest, TheHeaderMakesRoomForTheCloseControl)
{
    FloatingPreviewCell cell;
    FontPreviewCell row;
    const auto font = MakeFont(1, "Font1");
    cell.setObjectValue(font);
    row.setObjectValue(font);
    const SPreviewRect frame{10, 20, 300, 80};
    cell.calcDrawInfo(frame);
    row.calcDrawInfo(frame);
    const SPreviewRect close = cell.getCloseControlRect();
    EXPECT_EQ(close, (SPreviewRect{10, 20, 17, 17}));
    EXPECT_DOUBLE_EQ(cell.getActiveBadgeRect().x, row.getActiveBadgeRect().x + 20);
    EXPECT_DOUBLE_EQ(cell.activeBadgeLowerLeftCorner().x, row.activeBadgeLowerLeftCorner().x + 20);
    EXPECT_GE(cell.getActiveBadgeRect().x, close.MaxX());
    EXPECT_DOUBLE_EQ(cell.fontNameRect().x, row.fontNameRect().x + 20);
    EXPECT_GE(cell.fontNameRect().x, cell.getActiveBadgeRect().MaxX());
    // No floating-preview or picture handle; the favourite always shows.
    EXPECT_TRUE(cell.getFloatPreviewDragInitiateRect().IsEmpty());
    EXPECT_TRUE(cell.getPreviewImageDragInitiateRect().IsEmpty());
    EXPECT_FALSE(cell.getFavoriteButtonDragRect().IsEmpty());
    EXPECT_LE(cell.fontNameRect().MaxX(), cell.getFavoriteButtonDragRect().x);
    EXPECT_FALSE(cell.drawsCheckerboard());
    EXPECT_FALSE(cell.showingRelevencyIndicator());
    // The preview keeps the row's place.
    EXPECT_EQ(cell.previewRect(), row.previewRect());
    // A frame too narrow for the name leaves it no width, never a negative one.
    cell.calcDrawInfo({0, 0, 60, 30});
    EXPECT_DOUBLE_EQ(cell.fontNameRect().width, 0);
}

TEST(FloatingPreviewCellTest, TheBackgroundCompletesTheWindowsFillToThePanesAlpha)
{
    const double alphas[] = {1.0, 0.5, 0.2};
    const double fades[] = {0.0, 0.3, 0.8, 1.0};
    for (const double a : alphas)
        for (const double fade : fades)
        {
            const SColorComponents pane{0.9, 0.8, 0.7, a};
            const SColorComponents over = FloatingPreviewCell::backgroundColorOverWindowFill(pane, fade);
            EXPECT_DOUBLE_EQ(over.red, 0.9);
            // The window's fill at fade × a, then the cell's source-over.
            const double under = fade * a;
            EXPECT_NEAR(under + over.alpha * (1 - under), a, 1e-12) << a << " at " << fade;
            EXPECT_GE(over.alpha, 0);
            EXPECT_LE(over.alpha, 1);
        }
    // Fully faded in over an opaque pane the cell adds nothing.
    EXPECT_DOUBLE_EQ(FloatingPreviewCell::backgroundColorOverWindowFill({1, 1, 1, 1}, 1).alpha, 0);
}
