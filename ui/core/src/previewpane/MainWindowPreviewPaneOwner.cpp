#include "MainWindowPreviewPaneOwner.h"

#include "CoreAgentController.h"
#include "MainWindowController.h"
#include "PreviewActivationManager.h"

MainWindowPreviewPaneOwner::MainWindowPreviewPaneOwner(std::weak_ptr<MainWindowController> controller,
                                                       MainWindowFontPaneOwner& fontPaneOwner, SHooks hooks)
    : mController(std::move(controller)), mFontPaneOwner(fontPaneOwner), mHooks(std::move(hooks))
{
}

const void* MainWindowPreviewPaneOwner::notificationSender()
{
    return mController.lock().get();
}

const void* MainWindowPreviewPaneOwner::agentNotificationSender()
{
    const auto controller = mController.lock();
    return controller ? controller->coreAgentController().get() : nullptr;
}

std::shared_ptr<PreviewActivationManager> MainWindowPreviewPaneOwner::previewActivationManager()
{
    const auto controller = mController.lock();
    return controller ? controller->previewActivationManager() : nullptr;
}

std::shared_ptr<WorkgroupProxy> MainWindowPreviewPaneOwner::currentOrMostRecentWorkgroup()
{
    return mFontPaneOwner.currentOrMostRecentWorkgroup();
}

bool MainWindowPreviewPaneOwner::shouldPreviewPaneRespondToChangeNotification()
{
    const auto controller = mController.lock();
    return controller && controller->shouldPreviewPaneRespondToChangeNotification();
}

bool MainWindowPreviewPaneOwner::isAnimatingOrDraggingViews()
{
    const auto controller = mController.lock();
    return controller && controller->isAnimatingOrDraggingViews();
}

void MainWindowPreviewPaneOwner::updateKinseekerView(const std::shared_ptr<FontProxy>& font, bool justRedraw)
{
    if (mHooks.updateKinseekerView)
        mHooks.updateKinseekerView(font, justRedraw);
}

void MainWindowPreviewPaneOwner::changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                         TSInt32 mode)
{
    mFontPaneOwner.changeActivationOfFonts(fonts, mode);
}

void MainWindowPreviewPaneOwner::setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite)
{
    mFontPaneOwner.setFontsFavorite(fonts, favorite);
}

MenuValidation::SValidationState MainWindowPreviewPaneOwner::validationState(const TMainWindowItemList& selection)
{
    MenuValidation::SValidationState state = mFontPaneOwner.validationState();
    state.context = MenuValidation::kContext_PreviewPane;
    state.selection = TSelectionItems(selection.begin(), selection.end());
    state.previewPaneSelection = state.selection;
    state.previewListIsFirstResponder = true;
    if (mPane)
        mPane->fillFloatingPreviewState(state);
    return state;
}

bool MainWindowPreviewPaneOwner::shouldEnableDeleteMenuForFontProxySelection(const TMainWindowItemList& selection,
                                                                             const std::string& action)
{
    return MenuValidation::validateMenuItemWithProxySelection(
               action, TSelectionItems(selection.begin(), selection.end()), validationState(selection))
        .enabled;
}

bool MainWindowPreviewPaneOwner::validateMenuItemWithProxySelection(const std::string& action,
                                                                    const TMainWindowItemList& selection)
{
    return MenuValidation::validateMenuItemWithProxySelection(
               action, TSelectionItems(selection.begin(), selection.end()), validationState(selection))
        .enabled;
}

std::shared_ptr<WorkgroupProxy> MainWindowPreviewPaneOwner::currentWorkgroupIfSelected()
{
    return mFontPaneOwner.currentWorkgroupIfSelected();
}

std::shared_ptr<WorkgroupProxy> MainWindowPreviewPaneOwner::currentWorkgroup()
{
    return mFontPaneOwner.currentWorkgroup();
}

std::vector<std::shared_ptr<SetProxy>> MainWindowPreviewPaneOwner::selectedSets()
{
    return mFontPaneOwner.selectedSets();
}

std::vector<std::shared_ptr<GItem>> MainWindowPreviewPaneOwner::librarySelectedItems()
{
    return mFontPaneOwner.librarySelectedItems();
}

bool MainWindowPreviewPaneOwner::isProblemFontsWindowVisible()
{
    return mFontPaneOwner.isProblemFontsWindowVisible();
}

bool MainWindowPreviewPaneOwner::shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy& workgroup, bool temporary)
{
    return mFontPaneOwner.shouldAllowAddOfFilesToWorkgroup(workgroup, temporary);
}

std::optional<bool> MainWindowPreviewPaneOwner::workgroupCanCollectForOutput(const WorkgroupProxy& workgroup)
{
    return mFontPaneOwner.workgroupCanCollectForOutput(workgroup);
}

bool MainWindowPreviewPaneOwner::isVaultPrefAddInPlace()
{
    return mFontPaneOwner.isVaultPrefAddInPlace();
}

void MainWindowPreviewPaneOwner::addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID,
                                              std::optional<TUInt32> setID, TSInt32 location)
{
    mFontPaneOwner.addFontFiles(paths, workgroupID, setID, location);
}

bool MainWindowPreviewPaneOwner::userWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID)
{
    const auto controller = mController.lock();
    const auto bridge = controller ? controller->coreAgentController() : nullptr;
    CoreAgentController::TError error;
    return bridge && bridge->getUserWorkgroupPermissionForKey(key, workgroupID, &error);
}

void MainWindowPreviewPaneOwner::presentPermissionsAlert(const std::string& key)
{
    if (mHooks.presentPermissionsAlert)
        mHooks.presentPermissionsAlert(key);
}

void MainWindowPreviewPaneOwner::beep()
{
    mFontPaneOwner.beep();
}

void MainWindowPreviewPaneOwner::fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    mFontPaneOwner.fillInFontInformationForProxies(fonts);
}

void MainWindowPreviewPaneOwner::openFindMissingFontDialogForFontID(TUInt32 fontID)
{
    mFontPaneOwner.openFindMissingFontDialogForFontID(fontID);
}
