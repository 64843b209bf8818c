/*
 * Surrounds a KinseekerController with objects that a test can set up and read directly through
 * public fields. The controller calls them through their interfaces: a search arrives as an
 * SSearch, answer turns it into fonts, and the fonts handed back become the displayed ids the host
 * reports. Direct frame changes take effect at once, while animated ones wait for FinishAnimation,
 * after which the test itself must call the controller's animationDidEnd. The host and the view
 * have to outlive the controller built on them.
 */
#pragma once

// The similar-font view's fakes: a host whose search answers from a table
// the test fills and records each call, a panel view that keeps frames and
// control states and runs no animation until the test ends it, a menu item,
// and a preview delegate whose rows have a fixed height.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontPreviewCachedInfo.h"
#include "FontPreviewLayoutCache.h"
#include "FontProxies.h"
#include "IKinseekerHost.h"
#include "LibraryProxies.h"

namespace KinseekerFakes
{
// Each call makes a new object, so two fonts with the same id are equal by id but not by pointer.
// The default platform 2 is searched for by the controller; the header test passes 0 for a font
// that is not.
inline std::shared_ptr<FontProxy> Font(TUInt32 id, const std::string& name, TSInt32 platform = 2)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setPostScriptName(name);
    font->setFullName(name);
    font->setFontPlatformType(platform);
    return font;
}

// Also a new object each time, so code under test has to tell libraries apart by id.
inline std::shared_ptr<WorkgroupProxy> Library(TUInt32 id)
{
    auto workgroup = std::make_shared<WorkgroupProxy>();
    workgroup->setWorkgroupID(id);
    workgroup->setName("Library " + std::to_string(id));
    return workgroup;
}

// Rows of one height for every font.
class FakePreviewDelegate : public IPreviewDelegate
{
public:
    float rowHeight = 80;
    std::vector<std::unique_ptr<FontPreviewCachedInfo>> entries;

    FontPreviewCachedInfo* getCachedInfoForFontProxy(const std::shared_ptr<FontProxy>& font, bool) override
    {
        if (!font)
            return nullptr;
        // Every request adds an entry and none is reused. The entries are held by pointer, so
        // those returned earlier stay valid when the vector grows, for as long as the delegate
        // lives.
        entries.push_back(std::make_unique<FontPreviewCachedInfo>(font, nullptr));
        entries.back()->setRowHeight(rowHeight);
        return entries.back().get();
    }
    std::optional<SPreviewDrawing> drawPreviewForFont(const std::shared_ptr<FontProxy>&, const SPreviewRect&,
                                                      const std::optional<SColorComponents>&, bool) override
    {
        return std::nullopt;
    }
    TSInt32 fontAvailabilityStatus(const std::shared_ptr<FontProxy>&) override { return 0; }
    SPreviewRect centeredPreviewRectForFont(const std::shared_ptr<FontProxy>&, const SPreviewRect& rect) override
    {
        // The rectangle comes back unchanged, so centering never shifts a preview in these tests.
        return rect;
    }
    std::optional<SPreviewImage> imageForFontProxy(const std::shared_ptr<FontProxy>&, const SPreviewRect&) override
    {
        return std::nullopt;
    }
    bool isDefaultPreviewString(const std::shared_ptr<FontProxy>&) override { return true; }
    void requestNSFontGenerationForFontProxy(const std::shared_ptr<FontProxy>&) override {}
};

// A copy of one search's arguments. It holds ids and not proxies, so later changes to a font or
// library do not alter what was recorded.
struct SSearch
{
    TUInt32 fontID = 0;
    std::optional<TUInt32> workgroupID;
    double minimumRelevance = 0;
    bool style = false;
    bool classification = false;
    std::optional<std::string> codepoints;
};

class FakeHost : public IKinseekerHost
{
public:
    // The search's answer; nullopt is a failed search.
    std::function<std::optional<TFonts>(const SSearch&)> answer = [](const SSearch&) { return TFonts{}; };
    std::vector<SSearch> searches;
    std::vector<std::pair<std::vector<TUInt32>, bool>> handedOver;
    std::shared_ptr<WorkgroupProxy> workgroup = Library(7);
    std::optional<std::string> previewString = std::string("Hamburgefonstiv");
    // Filled by each handover and empty before the first. A deletion counts as one of a shown
    // result when its id is in here.
    std::vector<TUInt32> displayed;
    FakePreviewDelegate delegate;
    bool previewPaneHidden = false;
    // Set by the test alone; FakePanelView has its own flag for its animation. While this is true
    // the controller's shows have to wait.
    bool animating = false;
    bool configPanelShowing = false;
    bool fontListShowing = false;
    float fontListMinimum = 0;
    bool mouseDown = false;
    int cancelFind = 0;
    int showHidePreviewsCalls = 0;
    int uses = 0;
    int redisplays = 0;
    int headerHidden = 0;
    int headerShown = 0;
    std::vector<const void*> configToggles;
    // Only the address is used, as the sender that marks a notification as the bridge's. The value
    // is never read.
    int bridgeToken = 0;

    void cancelFindMode() override { ++cancelFind; }
    bool isPreviewPaneHidden() override { return previewPaneHidden; }
    void showHidePreviews() override
    {
        ++showHidePreviewsCalls;
        previewPaneHidden = !previewPaneHidden;
    }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return workgroup; }
    bool isAnimatingOrDraggingViews() override { return animating; }
    bool showingPreviewConfigPanel() override { return configPanelShowing; }
    // Flips the flag as a real toggle would, so a test that wants a second toggle must set
    // configPanelShowing to true again.
    void respondToShowHidePreviewConfigButton(const void* sender) override
    {
        configToggles.push_back(sender);
        configPanelShowing = !configPanelShowing;
    }
    std::function<void()> onHideHeader;
    void hidePreviewHeader() override
    {
        ++headerHidden;
        // Called after the count, so a test can reach back into the controller while a show is
        // under way.
        if (onHideHeader)
            onHideHeader();
    }
    void showPreviewHeader() override { ++headerShown; }
    bool isFontListShowing() override { return fontListShowing; }
    float fontListMinHeight() override { return fontListMinimum; }
    bool isMouseButtonDown() override { return mouseDown; }
    const void* agentNotificationSender() override { return &bridgeToken; }
    void incrementNumKinseekerUses() override { ++uses; }
    std::optional<TFonts> findKinseekerResultsForFont(const std::shared_ptr<FontProxy>& font,
                                                      const std::shared_ptr<WorkgroupProxy>& library,
                                                      double minimumRelevance, bool style, bool classification,
                                                      const std::optional<std::string>& codepoints) override
    {
        // A missing font is recorded as id 0 and a missing library as nullopt, so neither is
        // dereferenced.
        SSearch search{font ? font->coreAgentID() : 0,
                       library ? std::optional<TUInt32>(library->workgroupID()) : std::nullopt,
                       minimumRelevance,
                       style,
                       classification,
                       codepoints};
        // Recorded before the answer is asked for, so a failed search counts as well.
        searches.push_back(search);
        return answer(search);
    }
    std::optional<std::string> currentPreviewString() override { return previewString; }
    void setNewPreviewListFontProxies(const TFonts& fonts, bool scrollToTop) override
    {
        // Reads the id of each font, so the list must not hold a null pointer. An empty list is
        // recorded too and clears displayed.
        std::vector<TUInt32> ids;
        for (const auto& font : fonts)
            ids.push_back(font->coreAgentID());
        handedOver.emplace_back(ids, scrollToTop);
        displayed = ids;
    }
    std::vector<TUInt32> displayedFontIDs() override { return displayed; }
    void redisplayPreviewList() override { ++redisplays; }
    IPreviewDelegate* previewDelegate() override { return &delegate; }
};

// Frames as the Qt panel keeps them, y upwards in the parent; an animation
// only records its targets until the test ends it.
class FakePanelView : public IKinseekerPanelView
{
public:
    // The starting frames are the hidden state: the list fills the parent's 500 points and the
    // panel lies above it from 500 to 560.
    SPreviewRect parent{0, 0, 600, 500};
    SPreviewRect controls{0, 0, 600, 60};
    SPreviewRect list{0, 0, 600, 500};
    SPreviewRect panel{0, 500, 600, 60};
    double matchedHeight = 40;
    // The slider starts at 0, so the 50 seen after a first entry can only have come from the
    // controller.
    double slider = 0;
    TSInt32 style = 0;
    TSInt32 classification = 1;
    std::string header;
    std::vector<TUInt32> matchedFonts;
    int matchedRedisplays = 0;
    int sliderRedraws = 0;
    int setFramesCalls = 0;
    bool animating = false;
    std::optional<std::pair<SPreviewRect, SPreviewRect>> animationTargets;
    double animationSeconds = 0;
    int animations = 0;

    SPreviewRect parentFrame() override { return parent; }
    SPreviewRect controlsFrame() override { return controls; }
    SPreviewRect listAreaFrame() override { return list; }
    SPreviewRect panelFrame() override { return panel; }
    SPreviewSize matchedFontViewParentSize() override { return {panel.width, panel.height}; }
    double matchedFontViewHeight() override { return matchedHeight; }
    // Leaves the animating flag and any recorded targets alone, so a direct layout does not end an
    // animation.
    void setFrames(const SPreviewRect& newPanel, const SPreviewRect& newList) override
    {
        ++setFramesCalls;
        list = newList;
        panel = newPanel;
    }
    // list and panel keep their old values here, so the controller still reads the former frames
    // until the end. A second call before that replaces the targets.
    void animateFrames(const SPreviewRect& newPanel, const SPreviewRect& newList, double seconds) override
    {
        ++animations;
        animating = true;
        animationTargets = std::make_pair(newPanel, newList);
        animationSeconds = seconds;
    }
    bool isAnimating() override { return animating; }
    // The animation reaches its end frames.
    void FinishAnimation()
    {
        animating = false;
        // Before any animation nothing moves. The targets are not cleared after use, so another
        // call puts the frames back to the last animation's end, even if setFrames came in
        // between.
        if (animationTargets)
        {
            panel = animationTargets->first;
            list = animationTargets->second;
        }
    }
    double sliderDoubleValue() override { return slider; }
    // The cast drops the fraction, 50.7 gives 50, which lets a test move the slider without
    // changing its integer.
    TSInt64 sliderIntegerValue() override { return static_cast<TSInt64>(slider); }
    void setSliderIntegerValue(TSInt64 value) override { slider = static_cast<double>(value); }
    void redrawSliderNow() override { ++sliderRedraws; }
    TSInt32 styleCheckboxState() override { return style; }
    void setStyleCheckboxState(TSInt32 state) override { style = state; }
    TSInt32 classificationCheckboxState() override { return classification; }
    void setClassificationCheckboxState(TSInt32 state) override { classification = state; }
    void setHeaderText(const std::string& text) override { header = text; }
    void setMatchedFont(const std::shared_ptr<FontProxy>& font) override
    {
        // A null font leaves no entry, so matchedFonts.back() is the last real font and not proof
        // that it is still shown.
        if (font)
            matchedFonts.push_back(font->coreAgentID());
    }
    void redisplayMatchedFont() override { ++matchedRedisplays; }
};

// Keeps just the latest title and action; earlier ones are overwritten without a count.
class FakeMenuItem : public IKinseekerMenuItem
{
public:
    std::string title;
    std::string action;
    void setTitle(const std::string& text) override { title = text; }
    void setAction(const std::string& name) override { action = name; }
};
}  // namespace KinseekerFakes
