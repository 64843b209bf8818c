/*
 * Fake windows register themselves in a stack owned by the platform, and the platform searches
 * that stack to say which window lies under the pointer. Raising, hiding or destroying a window
 * therefore changes its answer at once. The windows hold a reference to the stack, so the platform
 * must outlive them.
 */
#pragma once

// Stand-ins for the floating previews' windows and platform: windows that
// keep their frame, visibility and a front-to-back stack, a pointer and
// screens the test sets.

#include <algorithm>
#include <memory>
#include <vector>

#include "FloatingPreviews.h"

namespace FloatingFakes
{
class FakeWindow : public IFloatingPreviewWindow
{
public:
    FakeWindow(FloatingPreviewWindowController& controller, const SPreviewRect& frame, std::vector<FakeWindow*>& stack)
        : mController(controller), mFrame(frame), mStack(stack)
    {
    }
    // The stack holds raw pointers, so a window has to leave it before it is gone.
    ~FakeWindow() override { Unstack(); }
    SPreviewRect frame() override { return mFrame; }
    void setFrame(const SPreviewRect& frame, bool animate) override
    {
        mFrame = frame;
        // Stays true once any move was animated.
        animated = animated || animate;
    }
    bool isVisible() override { return visible; }
    void orderFront() override
    {
        visible = true;
        Unstack();
        // Unstacking first keeps a window raised twice from being listed twice.
        mStack.insert(mStack.begin(), this);
    }
    void orderOut() override
    {
        visible = false;
        Unstack();
    }
    void close() override
    {
        closed = true;
        orderOut();
        // Comes last, since the controller may let go of the window here.
        mController.windowWillClose();
    }
    void redisplay() override { ++redisplays; }

    bool visible = false;
    bool closed = false;
    bool animated = false;
    int redisplays = 0;

private:
    void Unstack() { mStack.erase(std::remove(mStack.begin(), mStack.end(), this), mStack.end()); }

    FloatingPreviewWindowController& mController;
    SPreviewRect mFrame;
    std::vector<FakeWindow*>& mStack;
};

class FakePlatform : public IFloatingPreviewPlatform
{
public:
    std::shared_ptr<IFloatingPreviewWindow> createWindow(FloatingPreviewWindowController& controller,
                                                         const SPreviewRect& frame) override
    {
        auto window = std::make_shared<FakeWindow>(controller, frame, stack);
        windows.push_back(window);
        return window;
    }
    SPreviewPoint mouseLocation() override { return mouse; }
    const void* topLevelWindowAt(const SPreviewPoint& point) override
    {
        for (FakeWindow* window : stack)
        {
            const SPreviewRect f = window->frame();
            // Right and bottom edges are outside: a window at x 100, 200 wide, ends just before
            // 300.
            if (point.x >= f.x && point.x < f.MaxX() && point.y >= f.y && point.y < f.MaxY())
                return window;
        }
        return nullptr;
    }
    // Must equal the pointer topLevelWindowAt returns for the same window.
    const void* windowToken(IFloatingPreviewWindow& window) override { return &window; }
    std::vector<SPreviewRect> visibleScreenFrames() override { return screens; }
    SPreviewRect screenFrameFor(const SPreviewRect&) override { return screens.front(); }

    // Off the screen, so new windows start away from the pointer.
    SPreviewPoint mouse{-500, -500};
    std::vector<SPreviewRect> screens{{0, 0, 1000, 800}};
    std::vector<FakeWindow*> stack;
    std::vector<std::weak_ptr<FakeWindow>> windows;
};
}  // namespace FloatingFakes
