#pragma once

// MainWindowFontPaneOwner: the font list's surroundings on the real main
// window: the UI state, libraries and panes come from MainWindowController,
// details, families, files and favourites from its agent bridge, the
// activation commands and the delete rule from ActivationCommands and
// MenuValidation over the list's own selection.
//
// What the window does not hold yet comes through hooks the assembly sets
// (the attribute names of the info pane, the missing-font dialog, the
// permission checks, the system beep, leaving the find mode); without a
// hook the answer is the empty name, nothing, allowed, silence. Main
// thread only; the controller is held weakly, and every answer after it is
// gone is the empty one.

#include <functional>
#include <memory>

#include "ActivationCommands.h"
#include "FontPaneController.h"
#include "MenuValidation.h"

class MainWindowController;

class MainWindowFontPaneOwner : public IFontPaneOwner, public IActivationCommandsHost
{
public:
    struct SHooks
    {
        std::function<std::string(TUInt32)> classificationWithID;
        std::function<std::string(TUInt32)> foundryWithID;
        std::function<void(TUInt32)> openFindMissingFontDialogForFontID;
        std::function<bool(const WorkgroupProxy&, bool temporary)> shouldAllowAddOfFilesToWorkgroup;
        std::function<void()> beep;
        // Escape leaves the find mode too (the find editor sits above this layer).
        std::function<void()> exitFindMode;
    };

    explicit MainWindowFontPaneOwner(std::weak_ptr<MainWindowController> controller, SHooks hooks = {});
    // The list whose selection the commands act on; set once it exists.
    void setFontPane(FontPaneController* pane) { mPane = pane; }
    ActivationCommands& activationCommands() { return mCommands; }
    // The validation snapshot of the font list as the context. The library's
    // read-only state takes a round trip to the agent: the toolbar's rules,
    // asked at every focus and selection change, do without it.
    MenuValidation::SValidationState validationState(bool askReadOnly = true);

    // IFontPaneOwner
    GDictionaryPtr uiStateDictionary() override;
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override;
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override;
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override;
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override;
    std::vector<std::shared_ptr<SmartSetProxy>> selectedSmartSets() override;
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override;
    TSInt32 currentFindAndSmartSetUIState() override;
    bool isPreviewPaneHidden() override;
    bool currentModeUsesThumbnails() override;
    TFontListItems previewPaneSelection(const GDictionary& uiState) override;
    std::string classificationWithID(TUInt32 classificationID) override;
    std::string foundryWithID(TUInt32 foundryID) override;
    bool isAgentOnline() override;
    bool isShowingKinseeker() override;
    // The similar-font view follows the selection (the window's kinseeker: from the font list).
    void kinseekerFollowSelection() override;
    void getFontListAndDisplay() override;
    bool shouldReloadAfterAttributeChange(bool sorted, const std::string& quickSearchFlagsKey) override;
    bool shouldReloadAfterAttributeChange() override;
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override;
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override;
    bool validateSelectorCanOperateNow(const std::string& action) override;
    void activateSelectedItemsDefaultForFontPane() override;
    void deactivateSelectedItemsForFontPane() override;
    // The same commands for items another list has selected.
    void activateItemsDefault(const TSelectionItems& items);
    void deactivateItems(const TSelectionItems& items);
    bool shouldEnableDeleteMenuForFontProxySelection(const TFontListItems& selection,
                                                     const std::string& action) override;
    bool isProblemFontsWindowVisible() override;
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy& workgroup, bool temporary) override;
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy& workgroup) override;
    bool isVaultPrefAddInPlace() override;
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location) override;
    void flushFamilyCache(TUInt32 familyGroupID) override;
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override;
    std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(const std::vector<std::shared_ptr<FamilyProxy>>& families,
                                                            const GDictionary& uiState) override;
    void openFindMissingFontDialogForFontID(TUInt32 fontID) override;
    void handleEsc() override;
    void beep() override;

    // IActivationCommandsHost
    std::vector<std::shared_ptr<FontAndFamilyBaseProxy>> fontPaneItemsAtTopLevel() override;
    void* window() override;
    bool isOptionKeyDown() override { return mOptionKeyDown ? mOptionKeyDown() : false; }
    // Reads Alt now (the toolkit's keyboard state).
    void setOptionKeyDown(std::function<bool()> optionKeyDown) { mOptionKeyDown = std::move(optionKeyDown); }

private:
    std::shared_ptr<MainWindowController> Controller() const { return mController.lock(); }
    std::shared_ptr<CoreAgentController> Bridge() const;
    TSelectionItems PaneSelection();

    std::weak_ptr<MainWindowController> mController;
    SHooks mHooks;
    FontPaneController* mPane = nullptr;
    std::unique_ptr<CoreAgentActivationBridge> mActivationBridge;
    ActivationCommands mCommands;
    std::function<bool()> mOptionKeyDown;
};
