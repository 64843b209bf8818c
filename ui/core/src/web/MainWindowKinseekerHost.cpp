/*
 * Passes a panel's requests on to the main window's controller, the preview pane, the preview
 * configuration and two optional hooks. The window controller is held weakly and locked anew in
 * each call that needs it, which also keeps it alive for that call. When it is gone, questions get
 * a neutral answer (false, 0, null or nullopt) and commands do nothing. mPane and mConfig are
 * plain pointers tested for null, so they must be reset before the objects they point to go away.
 */
#include "MainWindowKinseekerHost.h"

#include "CoreAgentController.h"
#include "FontPreviewController.h"
#include "MainWindowController.h"
#include "PreviewConfigController.h"

MainWindowKinseekerHost::MainWindowKinseekerHost(std::weak_ptr<MainWindowController> controller, SHooks hooks)
    : mController(std::move(controller)), mHooks(std::move(hooks))
{
}

void MainWindowKinseekerHost::cancelFindMode()
{
    if (mHooks.cancelFindMode)
        mHooks.cancelFindMode();
}

bool MainWindowKinseekerHost::isPreviewPaneHidden()
{
    const auto controller = mController.lock();
    return controller && controller->isPreviewPaneHidden();
}

// Asks the controller for the present state each time and keeps no copy, so changes made elsewhere
// cannot put the toggle out of step.
void MainWindowKinseekerHost::showHidePreviews()
{
    const auto controller = mController.lock();
    if (!controller)
        return;
    if (controller->isPreviewPaneHidden())
        controller->showPreviews();
    else
        controller->hidePreviews();
}

std::shared_ptr<WorkgroupProxy> MainWindowKinseekerHost::currentOrMostRecentWorkgroup()
{
    const auto controller = mController.lock();
    return controller ? controller->currentOrMostRecentWorkgroup() : nullptr;
}

bool MainWindowKinseekerHost::isAnimatingOrDraggingViews()
{
    const auto controller = mController.lock();
    return controller && controller->isAnimatingOrDraggingViews();
}

bool MainWindowKinseekerHost::showingPreviewConfigPanel()
{
    const auto controller = mController.lock();
    return controller && controller->showingPreviewConfigPanel();
}

void MainWindowKinseekerHost::respondToShowHidePreviewConfigButton(const void* sender)
{
    if (const auto controller = mController.lock())
        controller->respondToShowHidePreviewConfigButton(sender);
}

void MainWindowKinseekerHost::hidePreviewHeader()
{
    if (const auto controller = mController.lock())
        controller->hidePreviewHeader();
}

void MainWindowKinseekerHost::showPreviewHeader()
{
    if (const auto controller = mController.lock())
        controller->showPreviewHeader();
}

// The controller's answer is negated but the test for the controller is not: a window that is gone
// counts as showing no list, and the layout then reserves no height for one.
bool MainWindowKinseekerHost::isFontListShowing()
{
    const auto controller = mController.lock();
    return controller && !controller->isFontListHidden();
}

float MainWindowKinseekerHost::fontListMinHeight()
{
    const auto controller = mController.lock();
    return controller ? static_cast<float>(controller->fontPaneMinHeight()) : 0.0f;
}

// An unset hook counts as the button being up, so a caller that polls for the release does not
// wait forever.
bool MainWindowKinseekerHost::isMouseButtonDown()
{
    return mHooks.isMouseButtonDown && mHooks.isMouseButtonDown();
}

// The address identifies the sender of a notification and carries no ownership: it does not keep
// the agent controller alive.
const void* MainWindowKinseekerHost::agentNotificationSender()
{
    const auto controller = mController.lock();
    return controller ? controller->coreAgentController().get() : nullptr;
}

void MainWindowKinseekerHost::incrementNumKinseekerUses()
{
    const auto controller = mController.lock();
    // A missing window and a missing agent controller fold into one null here, so a single test
    // covers both.
    if (const auto bridge = controller ? controller->coreAgentController() : nullptr)
        bridge->handOnCount(&CoreAgentController::incrementNumKinseekerUses);
}

std::optional<IKinseekerHost::TFonts> MainWindowKinseekerHost::findKinseekerResultsForFont(
    const std::shared_ptr<FontProxy>& font, const std::shared_ptr<WorkgroupProxy>& workgroup, double minimumRelevance,
    bool shouldMatchStyle, bool shouldMatchClassification, const std::optional<std::string>& codepoints)
{
    const auto controller = mController.lock();
    const auto bridge = controller ? controller->coreAgentController() : nullptr;
    // nullopt says that no search could be made, which a caller can tell apart from a search that
    // found an empty list.
    if (!bridge)
        return std::nullopt;
    return bridge->findKinseekerResultsForFont(font, workgroup, minimumRelevance, shouldMatchStyle,
                                               shouldMatchClassification, codepoints);
}

// nullopt means there is no configuration to ask; an empty preview text still comes back as a
// string.
std::optional<std::string> MainWindowKinseekerHost::currentPreviewString()
{
    return mConfig != nullptr ? std::optional<std::string>(mConfig->currentPreviewString()) : std::nullopt;
}

void MainWindowKinseekerHost::setNewPreviewListFontProxies(const TFonts& fonts, bool scrollToTop)
{
    if (mPane == nullptr)
        return;
    // The pane takes a list of its own item type, so the fonts are copied into one, in the same
    // order.
    const TMainWindowItemList items(fonts.begin(), fonts.end());
    mPane->setNewPreviewListFontProxies(items, scrollToTop);
}

std::vector<TUInt32> MainWindowKinseekerHost::displayedFontIDs()
{
    std::vector<TUInt32> ids;
    const auto displayed = mPane != nullptr ? mPane->previewsDataSourceCache().displayedFontsList() : nullptr;
    if (!displayed)
        return ids;
    ids.reserve(displayed->size());
    // The list may hold null entries and items of other kinds. The test of the kind is what makes
    // the cast to FontProxy valid. The ids keep the list's order but can be fewer than its
    // entries: five entries with one null and one of another kind give three ids.
    for (const auto& item : *displayed)
        if (item && item->kind() == GItem::kItem_FontProxy)
            ids.push_back(static_cast<const FontProxy&>(*item).coreAgentID());
    return ids;
}

void MainWindowKinseekerHost::redisplayPreviewList()
{
    if (mPane == nullptr)
        return;
    if (INListViewHost* view = mPane->previewsTable().host())
        view->setNeedsDisplay();
}

// The pointer refers to a part of the pane, so it must not be kept longer than the pane lives.
IPreviewDelegate* MainWindowKinseekerHost::previewDelegate()
{
    return mPane != nullptr ? &mPane->previewsDataSourceCache() : nullptr;
}
