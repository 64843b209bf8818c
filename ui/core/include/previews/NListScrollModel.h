#pragma once

// NListScrollModel: the rules of the list's scroll view (NListScrollView in
// the toolkit half). It does not scroll pixels: it sizes the list to its
// own area less the scroller it shows, turns scroller hits, knob moves,
// wheel motion, the page keys and Home and End into changes of the list's
// top row, and shows the top row as a fraction of the row count. It follows
// the list's change notification (which scroller is wanted, then tiling)
// and its selection notification (the scroller values).
//
// Scroller states after tiling: shown and enabled, kept disabled (still
// taking space, when autohiding is off), or hidden. The horizontal scroller
// lies along the bottom edge and is never kept disabled. Coordinates here
// are the scroll view's own, y growing upwards.
//
// Main thread only. The list is not owned.

#include <string>

#include "NListView.h"
#include "PreviewGeometry.h"

class NListScrollModel
{
public:
    // The scroller's hit parts, as its action reports them.
    enum EHitPart : TSInt32
    {
        kHitPart_NoPart = 0,
        kHitPart_DecrementPage = 1,
        kHitPart_Knob = 2,
        kHitPart_IncrementPage = 3,
        kHitPart_DecrementLine = 4,
        kHitPart_IncrementLine = 5,
        kHitPart_KnobSlot = 6
    };
    enum EScrollerState
    {
        kScroller_Hidden,
        kScroller_Enabled,
        kScroller_Disabled
    };
    struct SScroller
    {
        EScrollerState state = kScroller_Enabled;
        SPreviewRect frame;
        double value = 0;
        double knobProportion = kKnobProportion;
        bool IsShown() const { return state != kScroller_Hidden; }
    };
    static constexpr double kKnobProportion = 0.15;

    // scrollerWidth: the toolkit's regular scroller width.
    NListScrollModel(const SPreviewRect& frame, double scrollerWidth);
    ~NListScrollModel();
    NListScrollModel(const NListScrollModel&) = delete;
    NListScrollModel& operator=(const NListScrollModel&) = delete;

    void setContentView(NListView* list);
    NListView* contentView() const { return mContentView; }
    void setFrame(const SPreviewRect& frame);
    const SPreviewRect& frame() const { return mFrame; }
    SPreviewRect bounds() const { return {0, 0, mFrame.width, mFrame.height}; }
    double scrollerWidth() const { return mScrollerWidth; }

    void setBackgroundColor(const SColorComponents& color) { mBackgroundColor = color; }
    const SColorComponents& backgroundColor() const { return mBackgroundColor; }
    void setDrawsBackground(bool draws) { mDrawsBackground = draws; }
    bool drawsBackground() const { return mDrawsBackground; }
    void setHasVerticalScroller(bool has) { mHasVerticalScroller = has; }
    bool hasVerticalScroller() const { return mHasVerticalScroller; }
    void setHasHorizontalScroller(bool has) { mHasHorizontalScroller = has; }
    bool hasHorizontalScroller() const { return mHasHorizontalScroller; }
    void setLiveScrollingEnabled(bool enabled) { mLiveScrollingEnabled = enabled; }
    bool liveScrollingEnabled() const { return mLiveScrollingEnabled; }
    void setAutohidesScrollers(bool autohides);
    bool autohidesScrollers() const { return mAutoHideScrollers; }

    // Geometry.
    void tileViews();
    void updateScrollerSizeAndLocation();
    void showHideVScroller(bool show);
    void showHideHScroller(bool show);
    void updateScrollerRanges();
    const SScroller& verticalScroller() const { return mVScroller; }
    const SScroller& horizontalScroller() const { return mHScroller; }
    // The list's frame in the scroll view's coordinates, y growing upwards.
    SPreviewRect contentFrame() const { return mContentFrame; }

    // Input. value: the scroller's value (0 to 1) at the hit.
    void scrolled(EHitPart hitPart, double value);
    void scrollWheel(double deltaX, double deltaY);
    // True when the key was one of Home and End.
    bool keyDown(const SListKeyEvent& event);
    void doHomeKeyPress();
    void doEndKeyPress();
    void pageUp();
    void pageDown();

    // The list's notifications.
    void listChanged();
    void listSelectionChanged() { updateScrollerRanges(); }

    // Called when a tiling or value change needs a repaint.
    void setRedisplay(std::function<void()> redisplay) { mRedisplay = std::move(redisplay); }

private:
    void redisplay()
    {
        if (mRedisplay)
            mRedisplay();
    }

    SPreviewRect mFrame;
    double mScrollerWidth;
    SScroller mVScroller;
    SScroller mHScroller;
    NListView* mContentView = nullptr;
    SPreviewRect mContentFrame;
    SColorComponents mBackgroundColor{1, 1, 1, 1};
    bool mHasVerticalScroller = true;
    bool mHasHorizontalScroller = true;
    bool mLiveScrollingEnabled = true;
    bool mAutoHideScrollers = false;
    bool mDrawsBackground = false;
    std::function<void()> mRedisplay;
};
