#pragma once

// MainWindowKinseekerHost: the similar-font view's surroundings in the real
// main window: the window controller's layout and library answers, its
// agent bridge's search and usage counter, the preview pane's list and
// layout cache and the preview configuration's text. The panes come in as
// they are made and may be missing (then nothing is asked of them); the
// find mode's end and the mouse state come through hooks the toolkit half
// sets. Main thread only; the window controller is held weakly.

#include <functional>
#include <memory>

#include "IKinseekerHost.h"

class FontPreviewController;
class MainWindowController;
class PreviewConfigController;

class MainWindowKinseekerHost : public IKinseekerHost
{
public:
    struct SHooks
    {
        std::function<void()> cancelFindMode;
        std::function<bool()> isMouseButtonDown;
    };

    MainWindowKinseekerHost(std::weak_ptr<MainWindowController> controller, SHooks hooks);
    void setPreviewPane(FontPreviewController* pane) { mPane = pane; }
    void setPreviewConfig(PreviewConfigController* config) { mConfig = config; }

    void cancelFindMode() override;
    bool isPreviewPaneHidden() override;
    void showHidePreviews() override;
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override;
    bool isAnimatingOrDraggingViews() override;
    bool showingPreviewConfigPanel() override;
    void respondToShowHidePreviewConfigButton(const void* sender) override;
    void hidePreviewHeader() override;
    void showPreviewHeader() override;
    bool isFontListShowing() override;
    float fontListMinHeight() override;
    bool isMouseButtonDown() override;
    const void* agentNotificationSender() override;
    void incrementNumKinseekerUses() override;
    std::optional<TFonts> findKinseekerResultsForFont(const std::shared_ptr<FontProxy>& font,
                                                      const std::shared_ptr<WorkgroupProxy>& workgroup,
                                                      double minimumRelevance, bool shouldMatchStyle,
                                                      bool shouldMatchClassification,
                                                      const std::optional<std::string>& codepoints) override;
    std::optional<std::string> currentPreviewString() override;
    void setNewPreviewListFontProxies(const TFonts& fonts, bool scrollToTop) override;
    std::vector<TUInt32> displayedFontIDs() override;
    void redisplayPreviewList() override;
    IPreviewDelegate* previewDelegate() override;

private:
    std::weak_ptr<MainWindowController> mController;
    SHooks mHooks;
    FontPreviewController* mPane = nullptr;
    PreviewConfigController* mConfig = nullptr;
};
