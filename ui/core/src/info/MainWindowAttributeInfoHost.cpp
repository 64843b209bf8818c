/*
 * Answers the attribute pane's questions and carries out its commands by passing them to the main
 * window and the core agent controller. Both are held weakly and locked anew in each call, so a
 * pane that outlives them gets a neutral answer: false, null, no value or an empty list. Reads,
 * assigning, removing, adding and renaming call the agent controller directly and return its
 * result. Revert and delete are instead queued through handOnCommand, so their true does not mean
 * that the agent has done the work.
 */
#include "MainWindowAttributeInfoHost.h"

#include "FontPaneController.h"
#include "GLocalizedStrings.h"
#include "PermissionsController.h"

namespace
{
// The deletion's name in the alert of a command the agent left unanswered,
// by kind: deletions of two kinds waiting at once are told apart.
struct SDeletionName
{
    // Compared with the kind of the first attribute in the list to be deleted.
    GItem::EItemKind kind;
    // Both names are keys for GLocalizedStrings, not the text shown.
    const char* one;
    const char* several;
};

// A kind without a row here falls back to the general DeleteAttribute keys in DeletionName.
const SDeletionName kDeletionNames[] = {
    {GItem::kItem_ClassificationProxy, "DeleteClassification", "DeleteClassifications"},
    {GItem::kItem_FoundryProxy, "DeleteFoundry", "DeleteFoundries"},
    {GItem::kItem_KeywordProxy, "DeleteKeyword", "DeleteKeywords"},
    {GItem::kItem_StyleProxy, "DeleteStyle", "DeleteStyles"}};

// The first attribute decides the kind for the whole list, and the size decides between singular
// and plural. Two keywords give size 2, so one is false, the keyword row matches and the key is
// DeleteKeywords. An empty list, or one whose first entry is null, matches no row; the empty one
// ends at DeleteAttribute.
std::string DeletionName(const TAttributeList& attributes)
{
    const bool one = attributes.size() < 2;
    const GItem::EItemKind kind =
        attributes.empty() || !attributes.front() ? GItem::kItem_AttributeProxy : attributes.front()->kind();
    for (const SDeletionName& name : kDeletionNames)
        if (name.kind == kind)
            return GLocalizedStrings::Get(one ? name.one : name.several);
    return GLocalizedStrings::Get(one ? "DeleteAttribute" : "DeleteAttributes");
}

// Turns a list of one concrete proxy type into the common attribute list. The pointers are
// converted and the proxies stay shared, not cloned. A missing list stays missing, so callers can
// still tell a failed read from an empty result.
template <typename TProxy>
std::optional<TAttributeList> Upcast(const std::optional<std::vector<std::shared_ptr<TProxy>>>& list)
{
    if (!list)
        return std::nullopt;
    return TAttributeList(list->begin(), list->end());
}
}  // namespace

MainWindowAttributeInfoHost::MainWindowAttributeInfoHost(const std::shared_ptr<MainWindowController>& window,
                                                         const std::shared_ptr<CoreAgentController>& bridge)
    : mWindow(window), mBridge(bridge)
{
}

// No value comes back for an unknown type or once the controller is gone, and in both cases error
// is left untouched. A caller must therefore not count on error being filled in whenever the list
// is missing.
std::optional<TAttributeList> MainWindowAttributeInfoHost::getAttributes(TSInt32 type, TError* error)
{
    auto bridge = mBridge.lock();
    if (!bridge)
        return std::nullopt;
    switch (type)
    {
        case kAttributeType_Classification:
            return Upcast(bridge->getClassifications(error));
        case kAttributeType_Foundry:
            return Upcast(bridge->getFoundries(error));
        case kAttributeType_Keyword:
            return Upcast(bridge->getKeywords(error));
        case kAttributeType_Style:
            return Upcast(bridge->getStyles(error));
        default:
            return std::nullopt;
    }
}

std::shared_ptr<FontProxy> MainWindowAttributeInfoHost::getFontProxyIfCachedFromFontID(TUInt32 fontID)
{
    auto bridge = mBridge.lock();
    return bridge ? bridge->getFontProxyIfCachedFromFontID(fontID) : nullptr;
}

void MainWindowAttributeInfoHost::startFillingInOfFontProxies()
{
    if (auto bridge = mBridge.lock())
        bridge->startFillingInOfFontProxies();
}

bool MainWindowAttributeInfoHost::fillingFontProxies()
{
    auto bridge = mBridge.lock();
    return bridge && bridge->fillingFontProxies();
}

bool MainWindowAttributeInfoHost::isReplicationFinished(const GDictionaryPtr& userInfo)
{
    auto bridge = mBridge.lock();
    return bridge && bridge->isReplicationFinished(userInfo);
}

// Runs within the call, unlike revert and delete. False can also mean that the controller is gone,
// and then error has not been written.
bool MainWindowAttributeInfoHost::assignAttribute(const std::shared_ptr<AttributeProxy>& attribute,
                                                  const TFontProxyList& fonts, TUInt32 workgroupID, TError* error)
{
    auto bridge = mBridge.lock();
    return bridge && bridge->assignAttribute(attribute, fonts, workgroupID, error);
}

bool MainWindowAttributeInfoHost::removeAttribute(const std::shared_ptr<AttributeProxy>& attribute,
                                                  const TFontProxyList& fonts, TUInt32 workgroupID, TError* error)
{
    auto bridge = mBridge.lock();
    return bridge && bridge->removeAttribute(attribute, fonts, workgroupID, error);
}

// The pane's Revert, asked on the main thread, is handed on (handOnCommand):
// a stopped agent holds no window and a refusal is shown when it comes.
bool MainWindowAttributeInfoHost::revertToScanned(TSInt32 type, const TFontProxyList& fonts, TUInt32 workgroupID,
                                                  TError*)
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge.lock();
    // This is the one case that answers false; a refusal by the agent comes too late for the
    // return value.
    if (!bridge)
        return false;
    CoreAgentController* controller = bridge.get();
    CoreAgentController::FCommand revert;
    switch (type)
    {
        case kAttributeType_Classification:
            // The fonts and the workgroup are captured by value because the command may run after
            // this call has returned and the caller's list has gone.
            revert = [controller, fonts, workgroupID](CoreAgentController::TError* failure)
            { return controller->revertToScannedClassification(fonts, workgroupID, failure); };
            break;
        case kAttributeType_Foundry:
            revert = [controller, fonts, workgroupID](CoreAgentController::TError* failure)
            { return controller->revertToScannedFoundry(fonts, workgroupID, failure); };
            break;
        case kAttributeType_Style:
            revert = [controller, fonts, workgroupID](CoreAgentController::TError* failure)
            { return controller->revertToScannedStyle(fonts, workgroupID, failure); };
            break;
        // Keywords and unknown types land here: nothing is handed on, yet the answer is true.
        default:
            return true;
    }
    controller->handOnCommand(std::move(revert), true, GLocalizedStrings::Get("RevertAttributes"));
    return true;
}

bool MainWindowAttributeInfoHost::addAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error)
{
    auto bridge = mBridge.lock();
    return bridge && bridge->addAttribute(attribute, error);
}

bool MainWindowAttributeInfoHost::renameAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error)
{
    auto bridge = mBridge.lock();
    return bridge && bridge->renameAttribute(attribute, error);
}

// Handed on too: the pane drops the rows at once and the agent's notice of
// the change reads the list again.
bool MainWindowAttributeInfoHost::deleteAttribute(const TAttributeList& attributes, TError*)
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge.lock();
    if (!bridge)
        return false;
    // The lambda captures the plain pointer, so the queued command does not itself keep the
    // controller alive.
    CoreAgentController* controller = bridge.get();
    controller->handOnCommand([controller, attributes](CoreAgentController::TError* failure)
                              { return controller->deleteAttribute(attributes, failure); },
                              true, DeletionName(attributes));
    return true;
}

std::shared_ptr<WorkgroupProxy> MainWindowAttributeInfoHost::currentWorkgroupIfSelected()
{
    auto window = mWindow.lock();
    return window ? window->currentWorkgroupIfSelected() : nullptr;
}

// Finds the pane by comparing the token of the list that last had the focus with the token of each
// candidate pane. A pane that does not exist is skipped, and a token that belongs to none of the
// four gives kFontResponder_None.
IAttributeInfoHost::EFontResponder MainWindowAttributeInfoHost::mostRecentFontResponder()
{
    auto window = mWindow.lock();
    if (!window)
        return kFontResponder_None;
    const TListViewToken token = window->mostRecentFontFirstResponder();
    // Has to come before the comparisons: a pane whose own token is still null would otherwise
    // match a missing focus.
    if (token == nullptr)
        return kFontResponder_None;
    if (auto pane = window->fontPaneController(); pane && pane->tableViewToken() == token)
        return kFontResponder_FontPane;
    if (auto pane = window->fontPreviewController(); pane && pane->tableViewToken() == token)
        return kFontResponder_PreviewPane;
    if (auto pane = window->workgroupController(); pane && pane->tableViewToken() == token)
        return kFontResponder_LibraryPane;
    if (auto pane = window->smartSetController(); pane && pane->tableViewToken() == token)
        return kFontResponder_SmartSetPane;
    return kFontResponder_None;
}

// Only the preview pane is singled out; every other responder, the library and smart set panes
// included, reads the font pane's selection. The state is one snapshot taken before the pane is
// chosen.
TMainWindowItemList MainWindowAttributeInfoHost::itemProxiesForSelection(EFontResponder responder)
{
    auto window = mWindow.lock();
    if (!window)
        return {};
    const std::shared_ptr<const GDictionary> state = window->uiStateSnapshot();
    if (responder == kFontResponder_PreviewPane)
    {
        auto pane = window->fontPreviewController();
        return pane ? pane->itemProxiesForSelection(state) : TMainWindowItemList{};
    }
    // The selection call used here belongs to the concrete FontPaneController, hence the cast. It
    // takes the state by reference, so a null snapshot must be caught first, while the preview
    // pane is handed the pointer itself.
    auto pane = std::dynamic_pointer_cast<FontPaneController>(window->fontPaneController());
    return pane && state ? pane->itemProxiesForSelection(*state) : TMainWindowItemList{};
}

TMainWindowItemList MainWindowAttributeInfoHost::fontPaneItemsAtTopLevel()
{
    auto window = mWindow.lock();
    auto pane = window ? std::dynamic_pointer_cast<FontPaneController>(window->fontPaneController()) : nullptr;
    return pane ? pane->itemsAtTopLevel() : TMainWindowItemList{};
}

std::shared_ptr<const GDictionary> MainWindowAttributeInfoHost::uiState()
{
    auto window = mWindow.lock();
    return window ? window->uiStateSnapshot() : nullptr;
}

// Asking has a side effect: when the answer is false, the offline alert for messageKey has already
// been put up over the main window. A controller that is gone counts as offline.
bool MainWindowAttributeInfoHost::userIsOnlineShowingErrors(const std::string& messageKey)
{
    auto bridge = mBridge.lock();
    if (bridge && bridge->isTressoryOnline())
        return true;
    PermissionsController::showOfflineAlertForKey(messageKey, window());
    return false;
}

// Null once the window controller is gone; the offline alert above is then given a null window.
void* MainWindowAttributeInfoHost::window()
{
    auto window = mWindow.lock();
    return window ? window->GetWindow() : nullptr;
}
