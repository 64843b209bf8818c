/*
 * Runs small floating windows, each previewing one font. A controller handles the fading, dragging
 * and resizing of its window; the manager owns the controllers, latest used first, and handles
 * what concerns them together: merging, joint dragging and closing. While windows exist, a
 * repeating tick asks the platform which one is under the pointer, and that one fades in while the
 * one before it fades out. Closing ends in windowWillClose, which takes the controller off the
 * list; it is then kept alive until a later turn of the main thread. Delayed calls capture bare
 * pointers and must be cancelled before their target goes.
 */
#include "FloatingPreviews.h"

#include <algorithm>
#include <cmath>

#include "FontManagerAlgorithms.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"

namespace
{
// One lock for all windows: while it is set, setTransparent changes nothing on any of them.
bool sTransparentLock = false;

bool Contains(const SPreviewRect& rect, const SPreviewPoint& point)
{
    // The left and top edges belong to the rectangle, the right and bottom do not, so two windows
    // side by side never both hold the same point.
    return point.x >= rect.x && point.x < rect.MaxX() && point.y >= rect.y && point.y < rect.MaxY();
}

bool ContainsRect(const SPreviewRect& outer, const SPreviewRect& inner)
{
    // Here shared edges count as inside, so a window flush with the screen's border is still fully
    // on it.
    return inner.x >= outer.x && inner.y >= outer.y && inner.MaxX() <= outer.MaxX() && inner.MaxY() <= outer.MaxY();
}

SPreviewRect Intersection(const SPreviewRect& a, const SPreviewRect& b)
{
    const double x = std::max(a.x, b.x);
    const double y = std::max(a.y, b.y);
    const double right = std::min(a.MaxX(), b.MaxX());
    const double bottom = std::min(a.MaxY(), b.MaxY());
    // Rectangles that only touch have nothing in common and give an empty result. {0, 0, 100, 100}
    // and {80, 50, 100, 100} share {80, 50, 20, 50}.
    if (right <= x || bottom <= y)
        return {};
    return {x, y, right - x, bottom - y};
}

SPreviewRect Offset(SPreviewRect rect, const SPreviewPoint& by)
{
    rect.x += by.x;
    rect.y += by.y;
    return rect;
}

void PostDelayed(unsigned ms, const void* target, GMainThread::FCall call)
{
    // When there is no shared main thread object, the call is dropped, so nothing may depend on
    // its having run.
    if (const auto main = GMainThread::GetShared())
        main->PostDelayed(ms, target, std::move(call));
}

void CancelDelayed(const void* target)
{
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(target);
}
}  // namespace

// ---- FloatingPreviewWindowController ----

FloatingPreviewWindowController::FloatingPreviewWindowController(FloatingPreviewsManager& manager,
                                                                 std::shared_ptr<FontProxy> font)
    : mManager(manager), mFont(std::move(font))
{
}

FloatingPreviewWindowController::~FloatingPreviewWindowController()
{
    // A fade step still waiting holds a bare pointer to this object and must not run after it is
    // gone.
    CancelDelayed(this);
}

void FloatingPreviewWindowController::setTransparentLock(bool locked)
{
    sTransparentLock = locked;
}

bool FloatingPreviewWindowController::transparentLock()
{
    return sTransparentLock;
}

void FloatingPreviewWindowController::createWindowAt(const SPreviewPoint& origin, const SPreviewSize& size)
{
    const SPreviewRect frame{origin.x, origin.y, size.width, size.height};
    mWindow = mManager.platform().createWindow(*this, frame);
    // The controller is already in the manager's list at this point and stays there without a
    // window, so code that walks the list tests window() first.
    if (!mWindow)
        return;
    // The text wraps at this width, so it has to be set before the height is measured in the next
    // step.
    if (mFont)
        mManager.content().setTextContainerWidth(mFont->coreAgentID(), size.width);
    autoSizeWindowHeightToMatchPreviewContentDoingRecalculate(true);
    mWindow->orderFront();
    // Under the pointer it becomes the one opaque window, so the one before
    // it fades out: several fonts dropped at once leave one opaque window.
    if (Contains(mWindow->frame(), mManager.platform().mouseLocation()))
        mManager.setControllerOfCurrentNonTransparentWindow(this);
    else
        makeTransparent();
}

void FloatingPreviewWindowController::reloadDataAndRelayoutWindow()
{
    if (mWindow)
        mWindow->redisplay();
    autoSizeWindowHeightToMatchPreviewContentDoingRecalculate(true);
}

void FloatingPreviewWindowController::autoSizeWindowHeightToMatchPreviewContentDoingRecalculate(bool recalculate)
{
    // Changes only the height; position and width stay as the user left them.
    if (!mWindow || !mFont)
        return;
    const auto textHeight = mManager.content().previewTextHeight(mFont->coreAgentID(), recalculate);
    // With no height known for the text, the window keeps the one it has.
    if (!textHeight)
        return;
    SPreviewRect frame = mWindow->frame();
    // The text height plus the fixed parts around it, held between the smallest and largest window
    // size. Text that needs more than the maximum does not make the window grow further.
    frame.height =
        std::clamp(*textHeight + kInternalPreviewTotalHeightBeyondPreviewText, kMinWindletHeight, kMaxWindletSize);
    mWindow->setFrame(frame, false);
}

// Passes on the width only. Adapting the height is a separate step, which mouseDragged takes right
// afterwards.
void FloatingPreviewWindowController::windowDidResize()
{
    if (mWindow && mFont)
        mManager.content().setTextContainerWidth(mFont->coreAgentID(), mWindow->frame().width);
}

// Arrives from the closing window or straight from the manager when there is no window or it did
// not report. The flag makes a second call harmless. The manager keeps this object alive past the
// return, although it leaves the list here.
void FloatingPreviewWindowController::windowWillClose()
{
    if (mClosed)
        return;
    mClosed = true;
    CancelDelayed(this);
    mFadeTimerRunning = false;
    mManager.removeWindowControllerFromList(*this);
}

void FloatingPreviewWindowController::ScheduleFadeStep()
{
    // At most one step is pending, so repeated calls cannot speed up the fade.
    if (mFadeTimerRunning || mClosed)
        return;
    mFadeTimerRunning = true;
    PostDelayed(kFadeStepMs, this,
                [this]
                {
                    // Cleared before the step runs, because the step schedules its successor and
                    // would be refused otherwise.
                    mFadeTimerRunning = false;
                    fadeInOutWindowTimerProc();
                });
}

// From idle this starts the steps itself. During a fade out a step is already pending, so turning
// the direction is enough, and the alpha is raised to the floor to make the turn show sooner. On a
// window that is already opaque the first step finds full alpha and returns to idle.
void FloatingPreviewWindowController::makeOpaque()
{
    switch (mFadeState)
    {
        case kFade_Idle:
            mFadeState = kFade_In;
            // The window stops being transparent at the start of a fade in, but becomes
            // transparent only at the end of a fade out. It therefore counts as not transparent
            // for the whole of both fades.
            setTransparent(false);
            // The timer fires now, then every step.
            fadeInOutWindowTimerProc();
            break;
        case kFade_Out:
            mFadeState = kFade_In;
            mBackgroundAlpha = std::max(mBackgroundAlpha, kFadeTurnFloor);
            break;
        case kFade_In:
            break;
    }
}

// The mirror of makeOpaque: a fade in that is under way is turned round, with the alpha lowered to
// the ceiling if it is above it.
void FloatingPreviewWindowController::makeTransparent()
{
    switch (mFadeState)
    {
        case kFade_Idle:
            mFadeState = kFade_Out;
            fadeInOutWindowTimerProc();
            break;
        case kFade_In:
            mFadeState = kFade_Out;
            mBackgroundAlpha = std::min(mBackgroundAlpha, kFadeTurnCeiling);
            break;
        case kFade_Out:
            break;
    }
}

// Does one step, redraws and schedules the next. The end is noticed one call later: from 0.95 a
// step of 0.1 gives 1.0, which is drawn, and the following call finds 1.0 and goes idle without
// scheduling.
void FloatingPreviewWindowController::fadeInOutWindowTimerProc()
{
    if (mClosed)
        return;
    switch (mFadeState)
    {
        case kFade_Idle:
            return;
        case kFade_In:
            if (mBackgroundAlpha >= 1.0f)
            {
                mFadeState = kFade_Idle;
                mBackgroundAlpha = 1.0f;
                return;
            }
            // Steps of 0.1 in float overshoot 1.0; an alpha stays within 0 and 1.
            mBackgroundAlpha = std::min(1.0f, mBackgroundAlpha + kFadeStep);
            break;
        case kFade_Out:
            if (mBackgroundAlpha <= 0.0f)
            {
                setTransparent(true);
                mFadeState = kFade_Idle;
                mBackgroundAlpha = 0.0f;
                return;
            }
            mBackgroundAlpha = std::max(0.0f, mBackgroundAlpha - kFadeStep);
            break;
    }
    if (mWindow)
        mWindow->redisplay();
    // Reached only while a fade is running; the idle and finished cases returned above, which is
    // what stops the timer.
    ScheduleFadeStep();
}

void FloatingPreviewWindowController::setTransparent(bool transparent)
{
    // The lock is set during drags, so a window does not change its look while the pointer carries
    // it.
    if (transparent == mTransparent || sTransparentLock)
        return;
    mTransparent = transparent;
    if (mWindow)
        mWindow->redisplay();
}

void FloatingPreviewWindowController::saveCurrentLocation()
{
    // The frame kept here is the one restoreLocationAnimating returns to. The manager saves it
    // just before merging.
    if (mWindow)
        mSavedLocation = mWindow->frame();
}

void FloatingPreviewWindowController::restoreLocationAnimating(bool animate, bool /*unhide*/)
{
    if (!mWindow)
        return;
    // Merging takes all windows but the first off the screen, so the window is brought back before
    // it moves to its old place.
    mWindow->orderFront();
    mWindow->setFrame(mSavedLocation, animate);
}

void FloatingPreviewWindowController::handleActivationClick(bool reverse)
{
    IFloatingPreviewsHost* host = mManager.host();
    if (!host || !mFont)
        return;
    const TSInt32 mode =
        FontManagerAlgorithms::nextActivationModeFromMode(mFont->activationMode(), reverse, mFont->locationType());
    // Mode 0 means inactive, so the question is whether a font at this location may be switched
    // on, or off, at all. If not, the click does nothing.
    if (FontManagerAlgorithms::canActivateOrDeactivate(mode != 0, mFont->locationType()))
        host->changeActivationOfFonts({mFont}, mode);
}

void FloatingPreviewWindowController::pressCloseControl(bool alt)
{
    // A merged stack looks like one window, so its close control closes all of it, as the alt key
    // does for separate windows.
    if (!alt && !mManager.merged())
    {
        if (mWindow)
            mWindow->close();
        // Returns at once, since closing may already have taken this controller off the list.
        return;
    }
    mManager.closeAll();
}

void FloatingPreviewWindowController::pressFavoriteButton()
{
    if (IFloatingPreviewsHost* host = mManager.host(); host && mFont)
        host->setFontsFavorite({mFont}, !mFont->isFavorite());
    if (mWindow)
        mWindow->redisplay();
}

// Decides between moving this window, moving all windows and dragging out the text. The result is
// false when there is no preview text for a shift drag; the press then still starts a window move.
bool FloatingPreviewWindowController::beginMoveOrTextDrag(const SPreviewPoint& mouse, bool ctrl, bool shift)
{
    mDraggingWindow = false;
    if (!mWindow)
        return true;
    const SPreviewRect frame = mWindow->frame();
    // The pointer's distance from the window's top left corner: pressing at (130, 215) in a window
    // at (100, 200) gives (30, 15). movedFrame subtracts it so the window does not jump to the
    // pointer.
    mDragStart = {mouse.x - frame.x, mouse.y - frame.y};
    // Merged windows share one place and must move together, so they are dragged jointly even
    // without the control key. The other branch clears what an earlier joint drag left.
    if (ctrl || mManager.merged())
        mManager.setSynchronizedDragging(true, mouse);
    else
        mManager.setSynchronizedDragging(false, {});
    bool prepared = true;
    if (shift)
    {
        prepared = mFont && mManager.content().hasPreviewText(mFont->coreAgentID());
        if (prepared)
        {
            mTextDragInProcess = true;
            // The receiving application can only use an active font.
            if (IFloatingPreviewsHost* host = mManager.host(); host && mFont->activationMode() == 0)
                host->changeActivationOfFonts({mFont}, 3);
        }
    }
    if (!mTextDragInProcess)
        mDraggingWindow = true;
    // Released again by mouseUp or textDragEnded; a drag that ended without either would leave all
    // windows locked.
    setTransparentLock(true);
    return prepared;
}

void FloatingPreviewWindowController::beginResize(const SPreviewPoint& mouse)
{
    if (!mWindow)
        return;
    const SPreviewRect frame = mWindow->frame();
    mResizingWindow = true;
    // The distance from the pointer to the bottom right corner, so the corner keeps it: with the
    // right edge at 400 and the pointer at 395 it is 5.
    mResizeOffset = {frame.MaxX() - mouse.x, frame.MaxY() - mouse.y};
    setTransparentLock(true);
}

SPreviewRect FloatingPreviewWindowController::movedFrame(const SPreviewRect& frame, const SPreviewPoint& mouse,
                                                         const SPreviewPoint& dragStart,
                                                         const SPreviewRect& visibleScreen)
{
    SPreviewRect moved = frame;
    moved.x = mouse.x - dragStart.x;
    // Only the top is limited, which keeps the upper edge reachable: a pointer at 10 with a grip
    // at 15 gives 0 instead of -5 on a screen starting at 0. The other sides may leave the screen.
    moved.y = std::max(mouse.y - dragStart.y, visibleScreen.y);
    return moved;
}

SPreviewRect FloatingPreviewWindowController::resizedFrame(const SPreviewRect& frame, const SPreviewPoint& mouse,
                                                           const SPreviewSize& offset)
{
    SPreviewRect resized = frame;
    // With the window at x 100, the pointer at 450 and an offset of 5, the width is 355 before the
    // limits apply. The top left corner does not move.
    resized.width = std::clamp(mouse.x + offset.width - frame.x, kMinWindletWidth, kMaxWindletSize);
    resized.height = std::clamp(mouse.y + offset.height - frame.y, kMinWindletHeight, kMaxWindletSize);
    return resized;
}

void FloatingPreviewWindowController::mouseDragged(const SPreviewPoint& mouse)
{
    if (!mWindow)
        return;
    if (mDraggingWindow)
    {
        if (mManager.synchronizedDragging())
        {
            // The manager moves this window together with the others, so it must not be moved a
            // second time here.
            mManager.updateSynchronizedLocationForNewMouseLocation(mouse);
            return;
        }
        const SPreviewRect frame = mWindow->frame();
        mWindow->setFrame(movedFrame(frame, mouse, mDragStart, mManager.platform().screenFrameFor(frame)), false);
    }
    else if (mResizingWindow)
    {
        mWindow->setFrame(resizedFrame(mWindow->frame(), mouse, mResizeOffset), false);
        // The order matters: the new width must reach the text before the height is measured for
        // it. The height then follows the text where it can be measured, so in effect the drag
        // sets the width.
        windowDidResize();
        autoSizeWindowHeightToMatchPreviewContentDoingRecalculate(true);
    }
}

// Ends any kind of drag. The flags and the lock are cleared before the manager is told, because a
// double click makes it move the window.
void FloatingPreviewWindowController::mouseUp(int clickCount)
{
    if (mDraggingWindow && mManager.synchronizedDragging())
        mManager.setSynchronizedDragging(false, {});
    mDraggingWindow = false;
    mResizingWindow = false;
    mTextDragInProcess = false;
    setTransparentLock(false);
    mManager.mouseUpForPreviewWindow(*this, clickCount);
}

// Ends a text drag without the reordering and double click handling that mouseUp brings.
void FloatingPreviewWindowController::textDragEnded()
{
    mTextDragInProcess = false;
    setTransparentLock(false);
    if (mWindow)
        mWindow->orderFront();
}

// ---- FloatingPreviewsManager ----

const char* const FloatingPreviewsManager::kOnlineOfflineChangeNotification = "Notification_OnlineOfflineChange";
const char* const FloatingPreviewsManager::kOnlineStateKey = "kOnlineStateChange_StateBooleanKey";
const char* const FloatingPreviewsManager::kFontsDeletedNotification = "Notification_FontsDeleted";
const char* const FloatingPreviewsManager::kFontsDeletedKey = "kFontsDeletedNotification";

FloatingPreviewsManager::FloatingPreviewsManager(IFloatingPreviewPlatform& platform, IFloatingPreviewContent& content)
    : mPlatform(platform), mContent(content)
{
    // Room for 30 controllers avoids early growth; it is no upper limit.
    mControllers.reserve(30);
}

FloatingPreviewsManager::~FloatingPreviewsManager()
{
    // The observers and delayed calls hold a bare pointer to the manager, so both are removed
    // before its members go. The parked controllers have their own target and need a second
    // cancel.
    GNotificationCenter::Default().RemoveObserver(this);
    mClosed = true;
    CancelDelayed(this);
    CancelDelayed(&mClosedControllers);
}

// A controller is usually removed from within one of its own methods or its window's, so freeing
// it there would pull the object from under the running code. The release therefore waits for the
// main thread's queue.
void FloatingPreviewsManager::ScheduleGraveyardRelease()
{
    // Its own target, so that stopping the tick keeps it.
    PostDelayed(0, &mClosedControllers, [this] { mClosedControllers.clear(); });
}

void FloatingPreviewsManager::close()
{
    CancelDelayed(this);
    mTickRunning = false;
    closeAll();
    // Set after the windows are closed; from then on ScheduleTick refuses to start again.
    mClosed = true;
}

void FloatingPreviewsManager::setMasterController(IPreviewLayoutCacheHost* host, const void* agentSender)
{
    GNotificationCenter& center = GNotificationCenter::Default();
    // The old sender's observers are removed only when the sender really changes.
    if (mAgentSender != nullptr && mAgentSender != agentSender)
    {
        center.RemoveObserver(this, kOnlineOfflineChangeNotification, mAgentSender);
        center.RemoveObserver(this, kFontsDeletedNotification, mAgentSender);
    }
    // Worked out before mAgentSender is overwritten below. Passing the same sender again must not
    // register twice, or each notification would be handled twice.
    const bool observe = agentSender != nullptr && agentSender != mAgentSender;
    mMasterController = host;
    mAgentSender = agentSender;
    mContent.setLayoutCacheHost(host);
    if (!observe)
        return;
    center.AddObserver(this, kOnlineOfflineChangeNotification, agentSender,
                       [this](const GNotification& notification)
                       {
                           if (notification.userInfo && notification.userInfo->Contains(kOnlineStateKey))
                               onlineStateChanged(notification.userInfo->GetBool(kOnlineStateKey));
                       });
    center.AddObserver(this, kFontsDeletedNotification, agentSender,
                       [this](const GNotification& notification)
                       {
                           const GDictValue* ids =
                               notification.userInfo ? notification.userInfo->Get(kFontsDeletedKey) : nullptr;
                           // A missing or differently typed list is ignored, and entries that are
                           // not numbers are left out.
                           if (ids == nullptr || ids->GetArray() == nullptr || mControllers.empty())
                               return;
                           std::vector<TUInt32> fontIDs;
                           for (const GDictValue& value : *ids->GetArray())
                               if (value.IsNumber())
                                   fontIDs.push_back(value.GetUInt32());
                           fontsDeleted(fontIDs);
                       });
}

void FloatingPreviewsManager::setPreviewSettings(TSInt32 mode, const std::string& text, float size)
{
    // The windows are laid out again only when the content reports that the settings made a
    // difference.
    if (mContent.usePreviewSettings(mode, text, size))
        refreshRelayoutAllWindows();
}

void FloatingPreviewsManager::ScheduleTick()
{
    // One tick at most is pending. It renews itself while there are windows and stops when the
    // list is empty; adding the first window starts it again.
    if (mTickRunning || mClosed)
        return;
    mTickRunning = true;
    PostDelayed(kTransparencyTickMs, this,
                [this]
                {
                    mTickRunning = false;
                    if (mControllers.empty())
                        return;
                    updateWindowTransparenciesTimerMethod();
                    ScheduleTick();
                });
}

// Opens a window for each font at the given corner. A font that already has one gets it moved
// there instead, which also covers a font named twice in the list.
void FloatingPreviewsManager::dragCreateFloatingPreviewImage(const SPreviewSize& imageSize,
                                                             const SPreviewPoint& topLeft,
                                                             const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    for (const auto& font : fonts)
    {
        if (!font)
            continue;
        SPreviewSize size = imageSize;
        // If either side is too small, both are replaced, so a narrow but tall image does not keep
        // its height.
        if (size.width < kMinimumDragImageWidth || size.height < kMinimumDragImageHeight)
            size = kDefaultFloatingPreviewWindowSize;
        // Hidden windows are shown again and a merged stack is taken apart first, so the new
        // window joins a set of visible, separate ones.
        if (countOfVisibleFloatingPreviews() == 0 && countOfFloatingPreviews() > 0)
            showAll();
        if (mMerged)
            unmerge();
        if (FloatingPreviewWindowController* existing = windowControllerForFontID(font->coreAgentID()))
        {
            if (IFloatingPreviewWindow* window = existing->window())
            {
                SPreviewRect frame = window->frame();
                frame.x = topLeft.x;
                frame.y = topLeft.y;
                window->setFrame(frame, true);
            }
            continue;
        }
        auto controller = std::make_shared<FloatingPreviewWindowController>(*this, font);
        // The content must know the font and the list must hold the controller before the window
        // is created, because creating it measures the text by font and may make the controller
        // the opaque one. removeWindowControllerFromList undoes the addFont.
        mContent.addFont(font);
        addWindowControllerToList(controller);
        controller->createWindowAt(topLeft, size);
    }
}

void FloatingPreviewsManager::addWindowControllerToList(
    const std::shared_ptr<FloatingPreviewWindowController>& controller)
{
    // New controllers go to the front, which keeps the list in order of last use.
    mControllers.insert(mControllers.begin(), controller);
    // Only the first one starts the tick; for later ones it is already running.
    if (mControllers.size() == 1)
        ScheduleTick();
}

void FloatingPreviewsManager::removeWindowControllerFromList(FloatingPreviewWindowController& controller)
{
    // The two bare pointers are cleared first, so that neither the tick nor a change of the opaque
    // window calls into a closed controller.
    if (mTopUnderMouse == &controller)
        mTopUnderMouse = nullptr;
    if (mOpaque == &controller)
        mOpaque = nullptr;
    if (controller.fontProxy())
        mContent.removeFont(controller.fontProxy()->coreAgentID());
    const auto it = std::find_if(mControllers.begin(), mControllers.end(),
                                 [&](const auto& entry) { return entry.get() == &controller; });
    if (it == mControllers.end())
        return;
    // The list may hold the last reference, so one is taken before erasing. It keeps the
    // controller, and with it the caller's running method, alive.
    const std::shared_ptr<FloatingPreviewWindowController> keep = *it;
    mControllers.erase(it);
    if (mControllers.empty())
    {
        CancelDelayed(this);
        mTickRunning = false;
    }
    else if (mMerged && mCurMergedIndex != kNotFound && mCurMergedIndex >= mControllers.size())
    {
        // The shown window went: the last one shows instead.
        mCurMergedIndex = mControllers.size() - 1;
        // With three windows and index 2 shown, removing one leaves two and the index becomes 1.
        // Merging had taken that window off the screen, so it has to be brought to the front.
        if (IFloatingPreviewWindow* window = mControllers[mCurMergedIndex]->window())
        {
            window->orderFront();
            window->redisplay();
        }
    }
    mClosedControllers.push_back(keep);
    ScheduleGraveyardRelease();
}

// The returned pointer is not owning and is good only while the controller stays in the list.
FloatingPreviewWindowController* FloatingPreviewsManager::windowControllerForFontID(TUInt32 fontID) const
{
    for (const auto& controller : mControllers)
        if (controller->fontProxy() && controller->fontProxy()->coreAgentID() == fontID)
            return controller.get();
    return nullptr;
}

void FloatingPreviewsManager::refreshRelayoutAllWindows()
{
    for (const auto& controller : mControllers)
        controller->reloadDataAndRelayoutWindow();
}

void FloatingPreviewsManager::redisplayAllWindows()
{
    for (const auto& controller : mControllers)
        if (IFloatingPreviewWindow* window = controller->window())
            window->redisplay();
}

void FloatingPreviewsManager::redisplayForFontProxy(const FontProxy& font)
{
    if (FloatingPreviewWindowController* controller = windowControllerForFontID(font.coreAgentID()))
        if (IFloatingPreviewWindow* window = controller->window())
            window->redisplay();
}

void FloatingPreviewsManager::noteFontActivationStateChangedForFontProxy(const FontProxy& font, TSInt32 /*mode*/)
{
    redisplayForFontProxy(font);
}

// Each font is looked up afresh, since closing a window changes the list and would break a loop
// over it. Fonts without a window are passed over.
void FloatingPreviewsManager::fontsDeleted(const std::vector<TUInt32>& fontIDs)
{
    for (const TUInt32 fontID : fontIDs)
        if (FloatingPreviewWindowController* controller = windowControllerForFontID(fontID))
        {
            // Closing the window leads to windowWillClose; without a window that step is called
            // directly, so the controller still leaves the list.
            if (controller->window())
                controller->window()->close();
            else
                controller->windowWillClose();
        }
}

void FloatingPreviewsManager::onlineStateChanged(bool online)
{
    mContent.noteOnlineState(online);
    // Going offline is only noted, and the windows keep what they show. Coming back may change
    // what can be previewed, so they are laid out again.
    if (online)
        refreshRelayoutAllWindows();
}

void FloatingPreviewsManager::previewActivationCompleted(const FontProxy& font)
{
    if (FloatingPreviewWindowController* controller = windowControllerForFontID(font.coreAgentID()))
        controller->reloadDataAndRelayoutWindow();
}

double FloatingPreviewsManager::previewPaneWidthForFont(TUInt32 fontID) const
{
    const FloatingPreviewWindowController* controller = windowControllerForFontID(fontID);
    // Before the window exists there is no frame to ask, so the text is laid out at the default
    // width.
    if (!controller || !controller->window())
        return kDefaultTextContainerWidth;
    return controller->window()->frame().width;
}

void FloatingPreviewsManager::updateWindowTransparenciesTimerMethod()
{
    if (mControllers.empty())
        return;
    mTopUnderMouse = nullptr;
    const SPreviewPoint mouse = mPlatform.mouseLocation();
    // The platform's stacking says which window is in front at the pointer;
    // it is ours when one of the list has that window, is visible and holds
    // the pointer.
    if (const void* top = mPlatform.topLevelWindowAt(mouse))
        for (const auto& controller : mControllers)
        {
            IFloatingPreviewWindow* window = controller->window();
            // All conditions are needed: a foreign window in front matches no token, and an empty
            // area gives null. In both cases no preview stays opaque.
            if (window && mPlatform.windowToken(*window) == top && window->isVisible() &&
                Contains(window->frame(), mouse))
            {
                mTopUnderMouse = controller.get();
                break;
            }
        }
    setControllerOfCurrentNonTransparentWindow(mTopUnderMouse);
}

void FloatingPreviewsManager::setControllerOfCurrentNonTransparentWindow(FloatingPreviewWindowController* controller)
{
    // The tick reports the same window again and again while the pointer rests on it; returning
    // here keeps the fade from being started each time.
    if (controller == mOpaque)
        return;
    // Null is allowed and only fades out the window before.
    if (mOpaque)
        mOpaque->makeTransparent();
    mOpaque = controller;
    if (mOpaque)
        mOpaque->makeOpaque();
}

size_t FloatingPreviewsManager::countOfVisibleFloatingPreviews() const
{
    return std::count_if(mControllers.begin(), mControllers.end(),
                         [](const auto& controller)
                         { return controller->window() && controller->window()->isVisible(); });
}

void FloatingPreviewsManager::closeAll()
{
    CancelDelayed(this);
    mTickRunning = false;
    while (!mControllers.empty())
    {
        // The extra reference keeps the controller valid through its own closing, and the
        // comparison below needs it.
        const std::shared_ptr<FloatingPreviewWindowController> last = mControllers.back();
        if (last->window())
            last->window()->close();
        // A window that did not report its closing is forgotten here.
        if (!mControllers.empty() && mControllers.back() == last)
            last->windowWillClose();
    }
}

void FloatingPreviewsManager::showHideAll(bool show)
{
    auto apply = [show](FloatingPreviewWindowController& controller)
    {
        if (IFloatingPreviewWindow* window = controller.window())
            show ? window->orderFront() : window->orderOut();
    };
    // In a merged stack only the shown window is switched. Showing the others too would lay them
    // over each other.
    if (mMerged)
    {
        if (FloatingPreviewWindowController* shown = topMergedController())
            apply(*shown);
        return;
    }
    for (const auto& controller : mControllers)
        apply(*controller);
}

SPreviewSize FloatingPreviewsManager::calculateSizeOfMergeFrame() const
{
    SPreviewSize size;
    for (const auto& controller : mControllers)
        if (IFloatingPreviewWindow* window = controller->window())
        {
            const SPreviewRect frame = window->frame();
            // Width and height are taken separately, so the result may match no single window: 300
            // by 100 and 200 by 250 give 300 by 250.
            size.width = std::max(size.width, frame.width);
            size.height = std::max(size.height, frame.height);
        }
    return size;
}

void FloatingPreviewsManager::mergeAllToLargest()
{
    // Merging twice must do nothing, because saving the locations again would replace the old
    // places with the merged frame.
    if (mMerged || mControllers.empty())
        return;
    // All places are saved before the first frame changes; unmerge relies on them.
    for (const auto& controller : mControllers)
        controller->saveCurrentLocation();
    mCurMergedIndex = 0;
    const SPreviewSize size = calculateSizeOfMergeFrame();
    IFloatingPreviewWindow* first = mControllers.front()->window();
    const SPreviewRect anchor = first ? first->frame() : SPreviewRect{};
    // The top-left corner of the latest used window stays where it is.
    const SPreviewRect merged{anchor.x, anchor.y, size.width, size.height};
    for (const auto& controller : mControllers)
        if (IFloatingPreviewWindow* window = controller->window())
        {
            window->setFrame(merged, true);
            window->redisplay();
            // The windows lie exactly over each other, so only the front one stays on the screen
            // and index 0 refers to it.
            if (controller != mControllers.front())
                window->orderOut();
        }
    mMerged = true;
}

// Takes the stack apart: each window is shown again and slides back to the frame saved before
// merging.
void FloatingPreviewsManager::unmerge()
{
    mMerged = false;
    mCurMergedIndex = kNotFound;
    for (const auto& controller : mControllers)
        controller->restoreLocationAnimating(true, true);
}

void FloatingPreviewsManager::next()
{
    if (!mMerged || mControllers.empty())
        return;
    // The limit keeps the index valid even if it holds kNotFound. With three windows, index 2 is
    // followed by 0.
    const size_t from = std::min(mCurMergedIndex, mControllers.size() - 1);
    const size_t to = from + 1 >= mControllers.size() ? 0 : from + 1;
    CycleMergedFrom(from, to);
}

void FloatingPreviewsManager::previous()
{
    if (!mMerged || mControllers.empty())
        return;
    const size_t from = std::min(mCurMergedIndex, mControllers.size() - 1);
    // Wraps the other way: with three windows, 0 goes to 2.
    const size_t to = from == 0 ? mControllers.size() - 1 : from - 1;
    CycleMergedFrom(from, to);
}

void FloatingPreviewsManager::CycleMergedFrom(size_t from, size_t to)
{
    mCurMergedIndex = to;
    // With a single window both indexes are equal, and ordering it out would only make it flicker.
    if (from == to)
        return;
    if (IFloatingPreviewWindow* window = mControllers[from]->window())
        window->orderOut();
    if (IFloatingPreviewWindow* window = mControllers[to]->window())
    {
        window->orderFront();
        window->redisplay();
    }
}

FloatingPreviewWindowController* FloatingPreviewsManager::topMergedController() const
{
    if (mCurMergedIndex == kNotFound || mControllers.empty())
        return nullptr;
    // The limit guards against an index left from a longer list.
    return mControllers[std::min(mCurMergedIndex, mControllers.size() - 1)].get();
}

// Switching on notes the union of all frames and the pointer as the start for later offsets.
// Switching off forgets them and the screen frames, so the next drag reads the screens anew.
void FloatingPreviewsManager::setSynchronizedDragging(bool on, const SPreviewPoint& start)
{
    mSynchronizedDragging = on;
    if (on)
    {
        mSyncLastUnion = unionOfAllFloatingPreviewFrames();
        mSyncLastPoint = start;
        return;
    }
    mSyncLastUnion = {};
    mSyncLastPoint = {};
    mScreenRects.reset();
}

SPreviewRect FloatingPreviewsManager::unionOfAllFloatingPreviewFrames() const
{
    SPreviewRect united;
    for (const auto& controller : mControllers)
        if (IFloatingPreviewWindow* window = controller->window())
            united = SPreviewRect::Union(united, window->frame());
    return united;
}

void FloatingPreviewsManager::LoadScreenRects()
{
    // Read once per joint drag, since each pointer move may test many offsets against the same
    // screens.
    if (!mScreenRects)
        mScreenRects = mPlatform.visibleScreenFrames();
}

bool FloatingPreviewsManager::isSynchronizedMoveByOffsetGood(const SPreviewPoint& offset)
{
    LoadScreenRects();
    const SPreviewRect movedUnion = Offset(mSyncLastUnion, offset);
    // The quick case: if the whole group fits on one screen, no window needs its own test.
    for (const SPreviewRect& screen : *mScreenRects)
        if (ContainsRect(screen, movedUnion))
            return true;
    bool any = false;
    for (const auto& controller : mControllers)
    {
        IFloatingPreviewWindow* window = controller->window();
        if (!window)
            continue;
        any = true;
        const SPreviewRect moved = Offset(window->frame(), offset);
        // Each window must show the minimum width and height on a single screen; parts on two
        // screens are not added up.
        const bool shows = std::any_of(mScreenRects->begin(), mScreenRects->end(),
                                       [&](const SPreviewRect& screen)
                                       {
                                           const SPreviewRect part = Intersection(moved, screen);
                                           return !part.IsEmpty() &&
                                                  part.width >= kMinimumFloatingPreviewHorizontalShowing &&
                                                  part.height >= kMinimumFloatingPreviewVerticalShowing;
                                       });
        if (!shows)
            return false;
    }
    // Without any window the answer is false, so an empty group never counts as movable.
    return any;
}

void FloatingPreviewsManager::MoveSynchronizedByOffset(const SPreviewPoint& offset)
{
    for (const auto& controller : mControllers)
        if (IFloatingPreviewWindow* window = controller->window())
            window->setFrame(Offset(window->frame(), offset), false);
    // The union moves along with the windows, which saves rebuilding it from the frames at each
    // step.
    mSyncLastUnion = Offset(mSyncLastUnion, offset);
}

// Offsets are counted from the last place reached, not from the start of the drag, because the
// windows have already moved that far.
void FloatingPreviewsManager::updateSynchronizedLocationForNewMouseLocation(const SPreviewPoint& mouse)
{
    const SPreviewPoint last = mSyncLastPoint;
    auto offsetTo = [&](const SPreviewPoint& point) { return SPreviewPoint{point.x - last.x, point.y - last.y}; };
    if (isSynchronizedMoveByOffsetGood(offsetTo(mouse)))
    {
        MoveSynchronizedByOffset(offsetTo(mouse));
        mSyncLastPoint = mouse;
        return;
    }
    // The farthest good point towards the pointer, to within the resolution
    // on both axes, so a mostly vertical or horizontal move reaches the edge.
    SPreviewPoint good = last;
    // Halves the way between a place known to be good and one known to be bad. With a limit at 60
    // on the way from 0 to 100, it tries 50 (good), 75 (bad), 62.5 (bad) and 56.25 (good), and so
    // closes in on 60 from the good side.
    SPreviewPoint bad = mouse;
    while (std::fabs(good.x - bad.x) > kSynchronizedMoveResolution ||
           std::fabs(good.y - bad.y) > kSynchronizedMoveResolution)
    {
        const SPreviewPoint middle{bad.x - (bad.x - good.x) * 0.5, bad.y - (bad.y - good.y) * 0.5};
        if (isSynchronizedMoveByOffsetGood(offsetTo(middle)))
            good = middle;
        else
            bad = middle;
    }
    // Nothing better was found. The last point stays as it is, so a pointer that comes back is
    // still measured from where the windows stand.
    if (good == last)
        return;
    MoveSynchronizedByOffset(offsetTo(good));
    mSyncLastPoint = good;
}

void FloatingPreviewsManager::mouseUpForPreviewWindow(FloatingPreviewWindowController& controller, int clickCount)
{
    const auto it = std::find_if(mControllers.begin(), mControllers.end(),
                                 [&](const auto& entry) { return entry.get() == &controller; });
    if (it == mControllers.end())
        return;
    // Moves the clicked window to the front and keeps the order of the rest: clicking the third of
    // three gives third, first, second.
    std::rotate(mControllers.begin(), it, it + 1);
    // The window clicked in a merged stack is the shown one, and it now stands at index 0.
    if (mCurMergedIndex != kNotFound)
        mCurMergedIndex = 0;
    if (clickCount != 2 || !controller.window())
        return;
    const SPreviewRect screen = mPlatform.screenFrameFor(controller.window()->frame());
    // Centred across the screen, with its middle a quarter of the way down: on a screen from 0 to
    // 1000 the middle lies at 500 - 250 = 250.
    const SPreviewRect frame{screen.x + (screen.width - kDoubleClickSize.width) / 2,
                             screen.y + screen.height / 2 - screen.height / 4 - kDoubleClickSize.height / 2,
                             kDoubleClickSize.width, kDoubleClickSize.height};
    controller.window()->setFrame(frame, true);
    controller.window()->redisplay();
}
