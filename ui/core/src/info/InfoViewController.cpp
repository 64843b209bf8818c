/*
 * Keeps the information tab in step with the selected face, library, set or smart set.
 * Notifications arrive through Observe. Selections are queued by PostSelection and then rebuild
 * the pop-up and mDisplayed, while plain data changes go through handleUpdate, which merges a
 * burst into one timer. Both paths lead to updateDisclosureViewLayouts, which chooses the update
 * method by the kind of mDisplayed and fills the section models. Buttons in the sections call back
 * through Action. awakeFromNib starts the observers and prepareToBeDeallocated stops them, after
 * which mTearingDown turns queued work into nothing.
 */
#include "InfoViewController.h"

#include <algorithm>

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "IAttributeInfoHost.h"
#include "InfoNotificationItems.h"

namespace
{
// Smart sets are read through SetProxy, so this relies on a smart set being a SetProxy as well.
// Other kinds give nullopt, which IsSameItem takes as no match.
std::optional<TUInt32> ItemID(const GItem* item)
{
    if (item == nullptr)
        return std::nullopt;
    switch (item->kind())
    {
        case GItem::kItem_FontProxy:
        case GItem::kItem_FamilyProxy:
            return static_cast<const FontAndFamilyBaseProxy*>(item)->coreAgentID();
        case GItem::kItem_WorkgroupProxy:
            return static_cast<const WorkgroupProxy*>(item)->coreAgentID();
        case GItem::kItem_SetProxy:
        case GItem::kItem_SmartSetProxy:
            return static_cast<const SetProxy*>(item)->coreAgentID();
        default:
            return std::nullopt;
    }
}

// Faces, families, libraries and sets are numbered apart: one item is
// another only with the same kind and number.
bool IsSameItem(const GItem* a, const GItem* b)
{
    // The separate test of ItemID(a) matters: without it two items of a kind that has no number
    // would compare nullopt with nullopt and count as the same.
    return a != nullptr && b != nullptr && a->kind() == b->kind() && ItemID(a) && ItemID(a) == ItemID(b);
}

bool IsSet(const GItem* item)
{
    return item && (item->kind() == GItem::kItem_SetProxy || item->kind() == GItem::kItem_SmartSetProxy);
}

std::string ImageOf(const GItem* item)
{
    if (item == nullptr)
        return std::string();
    // The image name of a font can be null, and a std::string must not be built from a null
    // pointer, so null becomes the empty string.
    if (auto font = dynamic_cast<const FontAndFamilyBaseProxy*>(item))
        return font->imageForCell() ? font->imageForCell() : "";
    if (auto library = dynamic_cast<const WorkgroupProxy*>(item))
        return library->imageForCell();
    if (auto set = dynamic_cast<const SetProxy*>(item))
        return set->imageForCell();
    return std::string();
}

// InfoSectionModel::addLine skips nullopt, so passing a value through here keeps an empty one from
// adding a blank line.
std::optional<std::string> NonEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string L(const char* key)
{
    return GLocalizedStrings::Get(key);
}
}  // namespace

// The host is used without a check and must not be null. The view, each section and the condition
// row may be null and are tested before use. The view and the sections are raw pointers that the
// controller does not own, so they have to stay alive as long as it uses them.
InfoViewController::InfoViewController(std::shared_ptr<IInfoViewHost> host, IInfoView* view, SSections sections,
                                       std::shared_ptr<ISmartSetConditionRow> conditionRow)
    : mHost(std::move(host)), mView(view), mSections(sections), mConditionRow(std::move(conditionRow))
{
}

// Builds one find criterion in the form enterFindModeEditingSmartSet receives. The value is stored
// in the type the caller wrapped it in, a string or a number, so that type has to suit the
// criterion.
GDictionaryPtr InfoViewController::Condition(TUInt32 criteria, TUInt32 op, const GDictValue& value)
{
    GDictionaryPtr condition = GDictionary::Make();
    condition->Set("CriteriaKey", GDictValue::UInt32(criteria));
    condition->Set("OperatorKey", GDictValue::UInt32(op));
    condition->Set("RightExpressionKey", value);
    return condition;
}

// ---- Lifecycle ----

void InfoViewController::awakeFromNib()
{
    // Cleared first, because the refresh on the next line returns at once while the flag is set.
    // It also lets the controller start again after prepareToBeDeallocated.
    mTearingDown = false;
    updateDisclosureViewLayouts();
    setUpObservers();
}

// Wraps a handler so that it runs only while the controller is alive and not being torn down. The
// handlers capture a plain this, and it is the locked weak pointer that keeps the object in
// existence during the call. The controller must already be owned by a shared_ptr here; otherwise
// the weak pointer is empty and no handler would ever run.
void InfoViewController::Observe(const std::string& name, const void* sender,
                                 std::function<void(const GNotification&)> handler)
{
    std::weak_ptr<InfoViewController> weak = weak_from_this();
    GNotificationCenter::Default().AddObserver(
        this, name, sender,
        [weak, handler = std::move(handler)](const GNotification& notification)
        {
            if (auto self = weak.lock())
                if (!self->mTearingDown)
                    handler(notification);
        },
        GNotificationCenter::kDelivery_MainThread);
}

void InfoViewController::setUpObservers()
{
    // Dropping the old registrations first makes a repeated call harmless; otherwise one
    // notification would run its handler twice.
    removeObservers();
    const void* libraries = mHost->libraryListSender();
    const void* smartSets = mHost->smartSetListSender();
    const void* bridge = mHost->bridgeSender();
    auto update = [this](const GNotification&) { handleUpdate(); };
    auto setSelected = [this](const GNotification& n)
    {
        workgroupOrSetsSelected(
            InfoNotificationItems::LibraryItems(n.userInfo, "Notification_User_Info_SelectedSetsArray"));
    };

    Observe("Notification_WorkgroupSelected", libraries,
            [this](const GNotification& n)
            {
                workgroupOrSetsSelected(
                    InfoNotificationItems::LibraryItems(n.userInfo, "Notification_User_Info_SelectedWorkgroupsArray"));
            });
    Observe("Notification_SetSelected", libraries, setSelected);
    Observe("Notification_SetsInWorkgroupChangedNotification", libraries, setSelected);
    Observe("Notification_SmartSetChanged", bridge,
            [this](const GNotification& n)
            {
                // Only a change to the smart set on display counts. It is replayed as a new
                // selection from the list that was used last, so the pop-up titles are rebuilt
                // along with the section.
                const auto* smart = mDisplayed && mDisplayed->kind() == GItem::kItem_SmartSetProxy
                                        ? static_cast<SmartSetProxy*>(mDisplayed.get())
                                        : nullptr;
                if (smart && n.userInfo &&
                    n.userInfo->GetUInt32("kFontFaceSmartSetChangeNotification_SmartSetID") == smart->coreAgentID())
                {
                    const auto responder = mHost->mostRecentWorkgroupResponder();
                    workgroupOrSetsSelected(responder == IInfoViewHost::kWorkgroupResponder_SmartSetList
                                                ? mHost->smartSetListSelectedItems()
                                                : mHost->libraryListSelectedItems());
                }
            });
    // When both lists have the same sender, the registration above already covers it, and a second
    // one would handle each selection twice.
    if (smartSets != libraries)
        Observe("Notification_SetSelected", smartSets, setSelected);
    Observe("Notification_FontSelected", nullptr,
            [this](const GNotification& n)
            { fontsSelected(InfoNotificationItems::FontItems(n.userInfo, "Notification_User_Info_FontsArray")); });
    Observe("Notification_FontTableBecameFirstResponder", nullptr,
            [this](const GNotification&)
            {
                TMainWindowItemList fonts;
                // Only faces are passed on, families are left out. If none remain, the displayed
                // item stays as it is, whereas an empty list given to fontsSelected would fall
                // back to the library or set selection.
                for (const auto& item : mHost->fontPaneSelectedItems())
                    if (item && item->kind() == GItem::kItem_FontProxy)
                        fonts.push_back(std::static_pointer_cast<FontAndFamilyBaseProxy>(item));
                if (!fonts.empty())
                    fontsSelected(fonts);
            });
    Observe("Notification_OnlineOfflineChange", nullptr, update);
    Observe("Notification_FontWorkgroupRelationshipChanged", bridge,
            [this](const GNotification& n)
            {
                const auto font = DisplayedFont();
                // The key is looked for before its value is read, so a notification that names no
                // font is not compared with the displayed face.
                if (font && n.userInfo && n.userInfo->Contains("kFontFaceWorkgroupChangeNotification_FontID") &&
                    n.userInfo->GetUInt32("kFontFaceWorkgroupChangeNotification_FontID") == font->coreAgentID())
                    updateDisclosureViewLayouts();
            });
    Observe("Notification_ReplicationFinished", nullptr, update);
    Observe("Notification_WorkgroupWasRenamed", nullptr,
            [this](const GNotification& n)
            {
                // A rename is matched by workgroupID, while the count update further down compares
                // coreAgentID. Selecting the displayed library again reads its name anew and
                // leaves it as the single entry of the pop-up.
                if (mDisplayed && mDisplayed->kind() == GItem::kItem_WorkgroupProxy && n.userInfo &&
                    n.userInfo->GetUInt32("kWorkgroupChangeNotification_WorkgroupID") ==
                        static_cast<WorkgroupProxy*>(mDisplayed.get())->workgroupID() &&
                    mHost->libraryListHasCurrentWorkgroup())
                    workgroupOrSetsSelected({mDisplayed});
            });
    Observe("Notification_FontInformationChanged", nullptr, update);
    Observe("Notification_KeywordAttributeListChanged", nullptr, update);
    Observe("Notification_ReloadWorkgroupsAndSetsFromDatabase", libraries, update);
    Observe("Notification_SetChangedSharedStatus", nullptr, update);
    Observe("Notification_DeleteFonts", nullptr, update);
    Observe("Notification_FontSetRelationshipChanged", nullptr, update);
    Observe("Notification_WorkgroupReloaded", nullptr, update);
    Observe("Notification_WorkgroupCountUpdated", nullptr,
            [this](const GNotification& n)
            {
                if (!mDisplayed || mDisplayed->kind() != GItem::kItem_WorkgroupProxy)
                    return;
                const auto* shown = static_cast<WorkgroupProxy*>(mDisplayed.get());
                // The notification carries its own library objects. One with the displayed number
                // but another count replaces mDisplayed: if 10 fonts are shown and the new object
                // says 12, the new object is kept and the sections are rebuilt. An equal count
                // causes no work.
                for (const auto& item : InfoNotificationItems::LibraryItems(n.userInfo, "Notification_WorkgroupsKey"))
                {
                    auto library = std::dynamic_pointer_cast<WorkgroupProxy>(item);
                    if (library && library->coreAgentID() == shown->coreAgentID() &&
                        library->fontCount() != shown->fontCount())
                    {
                        mDisplayed = library;
                        updateDisclosureViewLayouts();
                        return;
                    }
                }
            });
    Observe("Notification_SelectedFontProxiesLoaded", nullptr,
            [this](const GNotification&)
            {
                // A selection made since rebuilds the pop-up itself; the
                // listed fonts, queued after it, would describe the old one.
                if (!DisplayedFont() || !mListenForFontProxiesLoaded || mQueuedSelections > 0)
                    return;
                TMainWindowItemList fonts;
                for (const IInfoView::SMenuEntry& entry : mMenu)
                {
                    auto font = std::dynamic_pointer_cast<FontAndFamilyBaseProxy>(entry.item);
                    if (!font)
                        continue;
                    // One face still loading puts the whole update off to a later notification, so
                    // the pop-up goes from placeholder titles to real names in one step.
                    if (!font->cached())
                        return;
                    fonts.push_back(font);
                }
                fontsSelected(fonts);
            });
    // The tab just shown: refreshed at once, since its pop-up already names
    // the face selected while it was hidden and its sections must agree.
    Observe("Notification_UpdateInfoViewLayout", nullptr,
            [this](const GNotification&) { updateDisclosureViewLayouts(); });
}

void InfoViewController::removeObservers()
{
    GNotificationCenter::Default().RemoveObserver(this);
}

void InfoViewController::prepareToBeDeallocated()
{
    // Set before anything else, because selections already queued hold the controller alive and
    // still run; they see the flag and return. The delayed refresh is cancelled by its token, and
    // the pending mark is cleared so that a later awakeFromNib starts with refreshes possible.
    mTearingDown = true;
    if (auto main = GMainThread::GetShared())
        main->CancelDelayed(&mTimerToken);
    mRefreshPending = false;
    removeObservers();
}

// ---- Refresh ----

void InfoViewController::handleUpdate()
{
    // The first call of a burst starts the timer and the rest return here. The timer is not
    // restarted, so a steady stream of notifications can't hold the refresh back: calls at 0, 10
    // and 20 ms give one refresh, kCoalesceMs after the first, provided that delay is longer than
    // 20 ms.
    if (mTearingDown || mRefreshPending)
        return;
    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    // Returning before the pending mark is set matters: with the mark set and no timer to clear
    // it, later updates would all be swallowed.
    if (!main)
        return;
    mRefreshPending = true;
    std::weak_ptr<InfoViewController> weak = weak_from_this();
    main->PostDelayed(kCoalesceMs, &mTimerToken,
                      [weak]
                      {
                          if (auto self = weak.lock())
                              self->coalesceHandleUpdate();
                      });
}

void InfoViewController::coalesceHandleUpdate()
{
    if (mTearingDown)
        return;
    // Cleared before the refresh, so a change reported while the sections are being rebuilt can
    // start a new timer.
    mRefreshPending = false;
    updateDisclosureViewLayouts();
}

void InfoViewController::updateDisclosureViewLayouts()
{
    // Nothing is built while the tab is hidden. The handler of Notification_UpdateInfoViewLayout
    // calls this again when the tab comes back, so changes missed in between are caught up then.
    if (mTearingDown || !mHost->infoShowing())
        return;
    ++mRefreshCount;
    // With nothing displayed these four sections are hidden, as none of the branches below would
    // replace their old text. The workgroupInfo section is not among them.
    for (InfoSectionModel* section : {mSections.general, mSections.styles, mSections.keywords, mSections.workgroupList})
        if (section)
            section->setHidden(!mDisplayed);
    if (mView)
        mView->setIcon(ImageOf(mDisplayed.get()));
    // The order of the tests counts: IsSet also accepts smart sets, so they have to be caught
    // before it. A family passes none of the tests and leaves the sections' text unchanged.
    if (DisplayedFont())
    {
        updateFontInfo();
        updateStylesInfo();
        updateKeywordsInfo();
        updateWorkgroupsListInfo();
    }
    else if (mDisplayed && mDisplayed->kind() == GItem::kItem_WorkgroupProxy)
        updateWorkgroupInfo();
    else if (mDisplayed && mDisplayed->kind() == GItem::kItem_SmartSetProxy)
        updateSmartSetInfo();
    else if (IsSet(mDisplayed.get()))
        updateSetInfo();
    if (mView)
        mView->updateScrollFrames();
}

void InfoViewController::setContentSubview(IInfoView::EContent content)
{
    // The view hears only of real changes, so selecting one face after another does not swap the
    // same content in again.
    if (mContent == content)
        return;
    mContent = content;
    if (mView)
        mView->setContent(content);
}

void InfoViewController::PublishMenu()
{
    if (mView)
        mView->setMenu(mMenu, mMenuSelected);
}

// Null for a family, a library or a set as well as for no item, so a non-null result doubles as
// the test that a single face is displayed.
std::shared_ptr<FontProxy> InfoViewController::DisplayedFont() const
{
    return std::dynamic_pointer_cast<FontProxy>(mDisplayed);
}

// ---- Selections ----

void InfoViewController::fontsSelected(const TMainWindowItemList& fonts)
{
    PostSelection([fonts](InfoViewController& self) { self.RunFontsSelected(fonts); });
}

// Runs a selection later on the main thread instead of inside the notification that reported it.
// The closure holds a strong pointer, so the controller lives until the run is over, and it must
// be owned by a shared_ptr before this is called. Without a main thread object the selection is
// dropped.
void InfoViewController::PostSelection(std::function<void(InfoViewController&)> run)
{
    std::shared_ptr<InfoViewController> self = shared_from_this();
    if (auto main = GMainThread::GetShared())
    {
        ++mQueuedSelections;
        main->Post(
            [self, run = std::move(run)]
            {
                // Taken off before the run, so the count covers only selections still waiting. The
                // handler for loaded fonts relies on this to tell whether its list is already out
                // of date.
                --self->mQueuedSelections;
                run(*self);
            });
    }
}

// Fills mMenu and returns the position of the displayed item in it, or -1. The position counts
// menu entries and not fonts, since null fonts are skipped: for null, A and B with B displayed it
// is 1. The listening flag is only ever raised here; RunFontsSelected lowers it first.
int InfoViewController::BuildFontMenu(const TMainWindowItemList& fonts)
{
    mMenu.clear();
    int selected = -1;
    for (const auto& font : fonts)
    {
        if (!font)
            continue;
        IInfoView::SMenuEntry entry;
        if (font->cached())
            entry.title = NonEmpty(font->postScriptName());
        else
        {
            // A face without its data gets a placeholder title, and the flag asks for the menu to
            // be rebuilt once Notification_SelectedFontProxiesLoaded arrives.
            entry.title = L("Loading...");
            mListenForFontProxiesLoaded = true;
        }
        entry.item = font;
        if (selected < 0 && IsSameItem(font.get(), mDisplayed.get()))
            selected = static_cast<int>(mMenu.size());
        mMenu.push_back(std::move(entry));
    }
    return selected;
}

void InfoViewController::RunFontsSelected(const TMainWindowItemList& fonts)
{
    if (mTearingDown)
        return;
    // Kept before the flag is reset, because it tells further down whether this run may be the one
    // that replaces placeholder titles.
    const bool wasListening = mListenForFontProxiesLoaded;
    mListenForFontProxiesLoaded = false;
    // With no fonts, or with the focus outside the font and preview panes, the tab describes the
    // library or set selection instead. The Run method is called directly, as this code is already
    // running from the queue; posting again would let other work slip in between.
    if (fonts.empty() || !mHost->firstResponderIsFontPaneOrPreviewPane())
    {
        switch (mHost->mostRecentWorkgroupResponder())
        {
            case IInfoViewHost::kWorkgroupResponder_LibraryList:
                RunWorkgroupOrSetsSelected(mHost->libraryListSelectedItems());
                break;
            case IInfoViewHost::kWorkgroupResponder_SmartSetList:
                RunWorkgroupOrSetsSelected(mHost->smartSetListSelectedItems());
                break;
            default:
                break;
        }
        return;
    }
    int selected = BuildFontMenu(fonts);
    if (selected >= 0)
    {
        // The displayed face is still among the selected ones, so it stays and only the pop-up
        // changes. The sections are rebuilt just when the previous menu had faces loading, as
        // their data may have arrived since.
        mMenuSelected = selected;
        PublishMenu();
        if (wasListening)
            updateDisclosureViewLayouts();
        return;
    }
    auto first = fonts.front();
    // The face about to be displayed is loaded now, so that its title and the sections don't have
    // to wait for the notification.
    if (!first->cached())
        first->cacheDataFromCoreAgent();
    mDisplayed = first;
    setContentSubview(IInfoView::kContent_Font);
    // Built a second time because both inputs have changed: the first face now has its data for a
    // title, and it has become the displayed item that the search looks for.
    selected = BuildFontMenu(fonts);
    // If the new item is still not found by kind and number, the first entry is marked as selected
    // anyway.
    if (selected < 0)
    {
        if (!first->cached())
            first->cacheDataFromCoreAgent();
        mDisplayed = first;
        selected = 0;
    }
    mMenuSelected = selected;
    PublishMenu();
    updateDisclosureViewLayouts();
}

void InfoViewController::workgroupOrSetsSelected(const IInfoViewHost::TItems& items)
{
    PostSelection([items](InfoViewController& self) { self.RunWorkgroupOrSetsSelected(items); });
}

void InfoViewController::RunWorkgroupOrSetsSelected(const IInfoViewHost::TItems& items)
{
    if (mTearingDown)
        return;
    // An empty selection keeps the displayed item and the pop-up and merely refreshes the
    // sections.
    if (items.empty())
    {
        updateDisclosureViewLayouts();
        return;
    }
    setContentSubview(IInfoView::kContent_Library);
    mMenu.clear();
    int selected = -1;
    for (const auto& item : items)
    {
        if (!item)
            continue;
        IInfoView::SMenuEntry entry;
        if (auto library = std::dynamic_pointer_cast<WorkgroupProxy>(item))
            entry.title = library->name();
        else if (auto set = std::dynamic_pointer_cast<SetProxy>(item))
            entry.title = set->name();
        entry.item = item;
        // The first match wins, so an item already displayed stays displayed when the selection
        // grows around it. mDisplayed goes on pointing to the earlier object, which is why the set
        // methods look up the list's own item later.
        if (selected < 0 && IsSameItem(item.get(), mDisplayed.get()))
            selected = static_cast<int>(mMenu.size());
        mMenu.push_back(std::move(entry));
    }
    // Only when the displayed item is no longer selected does the first entry take its place. If
    // all items were null, the menu is empty, the position stays -1 and mDisplayed is kept.
    if (selected < 0 && !mMenu.empty())
    {
        mDisplayed = mMenu.front().item;
        selected = 0;
    }
    mMenuSelected = selected;
    PublishMenu();
    // Set here as well as in the refresh, because the refresh returns early while the tab is
    // hidden, and the icon should match the pop-up just published.
    if (mView)
        mView->setIcon(ImageOf(mDisplayed.get()));
    updateDisclosureViewLayouts();
}

void InfoViewController::handleFontsPopUpSelection(int index)
{
    // The index comes from the view and is checked against the present menu before it is used.
    if (index < 0 || static_cast<size_t>(index) >= mMenu.size())
        return;
    const std::shared_ptr<GItem> chosen = mMenu[static_cast<size_t>(index)].item;
    // The position is recorded even if the item is already displayed, so the next PublishMenu
    // passes on the entry picked here. The menu itself is unchanged and is not published again.
    mMenuSelected = index;
    if (IsSameItem(mDisplayed.get(), chosen.get()))
        return;
    // A face is loaded before it becomes the displayed item, since updateFontInfo reads its names
    // and numbers at once.
    auto font = std::dynamic_pointer_cast<FontProxy>(chosen);
    if (font && !font->cached())
        font->cacheDataFromCoreAgent();
    mDisplayed = chosen;
    updateDisclosureViewLayouts();
    setContentSubview(font ? IInfoView::kContent_Font : IInfoView::kContent_Library);
}

// ---- Content ----

std::function<void()> InfoViewController::Action(void (InfoViewController::*action)())
{
    // The button's closure is stored in a section model, so it holds the controller weakly: it
    // neither keeps it alive nor calls it once it is gone or being torn down.
    std::weak_ptr<InfoViewController> weak = weak_from_this();
    return [weak, action]
    {
        if (auto self = weak.lock())
            if (!self->mTearingDown)
                ((*self).*action)();
    };
}

void InfoViewController::updateFontInfo()
{
    InfoSectionModel* section = mSections.general;
    const std::shared_ptr<FontProxy> font = DisplayedFont();
    // A collapsed section is left as it was, which saves the lookups for text nobody sees.
    if (!section || !section->isExpanded() || !font)
        return;
    section->removeLines();
    section->removeButtons();
    const std::optional<TUInt64> seal = font->glyphSeal();
    const std::optional<std::string> foundry = mHost->attributeName(kAttributeType_Foundry, font->foundryID());
    const std::optional<std::string> classification =
        mHost->attributeName(kAttributeType_Classification, font->classificationID());
    // One row of the section: a heading, its value and the buttons that follow the heading. A null
    // method pointer means the row has no such button.
    struct SRow
    {
        const char* heading;
        std::optional<std::string> value;
        void (InfoViewController::*search)();
        void (InfoViewController::*edit)();
    };
    const SRow rows[] = {
        {"PostScriptName", NonEmpty(font->postScriptName()), &InfoViewController::searchPostscriptName, nullptr},
        {"Version", NonEmpty(font->version()), nullptr, nullptr},
        {"Type", NonEmpty(font->type()), &InfoViewController::searchType, nullptr},
        {"Family", NonEmpty(font->familyName()), &InfoViewController::searchFamily, nullptr},
        {"Foundry", foundry ? foundry : L("NA"), &InfoViewController::searchFoundry, &InfoViewController::editFoundry},
        {"Glyph Seal", seal ? std::optional<std::string>(std::to_string(*seal)) : std::nullopt, nullptr, nullptr},
        {"Classification", classification ? classification : L("NA"), &InfoViewController::searchClassification,
         &InfoViewController::editClassification}};
    // Rules go between the rows, so the first row has none above it.
    bool first = true;
    for (const SRow& row : rows)
    {
        if (!first)
            section->addHorizontalRule();
        first = false;
        section->addHeading(L(row.heading));
        if (row.search)
            section->addSearchButton(Action(row.search));
        if (row.edit)
            section->addEditButton(Action(row.edit));
        // A value the font lacks leaves its heading alone.
        section->addLine(row.value);
    }
    section->commitChanges();
}

// Numbers for which the host has no name are left out, so the result can be shorter than ids.
std::vector<std::string> InfoViewController::SortedNames(TSInt32 type, const std::set<TUInt32>& ids)
{
    std::vector<std::string> names;
    for (TUInt32 id : ids)
        if (std::optional<std::string> name = mHost->attributeName(type, id))
            names.push_back(*name);
    // The set yields its numbers in ascending order and the sort is stable, so names that compare
    // equal stay in the order of their numbers and the list looks the same on each refresh.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b)
                     { return LocalizedCaseInsensitiveCompare(a, b) < 0; });
    return names;
}

// Shared by the styles and keywords sections, which differ in their ids, texts and buttons. Every
// type other than kAttributeType_Style is read as keywords.
void InfoViewController::BuildAttributeList(InfoSectionModel* section, TSInt32 type, const char* heading,
                                            const char* none, void (InfoViewController::*search)(),
                                            void (InfoViewController::*edit)())
{
    const std::shared_ptr<FontProxy> font = DisplayedFont();
    if (!section || !section->isExpanded() || !font)
        return;
    section->removeLines();
    section->removeButtons();
    const std::set<TUInt32> ids = type == kAttributeType_Style ? font->styleIDs() : font->keywordIDs();
    section->addHorizontalRule();
    section->addHeading(L(heading));
    // There is nothing to search for without ids, but the edit button is added in both cases so
    // that a first one can be assigned.
    if (!ids.empty())
        section->addSearchButton(Action(search));
    section->addEditButton(Action(edit));
    // The text for an empty list depends on the ids and not on the names found: a face whose ids
    // have no names shows the heading alone.
    if (ids.empty())
        section->addLine(L(none));
    else
        for (const std::string& name : SortedNames(type, ids))
            section->addLine("\xE2\x80\xA2 " + name);
    section->commitChanges();
}

void InfoViewController::updateStylesInfo()
{
    BuildAttributeList(mSections.styles, kAttributeType_Style, "InfoStyles", "FontOrFamilyHasNoStyles",
                       &InfoViewController::searchStyles, &InfoViewController::editStyles);
}

void InfoViewController::updateKeywordsInfo()
{
    BuildAttributeList(mSections.keywords, kAttributeType_Keyword, "InfoKeywords", "FontOrFamilyHasNoKeywords",
                       &InfoViewController::searchKeywords, &InfoViewController::editKeywords);
}

void InfoViewController::updateWorkgroupsListInfo()
{
    InfoSectionModel* section = mSections.workgroupList;
    const std::shared_ptr<FontProxy> font = DisplayedFont();
    // This section has no buttons, since it only lists the libraries the host reports for the
    // face.
    if (!section || !section->isExpanded() || !font)
        return;
    section->removeLines();
    section->removeButtons();
    section->addHorizontalRule();
    section->addHeading(L("Libraries"));
    for (const GDictionaryPtr& entry : mHost->workgroupsForFont(*font))
        if (entry)
            section->addLine("\xE2\x80\xA2 " + CoreAgentController::localizedWorkgroupNameForString(
                                                   entry->GetString(CoreAgentController::kKeyWorkgroupName)));
    section->addHorizontalRule();
    section->commitChanges();
}

void InfoViewController::updateWorkgroupInfo()
{
    InfoSectionModel* section = mSections.workgroupInfo;
    auto library = std::dynamic_pointer_cast<WorkgroupProxy>(mDisplayed);
    // The workgroupInfo section is filled without asking whether it is expanded, here and in the
    // two methods for sets, unlike the sections for a face.
    if (!section || !library)
        return;
    section->removeLines();
    section->removeButtons();
    section->addHeading(L("WorkgroupType"));
    section->addLine(CoreAgentController::getWorkgroupTypeNameForType(library->workgroupType()));
    section->addHorizontalRule();
    section->addHeading(L("NumberOfFonts"));
    section->addLine(std::to_string(library->fontCount()));
    section->addHorizontalRule();
    section->commitChanges();
}

void InfoViewController::updateSetInfo()
{
    InfoSectionModel* section = mSections.workgroupInfo;
    if (!section)
        return;
    // The list's own item carries the current count.
    for (const auto& item : mHost->libraryListSelectedItems())
        if (IsSameItem(item.get(), mDisplayed.get()))
            mDisplayed = item;
    // Cast only after the loop above, so the count comes from the list's object if the set was
    // found there. A set that is not selected in the library list is described from the object
    // already held.
    auto set = std::dynamic_pointer_cast<SetProxy>(mDisplayed);
    if (!set)
        return;
    section->removeLines();
    section->removeButtons();
    section->addHeading(L("NumberOfFonts"));
    section->addLine(std::to_string(set->fontCount()));
    section->addHorizontalRule();
    section->commitChanges();
}

void InfoViewController::updateSmartSetInfo()
{
    InfoSectionModel* section = mSections.workgroupInfo;
    if (!section)
        return;
    // Taken before the loop, because the loop may replace mDisplayed. Another object with the same
    // number takes over, so the details are loaded into the list's own item.
    const std::optional<TUInt32> id = ItemID(mDisplayed.get());
    for (const auto& item : mHost->libraryListSelectedItems())
        if (item && item != mDisplayed && item->kind() == GItem::kItem_SmartSetProxy && ItemID(item.get()) == id)
            mDisplayed = item;
    auto smartSet = std::dynamic_pointer_cast<SmartSetProxy>(mDisplayed);
    if (!smartSet)
        return;
    section->removeLines();
    section->removeButtons();
    section->addHeading(L("FontSetFilteredBy"));
    section->addEditButton(Action(&InfoViewController::editSetOrSmartSearch));
    // The details are loaded before matchesAllConditions is read. If loading fails, the heading is
    // still written but no conditions are listed.
    const bool loaded = mHost->loadSmartSetDetails(*smartSet);
    section->addHeading(
        L(smartSet->matchesAllConditions() ? "AllOfTheFollowingConditions" : "AnyOfTheFollowingConditions"));
    if (loaded && mConditionRow)
    {
        // Counts every condition, even one that yields no text. If the second of three is skipped,
        // the lines are numbered 1 and 3 and still agree with the positions in the smart set.
        unsigned long position = 0;
        for (const GDictionaryPtr& condition : smartSet->smartSetCriteriaArray())
        {
            ++position;
            // The one row object is reused for all conditions, so the criteria have to be set
            // before any text is read, and the texts are copied out before the next round.
            mConditionRow->setCriteriaDictionary(condition);
            const std::optional<std::string> right = mConditionRow->stringOfRightSideControl();
            const TSInt32 tag = mConditionRow->tagOfMiddlePopup();
            std::optional<std::string> text;
            // The tag of the middle pop-up decides the wording: for some tags the pop-up's own
            // text is the whole phrase, for others a fixed sentence is used, and the rest are put
            // together from two pop-ups.
            switch (tag)
            {
                case 102:
                case 103:
                case 501:
                case 502:
                    text = mConditionRow->stringOfMiddlePopup();
                    break;
                case 200:
                    text = L("FontIsActivated");
                    break;
                case 201:
                    text = L("FontIsDeactivated");
                    break;
                case 202:
                    text = L("FontIsAutoActivated");
                    break;
                case 703:
                    text = L("FontWasRecentlyAdded");
                    break;
                case 800:
                    text = L("FontIsNotAFavorite");
                    break;
                case 801:
                    text = L("FontIsAFavorite");
                    break;
                default:
                {
                    // With the labels Name and contains, and Sans on the right side, the second
                    // condition becomes 2. Name contains "Sans", with the quoted part in bold.
                    // Without a criterion text the condition is skipped.
                    const std::optional<std::string> criterion = mConditionRow->stringOfConditionPopup();
                    const std::optional<std::string> op = mConditionRow->stringOfMiddlePopup();
                    if (criterion)
                        text = op ? *criterion + " " + *op : *criterion;
                    break;
                }
            }
            if (!text)
                continue;
            section->addListLine(std::to_string(position) + ". " + *text);
            // The value is added as a bold run to the line just written, so the two calls have to
            // stay next to each other.
            if (right)
                section->appendBoldTextToLine(" \"" + *right + "\"");
        }
    }
    section->addHorizontalRule();
    section->commitChanges();
}

// ---- Buttons ----

void InfoViewController::editFoundry()
{
    // The attributes tab is brought up first and the type is chosen in it afterwards; the other
    // three attribute edit methods follow the same order.
    mHost->showAttributes();
    mHost->selectAttributeType(kAttributeType_Foundry);
}

void InfoViewController::editClassification()
{
    mHost->showAttributes();
    mHost->selectAttributeType(kAttributeType_Classification);
}

void InfoViewController::editStyles()
{
    mHost->showAttributes();
    mHost->selectAttributeType(kAttributeType_Style);
}

void InfoViewController::editKeywords()
{
    mHost->showAttributes();
    mHost->selectAttributeType(kAttributeType_Keyword);
}

void InfoViewController::editSetOrSmartSearch()
{
    mHost->editSetOrSmartSearch();
}

void InfoViewController::searchPostscriptName()
{
    // Searches start a new find, hence the false for editing a smart set. The face is asked for
    // again at click time, as the selection may have changed since the button was made.
    if (auto font = DisplayedFont())
        mHost->enterFindModeEditingSmartSet(false, {Condition(1, 300, GDictValue::String(font->postScriptName()))});
}

void InfoViewController::searchType()
{
    // The condition takes the number that getUIConstantFromFontType gives for the type, not the
    // type text shown in the section.
    if (auto font = DisplayedFont())
        mHost->enterFindModeEditingSmartSet(
            false,
            {Condition(7, 400, GDictValue::UInt32(CoreAgentController::getUIConstantFromFontType(font->fontType())))});
}

void InfoViewController::searchFamily()
{
    if (auto font = DisplayedFont())
        mHost->enterFindModeEditingSmartSet(false, {Condition(3, 304, GDictValue::String(font->familyName()))});
}

void InfoViewController::searchFoundry()
{
    auto font = DisplayedFont();
    if (!font)
        return;
    // The row shows the NA text and keeps its search button when the foundry has no name; a click
    // then does nothing. Classification works the same way.
    if (auto name = mHost->attributeName(kAttributeType_Foundry, font->foundryID()))
        mHost->enterFindModeEditingSmartSet(false, {Condition(10, 400, GDictValue::String(*name))});
}

void InfoViewController::searchClassification()
{
    auto font = DisplayedFont();
    if (!font)
        return;
    if (auto name = mHost->attributeName(kAttributeType_Classification, font->classificationID()))
        mHost->enterFindModeEditingSmartSet(false, {Condition(9, 400, GDictValue::String(*name))});
}

// Makes one find condition for each style or keyword name of the face, all with the same criterion
// and operator. As in BuildAttributeList, any type but style is read as keywords.
void InfoViewController::SearchNames(TSInt32 type, TUInt32 criteria, TUInt32 op)
{
    auto font = DisplayedFont();
    if (!font)
        return;
    const std::set<TUInt32> ids = type == kAttributeType_Style ? font->styleIDs() : font->keywordIDs();
    if (ids.empty())
        return;
    // A host that reports 0 sets no limit of its own, and 6 is used.
    TUInt32 limit = mHost->maximumFindConditions();
    if (limit == 0)
        limit = 6;
    std::vector<GDictionaryPtr> conditions;
    for (const std::string& name : SortedNames(type, ids))
    {
        // The names are sorted before the cut, so a face with nine styles and a limit of 6
        // searches for the first six in the order the section lists them.
        if (conditions.size() >= limit)
            break;
        conditions.push_back(Condition(criteria, op, GDictValue::String(name)));
    }
    mHost->enterFindModeEditingSmartSet(false, conditions);
}

void InfoViewController::searchStyles()
{
    SearchNames(kAttributeType_Style, 12, 400);
}

void InfoViewController::searchKeywords()
{
    SearchNames(kAttributeType_Keyword, 11, 100);
}
