#pragma once

// MainWindowPreviewPaneOwner: the preview pane's surroundings on the real
// main window. The rules the pane shares with the font list (activation,
// favourites, files dropped, permissions, the problem-fonts sheet, font
// details, the missing-font dialog, the beep) are the font list's owner's;
// the delete and menu rules are the window's validation with the preview
// pane as the context and its own selection. The layout cache's host (the
// activation cache, sample texts and colours), the permission alert and
// the key state come through hooks the assembly sets; without one the
// answer is none, nothing or "not held". Main thread only; the controller
// is held weakly.

#include <functional>
#include <memory>

#include "FontPreviewController.h"
#include "MainWindowFontPaneOwner.h"

class MainWindowController;

class MainWindowPreviewPaneOwner : public IPreviewPaneOwner
{
public:
    struct SHooks
    {
        IPreviewLayoutCacheHost* layoutCacheHost = nullptr;
        std::function<void(const std::string& permissionKey)> presentPermissionsAlert;
        std::function<bool()> isCommandKeyDown;
        std::function<bool()> isOptionKeyDown;
        std::function<void(const std::shared_ptr<FontProxy>&, bool justRedraw)> updateKinseekerView;
    };

    MainWindowPreviewPaneOwner(std::weak_ptr<MainWindowController> controller, MainWindowFontPaneOwner& fontPaneOwner,
                               SHooks hooks);
    // The pane whose selection the menu rules read; set once it exists.
    void setPane(FontPreviewController* pane) { mPane = pane; }

    const void* notificationSender() override;
    const void* agentNotificationSender() override;
    IPreviewLayoutCacheHost* layoutCacheHost() override { return mHooks.layoutCacheHost; }
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override;
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override;
    bool shouldPreviewPaneRespondToChangeNotification() override;
    bool isAnimatingOrDraggingViews() override;
    void updateKinseekerView(const std::shared_ptr<FontProxy>& font, bool justRedraw) override;
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override;
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override;
    bool shouldEnableDeleteMenuForFontProxySelection(const TMainWindowItemList& selection,
                                                     const std::string& action) override;
    bool validateMenuItemWithProxySelection(const std::string& action, const TMainWindowItemList& selection) override;
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override;
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override;
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override;
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override;
    bool isProblemFontsWindowVisible() override;
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy& workgroup, bool temporary) override;
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy& workgroup) override;
    bool isVaultPrefAddInPlace() override;
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location) override;
    bool userWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID) override;
    void presentPermissionsAlert(const std::string& key) override;
    void beep() override;
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override;
    void openFindMissingFontDialogForFontID(TUInt32 fontID) override;
    bool isCommandKeyDown() override { return mHooks.isCommandKeyDown && mHooks.isCommandKeyDown(); }
    bool isOptionKeyDown() override { return mHooks.isOptionKeyDown && mHooks.isOptionKeyDown(); }

    // The window's validation snapshot with the preview pane as the context.
    MenuValidation::SValidationState validationState(const TMainWindowItemList& selection);

private:
    std::weak_ptr<MainWindowController> mController;
    MainWindowFontPaneOwner& mFontPaneOwner;
    SHooks mHooks;
    FontPreviewController* mPane = nullptr;
};
