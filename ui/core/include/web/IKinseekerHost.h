#pragma once

// What the similar-font view asks of its surroundings: IKinseekerHost is
// the main window, its agent bridge and its preview pane and configuration
// (the window's assembly implements it; tests hand in a fake);
// IKinseekerPanelView is the toolkit's panel with its controls and the
// list area it shares the space with; IKinseekerMenuItem is the menu or
// toolbar item that opens and closes the view.
//
// Frames are in the coordinates of the list area's parent, with y growing
// upwards (the panel's top edge at the parent's top); the toolkit half
// converts them. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GTypes.h"
#include "PreviewGeometry.h"

class FontProxy;
class IPreviewDelegate;
class WorkgroupProxy;

class IKinseekerHost
{
public:
    typedef std::vector<std::shared_ptr<FontProxy>> TFonts;
    virtual ~IKinseekerHost() = default;

    // Main window.
    // Ends the find mode (the window's cancel command, sent by the view).
    virtual void cancelFindMode() = 0;
    virtual bool isPreviewPaneHidden() = 0;
    virtual void showHidePreviews() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() = 0;
    virtual bool isAnimatingOrDraggingViews() = 0;
    virtual bool showingPreviewConfigPanel() = 0;
    // The sender is the similar-font pane, so the window toggles at once.
    virtual void respondToShowHidePreviewConfigButton(const void* sender) = 0;
    virtual void hidePreviewHeader() = 0;
    virtual void showPreviewHeader() = 0;
    virtual bool isFontListShowing() = 0;
    virtual float fontListMinHeight() = 0;
    virtual bool isMouseButtonDown() = 0;

    // Agent bridge. Its notifications' sender, the usage counter and the
    // search (nullopt on any failure, which the bridge has shown).
    virtual const void* agentNotificationSender() = 0;
    virtual void incrementNumKinseekerUses() = 0;
    virtual std::optional<TFonts> findKinseekerResultsForFont(const std::shared_ptr<FontProxy>& font,
                                                              const std::shared_ptr<WorkgroupProxy>& workgroup,
                                                              double minimumRelevance, bool shouldMatchStyle,
                                                              bool shouldMatchClassification,
                                                              const std::optional<std::string>& codepoints) = 0;

    // Preview configuration and pane.
    virtual std::optional<std::string> currentPreviewString() = 0;
    virtual void setNewPreviewListFontProxies(const TFonts& fonts, bool scrollToTop) = 0;
    // The ids of the fonts the preview list shows.
    virtual std::vector<TUInt32> displayedFontIDs() = 0;
    // The list's rows draw relevance bars only in the similar-font mode.
    virtual void redisplayPreviewList() = 0;
    // The preview pane's layout cache; null when there is none.
    virtual IPreviewDelegate* previewDelegate() = 0;
};

class IKinseekerPanelView
{
public:
    // Check-box states.
    static constexpr TSInt32 kStateOff = 0;
    static constexpr TSInt32 kStateOn = 1;
    virtual ~IKinseekerPanelView() = default;

    // Frames (zero for a view that is missing).
    virtual SPreviewRect parentFrame() = 0;
    virtual SPreviewRect controlsFrame() = 0;
    virtual SPreviewRect listAreaFrame() = 0;
    virtual SPreviewRect panelFrame() = 0;
    // The size of the view the matched-font row lies in (the panel).
    virtual SPreviewSize matchedFontViewParentSize() = 0;
    // The matched-font row's height as laid out at creation.
    virtual double matchedFontViewHeight() = 0;
    // Sets the list area's frame, then the panel's, each redrawn.
    virtual void setFrames(const SPreviewRect& panel, const SPreviewRect& listArea) = 0;
    // Moves both at once over the duration; its end calls the controller's
    // animationDidEnd. Replaces an animation that runs.
    virtual void animateFrames(const SPreviewRect& panel, const SPreviewRect& listArea, double seconds) = 0;
    virtual bool isAnimating() = 0;

    // Controls.
    virtual double sliderDoubleValue() = 0;
    virtual TSInt64 sliderIntegerValue() = 0;
    virtual void setSliderIntegerValue(TSInt64 value) = 0;
    // Draws the slider now, not at the next paint.
    virtual void redrawSliderNow() = 0;
    virtual TSInt32 styleCheckboxState() = 0;
    virtual void setStyleCheckboxState(TSInt32 state) = 0;
    virtual TSInt32 classificationCheckboxState() = 0;
    virtual void setClassificationCheckboxState(TSInt32 state) = 0;
    virtual void setHeaderText(const std::string& text) = 0;

    // The matched-font row: null keeps the font shown.
    virtual void setMatchedFont(const std::shared_ptr<FontProxy>& font) = 0;
    virtual void redisplayMatchedFont() = 0;
};

class IKinseekerMenuItem
{
public:
    virtual ~IKinseekerMenuItem() = default;
    virtual void setTitle(const std::string& title) = 0;
    // The window's command the item sends: "kinseeker:" or "closeKinseeker:".
    virtual void setAction(const std::string& action) = 0;
};
