#pragma once

// MainWindowLayout: the geometry rules of the main window as pure
// functions, so the toolkit half only applies them. Rectangles are in
// points with y growing downwards (the toolkit's direction); "along the
// split" is x and width for side-by-side panes, y and height for stacked
// ones.
//
// The main split holds the library panes (left), the preview pane over the
// font list (middle) and the info pane (right); the font split the preview
// pane (top) over the font list (bottom); the library split the library
// list over the list below it.

#include <optional>
#include <vector>

#include "GTypes.h"

namespace MainWindowLayout
{
struct SRect
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool operator==(const SRect& other) const = default;
};

// No coordinate of the rectangle is NaN.
bool isValidRect(const SRect& rect);

// Side panes of the main split are never narrower than this, so the
// library names and the info pane's labels stay readable.
constexpr double kMinSidePaneWidth = 204.0;
constexpr double kMaxLeftPaneWidth = 300.0;
constexpr double kMaxRightPaneWidth = 400.0;
// Each pane of the font split keeps room for a few rows.
constexpr double kMinFontSplitPaneHeight = 160.0;
constexpr double kMinLibrarySplitTop = 160.0;
constexpr double kMinLibrarySplitBottom = 170.0;
// Pane sizes are saved only while every pane is at least this big, so a
// pane caught half-collapsed never becomes the size it is restored to.
constexpr double kMinSavedPaneSize = 100.0;
constexpr double kSplitAnimationSeconds = 0.25;
constexpr double kPanelAnimationSeconds = 0.25;
constexpr double kPanelSlowAnimationSeconds = 1.5;
// The panel parks this far below the middle pane when hidden.
constexpr double kPanelParkGap = 10.0;

// ---- The main split (W its width, T its divider thickness).
double mainSplitMinDivider0(const SRect& left);
double mainSplitMinDivider1(double width, double windowMinWidth, double dividerThickness);
double mainSplitMaxDivider0(const SRect& left, double width, double rightWidth, bool rightCollapsed,
                            double windowMinWidth);
// While an animation runs the proposal stands.
double mainSplitMaxDivider1(double width, double dividerThickness, bool animating, double proposed);
// A proposal inside the limit stands.
double constrainMin(double proposed, double minimum);
double constrainMax(double proposed, double maximum);
// Only the right pane collapses.
bool mainSplitCanCollapse(int paneIndex);

struct SMainSplitFrames
{
    SRect left;
    SRect middle;
    SRect right;
    bool changed = true;
};
// The panes after the split went from oldWidth to width (H its new
// height): the middle pane takes the change, then the side limits apply.
SMainSplitFrames mainSplitResize(const SMainSplitFrames& old, double oldWidth, double width, double height,
                                 double dividerThickness, bool rightHidden, bool rightCollapsed, bool animating,
                                 double windowMinWidth);

// ---- The font split (H its height).
double fontSplitMinDivider(double height);
double fontSplitMaxDivider(double height);
// Neither pane collapses in a web-preview mode.
bool fontSplitCanCollapse(bool webPreviewMode);
struct SStackedPanes
{
    double top = 0;
    double bottom = 0;
};
// Proportional resize, then a pane under 160 points (and not collapsed) is
// raised at the other's cost, the preview pane first.
SStackedPanes fontSplitResize(const SStackedPanes& old, double oldHeight, double height, double dividerThickness,
                              bool topCollapsed, bool bottomCollapsed);

// ---- The library split.
double librarySplitMinDivider(double height);
double librarySplitMaxDivider(double height);

// ---- Collapsing and expanding a pane of either split.
// The first pane moves the divider after it, every other the one before.
int dividerIndexForPane(int paneIndex);
struct SDividerMove
{
    double start = 0;
    double end = 0;
};
SDividerMove collapseMove(int paneIndex, double origin, double size);
// The size an expanding pane gets: its saved size, else its current size,
// else what the limits allow (for a later pane the split's size less the
// minimum coordinate; for the first the maximum coordinate).
double expandSize(const std::vector<float>& saved, int paneIndex, double currentSize, double splitSize,
                  double minCoordinate, double maxCoordinate);
// start: the origin along the split of the pane at the divider's index,
// plus its size when the expanding pane is not the first.
SDividerMove expandMove(int paneIndex, double dividerPaneOrigin, double dividerPaneSize, double size);
// The divider at progress p (0 to 1): linear.
double dividerAt(const SDividerMove& move, double progress);
// The saved sizes with these panes' (hidden ones count 0) in place;
// nullopt (keep the old record) when any pane is under 100 points.
std::optional<std::vector<float>> savedDimensions(const std::vector<float>& previous,
                                                  const std::vector<double>& paneSizes);

// ---- The preview-configuration panel and the preview pane.
double panelAnimationSeconds(bool shiftHeld);
struct STiling
{
    SRect panel;
    SRect preview;
    SRect web;
};
// middle: the middle pane's bounds; previewArea the bounds of the area
// holding the preview list and its header; web the bounds of the web
// view's superview, and webInMiddle its frame in the middle pane. The panel
// shows along the middle pane's bottom, but in the swapped layout (the
// thumbnail strip below the web view) along the web view's superview's
// bottom, in the room the web view gives up, so the strip keeps its height.
STiling tileFrames(bool show, bool swapped, const SRect& middle, double panelHeight, const SRect& previewArea,
                   double headerHeight, bool hidingHeader, const SRect& web, const SRect& webInMiddle);

// The split percentage of the preview pane.
double fontPreviewPercent(double total, double top, double bottom, bool fontListCollapsed);
double dividerForPercent(double total, double percent);

// ---- A change of preview mode (modes 0 to 5; 4 and 5 the web previews).
// Anything outside 0 to 5, or none, counts as 3.
TSInt32 normalizedPreviewMode(std::optional<TSInt64> mode);
struct SPanelFlags
{
    bool showingPanel = false;
    bool didAutoshow = false;
    bool didAutoHide = false;
    bool operator==(const SPanelFlags& other) const = default;
};
enum EPanelAction
{
    kPanel_Nothing,
    kPanel_Toggle,  // the panel button's press, by the window itself
    kPanel_Tile     // tile without animation for the current state
};
struct SPanelDecision
{
    SPanelFlags flags;
    EPanelAction action = kPanel_Nothing;
};
// webNow: the configuration is in a web-preview mode now; heightKnown: it
// answers the panel height.
SPanelDecision previewModeChanged(TSInt32 mode, bool webNow, bool heightKnown, const SPanelFlags& flags);
// The flags after the panel button: the one its result contradicts clears.
SPanelFlags afterPanelButton(const SPanelFlags& flags);
}  // namespace MainWindowLayout
