/*
 * Pure geometry and small decisions for the window's split panes, preview list and sliding panel.
 * The functions keep no state: callers pass in the current sizes or flags and apply the returned
 * frames, divider moves or decisions themselves. Resizing the main split first works out raw
 * widths, then runs them through the same divider limits that are offered here as separate
 * functions. Collapse and expand produce a start and an end coordinate, which dividerAt turns into
 * a position for a given progress. Coordinates grow rightwards and downwards.
 */
#include "MainWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace MainWindowLayout
{
// Rejects NaN only; infinite, zero and negative sizes still count as valid here.
bool isValidRect(const SRect& rect)
{
    return !std::isnan(rect.x) && !std::isnan(rect.y) && !std::isnan(rect.w) && !std::isnan(rect.h);
}

double mainSplitMinDivider0(const SRect& left)
{
    return left.x + kMinSidePaneWidth;
}

double mainSplitMinDivider1(double width, double windowMinWidth, double dividerThickness)
{
    // The clamp bounds the right pane's largest width: whatever the window has beyond its minimum
    // width, but no less than a side pane's minimum and no more than kMaxRightPaneWidth.
    // Subtracting that from the far edge gives the leftmost divider position.
    const double rightMost = std::clamp(width - windowMinWidth, kMinSidePaneWidth, kMaxRightPaneWidth);
    return width - rightMost - dividerThickness;
}

double mainSplitMaxDivider0(const SRect& left, double width, double rightWidth, bool rightCollapsed,
                            double windowMinWidth)
{
    // The left pane's upper limit drops by whatever the space beside the right pane lacks of the
    // window minimum. With width 1000, a right pane of 300 and a minimum of 800, 700 is available,
    // so the limit is kMaxLeftPaneWidth less 100, though never under the side pane minimum.
    const double available = width - (rightCollapsed ? 0.0 : rightWidth);
    const double shortfall = std::max(0.0, windowMinWidth - available);
    return left.x + std::max(kMinSidePaneWidth, kMaxLeftPaneWidth - shortfall);
}

double mainSplitMaxDivider1(double width, double dividerThickness, bool animating, double proposed)
{
    // During an animation the proposed position passes unchanged, so the divider can travel beyond
    // the point that keeps the right pane at its minimum width.
    return animating ? proposed : width - kMinSidePaneWidth - dividerThickness;
}

double constrainMin(double proposed, double minimum)
{
    return std::max(proposed, minimum);
}

double constrainMax(double proposed, double maximum)
{
    return std::min(proposed, maximum);
}

bool mainSplitCanCollapse(int paneIndex)
{
    return paneIndex == 2;
}

SMainSplitFrames mainSplitResize(const SMainSplitFrames& old, double oldWidth, double width, double height,
                                 double dividerThickness, bool rightHidden, bool rightCollapsed, bool animating,
                                 double windowMinWidth)
{
    const double t = dividerThickness;
    SRect l = old.left;
    SRect m = old.middle;
    SRect r = old.right;
    // The middle pane takes the whole change in width. Left and right change only if the old
    // frames did not add up to the old width: the difference is then split evenly between them.
    // Panes of 200, 500 and 300 with dividers of 1 fill 1002; at 1102 the middle becomes 600 and
    // half is 0.
    m.w += width - oldWidth;
    double used = l.w + m.w + t;
    if (!(rightHidden && !animating))
        used += t + r.w;
    const double half = (width - used) / 2.0;
    l.w += half;
    r.w += half;
    if (l.w <= 0)
    {
        // No room is left for the left pane, so the old frames go back untouched, heights
        // included, and changed tells the caller not to count this as a new layout.
        SMainSplitFrames unchanged = old;
        unchanged.changed = false;
        return unchanged;
    }
    // Origins follow from the final raw widths, so they must be set before the limits below
    // compare edges.
    m.x = l.x + l.w + t;
    r.x = m.x + m.w + t;
    l.h = m.h = r.h = height;
    if (rightCollapsed)
        r.w = 0;
    else
    {
        const double leftEdge = l.x + l.w;
        const double maxLeft = constrainMax(leftEdge, mainSplitMaxDivider0(l, width, r.w, false, windowMinWidth));
        if (maxLeft != leftEdge)
        {
            // The excess moves from left to middle. Shifting the middle's origin by the same
            // amount keeps its right edge, and so the right pane, in place.
            const double diff = leftEdge - maxLeft;
            l.w -= diff;
            m.w += diff;
            m.x -= diff;
        }
        const double minRight = constrainMin(r.x, mainSplitMinDivider1(width, windowMinWidth, t));
        if (minRight != r.x)
        {
            const double diff = minRight - r.x;
            m.w += diff;
            r.w -= diff;
            r.x = m.x + m.w + t;
        }
    }
    return {l, m, r, true};
}

double fontSplitMinDivider(double)
{
    return kMinFontSplitPaneHeight;
}

double fontSplitMaxDivider(double height)
{
    return height - kMinFontSplitPaneHeight;
}

bool fontSplitCanCollapse(bool webPreviewMode)
{
    return !webPreviewMode;
}

SStackedPanes fontSplitResize(const SStackedPanes& old, double oldHeight, double height, double dividerThickness,
                              bool topCollapsed, bool bottomCollapsed)
{
    SStackedPanes panes = old;
    const double oldContent = oldHeight - dividerThickness;
    const double content = height - dividerThickness;
    // Both panes keep their share of the height without the divider. With a divider of 10, going
    // from 410 to 810 turns 100 and 300 into 200 and 600 before the minimums apply. A split that
    // had no content height has no ratio, so its old sizes stay.
    if (oldContent > 0)
    {
        panes.top = old.top * content / oldContent;
        panes.bottom = content - panes.top;
    }
    if (!topCollapsed && panes.top < kMinFontSplitPaneHeight)
    {
        panes.bottom -= kMinFontSplitPaneHeight - panes.top;
        panes.top = kMinFontSplitPaneHeight;
    }
    // Runs after the top's check, so when the height cannot satisfy both minimums the bottom pane
    // gets its own and the top takes the remainder.
    if (!bottomCollapsed && panes.bottom < kMinFontSplitPaneHeight)
    {
        panes.top -= kMinFontSplitPaneHeight - panes.bottom;
        panes.bottom = kMinFontSplitPaneHeight;
    }
    return panes;
}

double librarySplitMinDivider(double)
{
    return kMinLibrarySplitTop;
}

double librarySplitMaxDivider(double height)
{
    return height - kMinLibrarySplitBottom;
}

int dividerIndexForPane(int paneIndex)
{
    // Panes 0 and 1 share divider 0; from pane 2 on, the divider is the one just before the pane.
    return paneIndex <= 1 ? 0 : paneIndex - 1;
}

SDividerMove collapseMove(int paneIndex, double origin, double size)
{
    // The first pane closes towards its origin, the others towards their far edge: origin 0 and
    // size 200 give 200 to 0 for pane 0, while origin 500 and size 300 give 500 to 800 for pane 2.
    if (paneIndex == 0)
        return {origin + size, origin};
    return {origin, origin + size};
}

double expandSize(const std::vector<float>& saved, int paneIndex, double currentSize, double splitSize,
                  double minCoordinate, double maxCoordinate)
{
    // Tries the saved size, then the current one, then all the space the divider limits allow. An
    // index outside the saved list counts as nothing saved.
    double size = paneIndex >= 0 && static_cast<size_t>(paneIndex) < saved.size() ? saved[paneIndex] : 0.0;
    if (size <= 0)
        size = currentSize;
    if (size <= 0)
        size = paneIndex == 0 ? maxCoordinate : splitSize - minCoordinate;
    return size;
}

SDividerMove expandMove(int paneIndex, double dividerPaneOrigin, double dividerPaneSize, double size)
{
    SDividerMove move;
    move.start = dividerPaneOrigin + (paneIndex != 0 ? dividerPaneSize : 0.0);
    // The sign picks the direction. Pane 0 starting at 0 with size 200 would end at -200, so it
    // opens to 200 instead; a later pane starting at 1000 with size 300 opens back to 700.
    move.end = move.start - size;
    if (move.end < 0)
        move.end = move.start + size;
    return move;
}

double dividerAt(const SDividerMove& move, double progress)
{
    return move.start + progress * (move.end - move.start);
}

std::optional<std::vector<float>> savedDimensions(const std::vector<float>& previous,
                                                  const std::vector<double>& paneSizes)
{
    std::vector<float> sizes = previous;
    for (size_t i = 0; i < paneSizes.size(); ++i)
    {
        // One pane that is too small, such as a collapsed one, voids the whole save, so a passing
        // state cannot replace part of the remembered sizes.
        if (paneSizes[i] < kMinSavedPaneSize)
            return std::nullopt;
        if (i < sizes.size())
            sizes[i] = static_cast<float>(paneSizes[i]);
        else
            sizes.push_back(static_cast<float>(paneSizes[i]));
    }
    return sizes;
}

double panelAnimationSeconds(bool shiftHeld)
{
    return shiftHeld ? kPanelSlowAnimationSeconds : kPanelAnimationSeconds;
}

STiling tileFrames(bool show, bool swapped, const SRect& middle, double panelHeight, const SRect& previewArea,
                   double headerHeight, bool hidingHeader, const SRect& web, const SRect& webInMiddle)
{
    STiling tiling;
    // A hidden panel keeps its full height but is parked below the middle pane and takes nothing
    // from the content. A shown one covers the bottom strip, and the view it covers, web or list,
    // is shortened by the same height.
    const double h = show ? panelHeight : 0.0;
    if (!show)
        tiling.panel = SRect{middle.x, middle.y + middle.h + kPanelParkGap, middle.w, panelHeight};
    else if (swapped)
        tiling.panel = SRect{webInMiddle.x, webInMiddle.y + webInMiddle.h - panelHeight, webInMiddle.w, panelHeight};
    else
        tiling.panel = SRect{middle.x, middle.y + middle.h - panelHeight, middle.w, panelHeight};
    tiling.preview = previewArea;
    if (!hidingHeader)
    {
        // The header line sits on top of the list, one point apart.
        tiling.preview.y += headerHeight + 1.0;
        tiling.preview.h -= headerHeight + 1.0;
    }
    tiling.web = web;
    if (swapped)
        tiling.web.h -= h;
    else
        tiling.preview.h -= h;
    return tiling;
}

double fontPreviewPercent(double total, double top, double bottom, bool fontListCollapsed)
{
    // The floor of 1 avoids division by zero. With the list collapsed its share comes from the
    // bottom pane instead of top: total 400 and bottom 100 give 75.
    total = std::max(total, 1.0);
    if (fontListCollapsed)
        return (total - bottom) * 100.0 / total;
    return top / total * 100.0;
}

double dividerForPercent(double total, double percent)
{
    return std::max(std::max(total, 1.0) * percent / 100.0, kMinFontSplitPaneHeight);
}

TSInt32 normalizedPreviewMode(std::optional<TSInt64> mode)
{
    // The range check comes before the narrowing cast, so a large 64-bit value falls back to 3
    // rather than wrapping into a valid mode.
    if (!mode || *mode < 0 || *mode > 5)
        return 3;
    return static_cast<TSInt32>(*mode);
}

// Decides whether a mode change toggles the panel, only re-tiles, or leaves the default action.
// The two auto flags remember that a mode change, not the user, moved the panel, so it can be
// undone later. Entering mode 3 with the panel hidden sets didAutoshow and toggles; moving on to
// mode 1 with it showing clears the flag and toggles again.
SPanelDecision previewModeChanged(TSInt32 mode, bool webNow, bool heightKnown, const SPanelFlags& flags)
{
    SPanelDecision decision;
    decision.flags = flags;
    SPanelFlags& f = decision.flags;
    bool hidden = !f.showingPanel;
    if (webNow)
    {
        // Must read showingPanel before clearing it: this is the record that lets a later non-web
        // mode bring the panel back.
        f.didAutoHide = f.showingPanel;
        f.showingPanel = false;
        hidden = true;
    }
    if (mode == 3 && hidden)
    {
        f.didAutoshow = true;
        decision.action = kPanel_Toggle;
    }
    else if (hidden && f.didAutoHide && !webNow)
    {
        f.didAutoHide = false;
        decision.action = kPanel_Toggle;
    }
    else if (!hidden && mode != 3 && f.didAutoshow)
    {
        f.didAutoshow = false;
        decision.action = kPanel_Toggle;
    }
    else if (heightKnown)
        decision.action = kPanel_Tile;
    return decision;
}

// A press by the user overrides the pending automatic step: opening the panel cancels its
// automatic return, closing it cancels its automatic hiding.
SPanelFlags afterPanelButton(const SPanelFlags& flags)
{
    SPanelFlags next = flags;
    next.showingPanel = !flags.showingPanel;
    if (next.showingPanel)
        next.didAutoHide = false;
    else
        next.didAutoshow = false;
    return next;
}
}  // namespace MainWindowLayout
