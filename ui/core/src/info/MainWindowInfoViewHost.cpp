/*
 * Gives the info view what it needs from the main window: which list had the focus last, what is
 * selected there, attribute names and workgroup membership. The window and the attribute
 * controller are held weakly and locked in each call that needs them, so a closed window yields
 * empty answers. The agent controller is reached through the window, not held here. The tabs and
 * the edit callback are optional and are tested before use.
 */
#include "MainWindowInfoViewHost.h"

#include "FindAndSmartSetController.h"
#include "LibraryProxies.h"
#include "MainWindowController.h"

MainWindowInfoViewHost::MainWindowInfoViewHost(std::weak_ptr<MainWindowController> window,
                                               std::weak_ptr<AttributeInfoController> attributes)
    : mWindow(std::move(window)), mAttributes(std::move(attributes))
{
}

bool MainWindowInfoViewHost::infoShowing()
{
    return mTabs != nullptr && mTabs->infoShowing();
}

void MainWindowInfoViewHost::showAttributes()
{
    if (mTabs != nullptr)
        mTabs->showAttributes();
}

// False when no font list has had the focus yet; without that test a pane with a null token would
// count as focused.
bool MainWindowInfoViewHost::firstResponderIsFontPaneOrPreviewPane()
{
    const auto window = mWindow.lock();
    if (!window)
        return false;
    const TListViewToken focused = window->mostRecentFontFirstResponder();
    if (focused == nullptr)
        return false;
    const auto fonts = window->fontPaneController();
    const auto previews = window->fontPreviewController();
    return (fonts && fonts->tableViewToken() == focused) || (previews && previews->tableViewToken() == focused);
}

// Matches the last focused workgroup list by token, the library list first. If the focus matches
// neither list, the library list is still named as long as it exists; None remains for a window
// without one.
IInfoViewHost::EWorkgroupResponder MainWindowInfoViewHost::mostRecentWorkgroupResponder()
{
    const auto window = mWindow.lock();
    if (!window)
        return kWorkgroupResponder_None;
    const TListViewToken focused = window->mostRecentWorkgroupFirstResponder();
    const auto libraries = window->workgroupController();
    const auto smartSets = window->smartSetController();
    if (libraries && focused == libraries->tableViewToken())
        return kWorkgroupResponder_LibraryList;
    if (smartSets && focused == smartSets->tableViewToken())
        return kWorkgroupResponder_SmartSetList;
    // Before any list had the focus the library list stands for the window.
    return libraries ? kWorkgroupResponder_LibraryList : kWorkgroupResponder_None;
}

// Sets take precedence: with one set and two workgroups selected, only the set is returned. The
// workgroups are read only when the set list is missing or empty.
IInfoViewHost::TItems MainWindowInfoViewHost::libraryListSelectedItems()
{
    TItems items;
    const auto window = mWindow.lock();
    const auto libraries = window ? window->workgroupController() : nullptr;
    if (!libraries)
        return items;
    // Selected sets stand for their library.
    if (const std::optional<TMainWindowSetList> sets = libraries->selectedSets(); sets && !sets->empty())
    {
        for (const auto& set : *sets)
            items.push_back(set);
        return items;
    }
    for (const auto& workgroup : libraries->selectedWorkgroups())
        items.push_back(workgroup);
    return items;
}

// A missing controller, a missing selection and an empty selection all give an empty list.
IInfoViewHost::TItems MainWindowInfoViewHost::smartSetListSelectedItems()
{
    TItems items;
    const auto window = mWindow.lock();
    const auto smartSets = window ? window->smartSetController() : nullptr;
    if (smartSets)
        if (const std::optional<TMainWindowSetList> selected = smartSets->selectedSmartSets())
            for (const auto& set : *selected)
                items.push_back(set);
    return items;
}

bool MainWindowInfoViewHost::libraryListHasCurrentWorkgroup()
{
    const auto window = mWindow.lock();
    const auto libraries = window ? window->workgroupController() : nullptr;
    return libraries && libraries->currentWorkgroup() != nullptr;
}

IInfoViewHost::TItems MainWindowInfoViewHost::fontPaneSelectedItems()
{
    TItems items;
    const auto window = mWindow.lock();
    if (!window)
        return items;
    // One snapshot of the state serves whichever pane is asked below.
    const std::shared_ptr<const GDictionary> state = window->uiStateSnapshot();
    // The list that had the focus last answers: the preview pane's own
    // selection, else the font list's. A list that selects nothing names
    // no face, not every face it lists.
    const auto previews = window->fontPreviewController();
    TMainWindowItemList selected;
    // The font list is the fallback for any other focus, so it also answers when the preview pane
    // exists but was not the last one used.
    if (previews && previews->tableViewToken() == window->mostRecentFontFirstResponder())
        selected = previews->itemProxiesForSelection(state);
    else if (const auto fonts = window->fontPaneController())
        selected = fonts->itemProxiesForSelection(state);
    for (const auto& item : selected)
        items.push_back(item);
    return items;
}

// The id is looked up only among attributes of the given type, so type and id must belong
// together. An unknown type or a controller that is gone gives no value.
std::optional<std::string> MainWindowInfoViewHost::attributeName(TSInt32 type, TUInt32 id)
{
    const auto attributes = mAttributes.lock();
    if (!attributes)
        return std::nullopt;
    switch (type)
    {
        case kAttributeType_Classification:
            return attributes->classificationWithID(id);
        case kAttributeType_Foundry:
            return attributes->foundryWithID(id);
        case kAttributeType_Keyword:
            return attributes->keywordWithID(id);
        case kAttributeType_Style:
            return attributes->styleWithID(id);
        default:
            return std::nullopt;
    }
}

// An unknown type leaves the current choice in the attribute pane as it is.
void MainWindowInfoViewHost::selectAttributeType(TSInt32 type)
{
    const auto attributes = mAttributes.lock();
    if (!attributes)
        return;
    switch (type)
    {
        case kAttributeType_Classification:
            attributes->selectClassifications();
            break;
        case kAttributeType_Foundry:
            attributes->selectFoundries();
            break;
        case kAttributeType_Keyword:
            attributes->selectKeywords();
            break;
        case kAttributeType_Style:
            attributes->selectStyles();
            break;
        default:
            break;
    }
}

// The error stays local, so an empty list can mean either that the font is in no workgroup or that
// the agent could not be asked.
std::vector<GDictionaryPtr> MainWindowInfoViewHost::workgroupsForFont(const FontProxy& font)
{
    const auto window = mWindow.lock();
    const auto bridge = window ? window->coreAgentController() : nullptr;
    if (!bridge)
        return {};
    CoreAgentController::TError error;
    std::optional<std::vector<GDictionaryPtr>> rows =
        bridge->getFontWorkgroupMembershipInfo(font.coreAgentID(), false, &error);
    return rows ? *rows : std::vector<GDictionaryPtr>{};
}

// False covers both a missing agent controller and a failed load; the reason is not passed on.
bool MainWindowInfoViewHost::loadSmartSetDetails(SmartSetProxy& smartSet)
{
    const auto window = mWindow.lock();
    const auto bridge = window ? window->coreAgentController() : nullptr;
    CoreAgentController::TError error;
    return bridge && bridge->loadSmartSetDetails(smartSet, &error);
}

void MainWindowInfoViewHost::enterFindModeEditingSmartSet(bool editing, const std::vector<GDictionaryPtr>& criteria)
{
    const auto window = mWindow.lock();
    // The cast of a null pointer is null again, so a closed window, a missing controller and one
    // of another type all end here without effect.
    if (const auto find = std::dynamic_pointer_cast<FindAndSmartSetController>(
            window ? window->findAndSmartSetController() : nullptr))
        find->enterFindModeEditingSmartSet(editing, criteria);
}

// Needs no window, since the limit is a static of the find controller.
TUInt32 MainWindowInfoViewHost::maximumFindConditions()
{
    return static_cast<TUInt32>(FindAndSmartSetController::maximumFindConditions());
}

void MainWindowInfoViewHost::editSetOrSmartSearch()
{
    if (mEditSetOrSmartSearch)
        mEditSetOrSmartSearch();
}

// The pointer carries no ownership and says nothing about lifetime. It is null once the window is
// gone or when the window has no agent controller.
const void* MainWindowInfoViewHost::bridgeSender()
{
    const auto window = mWindow.lock();
    return window ? window->coreAgentController().get() : nullptr;
}
