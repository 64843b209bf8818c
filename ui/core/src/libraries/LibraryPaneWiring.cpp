/*
 * Connects a library pane to the main window, in both directions. The host part passes the pane's
 * requests on to the window and its controllers; it holds the window weakly and locks it for each
 * call, so a request made after the window has gone does nothing or returns null. The adapter part
 * lets the window ask the pane for its selected sets and tell it of activation changes.
 */
#include "LibraryPaneWiring.h"

#include "ActivationCommands.h"
#include "FontManagerAlgorithms.h"
#include "OrchidraErrors.h"
#include "ProblemFontsWindowController.h"
#include "QueryController.h"

MainWindowLibraryPaneHost::MainWindowLibraryPaneHost(const std::weak_ptr<MainWindowController>& window)
    : mWindow(window), mPermissions(std::make_shared<PermissionsController>(this))
{
}

std::shared_ptr<ILibraryPaneBridge> MainWindowLibraryPaneHost::paneBridge()
{
    // Made on first use and then kept. While the window or its agent controller is not there yet,
    // null is returned and the next call tries again.
    if (!mBridge)
        if (auto window = mWindow.lock())
            if (auto bridge = window->coreAgentController())
                mBridge = std::make_shared<CoreAgentLibraryPaneBridge>(bridge);
    return mBridge;
}

void* MainWindowLibraryPaneHost::window()
{
    auto window = mWindow.lock();
    return window ? window->GetWindow() : nullptr;
}

const ILibraryOutlineView* MainWindowLibraryPaneHost::mostRecentWorkgroupFirstResponder()
{
    auto window = mWindow.lock();
    // static_cast makes no check at run time, so the pointer kept by the window must be one that
    // was handed in as an ILibraryOutlineView, as the setter below does.
    return window ? static_cast<const ILibraryOutlineView*>(window->mostRecentWorkgroupFirstResponder()) : nullptr;
}

void MainWindowLibraryPaneHost::setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView* view)
{
    if (auto window = mWindow.lock())
        window->setMostRecentWorkgroupFirstResponder(view);
}

void MainWindowLibraryPaneHost::saveApplicationState()
{
    if (auto window = mWindow.lock())
        window->saveApplicationState();
}

GDictionaryPtr MainWindowLibraryPaneHost::fontPaneSelectionDictionary()
{
    // The font pane keeps its own record across the reload.
    if (auto window = mWindow.lock())
        if (auto fontPane = window->fontPaneController())
            fontPane->saveSelectionInformation();
    // Null is the normal result: the call is made for its saving effect, and
    // restoreFontPaneSelection accordingly ignores its argument.
    return nullptr;
}

void MainWindowLibraryPaneHost::restoreFontPaneSelection(const GDictionaryPtr&)
{
    if (auto window = mWindow.lock())
        if (auto fontPane = window->fontPaneController())
            fontPane->restoreSelectionInformation();
}

void MainWindowLibraryPaneHost::clearFontSelectionInformation()
{
    if (auto window = mWindow.lock())
        window->clearFontSelectionInformation();
}

void MainWindowLibraryPaneHost::updatePreviewPaneHeaderText()
{
    if (auto window = mWindow.lock())
        window->updatePreviewPaneHeaderText();
}

void MainWindowLibraryPaneHost::reloadWorkgroupsAndSets()
{
    if (auto window = mWindow.lock())
        window->reloadWorkgroupsAndSets();
}

void MainWindowLibraryPaneHost::getFontListAndDisplay()
{
    if (auto window = mWindow.lock())
        window->getFontListAndDisplay();
}

void MainWindowLibraryPaneHost::addRequestToQueue(const QueryController::SRequest& request)
{
    if (auto window = mWindow.lock())
        if (auto queries = window->queryController())
            queries->addRequestToQueue(request);
}

void MainWindowLibraryPaneHost::activateSelectedItemsDefaultForContainer(WorkgroupAndSetBaseController& pane)
{
    std::vector<std::shared_ptr<SetProxy>> sets = pane.selectedSets();
    // Passing false asks for the default mode without reversal. Deactivation below takes the same
    // path with mode 0.
    changeActivationOfSelectedSets(sets, FontManagerAlgorithms::defaultActivationModeWithReversal(false));
}

void MainWindowLibraryPaneHost::deactivateSelectedItemsForContainer(WorkgroupAndSetBaseController& pane)
{
    changeActivationOfSelectedSets(pane.selectedSets(), 0);
}

// Activation and deactivation both end here. Without a window, an agent controller or any sets,
// nothing is sent.
void MainWindowLibraryPaneHost::changeActivationOfSelectedSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                                               TSInt32 mode)
{
    auto window = mWindow.lock();
    auto bridge = window ? window->coreAgentController() : nullptr;
    if (!bridge || sets.empty())
        return;
    std::vector<std::shared_ptr<SetProxy>> statics;
    std::vector<std::shared_ptr<SmartSetProxy>> smarts;
    // The bridge takes smart sets in a list of their own, and all other kinds go together. Two
    // static sets, one app set and one smart set give three entries in statics and one in smarts.
    // The kind test is what permits the static cast.
    for (const auto& set : sets)
        if (set->kind() == GItem::kItem_SmartSetProxy)
            smarts.push_back(std::static_pointer_cast<SmartSetProxy>(set));
        else
            statics.push_back(set);
    // Handed on: a stopped or busy agent holds no window.
    bridge->handOnActivationOfSets(statics, smarts, mode, false, false);
}

void MainWindowLibraryPaneHost::runProblemFontsSheet(const GDictionaryPtr& report)
{
    if (auto window = mWindow.lock())
        if (auto problemFonts = window->problemFontsWindowController())
            problemFonts->runProblemFontsSheetWithContextInfo(report);
}

void MainWindowLibraryPaneHost::overrideSystemOverrideConflict(bool* overrideSystem, bool* overrideConflict)
{
    ActivationCommands::overrideSystem(overrideSystem, overrideConflict);
}

void MainWindowLibraryPaneHost::createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>& library,
                                                         std::function<void(const std::shared_ptr<SetProxy>&)> callback)
{
    if (auto window = mWindow.lock())
        window->createSetForProblemFonts(library, std::move(callback));
}

// Static sets come first, then app sets; selected smart sets are not part of the answer. The
// optional always holds a list, so an empty selection gives an empty list rather than no value.
std::optional<TMainWindowSetList> LibraryPaneAdapter::selectedSets()
{
    TMainWindowSetList sets = mPane.selectedStaticSets();
    const TMainWindowSetList apps = mPane.selectedAppSets();
    sets.insert(sets.end(), apps.begin(), apps.end());
    return sets;
}

void LibraryPaneAdapter::processSetActivationChanges(const GDictionaryPtr& userInfo)
{
    // Entries whose value is not a number are left out, and the others are narrowed to 32 bits.
    // Without userInfo the pane still gets the call, with an empty map.
    std::map<std::string, TSInt32> changes;
    if (userInfo)
        for (const std::string& key : userInfo->GetKeys())
            if (const GDictValue* value = userInfo->Get(key); value && value->IsNumber())
                changes[key] = static_cast<TSInt32>(value->GetInt64());
    mPane.processSetActivationChanges(changes);
}
