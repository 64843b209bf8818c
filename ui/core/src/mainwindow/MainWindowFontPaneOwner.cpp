#include "MainWindowFontPaneOwner.h"

#include "CoreAgentController.h"
#include "FontManagerAlgorithms.h"
#include "GUserDefaults.h"
#include "MainWindowController.h"
#include "MainWindowKinseekerCommand.h"
#include "ProblemFontsWindowController.h"

MainWindowFontPaneOwner::MainWindowFontPaneOwner(std::weak_ptr<MainWindowController> controller, SHooks hooks)
    : mController(std::move(controller)), mHooks(std::move(hooks)),
      mActivationBridge(std::make_unique<CoreAgentActivationBridge>(
          mController.lock() ? std::weak_ptr<CoreAgentController>(mController.lock()->coreAgentController())
                             : std::weak_ptr<CoreAgentController>())),
      mCommands(*this, *mActivationBridge)
{
}

std::shared_ptr<CoreAgentController> MainWindowFontPaneOwner::Bridge() const
{
    const auto controller = Controller();
    return controller ? controller->coreAgentController() : nullptr;
}

TSelectionItems MainWindowFontPaneOwner::PaneSelection()
{
    if (mPane == nullptr)
        return {};
    const TFontListItems items = mPane->itemProxiesForSelection(*uiStateDictionary());
    return TSelectionItems(items.begin(), items.end());
}

MenuValidation::SValidationState MainWindowFontPaneOwner::validationState(bool askReadOnly)
{
    MenuValidation::SValidationState state;
    state.context = MenuValidation::kContext_FontPane;
    state.selection = PaneSelection();
    state.fontPaneSelection = state.selection;
    state.contextHasSelection = true;
    state.focusedWorkgroup = currentWorkgroupIfSelected();
    state.currentOrMostRecentWorkgroup = currentOrMostRecentWorkgroup();
    state.smartSetListHadFocusLast = !state.focusedWorkgroup;
    const auto controller = Controller();
    if (controller)
        state.findEditorShowing =
            controller->findAndSmartSetController() &&
            controller->findAndSmartSetController()->currentFindAndSmartSetUIState() == IFindEditor::kUIState_Find;
    state.libraryPaneHasStaticSetsSelected = !selectedSets().empty();
    state.libraryPaneHasSmartSetsSelected = !selectedSmartSets().empty();
    state.libraryPaneHasLibrariesSelected = controller && !controller->selectedWorkgroups().empty();
    if (const auto bridge = askReadOnly ? Bridge() : nullptr)
        state.focusedWorkgroupIsReadOnly =
            state.focusedWorkgroup && bridge->workgroupIsReadOnly(state.focusedWorkgroup.get());
    state.familiesPreference =
        GUserDefaults::Standard().GetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, true);
    state.canActivateOrDeactivateForWorkgroup = [](bool activate, const WorkgroupProxy& workgroup)
    { return FontManagerAlgorithms::canActivateOrDeactivateForWorkgroupType(activate, workgroup.workgroupType()); };
    // The similar-font command reads the preview list, the mode and the view.
    if (controller)
    {
        if (const auto previews = controller->fontPreviewController())
        {
            const TMainWindowItemList selected = previews->itemProxiesForSelection(controller->uiStateSnapshot());
            state.previewPaneSelection.assign(selected.begin(), selected.end());
            state.previewListIsFirstResponder =
                previews->tableViewToken() == controller->mostRecentFontFirstResponder();
        }
        if (const auto config = controller->previewConfigController())
        {
            state.previewMode = config->currentPreviewMode();
            state.previewModeAllowsKinseeker = !config->currentModeIsWebPreview();
        }
        if (const auto kinseeker = controller->kinseekerController())
        {
            state.kinseekerShowing = kinseeker->isShowingKinseeker();
            const std::weak_ptr<IKinseekerPane> weak = kinseeker;
            state.kinseekerCurrentlyMatching = [weak](const std::shared_ptr<GItem>& item)
            {
                const auto view = weak.lock();
                return view && view->currentlyMatching(item);
            };
        }
    }
    return state;
}

GDictionaryPtr MainWindowFontPaneOwner::uiStateDictionary()
{
    const auto controller = Controller();
    GDictionaryPtr state = controller ? controller->uiStateDictionary() : nullptr;
    return state ? state : GDictionary::Make();
}

std::shared_ptr<WorkgroupProxy> MainWindowFontPaneOwner::currentWorkgroupIfSelected()
{
    const auto controller = Controller();
    return controller ? controller->currentWorkgroupIfSelected() : nullptr;
}

std::shared_ptr<WorkgroupProxy> MainWindowFontPaneOwner::currentOrMostRecentWorkgroup()
{
    const auto controller = Controller();
    return controller ? controller->currentOrMostRecentWorkgroup() : nullptr;
}

std::shared_ptr<WorkgroupProxy> MainWindowFontPaneOwner::currentWorkgroup()
{
    const auto controller = Controller();
    const auto pane = controller ? controller->workgroupController() : nullptr;
    return pane ? pane->currentWorkgroup() : nullptr;
}

std::vector<std::shared_ptr<SetProxy>> MainWindowFontPaneOwner::selectedSets()
{
    const auto controller = Controller();
    const auto pane = controller ? controller->workgroupController() : nullptr;
    return pane ? pane->selectedSets().value_or(TMainWindowSetList{}) : TMainWindowSetList{};
}

std::vector<std::shared_ptr<SmartSetProxy>> MainWindowFontPaneOwner::selectedSmartSets()
{
    const auto controller = Controller();
    const auto pane = controller ? controller->smartSetController() : nullptr;
    std::vector<std::shared_ptr<SmartSetProxy>> smartSets;
    if (pane)
        for (const auto& set : pane->selectedSmartSets().value_or(TMainWindowSetList{}))
            if (set && set->kind() == GItem::kItem_SmartSetProxy)
                smartSets.push_back(std::static_pointer_cast<SmartSetProxy>(set));
    return smartSets;
}

std::vector<std::shared_ptr<GItem>> MainWindowFontPaneOwner::librarySelectedItems()
{
    std::vector<std::shared_ptr<GItem>> items;
    if (const auto controller = Controller())
        for (const auto& workgroup : controller->selectedWorkgroups())
            items.push_back(workgroup);
    for (const auto& set : selectedSets())
        items.push_back(set);
    return items;
}

TSInt32 MainWindowFontPaneOwner::currentFindAndSmartSetUIState()
{
    const auto controller = Controller();
    const auto editor = controller ? controller->findAndSmartSetController() : nullptr;
    return editor ? editor->currentFindAndSmartSetUIState() : 0;
}

bool MainWindowFontPaneOwner::isPreviewPaneHidden()
{
    const auto controller = Controller();
    return controller && controller->isPreviewPaneHidden();
}

bool MainWindowFontPaneOwner::currentModeUsesThumbnails()
{
    const auto controller = Controller();
    const auto config = controller ? controller->previewConfigController() : nullptr;
    return config && config->currentModeUsesThumbnails();
}

TFontListItems MainWindowFontPaneOwner::previewPaneSelection(const GDictionary& uiState)
{
    const auto controller = Controller();
    const auto pane = controller ? controller->fontPreviewController() : nullptr;
    return pane ? pane->itemProxiesForSelection(std::make_shared<const GDictionary>(uiState)) : TFontListItems{};
}

std::string MainWindowFontPaneOwner::classificationWithID(TUInt32 classificationID)
{
    return mHooks.classificationWithID && classificationID != 0 ? mHooks.classificationWithID(classificationID) : "";
}

std::string MainWindowFontPaneOwner::foundryWithID(TUInt32 foundryID)
{
    return mHooks.foundryWithID && foundryID != 0 ? mHooks.foundryWithID(foundryID) : "";
}

bool MainWindowFontPaneOwner::isAgentOnline()
{
    const auto bridge = Bridge();
    return !bridge || bridge->isTressoryOnline();
}

bool MainWindowFontPaneOwner::isShowingKinseeker()
{
    const auto controller = Controller();
    const auto kinseeker = controller ? controller->kinseekerController() : nullptr;
    return kinseeker && kinseeker->isShowingKinseeker();
}

void MainWindowFontPaneOwner::getFontListAndDisplay()
{
    if (const auto controller = Controller())
        controller->getFontListAndDisplay();
}

bool MainWindowFontPaneOwner::shouldReloadAfterAttributeChange(bool sorted, const std::string& quickSearchFlagsKey)
{
    const auto controller = Controller();
    return controller && controller->shouldReloadAfterAttributeChange(
                             sorted, quickSearchFlagsKey.empty() ? nullptr : quickSearchFlagsKey.c_str());
}

bool MainWindowFontPaneOwner::shouldReloadAfterAttributeChange()
{
    const auto controller = Controller();
    return controller && controller->shouldReloadAfterAttributeChange();
}

void MainWindowFontPaneOwner::changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                      TSInt32 mode)
{
    mCommands.changeActivationOfFonts(fonts, mode);
}

void MainWindowFontPaneOwner::setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite)
{
    if (const auto bridge = Bridge())
        bridge->handOnFavorite(fonts, favorite);
}

bool MainWindowFontPaneOwner::validateSelectorCanOperateNow(const std::string& action)
{
    return MenuValidation::validateSelectorCanOperateNow(action, validationState());
}

void MainWindowFontPaneOwner::activateSelectedItemsDefaultForFontPane()
{
    activateItemsDefault(PaneSelection());
}

void MainWindowFontPaneOwner::deactivateSelectedItemsForFontPane()
{
    deactivateItems(PaneSelection());
}

void MainWindowFontPaneOwner::activateItemsDefault(const TSelectionItems& items)
{
    mCommands.activateSelectedItemsDefault(items);
}

void MainWindowFontPaneOwner::deactivateItems(const TSelectionItems& items)
{
    mCommands.deactivateSelectedItems(items);
}

bool MainWindowFontPaneOwner::shouldEnableDeleteMenuForFontProxySelection(const TFontListItems& selection,
                                                                          const std::string& action)
{
    return MenuValidation::validateMenuItemWithProxySelection(
               action, TSelectionItems(selection.begin(), selection.end()), validationState())
        .enabled;
}

bool MainWindowFontPaneOwner::isProblemFontsWindowVisible()
{
    const auto controller = Controller();
    // The problem-fonts sheet is up while its report is being answered.
    const auto window = controller ? controller->problemFontsWindowController() : nullptr;
    return window && window->operationInProgress();
}

bool MainWindowFontPaneOwner::shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy& workgroup, bool temporary)
{
    return !mHooks.shouldAllowAddOfFilesToWorkgroup || mHooks.shouldAllowAddOfFilesToWorkgroup(workgroup, temporary);
}

std::optional<bool> MainWindowFontPaneOwner::workgroupCanCollectForOutput(const WorkgroupProxy& workgroup)
{
    const auto bridge = Bridge();
    if (!bridge)
        return false;
    return bridge->workgroupCanCollectForOutput(&workgroup);
}

bool MainWindowFontPaneOwner::isVaultPrefAddInPlace()
{
    const auto bridge = Bridge();
    return bridge && bridge->isVaultPrefAddInPlace();
}

void MainWindowFontPaneOwner::addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID,
                                           std::optional<TUInt32> setID, TSInt32 location)
{
    if (const auto bridge = Bridge())
        bridge->addFontFiles(paths, workgroupID, setID, location, false, false);
}

void MainWindowFontPaneOwner::flushFamilyCache(TUInt32 familyGroupID)
{
    if (const auto bridge = Bridge())
        bridge->flushFamilyCache(familyGroupID);
}

void MainWindowFontPaneOwner::fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    if (const auto bridge = Bridge())
        bridge->fillInFontInformationForProxies(fonts);
}

std::vector<std::shared_ptr<FontProxy>> MainWindowFontPaneOwner::fontsInFamilies(
    const std::vector<std::shared_ptr<FamilyProxy>>& families, const GDictionary& uiState)
{
    CoreAgentController::TError error;
    const auto bridge = Bridge();
    // A failed look-up leaves those fonts out.
    return bridge ? bridge->getListOfFontsInFamilies(families, uiState, &error)
                  : std::vector<std::shared_ptr<FontProxy>>{};
}

void MainWindowFontPaneOwner::openFindMissingFontDialogForFontID(TUInt32 fontID)
{
    if (mHooks.openFindMissingFontDialogForFontID)
        mHooks.openFindMissingFontDialogForFontID(fontID);
}

void MainWindowFontPaneOwner::kinseekerFollowSelection()
{
    if (const auto controller = Controller())
        MainWindowKinseekerCommand::kinseeker(*controller, MainWindowKinseekerCommand::kSender_FontPane);
}

void MainWindowFontPaneOwner::handleEsc()
{
    const auto controller = Controller();
    if (!controller)
        return;
    if (mHooks.exitFindMode)
        mHooks.exitFindMode();
    if (const auto kinseeker = controller->kinseekerController())
        kinseeker->exitKinseeker();
}

void MainWindowFontPaneOwner::beep()
{
    if (mHooks.beep)
        mHooks.beep();
}

std::vector<std::shared_ptr<FontAndFamilyBaseProxy>> MainWindowFontPaneOwner::fontPaneItemsAtTopLevel()
{
    return mPane != nullptr ? mPane->itemsAtTopLevel() : TFontListItems{};
}

void* MainWindowFontPaneOwner::window()
{
    const auto controller = Controller();
    return controller ? controller->GetWindow() : nullptr;
}
