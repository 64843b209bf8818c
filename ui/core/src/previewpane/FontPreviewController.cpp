/*
 * Drives the pane that lists font previews: it feeds items to the list through a caching data
 * source, answers the list's delegate calls, and turns notifications into new text, sizes, heights
 * and redraws. awakeFromNib wires the list, data source and observers; prepareToBeDeallocated
 * undoes this and sets mClosedDown, which handlers and delayed calls test. Selections and the top
 * row are carried across a change of contents by font ID, because row numbers shift.
 * mIsThumbnailMode switches to tiles with a fixed sample text and a size taken from the pane's
 * height. Adding, activating and marking fonts is left to the owner, while deletion goes out as a
 * notification.
 */
#include "FontPreviewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "FloatingPreviews.h"
#include "FontPreviewCachedInfo.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "PreviewConfigController.h"
#include "ProxyCacheController.h"

const char* const FontPreviewController::kThumbnailPreviewText = "Abg123";
const char* const FontPreviewController::kFontSelectedNotification = "Notification_FontSelected";
const char* const FontPreviewController::kFontsSelectedOrAllArrayKey = "Notification_User_Info_FontsSelectedOrAllArray";
const char* const FontPreviewController::kFontsArrayKey = "Notification_User_Info_FontsArray";
const char* const FontPreviewController::kIsPreviewPaneSelectionChangeKey =
    "Notification_User_Info_IsPreviewPaneSelectionChangeBOOL";
const char* const FontPreviewController::kFontActivationChangedNotification =
    "Notification_FontActivationChangedCompleted";
const char* const FontPreviewController::kFontInfoArrayKey = "kFontNotificationFontInfoArrayKey";
const char* const FontPreviewController::kActivationFontIDKey = "kFontActivation_FontIDKey";
const char* const FontPreviewController::kActivationModeKey = "kFontActivation_ActivationKey";
const char* const FontPreviewController::kFontInformationChangedNotification = "Notification_FontInformationChanged";
const char* const FontPreviewController::kChangeFontIDKey = "kFontFaceChangeNotification_FontID";
const char* const FontPreviewController::kChangeNewIsFavoriteKey = "kFontFaceChangeNotification_NewIsFavorite";
const char* const FontPreviewController::kOnlineOfflineChangeNotification = "Notification_OnlineOfflineChange";
const char* const FontPreviewController::kOnlineStateKey = "kOnlineStateChange_StateBooleanKey";
const char* const FontPreviewController::kDeleteFontsNotification = "Notification_DeleteFonts";
const char* const FontPreviewController::kFontsToBeDeletedArrayKey = "Notification_User_Info_FontsToBeDeletedArray";
const char* const FontPreviewController::kRemoveFontFromWorkgroupKey = "kFontsToBeDeleted_RemoveFontFromWorkgroupKey";
const char* const FontPreviewController::kCanDeleteFontsFromWorkgroupKey = "kCanDeleteFontsFromWorkgroupKey";

namespace
{
// Library types the drop and delete rules tell apart.
constexpr TSInt32 kWorkgroupType_Global = 1;
constexpr TSInt32 kWorkgroupType_Personal = 2;
constexpr TSInt32 kWorkgroupType_LocalPersonal = 3;
constexpr TSInt32 kWorkgroupType_System = 4;
constexpr TSInt32 kWorkgroupType_MasterGoogle = 8;
constexpr TSInt32 kWorkgroupType_Typekit = 9;
constexpr TSInt32 kWorkgroupType_FontServer = 10;
constexpr TSInt32 kWorkgroupType_Cohortia = 11;
constexpr TSInt32 kWorkgroupType_PreviewOnly = 100;
constexpr TUInt64 kDragOperationCopy = 1;
constexpr TSInt32 kActivationMode_Missing = 7;
// The drop's add locations (the SDK's EAddFontLocation).
constexpr TSInt32 kAddFontLocation_InPlace = 0;
constexpr TSInt32 kAddFontLocation_InPlaceTemp = 1;
constexpr TSInt32 kAddFontLocation_Vault = 2;

// Item arrays travel in notifications as one shared list, as the font
// list posts them.
GDictValue ItemsValue(const TMainWindowItemList& items)
{
    return GDictValue::Object(std::make_shared<const TMainWindowItemList>(items));
}

// Returns an empty list when the dictionary, the key or the expected type is absent. The type
// asked for must be the very shared pointer type that ItemsValue stores, const included, or the
// lookup finds nothing.
TMainWindowItemList ItemsOf(const GDictionaryPtr& userInfo, const char* key)
{
    const GDictValue* value = userInfo ? userInfo->Get(key) : nullptr;
    const auto* items = value ? value->GetObjectAs<std::shared_ptr<const TMainWindowItemList>>() : nullptr;
    return items && *items ? **items : TMainWindowItemList();
}

// The font or family of a row, without a cast per row.
const FontAndFamilyBaseProxy* FontOrFamily(const std::shared_ptr<GItem>& item)
{
    // Testing the kind first is what makes the static_cast below valid. A null item or one of
    // another kind gives null, which IdentifierOf turns into nullopt.
    if (!item || (item->kind() != GItem::kItem_FontProxy && item->kind() != GItem::kItem_FamilyProxy))
        return nullptr;
    return static_cast<const FontAndFamilyBaseProxy*>(item.get());
}

std::optional<TUInt32> IdentifierOf(const std::shared_ptr<GItem>& item)
{
    const FontAndFamilyBaseProxy* font = FontOrFamily(item);
    return font ? std::optional<TUInt32>(font->coreAgentID()) : std::nullopt;
}
}  // namespace

FontPreviewController::FontPreviewController(IPreviewPaneOwner& owner, IPreviewPaneView& view, NListView& list)
    : mOwner(owner), mView(view), mList(list), mDataSource(std::make_unique<FontPreviewsDataSourceCache>()),
      mTypeSelector(0.75)
{
}

FontPreviewController::~FontPreviewController()
{
    prepareToBeDeallocated();
}

// Registers a member function as handler with this object as the observer, so the one
// RemoveObserver call at close-down drops it with the others. A notification that still arrives
// once mClosedDown is set is ignored.
void FontPreviewController::Observe(const char* name, const void* sender,
                                    void (FontPreviewController::*handler)(const GDictionaryPtr&))
{
    GNotificationCenter::Default().AddObserver(this, name, sender,
                                               [this, handler](const GNotification& notification)
                                               {
                                                   if (!mClosedDown)
                                                       (this->*handler)(notification.userInfo);
                                               });
}

void FontPreviewController::Post(const char* name, const GDictionaryPtr& userInfo, const void* sender)
{
    GNotification notification;
    notification.name = name;
    notification.sender = sender;
    notification.userInfo = userInfo;
    GNotificationCenter::Default().Post(notification);
}

void FontPreviewController::awakeFromNib()
{
    // atoll gives 0 for a string that does not start with a number, so a preference without a
    // usable value starts the pane in mode 0.
    const TSInt64 stored = std::atoll(GUserDefaults::Standard().GetString("current_preview_mode").c_str());
    enterThumbnailMode(static_cast<TSInt32>(stored));
    mView.showNoFontsToShowView(false);
    mList.setDataSource(mDataSource.get());
    mList.setAllowsMultipleSelection(true);
    mList.setDraggingSourceOperationMask(kDragOperationCopy, true);
    mList.setDraggingSourceOperationMask(kDragOperationCopy, false);
    mList.setVerticalMotionCanBeginDrag(false);
    mList.setDelegate(this);
    mIsTypeSelectDirty = true;
    if (!mDataSource->masterController())
        mDataSource->setMasterController(mOwner.layoutCacheHost());
    mDataSource->setPreviewPaneWidth(static_cast<float>(mList.frame().width));
    if (mFloatingPreviews && !mFloatingPreviews->masterController())
        mFloatingPreviews->setMasterController(mOwner.layoutCacheHost(), mOwner.agentNotificationSender());
    PassSettingsToFloatingPreviews(true);

    const void* window = mOwner.notificationSender();
    const void* agent = mOwner.agentNotificationSender();
    // The font list posts its selection as its owner, which need not be the
    // window's token; only the pane's own posts are left out.
    GNotificationCenter::Default().AddObserver(this, kFontSelectedNotification, nullptr,
                                               [this](const GNotification& notification)
                                               {
                                                   if (!mClosedDown && notification.sender != &mList)
                                                       fontsSelected(notification.userInfo);
                                               });
    Observe(kFontActivationChangedNotification, agent, &FontPreviewController::fontActivationChanged);
    // Details arrived: the headers that said "Loading..." take the faces' names.
    GNotificationCenter::Default().AddObserver(this, ProxyCacheController::kSelectedFontProxiesLoadedNotification,
                                               nullptr,
                                               [this](const GNotification&)
                                               {
                                                   if (!mClosedDown)
                                                       mView.setNeedsDisplay();
                                               });
    GNotificationCenter::Default().AddObserver(this, kFontInformationChangedNotification, nullptr,
                                               [this](const GNotification& notification)
                                               {
                                                   if (!mClosedDown)
                                                       fontUpdated(notification.userInfo);
                                               });
    Observe(PreviewConfigController::kPreviewStringChangedNotification, window,
            &FontPreviewController::previewStringChanged);
    Observe(PreviewConfigController::kPreviewTextSizeChangedNotification, window,
            &FontPreviewController::previewSizeChanged);
    Observe(PreviewConfigController::kPreviewSyncSettingsNotification, window,
            &FontPreviewController::previewSynchronizeSettingsWithUI);
    Observe(kOnlineOfflineChangeNotification, agent, &FontPreviewController::onlineOfflineStateChange);
    GNotificationCenter::Default().AddObserver(
        this, FontPreviewLayoutCache::kFontPreviewLayoutCachePreviewActivationCompletedNotification, mDataSource.get(),
        [this](const GNotification& notification)
        {
            if (!mClosedDown)
                previewAsyncActivationCompleted(notification.userInfo);
        });

    // Queued for idle time, and only after the observers above are registered, so that settings
    // posted in answer reach this pane.
    GNotification request;
    request.name = PreviewConfigController::kNeedsPreviewModeInfoNotification;
    request.sender = mOwner.notificationSender();
    GNotificationCenter::Default().PostWhenIdle(request);
}

// May be called more than once, and the destructor calls it as well: the first call does the work
// and later ones return at once. The flag is set before anything is taken apart, so a handler or
// delayed call that runs during the teardown finds the pane closed.
void FontPreviewController::prepareToBeDeallocated()
{
    if (mClosedDown)
        return;
    mClosedDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    // Retries and preloads are posted with this object as their owner and capture it as a raw
    // pointer, so they have to be cancelled before it goes away.
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(this);
    // The list's data source and delegate are cleared only if they are still this pane's own;
    // another one installed in the meantime stays in place.
    if (mList.dataSource() == mDataSource.get())
        mList.setDataSource(nullptr);
    if (mList.delegate() == this)
        mList.setDelegate(nullptr);
    mList.prepareToBeDeallocated();
    if (mDataSource)
        mDataSource->setMasterController(nullptr);
    if (mFloatingPreviews)
    {
        mFloatingPreviews->close();
        mFloatingPreviews->setMasterController(nullptr, nullptr);
    }
    mFloatingPreviews = nullptr;
}

// ---- List contents ----

std::shared_ptr<FontProxy> FontPreviewController::FontAtRow(TSInt64 row)
{
    // Gives null for a family row as well as for a row without an item, because the cast accepts a
    // FontProxy alone. Callers that must also handle families use IdentifierAtRow.
    if (!mList.dataSource())
        return nullptr;
    return std::dynamic_pointer_cast<FontProxy>(mDataSource->listViewObjectValueForRow(mList, row));
}

// Reads the shown list directly and answers for fonts and families alike. A row out of range,
// which the remembered top row or selection can be, gives nullopt.
std::optional<TUInt32> FontPreviewController::IdentifierAtRow(TSInt64 row)
{
    const auto& list = mDataSource->displayedFontsList();
    if (!list || row < 0 || row >= static_cast<TSInt64>(list->size()))
        return std::nullopt;
    return IdentifierOf((*list)[row]);
}

// Asking changes the answer: the current library is remembered, so a second call for the same
// library returns false. With library 5 shown for the first time the result is true, then false
// until another library appears. While there is no library at all, the result is true on each
// call.
bool FontPreviewController::shouldScrollToTop()
{
    const auto workgroup = mOwner.currentOrMostRecentWorkgroup();
    const std::optional<TUInt32> id = workgroup ? std::optional<TUInt32>(workgroup->workgroupID()) : std::nullopt;
    if (id != mCurrentWorkgroupID || !mCurrentWorkgroupID)
    {
        mCurrentWorkgroupID = id;
        return true;
    }
    return false;
}

void FontPreviewController::setNewPreviewListFontProxies(const TMainWindowItemList& items)
{
    // Takes a new request number, which makes any list still waiting outdated. If request 4 waits
    // for an animation and this call becomes request 5, the retry of 4 finds that 4 is not 5 and
    // gives up.
    ShowListWhenViewsRest(items, false, ++mListRequest);
}

void FontPreviewController::setNewPreviewListFontProxiesAndScrollToTop(const TMainWindowItemList& items)
{
    ShowListWhenViewsRest(items, true, ++mListRequest);
}

void FontPreviewController::ShowListWhenViewsRest(const TMainWindowItemList& items, bool scrollToTop,
                                                  TUInt64 request)
{
    // A list given later wins over one still waiting for the views to stop
    // moving, whichever of their retries comes first.
    if (mClosedDown || request != mListRequest)
        return;
    if (mOwner.isAnimatingOrDraggingViews())
    {
        // The lambda holds its own copy of the items, since the caller's list may be gone when the
        // retry runs. The request number travels unchanged, so that the retry can tell whether a
        // newer list has replaced it.
        if (const auto main = GMainThread::GetShared())
            main->PostDelayed(kRetryMs, this,
                              [this, items, scrollToTop, request] { ShowListWhenViewsRest(items, scrollToTop, request); });
        return;
    }
    setNewPreviewListFontProxies(items, scrollToTop);
}

// Shows the items at once, without waiting for moving views. The selection and the top row are
// noted as font IDs before the data source takes the new list, then looked up again as rows
// afterwards. Fonts missing from the new list simply drop out of the selection.
void FontPreviewController::setNewPreviewListFontProxies(const TMainWindowItemList& items, bool scrollToTop)
{
    // Direct callers of this overload must also outdate a waiting list, or its retry would later
    // replace the items shown here.
    ++mListRequest;
    mView.showNoFontsToShowView(mIsThumbnailMode && items.empty());
    // Asked first: it remembers the library for the next time.
    const bool toTop = shouldScrollToTop() || scrollToTop;
    // Without an anchor the scroll position is not restored below. The anchor is the font in the
    // top row, so if it moves from row 12 to row 30 the list scrolls to row 30.
    const std::optional<TUInt32> anchor = toTop ? std::nullopt : IdentifierAtRow(mList.integerValue());
    std::unordered_set<TUInt32> selected;
    for (const TSInt64 row : mList.selectedRowIndexesRef())
        if (const auto id = IdentifierAtRow(row))
            selected.insert(*id);

    auto fonts = std::make_shared<FontPreviewsDataSourceCache::TItemList>(items.begin(), items.end());
    // A false result ends the update here: the list is not reloaded, and its selection,
    // type-select names and scroll position stay as they are.
    if (!mDataSource->mergePurgeNewSelectedFontsList(fonts))
        return;
    mList.reloadData();
    // The data source's row map finds the selected fonts again without a
    // walk over every shown row.
    TListIndexSet rows;
    for (const TUInt32 id : selected)
        if (const TSInt64 row = mDataSource->rowOfFontID(id); row >= 0)
            rows.insert(row);
    mList.selectRowIndexes(rows, false);
    // The type selector answers with row numbers, so its names have to be gathered again once the
    // rows have changed.
    resetTypeSelect();
    if (anchor)
    {
        const TSInt64 row = mDataSource->rowOfFontID(*anchor);
        if (row >= 0)
        {
            mList.scrollToValue(row);
            adjustScrollbarRanges();
        }
    }
}

void FontPreviewController::resetSelectionInformation()
{
    mList.deselectAll(this);
}

// The dictionary argument is ignored. Families are returned as well as fonts, and a selected row
// outside the shown list is skipped, so the result can be shorter than the selection.
TMainWindowItemList FontPreviewController::itemProxiesForSelection(const std::shared_ptr<const GDictionary>&)
{
    TMainWindowItemList items;
    const auto& shown = mDataSource->displayedFontsList();
    if (!shown)
        return items;
    for (const TSInt64 row : mList.selectedRowIndexesRef())
        if (row >= 0 && row < static_cast<TSInt64>(shown->size()))
            if (auto item = std::dynamic_pointer_cast<FontAndFamilyBaseProxy>((*shown)[row]))
                items.push_back(std::move(item));
    return items;
}

std::string FontPreviewController::PreviewTextForMode() const
{
    return mIsThumbnailMode ? kThumbnailPreviewText : mDataSource->previewText();
}

// Refreshes the visible rows at once, renewing both font and text, and leaves the other entries to
// be redone when they are drawn.
void FontPreviewController::redrawDisplayedFonts()
{
    const SListRange visible = mList.rangeOfVisibleRows();
    std::unordered_set<TUInt32> redone;
    for (TUInt64 row = visible.location; row < visible.location + visible.length; ++row)
    {
        const auto font = FontAtRow(static_cast<TSInt64>(row));
        FontPreviewCachedInfo* entry = font ? mDataSource->infoForID(font->coreAgentID()) : nullptr;
        if (!entry)
            continue;
        entry->setLastFontRequestStatus(-1);
        entry->generateNSFontAtPointSize(mDataSource->previewTextSize());
        entry->setPreviewText(PreviewTextForMode());
        // Remembered so that the second pass leaves these entries alone. Marking them again would
        // undo the work just done and have them laid out once more at the next draw.
        redone.insert(font->coreAgentID());
    }
    // The others are only marked: they lay their text out again, asking for
    // their fonts, when next drawn (giving them the text now would ask the
    // agent for every font the list holds).
    if (const auto& shown = mDataSource->displayedFontsList())
        for (const auto& item : *shown)
        {
            const auto id = IdentifierOf(item);
            FontPreviewCachedInfo* entry = id ? mDataSource->infoForID(*id) : nullptr;
            if (entry && !redone.count(*id))
                entry->setLastFontRequestStatus(-1);
        }
    mView.setNeedsDisplay();
}

// ---- Notifications ----

void FontPreviewController::fontsSelected(const GDictionaryPtr& userInfo)
{
    // In the thumbnail modes the font list's selection does not decide what is shown, so the
    // notification then causes a redraw and nothing else. The same holds while the list is hidden
    // or the owner tells the pane not to respond.
    if (!mIsThumbnailMode && !mView.isListHidden() && mOwner.shouldPreviewPaneRespondToChangeNotification())
    {
        setNewPreviewListFontProxies(ItemsOf(userInfo, kFontsSelectedOrAllArrayKey));
    }
    mView.setNeedsDisplay();
}

// Searches the visible rows alone, so -1 means the font is not on screen, not that it is missing
// from the list; the data source's rowOfFontID covers the whole list. A row without an identifier
// never matches, because an empty optional is unequal to any ID.
TSInt64 FontPreviewController::FirstVisibleRowOfFont(TUInt32 fontID)
{
    const SListRange visible = mList.rangeOfVisibleRows();
    for (TUInt64 row = visible.location; row < visible.location + visible.length; ++row)
        if (IdentifierAtRow(static_cast<TSInt64>(row)) == fontID)
            return static_cast<TSInt64>(row);
    return -1;
}

// Marks the row's area for redrawing through the host view. An empty rectangle or a list without a
// host means there is nothing to mark.
void FontPreviewController::RedisplayFullRow(TSInt64 row)
{
    const SPreviewRect rect = mList.rectForRow(row, true);
    if (!rect.IsEmpty() && mList.host())
        mList.host()->setNeedsDisplayInRect(rect);
}

// Handles a batch of changes, one dictionary for each font. An element without a font ID is
// skipped and the rest are still processed, while an element without a mode counts as mode 0.
void FontPreviewController::fontActivationChanged(const GDictionaryPtr& userInfo)
{
    const GDictValue* value = userInfo ? userInfo->Get(kFontInfoArrayKey) : nullptr;
    const auto* array = value ? value->GetArray() : nullptr;
    if (!array)
        return;
    for (const GDictValue& element : *array)
    {
        const GDictionaryPtr info = element.GetDictionary();
        if (!info || !info->Contains(kActivationFontIDKey))
            continue;
        const TUInt32 fontID = info->GetUInt32(kActivationFontIDKey);
        const TSInt32 mode =
            static_cast<TSInt32>(info->Get(kActivationModeKey) ? info->Get(kActivationModeKey)->GetInt64() : 0);
        // Floating windows are served before the checks on the list, because a font can have a
        // window without being among the rows shown here.
        if (mFloatingPreviews)
            if (FloatingPreviewWindowController* floating = mFloatingPreviews->windowControllerForFontID(fontID))
            {
                mFloatingPreviews->noteFontActivationStateChangedForFontProxy(*floating->fontProxy(), mode);
                mOwner.updateKinseekerView(floating->fontProxy(), true);
            }
        if (!mDataSource->infoForID(fontID))
            continue;
        const TSInt64 row = FirstVisibleRowOfFont(fontID);
        if (row < 0)
            continue;
        RedisplayFullRow(row);
        // The proxy is written to only when its mode differs from the reported one.
        if (const auto font = FontAtRow(row); font && font->activationMode() != mode)
            font->setActivationMode(mode);
    }
}

// Needs both the font ID and the new favourite state; with either missing nothing changes. The row
// and any floating window are refreshed only if the font is on screen, but the owner's view is
// updated for any font that has a cached entry.
void FontPreviewController::fontUpdated(const GDictionaryPtr& userInfo)
{
    if (!userInfo || !userInfo->Contains(kChangeFontIDKey) || !userInfo->Contains(kChangeNewIsFavoriteKey))
        return;
    const TUInt32 fontID = userInfo->GetUInt32(kChangeFontIDKey);
    FontPreviewCachedInfo* entry = mDataSource->infoForID(fontID);
    if (!entry)
        return;
    const TSInt64 row = FirstVisibleRowOfFont(fontID);
    if (row >= 0)
    {
        if (const auto font = FontAtRow(row))
        {
            font->setIsFavorite(userInfo->GetBool(kChangeNewIsFavoriteKey));
            if (mFloatingPreviews)
                mFloatingPreviews->redisplayForFontProxy(*font);
        }
        RedisplayFullRow(row);
    }
    mOwner.updateKinseekerView(entry->fontProxy(), true);
}

// Restores the selection by row number, which holds only while the list keeps the same items in
// the same order. When the contents change, setNewPreviewListFontProxies restores it by font ID
// instead. With restoreTop false the old top row is not put back.
void FontPreviewController::ReloadKeepingSelection(bool restoreTop)
{
    const TListIndexSet selection = mList.selectedRowIndexes();
    const TSInt64 top = mList.integerValue();
    mList.reloadData();
    if (!selection.empty())
        mList.selectRowIndexes(selection, false);
    if (restoreTop)
    {
        mList.setIntegerValue(top);
        adjustScrollbarRanges();
    }
}

// Takes over a new preview mode and text. In the thumbnail modes the text in the notification is
// ignored in favour of the fixed sample, so that typing in another control cannot change the
// tiles.
void FontPreviewController::previewStringChanged(const GDictionaryPtr& userInfo)
{
    if (!userInfo)
        return;
    const TSInt32 mode =
        static_cast<TSInt32>(userInfo->Get(PreviewConfigController::kCurrentPreviewModeKey)
                                 ? userInfo->Get(PreviewConfigController::kCurrentPreviewModeKey)->GetInt64()
                                 : 0);
    const bool modeChanged = mode != mDataSource->previewMode();
    if (modeChanged)
        mDataSource->setPreviewMode(mode);
    mDataSource->setPreviewText(mIsThumbnailMode
                                    ? kThumbnailPreviewText
                                    : userInfo->GetString(PreviewConfigController::kCurrentPreviewStringKey));
    // Floating previews are told without a size, since this notification changes mode and text
    // alone.
    ReloadKeepingSelection(true);
    PassSettingsToFloatingPreviews(false);
    mOwner.updateKinseekerView(nullptr, !modeChanged);
}

void FontPreviewController::NoteAllHeightsChanged()
{
    TListIndexSet rows;
    const auto& shown = mDataSource->displayedFontsList();
    const TSInt64 count = shown ? static_cast<TSInt64>(shown->size()) : 0;
    // The list re-measures from its top row; one index stands for the change.
    if (count > 0)
        rows.insert(0);
    mList.noteHeightOfRowsWithIndexesChanged(rows);
}

// Ignored in the thumbnail modes, where previewTableFrameChange derives the size from the pane's
// height.
void FontPreviewController::previewSizeChanged(const GDictionaryPtr& userInfo)
{
    if (mIsThumbnailMode || !userInfo)
        return;
    const GDictValue* size = userInfo->Get(PreviewConfigController::kCurrentPreviewSizeKey);
    // The double is narrowed before the comparison because the data source holds a float. A size
    // of 12.1 as a double is not equal to 12.1 as a float, so without the cast an unchanged size
    // would look new and all rows would be measured again.
    if (!size || size->GetDouble() == 0 || static_cast<float>(size->GetDouble()) == mDataSource->previewTextSize())
        return;
    const bool adjust = userInfo->GetBool(PreviewConfigController::kAdjustViewsKey);
    mDataSource->setPreviewTextSize(static_cast<float>(size->GetDouble()));
    mOwner.updateKinseekerView(nullptr, !adjust);
    PassSettingsToFloatingPreviews(true);
    NoteAllHeightsChanged();
}

// Takes whichever settings the dictionary holds and leaves the others as they are. The mode is
// accepted in either layout, but size and text only outside the thumbnail modes, whose tiles have
// their own.
void FontPreviewController::previewSynchronizeSettingsWithUI(const GDictionaryPtr& userInfo)
{
    if (!userInfo)
        return;
    if (const GDictValue* mode = userInfo->Get(PreviewConfigController::kCurrentPreviewModeKey))
        mDataSource->setPreviewMode(static_cast<TSInt32>(mode->GetInt64()));
    if (!mIsThumbnailMode)
    {
        if (const GDictValue* size = userInfo->Get(PreviewConfigController::kCurrentPreviewSizeKey))
            mDataSource->setPreviewTextSize(static_cast<float>(size->GetDouble()));
        if (const GDictValue* text = userInfo->Get(PreviewConfigController::kCurrentPreviewStringKey))
            if (const std::string* string = text->GetString())
                mDataSource->setPreviewText(*string);
    }
    PassSettingsToFloatingPreviews(true);
    ReloadKeepingSelection(false);
}

// A size of 0 stands for no change, which is how FloatingPreviewContent::usePreviewSettings treats
// it. It is sent when the caller has no new size to pass on and also in the thumbnail modes.
void FontPreviewController::PassSettingsToFloatingPreviews(bool withSize)
{
    // The thumbnails' size follows the pane's height, not the user's size.
    if (mFloatingPreviews)
        mFloatingPreviews->setPreviewSettings(mDataSource->previewMode(), mDataSource->previewText(),
                                              withSize && !mIsThumbnailMode ? mDataSource->previewTextSize() : 0);
}

void FontPreviewController::previewAsyncActivationCompleted(const GDictionaryPtr& userInfo)
{
    const GDictValue* value =
        userInfo
            ? userInfo->Get(FontPreviewLayoutCache::kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key)
            : nullptr;
    const auto* object = value ? value->GetObjectAs<std::shared_ptr<FontProxy>>() : nullptr;
    if (!object || !*object)
        return;
    // The owner's view is updated before the checks below, because it may be showing a font that
    // has no entry or no visible row in this pane.
    mOwner.updateKinseekerView(*object, true);
    if (!mDataSource->infoForID((*object)->coreAgentID()))
        return;
    const TSInt64 row = FirstVisibleRowOfFont((*object)->coreAgentID());
    if (row < 0)
        return;
    RedisplayFullRow(row);
    // With its real font available the text can take a different height from the one measured
    // before, so redrawing alone would not be enough.
    mList.noteHeightOfRowsWithIndexesChanged({row});
}

void FontPreviewController::onlineOfflineStateChange(const GDictionaryPtr& userInfo)
{
    if (userInfo)
        mDataSource->onlineStateChanged(userInfo->GetBool(kOnlineStateKey));
}

// ---- Presentation ----

void FontPreviewController::enterThumbnailMode(TSInt32 mode)
{
    // Read before the flag is overwritten, since the deselection below applies only when leaving
    // the thumbnail modes. Moving from one thumbnail mode to another keeps the selection.
    const bool wasThumbnailMode = mIsThumbnailMode;
    mIsThumbnailMode = PreviewConfigController::modeIsWebPreview(mode);
    // A tile's selection belongs to the web modes: back in a text mode the
    // rows show none until the font list selects.
    if (wasThumbnailMode && !mIsThumbnailMode)
        mList.deselectAll(this);
    mView.installCell(mIsThumbnailMode);
    mList.setHorizontalMode(mIsThumbnailMode, kThumbnailAspectRatio);
    if (mIsThumbnailMode)
    {
        // The tiles' own sample, set here too: at start-up the mode comes
        // before this pane listens for the notification below.
        mDataSource->setPreviewText(kThumbnailPreviewText);
        auto info = GDictionary::Make();
        info->Set(PreviewConfigController::kCurrentPreviewModeKey, GDictValue::Int32(mode));
        info->Set(PreviewConfigController::kCurrentPreviewStringKey, GDictValue::String(""));
        // Posted under the window's token, the sender that previewStringChanged listens for. Once
        // the observers are registered this pane therefore receives its own notification, takes
        // the mode from it and reloads the rows.
        Post(PreviewConfigController::kPreviewStringChangedNotification, info, mOwner.notificationSender());
    }
    mList.setIntercellSpacing({mIsThumbnailMode ? kThumbnailSpacing : 0, 0});
}

// Derives the tiles' text size from the pane's height, rounded down to a whole number and never
// below kMinThumbnailTextSize. Rounding also means that a resize by a few pixels often gives the
// same size, and the data source is then left alone.
void FontPreviewController::previewTableFrameChange()
{
    if (!mIsThumbnailMode)
        return;
    float size = std::floor(static_cast<float>(mList.frame().height * kThumbnailTextSizeFactor));
    if (size < kMinThumbnailTextSize)
        size = kMinThumbnailTextSize;
    if (size != mDataSource->previewTextSize())
        mDataSource->setPreviewTextSize(size);
}

// The bits name the delegate calls this class answers, so a delegate method added here needs its
// bit in this mask too.
TUInt32 FontPreviewController::answeredCalls() const
{
    return kCall_HeightOfRow | kCall_RangeChange | kCall_SelectionDidChange | kCall_FrameDidChange |
           kCall_RowDoubleClicked | kCall_ShouldHandleKeyDown | kCall_ValidateDrop | kCall_AcceptDrop |
           kCall_ValidateMenuItem;
}

// Tiles run horizontally, so in the thumbnail modes each row takes its height from the list's own
// frame. In the text modes the height comes from the cache entry, which is created here if needed;
// measuring a row can therefore start work for its font.
float FontPreviewController::listViewHeightOfRow(NListView& list, TSInt64 row)
{
    if (mIsThumbnailMode)
        return static_cast<float>(list.frame().height - kThumbnailHeightInset);
    float height = 0;
    const auto& shown = mDataSource->displayedFontsList();
    if (shown && row >= 0 && row < static_cast<TSInt64>(shown->size()))
        if (const auto font = std::dynamic_pointer_cast<FontProxy>((*shown)[row]))
            if (FontPreviewCachedInfo* entry = mDataSource->getCachedInfoForFontProxy(font, true))
                height = entry->rowHeight() + kPreviewCellAdditionalRowHeight;
    // Used when the row holds no font, is out of range or has no cache entry, so that the row
    // still gets a usable height. The upper limit applies to this value as well as to measured
    // ones.
    if (height == 0)
        height = kPreviewCellAdditionalRowHeight + kMinimumPreviewTextHeight;
    return std::min(height, mMaxRowHeight);
}

// The new width is handed over before the rows are measured again; in the other order their text
// would be wrapped to the old width.
void FontPreviewController::listViewFrameDidChange(NListView& list)
{
    mDataSource->setPreviewPaneWidth(static_cast<float>(list.frame().width));
    NoteAllHeightsChanged();
    previewTableFrameChange();
}

// Runs when the visible rows change. It cancels pending activations for rows that were scrolled
// away from and schedules a preload in the direction of the movement. When the top row has not
// changed, from and to are both 0 and nothing is cancelled, but the preload is still scheduled.
void FontPreviewController::rangeChangeForListView(NListView& list, SListRange oldRange)
{
    const TSInt64 rows = list.numberOfRows();
    if (rows <= 0)
        return;
    const SListRange visible = list.visibleRowsNoLayout();
    const TSInt64 top = static_cast<TSInt64>(visible.location);
    const TSInt64 shown = static_cast<TSInt64>(visible.length);
    TSInt64 from = 0;
    TSInt64 to = 0;  // the cancelled rows: from up to, not including, to
    TSInt32 direction = 1;
    // With 100 rows and 10 visible, moving the top from row 20 to row 30 cancels rows 0 to 29.
    // Moving it from 20 to 10 instead gives from 21 and to 100, so rows 21 to 99 are cancelled and
    // row 20 is left pending.
    if (top > static_cast<TSInt64>(oldRange.location))
    {
        from = 0;
        to = top;
    }
    else if (top < static_cast<TSInt64>(oldRange.location))
    {
        // The row right after the visible range is spared.
        from = top + shown + 1;
        to = rows;
        direction = -1;
    }
    std::vector<std::shared_ptr<FontProxy>> cancelled;
    if (from < to)
    {
        // Only pending entries can be cancelled: look at those, in row order.
        std::vector<std::pair<TSInt64, TUInt32>> pending;
        for (const TUInt32 fontID : mDataSource->pendingFontIDs())
        {
            const TSInt64 row = mDataSource->rowOfFontID(fontID);
            if (row >= from && row < to)
                pending.emplace_back(row, fontID);
        }
        std::sort(pending.begin(), pending.end());
        // The data source is asked first for each font, and only those it agrees to cancel are
        // passed to the manager, so both sides hold the same view of what is still pending.
        for (const auto& [row, fontID] : pending)
            if (mDataSource->willCancelPendingPreviewActivationForFont(fontID))
                if (auto font = FontAtRow(row))
                    cancelled.push_back(std::move(font));
    }
    if (const auto manager = mOwner.previewActivationManager())
        manager->cancelPendingPreviewActivationForFonts(cancelled);
    // The top row is captured now and compared when the delay is over. During a quick scroll many
    // of these calls are queued, and those whose top row is out of date do nothing.
    if (const auto main = GMainThread::GetShared())
        main->PostDelayed(kPreloadDelayMs, this, [this, direction, top] { aggressivePreload(direction, top); });
}

// Creates cache entries for rows around the visible range before they are drawn. Rows that hold no
// font, such as families, are passed over.
void FontPreviewController::aggressivePreload(TSInt32 direction, TSInt64 top)
{
    if (mClosedDown || top != static_cast<TSInt64>(mList.visibleRowsNoLayout().location))
        return;
    const TSInt64 rows = mList.numberOfRows();
    if (rows <= 0)
        return;
    auto build = [this](TSInt64 row)
    {
        if (const auto font = FontAtRow(row))
            mDataSource->getCachedInfoForFontProxy(font, true);
    };
    if (direction < 0)
    {
        // Moving towards the start, this covers up to kPreloadRowsBefore rows above the top one.
        // The lower bound is held at 0, so with the top at row 1 only row 0 is built.
        for (TSInt64 row = std::max<TSInt64>(top - kPreloadRowsBefore, 0); row < std::min(top, rows - 1); ++row)
            build(row);
        return;
    }
    // Moving towards the end, the rows are built from the farthest back to the top one. With the
    // top at row 10, stop is 9 and row 10 is the last one built. With the top at row 0, stop is 0
    // and the loop ends after row 1, which leaves row 0 to the call below.
    const TSInt64 stop = top <= 0 ? 0 : top - 1;
    for (TSInt64 row = std::min(top + kPreloadRowsAfter, rows - 1); row > stop; --row)
        build(row);
    // The loop above stops before the top row itself at the list's start.
    if (top <= 0)
        build(0);
}

// ---- Selection and row actions ----

void FontPreviewController::listViewSelectionDidChange(NListView&)
{
    // Only a selection made while the list has the keyboard focus is announced. Selections
    // restored by the code after a reload would otherwise go out as if the user had made them,
    // unless the list happened to be in focus.
    if (!mView.isListFirstResponder())
        return;
    auto info = GDictionary::Make();
    const auto selection = itemProxiesForSelection(nullptr);
    info->Set(kFontsArrayKey, ItemsValue(selection));
    info->Set(kIsPreviewPaneSelectionChangeKey, GDictValue::Bool(true));
    // The list itself is the sender, which is how the observer set up in awakeFromNib recognises
    // the pane's own posts. Under another sender the pane would take its selection for the font
    // list's and shrink its contents to the selected rows.
    Post(kFontSelectedNotification, info, &mList);
}

// Selects the first row that holds the item and scrolls to it. If the item is not in the list,
// nothing is scrolled, and a selection other than the item itself has been cleared.
void FontPreviewController::selectItem(const std::shared_ptr<GItem>& item)
{
    if (!item)
        return;
    const auto& shown = mDataSource->displayedFontsList();
    if (!shown)
        return;
    const auto id = IdentifierOf(item);
    // The dynamic type is compared along with the ID, so that a family and a font that share a
    // number are not taken for each other.
    auto same = [&item, &id](const std::shared_ptr<GItem>& other)
    { return other && id && typeid(*other) == typeid(*item) && IdentifierOf(other) == id; };
    bool keep = false;
    // If the item is already the only selected row, the selection is left untouched and the list
    // is only scrolled, which spares listeners a needless change.
    if (mList.numberOfSelectedRows() == 1)
    {
        const TSInt64 row = *mList.selectedRowIndexesRef().begin();
        keep = row >= 0 && row < static_cast<TSInt64>(shown->size()) && same((*shown)[row]);
    }
    if (!keep)
        mList.deselectAll(this);
    for (size_t row = 0; row < shown->size(); ++row)
        if (same((*shown)[row]))
        {
            if (!keep)
                mList.selectRowIndexes({static_cast<TSInt64>(row)}, false);
            mList.scrollRowToBeVisible(static_cast<TSInt64>(row));
            return;
        }
}

// The other activation methods end here, so the checks for an empty list and for a closed pane are
// made in one place.
void FontPreviewController::activateDeactivateFontFromProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                              TSInt32 mode)
{
    if (!fonts.empty() && !mClosedDown)
        mOwner.changeActivationOfFonts(fonts, mode);
}

void FontPreviewController::activateDeactivateFontFromProxy(const std::shared_ptr<FontProxy>& font, TSInt32 mode)
{
    if (font)
        activateDeactivateFontFromProxies({font}, mode);
}

void FontPreviewController::activateDeactivateFontForRow(TSInt64 row, TSInt32 mode)
{
    // A family row gives a null font, which the next method ignores, so activating by row affects
    // fonts alone.
    activateDeactivateFontFromProxy(FontAtRow(row), mode);
}

void FontPreviewController::setFontIsFavorite(const std::shared_ptr<FontProxy>& font, bool favorite)
{
    if (font && !mClosedDown)
        mOwner.setFontsFavorite({font}, favorite);
}

void FontPreviewController::hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font)
{
    mOwner.updateKinseekerView(font, true);
    mView.setNeedsDisplay();
    if (mFloatingPreviews && font)
        mFloatingPreviews->redisplayForFontProxy(*font);
}

void FontPreviewController::listViewRowDoubleClicked(NListView&, TSInt64 row)
{
    if (const auto font = FontAtRow(row); font && font->activationMode() == kActivationMode_Missing)
        mOwner.openFindMissingFontDialogForFontID(font->coreAgentID());
}

// The size starts from the area the preview text occupies, adds the gaps and is raised to the
// windlet minimum where it falls short. Without a font or an entry the result is that minimum,
// placed at the origin.
SPreviewRect FontPreviewController::getMinimalDraggingRectForFloatingPreviewDragOfRow(
    const std::shared_ptr<FontProxy>& font)
{
    SPreviewRect rect{0, 0, kMinWindletWidth, kMinWindletHeight};
    FontPreviewCachedInfo* entry = font ? mDataSource->getCachedInfoForFontProxy(font, true) : nullptr;
    if (!entry)
        return rect;
    const SPreviewRect used = entry->usedSizeForCurrentPreviewInfo();
    return {
        used.x, used.y, std::max(kMinWindletWidth, used.width + 2 * kInternalPreviewLeftAndRightGap),
        std::max(kMinWindletHeight, used.height + kInternalPreviewTopAndBottomGap + kPreviewCellAdditionalRowHeight)};
}

// Looks up an existing entry without creating one, unlike the method above, so a font that has not
// been cached yet gives an empty rectangle.
SPreviewRect FontPreviewController::getMinimalRectForPreviewImage(const std::shared_ptr<FontProxy>& font)
{
    FontPreviewCachedInfo* entry = font ? mDataSource->infoForID(font->coreAgentID()) : nullptr;
    return entry ? entry->minimumBoundingRect() : SPreviewRect{};
}

// ---- Floating previews ----

void FontPreviewController::dragCreateFloatingPreviewImage(const SPreviewSize& imageSize, const SPreviewPoint& topLeft,
                                                           const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    if (mFloatingPreviews)
        mFloatingPreviews->dragCreateFloatingPreviewImage(imageSize, topLeft, fonts);
}

// The lock is set on the window controller class, not on one window, so it works even when this
// pane has no floating previews object.
void FontPreviewController::setFloatingTransparencyTransitionsLock(bool locked)
{
    FloatingPreviewWindowController::setTransparentLock(locked);
}

size_t FontPreviewController::countOfFloatingPreviews() const
{
    return mFloatingPreviews ? mFloatingPreviews->countOfFloatingPreviews() : 0;
}

bool FontPreviewController::haveVisibleFloatingPreviews() const
{
    return mFloatingPreviews && mFloatingPreviews->countOfVisibleFloatingPreviews() != 0;
}

bool FontPreviewController::floatingPreviewsAreMerged() const
{
    return mFloatingPreviews && mFloatingPreviews->merged();
}

void FontPreviewController::closeAllFloatingPreviews()
{
    if (mFloatingPreviews)
        mFloatingPreviews->closeAll();
}

// One visible window is enough for the command to mean hide. With three previews of which one is
// visible the argument is false; it is true only when none of them is visible.
void FontPreviewController::showHideAllFloatingPreviews()
{
    if (mFloatingPreviews)
        mFloatingPreviews->showHideAll(!haveVisibleFloatingPreviews());
}

void FontPreviewController::mergeUnMergeFloatingPreviews()
{
    if (!mFloatingPreviews)
        return;
    if (mFloatingPreviews->merged())
        mFloatingPreviews->unmerge();
    else
        mFloatingPreviews->mergeAllToLargest();
}

void FontPreviewController::nextMergedFloatingPreview()
{
    if (mFloatingPreviews)
        mFloatingPreviews->next();
}

void FontPreviewController::previousMergedFloatingPreview()
{
    if (mFloatingPreviews)
        mFloatingPreviews->previous();
}

// Gathers the counts and flags that menu validation needs, so the rules themselves can work
// without knowing about this controller.
void FontPreviewController::fillFloatingPreviewState(MenuValidation::SValidationState& state) const
{
    state.haveFloatingPreviews = haveFloatingPreviews();
    state.haveVisibleFloatingPreviews = haveVisibleFloatingPreviews();
    state.floatingPreviewsAreMerged = floatingPreviewsAreMerged();
    state.countOfFloatingPreviews = countOfFloatingPreviews();
}

// An action that does not concern floating previews gets a default answer, without the state being
// gathered.
MenuValidation::SAnswer FontPreviewController::shouldEnableFloatingPreviewsMenuItem(const std::string& action) const
{
    if (!MenuValidation::isFloatingPreviewAction(action))
        return {};
    MenuValidation::SValidationState state;
    fillFloatingPreviewState(state);
    return MenuValidation::validateMenuItem(action, state);
}

// Runs the command whose name matches the action exactly, with the colon at the end. The result
// tells whether the name was known, not whether anything happened: with no floating previews the
// commands do nothing and the result is still true.
bool FontPreviewController::performFloatingPreviewCommand(const std::string& action)
{
    static const std::pair<const char*, void (FontPreviewController::*)()> kCommands[] = {
        {"closeAllFloatingPreviews:", &FontPreviewController::closeAllFloatingPreviews},
        {"showHideAllFloatingPreviews:", &FontPreviewController::showHideAllFloatingPreviews},
        {"mergeUnMergeFloatingPreviews:", &FontPreviewController::mergeUnMergeFloatingPreviews},
        {"nextMergedFloatingPreview:", &FontPreviewController::nextMergedFloatingPreview},
        {"previousMergedFloatingPreview:", &FontPreviewController::previousMergedFloatingPreview}};
    for (const auto& [name, command] : kCommands)
        if (action == name)
        {
            (this->*command)();
            return true;
        }
    return false;
}

// ---- Drops ----

TUInt64 FontPreviewController::validateDrop(const SListDropInfo& info)
{
    // Returning 0 refuses the drop. Files are needed, a library must be selected, and the problem
    // fonts window must not be showing, before the type of library is looked at.
    if (mOwner.isProblemFontsWindowVisible() || info.fileNames.empty())
        return 0;
    const auto workgroup = mOwner.currentWorkgroupIfSelected();
    if (!workgroup)
        return 0;
    switch (workgroup->workgroupType())
    {
        case kWorkgroupType_Global:
        case kWorkgroupType_Personal:
        case kWorkgroupType_LocalPersonal:
        case kWorkgroupType_FontServer:
        case kWorkgroupType_PreviewOnly:
            return kDragOperationCopy;
        case kWorkgroupType_Cohortia:
            // A team library takes fonts into a selected set, or when it collects them.
            // Not known yet: taken, and the agent's own check of the add
            // decides; its refusal says why.
            return !mOwner.selectedSets().empty() || mOwner.workgroupCanCollectForOutput(*workgroup).value_or(true)
                       ? kDragOperationCopy
                       : 0;
        // The remaining types, among them the system, master Google and Typekit libraries, do not
        // take dropped files.
        default:
            return 0;
    }
}

// Adds the dropped files to the selected library. The conditions are checked again because the
// keys and the selection are read at the moment of the drop. A false result means that no add was
// started, while true says only that the request was handed to the owner.
bool FontPreviewController::acceptDrop(const SListDropInfo& info)
{
    if (info.fileNames.empty())
        return false;
    const auto workgroup = mOwner.currentWorkgroupIfSelected();
    if (!workgroup)
        return false;
    const bool temporary = mOwner.isCommandKeyDown();
    if (!mOwner.shouldAllowAddOfFilesToWorkgroup(*workgroup, temporary))
        return false;
    // With the Command key down the fonts are added temporarily, and neither the preference nor
    // the Alt key is consulted.
    TSInt32 location = kAddFontLocation_InPlaceTemp;
    if (!temporary)
    {
        // Alt inverts the preference to leave added fonts where they are.
        const bool inPlace = mOwner.isVaultPrefAddInPlace() != mOwner.isOptionKeyDown();
        // If the preference is to add in place, a plain drop leaves the files where they are and a
        // drop with Alt sends them to the vault. If the preference is the vault, the two results
        // change places.
        location = inPlace ? kAddFontLocation_InPlace : kAddFontLocation_Vault;
    }
    std::optional<TUInt32> setID;
    const auto selected = mOwner.librarySelectedItems();
    // A set is passed along only when it is the single selected item. With two sets selected, or a
    // set and a library, setID stays empty and the fonts are added to the library alone.
    if (selected.size() == 1)
        if (const auto set = std::dynamic_pointer_cast<SetProxy>(selected.front()))
            setID = set->coreAgentID();
    mOwner.addFontFiles(info.fileNames, workgroup->workgroupID(), setID, location);
    return true;
}

// ---- Delete, menus, keys ----

void FontPreviewController::deleteSelection()
{
    // The Option key turns a delete into a removal from the library. It is read once, so the
    // question put to the owner and the flag in the notification agree even if the key is released
    // in between.
    const bool option = mOwner.isOptionKeyDown();
    const auto selection = itemProxiesForSelection(nullptr);
    if (mOwner.shouldEnableDeleteMenuForFontProxySelection(selection, option ? "deleteFromWorkgroup:" : "delete:"))
    {
        auto info = GDictionary::Make();
        info->Set(kFontsToBeDeletedArrayKey, ItemsValue(selection));
        info->Set(kRemoveFontFromWorkgroupKey, GDictValue::Bool(option));
        Post(kDeleteFontsNotification, info, this);
        return;
    }
    const auto workgroup = mOwner.currentWorkgroup();
    // Reached when the owner has refused the deletion. If the user does hold the permission, the
    // refusal has another cause and a permissions alert would mislead, so there is at most a beep.
    // The alert is kept for a missing permission or a missing library.
    if (workgroup && mOwner.userWorkgroupPermissionForKey(kCanDeleteFontsFromWorkgroupKey, workgroup->workgroupID()))
    {
        const TSInt32 type = workgroup->workgroupType();
        if (type == kWorkgroupType_System || type == kWorkgroupType_MasterGoogle || type == kWorkgroupType_Typekit)
            mOwner.beep();
        return;
    }
    mOwner.presentPermissionsAlert(kCanDeleteFontsFromWorkgroupKey);
}

void FontPreviewController::deleteFromWorkgroup()
{
    // A key fires without the menu's validation: the window's rule is asked
    // here, as the menu would have.
    const auto selection = itemProxiesForSelection(nullptr);
    if (!mOwner.shouldEnableDeleteMenuForFontProxySelection(selection, "deleteFromWorkgroup:"))
        return;
    auto info = GDictionary::Make();
    info->Set(kFontsToBeDeletedArrayKey, ItemsValue(selection));
    info->Set(kRemoveFontFromWorkgroupKey, GDictValue::Bool(true));
    Post(kDeleteFontsNotification, info, mOwner.notificationSender());
}

// The two selection commands are decided here and are available only in the text modes. For other
// actions the owner decides, given the items selected in this pane.
bool FontPreviewController::validateMenuItem(const std::string& action)
{
    if (action == "selectAll:")
        return !mIsThumbnailMode && mList.numberOfRows() > 0;
    if (action == "deselectAll:")
        return !mIsThumbnailMode && mList.numberOfSelectedRows() > 0;
    return mOwner.validateMenuItemWithProxySelection(action, itemProxiesForSelection(nullptr));
}

// A single Backspace or Delete removes the selection, and other keys may start a type-select. The
// result is true when the key was used here and false when it was left alone.
bool FontPreviewController::handleKeyDown(const SListKeyEvent& event)
{
    const std::u32string& keys = event.charactersIgnoringModifiers;
    if (keys.size() == 1 &&
        (keys[0] == SListKeyEvent::kBackspaceCharacter || keys[0] == SListKeyEvent::kDeleteFunctionKey))
    {
        deleteSelection();
        return true;
    }
    // Encodes the characters as UTF-8, the form the type selector takes, in one to four bytes
    // depending on the code point. For example U+00E9 falls in the two-byte range: 0xC0 | 3 gives
    // C3 and 0x80 | 0x29 gives A9. U+20AC takes three bytes, E2 82 AC.
    std::string characters;
    for (const char32_t c : keys)
    {
        if (c < 0x80)
            characters += static_cast<char>(c);
        else if (c < 0x800)
        {
            characters += static_cast<char>(0xC0 | (c >> 6));
            characters += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            characters += static_cast<char>(0xE0 | (c >> 12));
            characters += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            characters += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            characters += static_cast<char>(0xF0 | (c >> 18));
            characters += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            characters += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            characters += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The selector names its modifiers differently: the Command key becomes its Control flag and
    // the Control key its Meta flag. Modifiers that are not translated here have no influence on
    // its decision.
    TUInt32 modifiers = 0;
    if (event.modifierFlags & SListMouseEvent::kCommandKeyMask)
        modifiers |= TableTypeSelector::kModifier_Control;
    if (event.modifierFlags & SListMouseEvent::kControlKeyMask)
        modifiers |= TableTypeSelector::kModifier_Meta;
    if (!TableTypeSelector::useTypeSelectForKeyString(characters, modifiers))
        return false;
    // The pointer form of any_cast returns null instead of throwing when the event carries
    // something other than a double, and the time then counts as 0.
    const auto* time = std::any_cast<double>(&event.platformEvent);
    typeSelect(characters, time ? *time : 0);
    return true;
}

// Finds the row for the characters typed so far, selects it and tries to bring it to the top. The
// names are gathered only when the rows have changed since the last use, so further keystrokes
// need no walk over the list.
void FontPreviewController::typeSelect(const std::string& characters, double timeStampSeconds)
{
    const auto& shown = mDataSource->displayedFontsList();
    if (mIsTypeSelectDirty)
    {
        // Only plain fonts are found by their PostScript names; those not
        // read from the agent yet are filled in first, in one request.
        std::vector<std::shared_ptr<FontProxy>> unfilled;
        if (shown)
            for (const auto& item : *shown)
                if (item && item->kind() == GItem::kItem_FontProxy)
                    if (auto& font = static_cast<FontProxy&>(*item); !font.cached())
                        unfilled.push_back(std::static_pointer_cast<FontProxy>(item));
        // The names must be filled in before they are collected below, because the selector keeps
        // the strings it is given until the next rebuild.
        if (!unfilled.empty())
            mOwner.fillInFontInformationForProxies(unfilled);
        std::vector<std::string> strings;
        if (shown)
        {
            strings.reserve(shown->size());
            // There is one string for each row, in row order, because the selector's answer is
            // used directly as a row number. Families and null items therefore get an empty
            // string; leaving them out would shift the rows after them.
            for (const auto& item : *shown)
                strings.push_back(item && item->kind() == GItem::kItem_FontProxy
                                      ? static_cast<const FontProxy&>(*item).postScriptName()
                                      : std::string());
        }
        mTypeSelector.setAllRowStrings(std::move(strings));
        mIsTypeSelectDirty = false;
    }
    const TSInt64 row = mTypeSelector.rowForNextCharacter(characters, timeStampSeconds);
    // A negative row means that no name matched, and the selection then stays as it was.
    if (row < 0)
        return;
    mList.selectRowIndexes({row}, false);
    mList.scrollRowToBeVisible(row);
    const TSInt64 visible = static_cast<TSInt64>(mList.rangeOfVisibleRows().length);
    // Making a row visible can leave it at the bottom of the list. If row 40 becomes the last of
    // 10 visible rows, the top is row 31 and nine steps of one row bring row 40 to the top.
    for (TSInt64 step = 0; step < visible && mList.integerValue() != row; ++step)
    {
        const TSInt64 before = mList.integerValue();
        mList.scrollLineUp();
        // Near the end the list may be unable to scroll any further, so a step that moves nothing
        // ends the loop with the row visible but not at the top.
        if (mList.integerValue() == before)
            break;
    }
}

// ---- Colours ----

SColorComponents FontPreviewController::foregroundColor()
{
    // The override yields opaque black and leaves mForegroundColor untouched, so the chosen colour
    // returns when the override is switched off.
    return mOverrideForegroundColor ? SColorComponents{0, 0, 0, 1} : mForegroundColor;
}

// The colour is stored before the views are told, so that whatever they redraw already uses it.
// The list, the owner's view and the floating windows are all notified, since they show the same
// colour.
void FontPreviewController::setForegroundColor(const SColorComponents& color)
{
    mForegroundColor = color;
    mOwner.updateKinseekerView(nullptr, true);
    mView.setNeedsDisplay();
    if (mFloatingPreviews)
        mFloatingPreviews->redisplayAllWindows();
}

// Also chooses the selection colour anew, so it has to be called for each change of background;
// setting the member directly would leave a selection colour that fits the old one.
void FontPreviewController::setBackgroundColor(const SColorComponents& color)
{
    mBackgroundColor = color;
    // A background close to the selection's colour would hide the selection.
    mSelectedBackgroundColor = ColorUtils::isSimilarToColor(color, mSelectedControlColor, 0.1)
                                   ? mAlternateSelectedControlColor
                                   : mSelectedControlColor;
    mOwner.updateKinseekerView(nullptr, true);
    mView.setNeedsDisplay();
    if (mFloatingPreviews)
        mFloatingPreviews->redisplayAllWindows();
}

// Stores the flag without asking for a redraw, unlike the colour setters above; the change shows
// when something next draws with foregroundColor.
void FontPreviewController::setOverrideForegroundColor(bool override)
{
    mOverrideForegroundColor = override;
}
