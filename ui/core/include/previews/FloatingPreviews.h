#pragma once

// The floating previews: small frameless windows, each showing one font's
// preview above the other windows, made by dropping a dragged preview row
// anywhere on the screen. FloatingPreviewsManager owns them in front-to-back
// order of use (index 0 the latest made or clicked; one per font), makes
// only the one under the pointer opaque, merges them into one stack paged
// through one at a time, moves them together in a synchronized drag that
// never leaves the screens, and closes them when their fonts are deleted.
// FloatingPreviewWindowController is one of them: its fade, its saved frame
// and the rules of its view's presses, moves and resizes.
//
// The toolkit half gives the windows (IFloatingPreviewWindow) and the
// pointer, screens and real stacking (IFloatingPreviewPlatform); the
// previews' layouts come through IFloatingPreviewContent and the window's
// requests (activation, favourites) go to IFloatingPreviewsHost.
//
// Coordinates are global screen points with y growing downwards (the
// toolkit's): a frame's origin is its top-left corner, so keeping a window's
// top edge keeps its y.
//
// Timers (the transparency tick every 0.05 s while any window exists, each
// window's fade step every 0.05 s while it fades) are delayed calls on
// GMainThread, cancelled by close and by the destructors. Main thread only.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "GTypes.h"
#include "PreviewGeometry.h"

class FloatingPreviewWindowController;
class IPreviewLayoutCacheHost;

struct SPreviewPoint
{
    double x = 0;
    double y = 0;
    bool operator==(const SPreviewPoint& other) const = default;
};

// The platform window of one floating preview.
class IFloatingPreviewWindow
{
public:
    virtual ~IFloatingPreviewWindow() = default;
    virtual SPreviewRect frame() = 0;
    virtual void setFrame(const SPreviewRect& frame, bool animate) = 0;
    virtual bool isVisible() = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Closes the window; it then tells its controller windowWillClose.
    virtual void close() = 0;
    // Draws the content again (the fade, a changed font).
    virtual void redisplay() = 0;
};

class IFloatingPreviewPlatform
{
public:
    virtual ~IFloatingPreviewPlatform() = default;
    // A new window for the controller at that frame, not shown yet.
    virtual std::shared_ptr<IFloatingPreviewWindow> createWindow(FloatingPreviewWindowController& controller,
                                                                 const SPreviewRect& frame) = 0;
    virtual SPreviewPoint mouseLocation() = 0;
    // The front-most top-level window at the point, by the real stacking
    // (null where no window of this process is).
    virtual const void* topLevelWindowAt(const SPreviewPoint& point) = 0;
    // The token topLevelWindowAt answers for that window.
    virtual const void* windowToken(IFloatingPreviewWindow& window) = 0;
    // Every screen's available frame (without panels and docks).
    virtual std::vector<SPreviewRect> visibleScreenFrames() = 0;
    // The frame of the screen that shows most of the rectangle.
    virtual SPreviewRect screenFrameFor(const SPreviewRect& rect) = 0;
};

// The previews' layouts, kept by the manager's own layout cache.
class IFloatingPreviewContent
{
public:
    virtual ~IFloatingPreviewContent() = default;
    virtual void addFont(const std::shared_ptr<FontProxy>& font) = 0;
    virtual void removeFont(TUInt32 fontID) = 0;
    // The height of the font's preview text; nullopt without a layout.
    virtual std::optional<double> previewTextHeight(TUInt32 fontID, bool recalculate) = 0;
    virtual void setTextContainerWidth(TUInt32 fontID, double width) = 0;
    // Whether the font's preview text can be had for a text drag.
    virtual bool hasPreviewText(TUInt32 fontID) = 0;
    // The window's side of the layouts (activation cache, colours); null
    // detaches them.
    virtual void setLayoutCacheHost(IPreviewLayoutCacheHost* /*host*/) {}
    // The pane's preview settings; true when the text or its size changed,
    // so every window fits its height again.
    virtual bool usePreviewSettings(TSInt32 /*mode*/, const std::string& /*text*/, float /*size*/) { return false; }
    virtual void noteOnlineState(bool /*online*/) {}
};

// The main window's side: activation and favourites.
class IFloatingPreviewsHost
{
public:
    virtual ~IFloatingPreviewsHost() = default;
    virtual void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) = 0;
    virtual void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) = 0;
};

class FloatingPreviewsManager;

class FloatingPreviewWindowController
{
public:
    static constexpr double kMinWindletWidth = 80;
    static constexpr double kMinWindletHeight = 30;
    static constexpr double kMaxWindletSize = 10000;
    // The header and gaps around the preview text.
    static constexpr double kInternalPreviewTotalHeightBeyondPreviewText = 24;
    static constexpr unsigned kFadeStepMs = 50;
    static constexpr float kFadeStep = 0.1f;
    // A fade turned mid-way starts again from no further than these.
    static constexpr float kFadeTurnFloor = 0.2f;
    static constexpr float kFadeTurnCeiling = 0.8f;

    enum EFadeState
    {
        kFade_Out = -1,
        kFade_Idle = 0,
        kFade_In = 1
    };

    FloatingPreviewWindowController(FloatingPreviewsManager& manager, std::shared_ptr<FontProxy> font);
    ~FloatingPreviewWindowController();
    FloatingPreviewWindowController(const FloatingPreviewWindowController&) = delete;
    FloatingPreviewWindowController& operator=(const FloatingPreviewWindowController&) = delete;

    // While set (a move, resize or drag runs) no window changes its
    // transparency. Shared by every floating preview.
    static void setTransparentLock(bool locked);
    static bool transparentLock();

    const std::shared_ptr<FontProxy>& fontProxy() const { return mFont; }
    IFloatingPreviewWindow* window() const { return mWindow.get(); }
    void createWindowAt(const SPreviewPoint& origin, const SPreviewSize& size);
    void reloadDataAndRelayoutWindow();
    // Fits the window's height to the preview, keeping its top edge.
    void autoSizeWindowHeightToMatchPreviewContentDoingRecalculate(bool recalculate);
    void windowDidResize();
    // The window is closing (its close, or closeAll): forget it.
    void windowWillClose();

    // The fade of the background and header.
    void makeOpaque();
    void makeTransparent();
    void fadeInOutWindowTimerProc();
    float backgroundAlpha() const { return mBackgroundAlpha; }
    EFadeState fadeState() const { return mFadeState; }
    bool transparent() const { return mTransparent; }
    void setTransparent(bool transparent);

    void saveCurrentLocation();
    void restoreLocationAnimating(bool animate, bool unhide);
    const SPreviewRect& savedLocation() const { return mSavedLocation; }

    // The view's presses. A press on the activation badge (Alt: reverse).
    void handleActivationClick(bool reverse);
    // The close control: this window, or every one with Alt or while merged.
    void pressCloseControl(bool alt);
    void pressFavoriteButton();
    // A press elsewhere: a move (of all while merged or with Ctrl), or with
    // Shift a drag of the preview text; false when Shift was held but the
    // text cannot be had (the caller beeps).
    bool beginMoveOrTextDrag(const SPreviewPoint& mouse, bool ctrl, bool shift);
    void beginResize(const SPreviewPoint& mouse);
    void mouseDragged(const SPreviewPoint& mouse);
    void mouseUp(int clickCount);
    // The text drag's end: the window shows again.
    void textDragEnded();
    bool isMoving() const { return mDraggingWindow; }
    bool isResizing() const { return mResizingWindow; }
    bool isTextDragging() const { return mTextDragInProcess; }

    // The move's frame: the window follows the pointer, its top edge never
    // above the top of the visible area.
    static SPreviewRect movedFrame(const SPreviewRect& frame, const SPreviewPoint& mouse,
                                   const SPreviewPoint& dragStart, const SPreviewRect& visibleScreen);
    // The resize's frame: x and the top edge stay, the size within 80 × 30
    // and 10000 × 10000.
    static SPreviewRect resizedFrame(const SPreviewRect& frame, const SPreviewPoint& mouse,
                                     const SPreviewSize& offsetFromBottomRight);

private:
    void ScheduleFadeStep();

    FloatingPreviewsManager& mManager;
    std::shared_ptr<FontProxy> mFont;
    std::shared_ptr<IFloatingPreviewWindow> mWindow;
    bool mTransparent = false;
    EFadeState mFadeState = kFade_Idle;
    float mBackgroundAlpha = 0;
    bool mFadeTimerRunning = false;
    SPreviewRect mSavedLocation;
    SPreviewPoint mDragStart;
    SPreviewSize mResizeOffset;
    bool mDraggingWindow = false;
    bool mResizingWindow = false;
    bool mTextDragInProcess = false;
    bool mClosed = false;
};

class FloatingPreviewsManager
{
public:
    static constexpr size_t kNotFound = static_cast<size_t>(std::numeric_limits<TSInt64>::max());
    static constexpr unsigned kTransparencyTickMs = 50;
    // A drag image smaller than this gives a window of the default size.
    static constexpr double kMinimumDragImageWidth = 40;
    static constexpr double kMinimumDragImageHeight = 20;
    static constexpr SPreviewSize kDefaultFloatingPreviewWindowSize{200, 50};
    // A synchronized move may leave a window partly off the screens as long
    // as this much of it shows.
    static constexpr double kMinimumFloatingPreviewHorizontalShowing = 40;
    static constexpr double kMinimumFloatingPreviewVerticalShowing = 40;
    // The bisection of a move past the screens' edge stops this close.
    static constexpr double kSynchronizedMoveResolution = 5;
    static constexpr SPreviewSize kDoubleClickSize{355.96, 220};
    static constexpr double kDefaultTextContainerWidth = 200;

    static const char* const kOnlineOfflineChangeNotification;  // "Notification_OnlineOfflineChange"
    static const char* const kOnlineStateKey;                   // "kOnlineStateChange_StateBooleanKey"
    static const char* const kFontsDeletedNotification;         // "Notification_FontsDeleted"
    static const char* const kFontsDeletedKey;                  // "kFontsDeletedNotification"

    FloatingPreviewsManager(IFloatingPreviewPlatform& platform, IFloatingPreviewContent& content);
    ~FloatingPreviewsManager();
    FloatingPreviewsManager(const FloatingPreviewsManager&) = delete;
    FloatingPreviewsManager& operator=(const FloatingPreviewsManager&) = delete;

    void setHost(IFloatingPreviewsHost* host) { mHost = host; }
    IFloatingPreviewsHost* host() const { return mHost; }
    IFloatingPreviewPlatform& platform() { return mPlatform; }
    IFloatingPreviewContent& content() { return mContent; }
    // Stops the tick and closes every window (the pane's teardown).
    void close();
    // The main window: the layouts' host, and the sender of the agent's
    // online and deleted-fonts notifications, observed while set.
    void setMasterController(IPreviewLayoutCacheHost* host, const void* agentSender);
    IPreviewLayoutCacheHost* masterController() const { return mMasterController; }
    // The pane's mode, text and size (0 keeps the size); a new text or size
    // refits every window.
    void setPreviewSettings(TSInt32 mode, const std::string& text, float size);

    void setFloatingTransparencyTransitionLock(bool locked)
    {
        FloatingPreviewWindowController::setTransparentLock(locked);
    }
    // A dragged preview was dropped: topLeft is the drag image's top-left
    // corner on the screen.
    void dragCreateFloatingPreviewImage(const SPreviewSize& imageSize, const SPreviewPoint& topLeft,
                                        const std::vector<std::shared_ptr<FontProxy>>& fonts);

    void addWindowControllerToList(const std::shared_ptr<FloatingPreviewWindowController>& controller);
    void removeWindowControllerFromList(FloatingPreviewWindowController& controller);
    const std::vector<std::shared_ptr<FloatingPreviewWindowController>>& windowControllers() const
    {
        return mControllers;
    }
    FloatingPreviewWindowController* windowControllerForFontID(TUInt32 fontID) const;
    void refreshRelayoutAllWindows();
    // The pane's colours changed: every window draws again at once.
    void redisplayAllWindows();
    void redisplayForFontProxy(const FontProxy& font);
    void noteFontActivationStateChangedForFontProxy(const FontProxy& font, TSInt32 mode);
    void fontsDeleted(const std::vector<TUInt32>& fontIDs);
    void onlineStateChanged(bool online);
    void previewActivationCompleted(const FontProxy& font);
    // The preview text or size changed; the pane's width does not reach here.
    void previewTextOrSizeChanged() { refreshRelayoutAllWindows(); }
    // The width a font's layout wraps at: its window's.
    double previewPaneWidthForFont(TUInt32 fontID) const;

    // The transparency tick.
    void updateWindowTransparenciesTimerMethod();
    bool tickRunning() const { return mTickRunning; }
    FloatingPreviewWindowController* controllerOfTopWindowContainingMouse() const { return mTopUnderMouse; }
    FloatingPreviewWindowController* controllerOfCurrentNonTransparentWindow() const { return mOpaque; }
    void setControllerOfCurrentNonTransparentWindow(FloatingPreviewWindowController* controller);

    size_t countOfFloatingPreviews() const { return mControllers.size(); }
    size_t countOfVisibleFloatingPreviews() const;
    void closeAll();
    void showHideAll(bool show);
    void showAll() { showHideAll(true); }
    void hideAll() { showHideAll(false); }

    SPreviewSize calculateSizeOfMergeFrame() const;
    void mergeAllToLargest();
    void unmerge();
    void next();
    void previous();
    bool merged() const { return mMerged; }
    size_t curMergedControllerIndex() const { return mCurMergedIndex; }
    FloatingPreviewWindowController* topMergedController() const;
    size_t curMergedIndexOneBased() const { return mCurMergedIndex + 1; }
    size_t countOfMerged() const { return mControllers.size(); }

    // The synchronized drag (Ctrl-drag, or any drag while merged).
    void setSynchronizedDragging(bool on, const SPreviewPoint& start);
    bool synchronizedDragging() const { return mSynchronizedDragging; }
    SPreviewRect unionOfAllFloatingPreviewFrames() const;
    bool isSynchronizedMoveByOffsetGood(const SPreviewPoint& offset);
    void updateSynchronizedLocationForNewMouseLocation(const SPreviewPoint& mouse);
    const SPreviewPoint& synchronizedDragLastPoint() const { return mSyncLastPoint; }

    // A mouse-up in a window: it comes to the front of the list; a double
    // click sets it to the double-click size high on its screen.
    void mouseUpForPreviewWindow(FloatingPreviewWindowController& controller, int clickCount);

private:
    void ScheduleTick();
    void ScheduleGraveyardRelease();
    void CycleMergedFrom(size_t from, size_t to);
    void MoveSynchronizedByOffset(const SPreviewPoint& offset);
    void LoadScreenRects();

    IFloatingPreviewPlatform& mPlatform;
    IFloatingPreviewContent& mContent;
    IFloatingPreviewsHost* mHost = nullptr;
    IPreviewLayoutCacheHost* mMasterController = nullptr;
    const void* mAgentSender = nullptr;
    std::vector<std::shared_ptr<FloatingPreviewWindowController>> mControllers;
    // Controllers whose windows closed, kept to the next turn: a window
    // closing from its own press must not end its controller inside it.
    std::vector<std::shared_ptr<FloatingPreviewWindowController>> mClosedControllers;
    bool mTickRunning = false;
    bool mClosed = false;
    FloatingPreviewWindowController* mTopUnderMouse = nullptr;
    FloatingPreviewWindowController* mOpaque = nullptr;
    bool mSynchronizedDragging = false;
    bool mMerged = false;
    size_t mCurMergedIndex = 0;
    SPreviewPoint mSyncLastPoint;
    SPreviewRect mSyncLastUnion;
    std::optional<std::vector<SPreviewRect>> mScreenRects;
};
