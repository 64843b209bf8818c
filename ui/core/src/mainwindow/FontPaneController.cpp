/*
 * Runs the font list: it keeps the top-level rows, families or fonts, answers the view's questions
 * about them and announces selection and sort changes as notifications. A new list is stored
 * together with the UI state it was made for, then the view reloads and the selection is posted.
 * The sort column, its direction and the choice between families and fonts live in the user
 * defaults, so they are read from there when needed. Columns, cells, selection, drops, typing,
 * commands and data changes go to helper objects that work on the same owner. Notifications reach
 * the pane only between awakeFromNib and prepareToBeDeallocated.
 */
#include "FontPaneController.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "CoreAgentController.h"
#include "FontPaneCells.h"
#include "FontPaneChangeHandler.h"
#include "FontPaneCommands.h"
#include "FontPaneColumnLayout.h"
#include "FontPaneDropHandler.h"
#include "FontPaneItems.h"
#include "FontPaneSelection.h"
#include "FontPaneTypeSelect.h"
#include "FontListConstants.h"
#include "FontManagerAlgorithms.h"
#include "ArrayUtils.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "StringUtils.h"

// These strings are keys in the user's defaults, so a changed string no longer finds the setting
// saved under the old one.
const char* const FontPaneController::currentSortColumnIdentifierKey = "currentSortColumn";
const char* const FontPaneController::sortIsAscendingKey = "sortIsAscendingKey";
const char* const FontPaneController::kFontsTableShowingFamiliesPreferenceKey =
    "kFontsTableShowingFamiliesPreferenceKey";
const char* const FontPaneController::kSavedColumnLayoutKey = "saved_column_order_and_width_v8";
const char* const FontPaneController::kOldSavedColumnLayoutKey = "saved_column_order_and_width_v7";
// From here on come notification names and the keys of their userInfo. Poster and observer meet
// only through the string, so both have to use these constants.
const char* const FontPaneController::kFontSelectedNotification = "Notification_FontSelected";
const char* const FontPaneController::kFontsArrayKey = "Notification_User_Info_FontsArray";
const char* const FontPaneController::kFontsSelectedOrAllArrayKey = "Notification_User_Info_FontsSelectedOrAllArray";
const char* const FontPaneController::kIsPreviewPaneOutlineChangeKey =
    "Notification_User_Info_IsPreviewPaneOutlineChangeBOOL";
const char* const FontPaneController::kFontSortOrderChangedNotification = "Notification_FontSortOrderChanged";
const char* const FontPaneController::kDeleteFontsNotification = "Notification_DeleteFonts";
const char* const FontPaneController::kFontsToBeDeletedArrayKey = "Notification_User_Info_FontsToBeDeletedArray";
const char* const FontPaneController::kRemoveFontFromWorkgroupKey = "kFontsToBeDeleted_RemoveFontFromWorkgroupKey";
const char* const FontPaneController::kFontsDeletedKey = "kFontsDeletedNotification";
const char* const FontPaneController::kDetailDictionariesKey = "kFontFaceChangeNotification_DetailDictionaries";
const char* const FontPaneController::kChangedColArrayKey = "kFontFaceChangeNotification_ChangedColArray";
const char* const FontPaneController::kNewFamilyIDKey = "kFontFaceChangeNotification_NewFamilyID";
const char* const FontPaneController::kOldFamilyIDKey = "kFontFaceChangeNotification_OldFamilyID";
const char* const FontPaneController::kNewClassificationIDKey = "kFontFaceChangeNotification_NewClassificationID";
const char* const FontPaneController::kNewIsFavoriteKey = "kFontFaceChangeNotification_NewIsFavorite";
const char* const FontPaneController::kFoundryChangeKey = "kFontFaceFoundryChangeNotification_FoundryID";
const char* const FontPaneController::kKeywordChangeKey = "kFontFaceKeywordChangeNotification_KeywordID";
const char* const FontPaneController::kStyleChangeKey = "kFontFaceStyleChangeNotification_StyleID";
const char* const FontPaneController::kWorkgroupChangeKey = "kFontFaceWorkgroupChangeNotification_WorkgroupID";

using namespace FontPaneItems;

using namespace FontList;

// The columns of the list in their table order: the columns a first launch
// shows come first, in their order, so the saved positions are contiguous.
const std::vector<FontPaneController::SColumnSpec>& FontPaneController::columnSpecs()
{
    // Built on the first call and never changed afterwards, so the pointers into it that the two
    // lookups below return stay valid.
    static const std::vector<SColumnSpec> specs = {
        {activationColumnIdentifier, "ColumnHeader_Activation", 24, 0, true},
        {favoriteColumnIdentifier, "ColumnHeader_Favorite", 24, 15, true},
        {displayNameColumnIdentifier, "ColumnHeader_Name", 220, 7, true},
        {typeColumnIdentifier, "ColumnHeader_Type", 110, 8, true},
        {foundryColumnIdentifier, "ColumnHeader_Foundry", 130, 6, true},
        {classColumnIdentifier, "ColumnHeader_Classification", 120, 3, true},
        {familyColumnIdentifier, "ColumnHeader_Family", 150, 11, true},
        {versionColumnIdentifier, "ColumnHeader_Version", 90, 9, true},
        {postscriptNameColumnIdentifier, "ColumnHeader_PostScriptName", 180, 1, false},
        {addedByColumnIdentifier, "ColumnHeader_AddedBy", 110, 0, false},
        {dateAddedColumnIdentifier, "ColumnHeader_DateAdded", 130, 4, false},
        {glyphSealColumnIdentifier, "ColumnHeader_GlyphSeal", 110, 5, false},
        {fontLocationColumnIdentifier, "ColumnHeader_Location", 260, 13, false},
    };
    return specs;
}

// Searches the table in order and gives null for an identifier that is not in it, so callers have
// to test the result.
const FontPaneController::SColumnSpec* FontPaneController::columnSpecForIdentifier(const std::string& identifier)
{
    for (const SColumnSpec& spec : columnSpecs())
        if (identifier == spec.identifier)
            return &spec;
    return nullptr;
}

const FontPaneController::SColumnSpec* FontPaneController::columnSpecForMenuTag(TSInt32 tag)
{
    // Tag 0 stands on more than one column, activation and added-by among them, so it cannot name
    // one and is refused before the search. Tag 7, for example, finds the display name column.
    if (tag == 0)
        return nullptr;
    for (const SColumnSpec& spec : columnSpecs())
        if (spec.menuTag == tag)
            return &spec;
    return nullptr;
}

// Judges by the workgroup's type alone, not by what the user has hidden. A Typekit library loses
// both added-by and location, a preview-only one loses just location, and other types rule out
// nothing.
bool FontPaneController::columnVisibleForWorkgroupType(const std::string& identifier, TSInt32 workgroupType)
{
    if (workgroupType == kWorkgroupType_Typekit)
        return identifier != addedByColumnIdentifier && identifier != fontLocationColumnIdentifier;
    if (workgroupType == kWorkgroupType_PreviewOnly)
        return identifier != fontLocationColumnIdentifier;
    return true;
}

bool FontPaneController::columnAllowsReordering(const std::string& identifier)
{
    // Activation, favourite and name keep their places. An identifier that is not in the table
    // counts as movable, since only these three are tested.
    return identifier != displayNameColumnIdentifier && identifier != favoriteColumnIdentifier &&
           identifier != activationColumnIdentifier;
}

// The getters in this file read these keys without a fallback of their own, so the values have to
// be registered before the first read; the constructor sees to that. Without a stored choice the
// list shows families, sorted by name in ascending order.
void FontPaneController::registerDefaults()
{
    GDictionary defaults;
    defaults.Set(currentSortColumnIdentifierKey, GDictValue::String(displayNameColumnIdentifier));
    defaults.Set(sortIsAscendingKey, GDictValue::Bool(true));
    defaults.Set(kFontsTableShowingFamiliesPreferenceKey, GDictValue::Bool(true));
    GUserDefaults::Standard().RegisterDefaults(defaults);
}

// The helpers receive a reference to a pane that is still being built. Their constructors may keep
// it but must not call through it, because other members may not exist yet.
FontPaneController::FontPaneController(IFontPaneOwner& owner, IFontListView& view)
    : mOwner(owner), mView(view), mColumns(std::make_unique<FontPaneColumnLayout>(owner, view)),
      mChanges(std::make_unique<FontPaneChangeHandler>(*this, owner, view)),
      mDrops(std::make_unique<FontPaneDropHandler>(*this, owner)),
      mSelection(std::make_unique<FontPaneSelection>(*this, owner, view)),
      mCells(std::make_unique<FontPaneCells>(*this, owner, view)),
      mTypeSelect(std::make_unique<FontPaneTypeSelect>(owner, view)),
      mCommands(std::make_unique<FontPaneCommands>(*this, owner, view))
{
    registerDefaults();
}

FontPaneController::~FontPaneController()
{
    // Does nothing if the pane was already shut down, so an explicit call before destruction is
    // fine.
    prepareToBeDeallocated();
}

void FontPaneController::awakeFromNib(const void* bridge, const void* workgroupPane, const void* smartSetPane)
{
    // While this is true, outlineViewColumnDidResize ignores the view's reports, so widths set
    // during the set-up are not taken for the user's own resizing.
    mAwakingFromNib = true;
    mShuttingDown = false;
    setupTableForFontView();
    mColumns->rebuildTableColumns();
    mColumns->setColumnOrderAndWidth();
    // Has to come after the columns are in place: it asks the view which ones are shown before it
    // marks the sort column.
    setupDefaultColumnSortOrderPreferences();

    GNotificationCenter& center = GNotificationCenter::Default();
    // The two wrappers differ only in whether the handler wants the notification itself. Both test
    // the shutdown flag on delivery rather than on registration, so a late notification does
    // nothing. They capture the pane's address, which is why the observers must be removed before
    // the pane goes away.
    auto guarded = [this](void (FontPaneController::*handler)(const GNotification&))
    {
        return [this, handler](const GNotification& notification)
        {
            if (!mShuttingDown)
                (this->*handler)(notification);
        };
    };
    auto plain = [this](void (FontPaneController::*handler)())
    {
        return [this, handler](const GNotification&)
        {
            if (!mShuttingDown)
                (this->*handler)();
        };
    };
    center.AddObserver(this, "Notification_FontsDeleted", bridge, guarded(&FontPaneController::fontsDeleted));
    center.AddObserver(this, "Notification_FamilyInformationChanged", bridge,
                       plain(&FontPaneController::familyWasUpdated));
    center.AddObserver(this, "Notification_OnlineOfflineChange", bridge,
                       [this](const GNotification&)
                       {
                           if (!mShuttingDown)
                               mView.reloadData();
                       });
    center.AddObserver(this, "Notification_FontInformationChanged", bridge,
                       guarded(&FontPaneController::fontWasUpdated));
    center.AddObserver(this, "Notification_FontWorkgroupRelationshipChanged", bridge,
                       guarded(&FontPaneController::handleFontWorkgroupRelationshipChangedNotification));
    center.AddObserver(this, "Notification_WorkgroupSelected", workgroupPane,
                       plain(&FontPaneController::handleWorkgroupOrSetWasSelected));
    center.AddObserver(this, "Notification_SetSelected", workgroupPane,
                       plain(&FontPaneController::handleWorkgroupOrSetWasSelected));
    // Where one pane serves both roles, the registration above already covers it, and a second one
    // would only repeat it.
    if (smartSetPane != workgroupPane)
        center.AddObserver(this, "Notification_SetSelected", smartSetPane,
                           plain(&FontPaneController::handleWorkgroupOrSetWasSelected));
    center.AddObserver(this, "Notification_TellPreviewsToUpdate", nullptr,
                       plain(&FontPaneController::forceUpdatePreviews));
    // Details arrived: the rows that showed "Loading..." draw again.
    for (const char* name : {"Notification_FamilyProxiesLoaded", "Notification_SelectedFontProxiesLoaded"})
        center.AddObserver(this, name, nullptr,
                           [this](const GNotification&)
                           {
                               if (!mShuttingDown)
                                   mView.reloadData();
                           });
    mAwakingFromNib = false;
    mTypeSelect->invalidate();
}

void FontPaneController::prepareToBeDeallocated()
{
    if (mShuttingDown)
        return;
    // Raised before anything is torn down, so a handler that is still called from here on finds
    // the pane closed. It also makes a second call return at once.
    mShuttingDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    // Delayed work queued under this pane must not run once the rows and helpers are cleared.
    // Without a shared main thread object there is nothing to cancel.
    if (auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    mItemsAtTopLevel.clear();
    mChanges->clear();
    mSelection->forget();
    // With no remembered workgroup, the next selection of one counts as a change and resets the
    // table.
    mCurrentWorkgroupID.reset();
}

GDictionaryPtr FontPaneController::currentUIState()
{
    GDictionaryPtr state = mOwner.uiStateDictionary();
    // An empty dictionary takes the place of a missing state, so callers dereference the result
    // without a test.
    return state ? state : GDictionary::Make();
}

// ---- Rows ----

void FontPaneController::setItemsAtTopLevel(const TFontListItems& items)
{
    mItemsAtTopLevel = items;
    // Type-select data describes the rows, so it must not outlive a change of them.
    mTypeSelect->invalidate();
}

void FontPaneController::setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>& items,
                                                     const std::shared_ptr<const GDictionary>& uiState)
{
    // A null list is shown as an empty one.
    setFontsOrFamiliesToDisplay(items ? *items : TFontListItems{}, uiState);
}

void FontPaneController::redrawFontTable()
{
    mView.reloadData();
}

void FontPaneController::setFontsOrFamiliesToDisplay(const TFontListItems& items,
                                                     const std::shared_ptr<const GDictionary>& uiState)
{
    // The rows have to be stored before the reload, because the view gets them back through
    // childrenOfItem.
    setItemsAtTopLevel(items);
    // Kept for emptyListHintKey, which has to explain the list on screen and so needs the state it
    // was made for, not the owner's present one.
    mDisplayedUIState = uiState;
    mView.reloadData();
    if (GUserDefaults::Standard().GetBool(kFontsTableShowingFamiliesPreferenceKey))
        setUpTableForFamilyView();
    else
        setupTableForFontView();
    updateSelectedAndTotalItemCounts();
    // The state handed in belongs to this list and goes first; the owner's current one is only the
    // fallback. False leaves out the outline-change key, since new rows are not a change of
    // selection made in the outline.
    postSelectionAnnouncement(uiState ? uiState : currentUIState(), false);
    mTypeSelect->invalidate();
}

// Gives a hint only when the library itself seems to be empty. An empty string means no hint: rows
// are present, no state was stored, no library is known, or something narrows the list.
std::string FontPaneController::emptyListHintKey()
{
    if (!mItemsAtTopLevel.empty() || !mDisplayedUIState)
        return "";
    const GDictionary& state = *mDisplayedUIState;
    const GDictValue* sets = state.Get(FontList::kCurrentSetsAndSmartSetsSelectedKey);
    // A selected set, a find or a search text can each empty the list while the library still has
    // fonts, so any one of them rules the hint out. A set array that is present but empty does not
    // count as narrowing.
    const bool narrowed = (sets != nullptr && sets->GetArray() != nullptr && !sets->GetArray()->empty()) ||
                          state.Contains(FontList::kCurrentFindSmartSetProxyKey) ||
                          !state.GetString(FontList::kQuickSearchTextKey).empty();
    const GDictValue* value = state.Get(FontList::kCurrentWorkgroupKey);
    // The value holds a shared pointer and GetObjectAs returns the address of it, so there are two
    // things to test: the address for a missing value, and the shared pointer itself for being
    // null.
    const auto* library = value != nullptr ? value->GetObjectAs<std::shared_ptr<WorkgroupProxy>>() : nullptr;
    if (narrowed || library == nullptr || !*library)
        return "";
    if ((*library)->workgroupType() == kWorkgroupType_MasterGoogle)
        return "FontListEmptyGoogleFontsHint";
    // The hint names the drop only where the list takes one.
    return validateDrop(true) == kDragOperation_Copy ? "FontListEmptyLibraryHint" : "FontListEmptyLibraryFixedHint";
}

void FontPaneController::setUpTableForFamilyView()
{
    mView.setFamilyIndentation(true);
}

void FontPaneController::setupTableForFontView()
{
    mView.setFamilyIndentation(false);
}

// Decided by kind alone, without asking the family for its fonts, so a family with none to show is
// still expandable.
bool FontPaneController::isItemExpandable(const TFontListItem& item)
{
    return item && item->kind() == GItem::kItem_FamilyProxy;
}

TFontListItems FontPaneController::childrenOfItem(const TFontListItem& item)
{
    // A null item stands for the root of the outline, whose children are the top-level rows.
    if (!item)
        return mItemsAtTopLevel;
    std::shared_ptr<FamilyProxy> family = AsFamily(item);
    // Only families have children, and only in family view. A font row ends here with an empty
    // list.
    if (!family || !isFamilyView())
        return {};
    // Asked from the family on each call with the current UI state; nothing is cached here, so a
    // changed filter takes effect when the view next asks.
    return FontsAsItems(family->fontsInFamily(*currentUIState()));
}

// Looks only at the first row and lets it speak for the whole list, so top-level rows are expected
// to be of one kind. An empty list or a null first row is of no kind.
bool FontPaneController::hasTopLevelItemOfKind(GItem::EItemKind kind) const
{
    return !mItemsAtTopLevel.empty() && mItemsAtTopLevel.front() && mItemsAtTopLevel.front()->kind() == kind;
}

// The preference and the rows have to agree. After the preference is switched but before the new
// list arrives they do not, and then this and isFontView can both be false.
bool FontPaneController::isFamilyView() const
{
    return GUserDefaults::Standard().GetBool(kFontsTableShowingFamiliesPreferenceKey) &&
           hasTopLevelItemOfKind(GItem::kItem_FamilyProxy);
}

bool FontPaneController::isFontView() const
{
    if (!hasTopLevelItemOfKind(GItem::kItem_FontProxy))
        return false;
    // Thumbnail modes work on font rows whatever the preference says. In a text mode, font rows
    // with the preference still set to families are not a font view.
    return mOwner.currentModeUsesThumbnails() ||
           !GUserDefaults::Standard().GetBool(kFontsTableShowingFamiliesPreferenceKey);
}

// Joins the members in the order of the families and removes no duplicates. The entries are
// dereferenced untested, so the caller must leave nulls out.
std::vector<std::shared_ptr<FontProxy>> FontPaneController::fontsInFamilies(
    const std::vector<std::shared_ptr<FamilyProxy>>& families, const GDictionary& uiState)
{
    std::vector<std::shared_ptr<FontProxy>> fonts;
    for (const auto& family : families)
    {
        const TFontProxyList members = family->fontsInFamily(uiState);
        fonts.insert(fonts.end(), members.begin(), members.end());
    }
    return fonts;
}

// Gives the fonts behind the rows, not the visible rows: whether a family is expanded plays no
// part, so fonts of collapsed families are included.
std::vector<std::shared_ptr<FontProxy>> FontPaneController::fontsDisplayed(const GDictionary& uiState)
{
    if (hasTopLevelItemOfKind(GItem::kItem_FamilyProxy))
    {
        std::vector<std::shared_ptr<FamilyProxy>> families;
        for (const TFontListItem& item : mItemsAtTopLevel)
            if (auto family = AsFamily(item))
                families.push_back(family);
        return fontsInFamilies(families, uiState);
    }
    std::vector<std::shared_ptr<FontProxy>> fonts;
    for (const TFontListItem& item : mItemsAtTopLevel)
        if (auto font = AsFont(item))
            fonts.push_back(font);
    return fonts;
}

// Searches the top-level rows only. In family view a font inside a family is not found, even when
// its family is expanded. Null rows are skipped, and the first match wins.
TFontListItem FontPaneController::itemAtTopLevelWithID(TUInt32 coreAgentID) const
{
    for (const TFontListItem& item : mItemsAtTopLevel)
        if (item && item->coreAgentID() == coreAgentID)
            return item;
    return nullptr;
}

// ---- Cells ----

void FontPaneController::resetFirstCellFlagForTesting()
{
    FontPaneCells::resetFirstCellFlagForTesting();
}

FontPaneController::SCellValue FontPaneController::cellValue(const TFontListItem& item, std::string_view column)
{
    return mCells->cellValue(item, column);
}

FontPaneController::SCellValue FontPaneController::cellValueAt(const TFontListItem& item, size_t columnIndex)
{
    return mCells->cellValueAt(item, columnIndex);
}

bool FontPaneController::cellValueComesFromItemAlone(size_t columnIndex)
{
    return FontPaneCells::cellValueComesFromItemAlone(columnIndex);
}

bool FontPaneController::cellTextIsDarkRed(const TFontListItem& item)
{
    return mCells->cellTextIsDarkRed(item);
}

std::string FontPaneController::toolTipKeyForCell(const TFontListItem& item, const std::string& column)
{
    return FontPaneCells::toolTipKeyForCell(item, column);
}

void FontPaneController::willDisplayCell(const TFontListItem& item)
{
    mCells->willDisplayCell(item);
}

std::string FontPaneController::headerText()
{
    return mCells->headerText();
}

void FontPaneController::updateSelectedAndTotalItemCounts()
{
    // The text is worked out anew each time, so it has to be called after the rows or the
    // selection have changed, not before.
    mView.setHeaderText(headerText());
}

// ---- Sorting ----

std::string FontPaneController::sortColumnIdentifier() const
{
    // This is the stored choice, which may name a column that is not shown. The column carrying
    // the indicator is in mLastColumn, which can be empty.
    return GUserDefaults::Standard().GetString(currentSortColumnIdentifierKey);
}

bool FontPaneController::sortingByLocation()
{
    return sortColumnIdentifier() == fontLocationColumnIdentifier;
}

bool FontPaneController::sortingByFoundry()
{
    return sortColumnIdentifier() == foundryColumnIdentifier;
}

bool FontPaneController::sortingByClassification()
{
    return sortColumnIdentifier() == classColumnIdentifier;
}

void FontPaneController::setupDefaultColumnSortOrderPreferences()
{
    const std::string identifier = sortColumnIdentifier();
    const std::vector<std::string> shown = mView.columns();
    // A stored sort column that is not shown leaves the indicator off but stays stored.
    // updateSortingColumn is stricter and replaces it.
    mLastColumn = std::find(shown.begin(), shown.end(), identifier) != shown.end() ? identifier : "";
    mSortInAscendingOrder = GUserDefaults::Standard().GetBool(sortIsAscendingKey);
    mView.setSortIndicator(mLastColumn, mSortInAscendingOrder);
}

// Makes sure the list is sorted by a column the layout holds. True means the sort fell back to the
// name column, so the order changed and the caller has to announce it; false means the stored
// column stands.
bool FontPaneController::updateSortingColumn()
{
    const std::string identifier = sortColumnIdentifier();
    const GDictionaryPtr layout = mColumns->retrieveTableLayoutInformation();
    // The direction is left alone here; only the indicator is set again.
    if (layout->Contains(identifier))
    {
        mLastColumn = identifier;
        mView.setSortIndicator(identifier, mSortInAscendingOrder);
        return false;
    }
    mSortInAscendingOrder = true;
    mLastColumn = displayNameColumnIdentifier;
    mView.setSortIndicator(mLastColumn, true);
    // Both defaults are written along with the members, so that sortColumnIdentifier and a later
    // launch see the same order as the indicator shows.
    GUserDefaults::Standard().SetString(currentSortColumnIdentifierKey, displayNameColumnIdentifier);
    GUserDefaults::Standard().SetBool(sortIsAscendingKey, true);
    return true;
}

// The first click on a column sorts it ascending, and further clicks flip the direction. From name
// descending, a click on foundry gives foundry ascending and the next one foundry descending. If
// no column carries the indicator, any click counts as a first one.
void FontPaneController::headerClicked(const std::string& identifier)
{
    if (identifier == mLastColumn)
    {
        mSortInAscendingOrder = !mSortInAscendingOrder;
        mView.setSortIndicator(identifier, mSortInAscendingOrder);
        GUserDefaults::Standard().SetBool(sortIsAscendingKey, mSortInAscendingOrder);
    }
    else
    {
        mLastColumn = identifier;
        GUserDefaults::Standard().SetString(currentSortColumnIdentifierKey, identifier);
        mSortInAscendingOrder = true;
        mView.setSortIndicator(identifier, true);
        GUserDefaults::Standard().SetBool(sortIsAscendingKey, true);
        // Tests the new column against the layout, and goes back to the name column if it is not
        // there.
        updateSortingColumn();
    }
    // Posted last, so that observers who read the defaults find the new column and direction.
    postSortOrderChanged();
}

void FontPaneController::postSortOrderChanged()
{
    GNotification notification;
    notification.name = kFontSortOrderChangedNotification;
    notification.sender = this;
    GNotificationCenter::Default().Post(notification);
}

// ---- Selection ----

TFontListItems FontPaneController::itemProxiesForSelection(const GDictionary& uiState)
{
    if (isFontView())
        return mSelection->selectedItems();
    // Rows and preference disagree at this point, so the selection counts as empty.
    if (!isFamilyView())
        return {};
    TFontListItems items;
    for (const TFontListItem& item : mSelection->selectedItems())
    {
        if (auto family = AsFamily(item))
        {
            // Only fonts the state lets through are added. Nothing here removes duplicates, should
            // a font be selected along with its family.
            for (const auto& font : family->fontsInFamily(uiState))
                items.push_back(font);
        }
        else if (item->kind() == GItem::kItem_FontProxy)
            items.push_back(item);
    }
    return items;
}

TMainWindowItemList FontPaneController::itemProxiesForSelectionOrAll(const std::shared_ptr<const GDictionary>& uiState)
{
    // A null state means the current one. The temporary that currentUIState returns lives until
    // the whole call has finished, so the reference into it holds.
    return itemProxiesForSelectionOrAll(uiState ? *uiState : *currentUIState());
}

TMainWindowItemList FontPaneController::itemProxiesForSelection(const std::shared_ptr<const GDictionary>& uiState)
{
    return itemProxiesForSelection(uiState ? *uiState : *currentUIState());
}

TFontListItems FontPaneController::itemProxiesForSelectionOrAll(const GDictionary& uiState)
{
    TFontListItems items = itemProxiesForSelection(uiState);
    // The test is on fonts, not on rows. With nothing selected, three families of four fonts give
    // all twelve, and the same happens when the selected families have no font left under this
    // state.
    if (items.empty())
        items = FontsAsItems(fontsDisplayed(uiState));
    return items;
}

// Only family rows count; a font selected inside a family does not bring its family in.
std::vector<std::shared_ptr<FamilyProxy>> FontPaneController::selectedFamilies()
{
    std::vector<std::shared_ptr<FamilyProxy>> families;
    for (const TFontListItem& item : mSelection->selectedItems())
        if (auto family = AsFamily(item))
            families.push_back(family);
    return families;
}

bool FontPaneController::areItemsSelected()
{
    // Asks for rows rather than fonts, so a selected family counts even if it has no fonts to
    // show. A selection held by the preview pane's tiles does not.
    return !mView.selectedRows().empty();
}

void FontPaneController::postSelectionAnnouncement(const std::shared_ptr<const GDictionary>& uiState,
                                                   bool outlineChange)
{
    // The state is dereferenced without a test, so callers have to pass a real one, as
    // currentUIState gives.
    TFontListItems selected = itemProxiesForSelection(*uiState);
    // Taken before the preview pane is asked. In a thumbnail mode with no row selected this stays
    // the whole list, while the selection below may be just a few tiles.
    const TFontListItems shown = itemProxiesForSelectionOrAll(*uiState);
    // In the thumbnail modes the selection lives in the preview pane, and
    // only there: back in a text mode its tiles' selection is no one's. The
    // pane still holds the list it showed before this one (a find that left
    // its selected faces out): those faces are no longer anyone's selection.
    if (selected.empty() && mOwner.currentModeUsesThumbnails())
        selected = ItemsAmong(mOwner.previewPaneSelection(*uiState), shown);
    GDictionaryPtr info = GDictionary::Make();
    info->Set(kFontsArrayKey, ItemsValue(selected));
    info->Set(kFontsSelectedOrAllArrayKey, ItemsValue(shown));
    // The key is present only for an outline change and is otherwise left out rather than set to
    // false.
    if (outlineChange)
        info->Set(kIsPreviewPaneOutlineChangeKey, GDictValue::Bool(true));
    GNotification notification;
    notification.name = kFontSelectedNotification;
    // The sender is the owner, not the pane as in postSortOrderChanged, so an observer that
    // filters by sender has to name the owner.
    notification.sender = &mOwner;
    notification.userInfo = info;
    GNotificationCenter::Default().Post(notification);
}

// Comes while the selection is still moving, so only the counts follow it. The announcement waits
// for outlineViewSelectionDidChange.
void FontPaneController::outlineViewSelectionIsChanging()
{
    updateSelectedAndTotalItemCounts();
    mSelection->markChanged();
}

void FontPaneController::outlineViewSelectionDidChange()
{
    updateSelectedAndTotalItemCounts();
    postSelectionAnnouncement(currentUIState(), true);
    // A switch of workgroup or set clears the rows by itself. The flag keeps that from being
    // passed on as a selection the user made.
    if (mOwner.isShowingKinseeker() && !mChangingWorkgroupOrSet)
        mOwner.kinseekerFollowSelection();
    mSelection->markChanged();
}

void FontPaneController::forceUpdatePreviews()
{
    // Posts the selection again although it has not changed, so that whoever listens for it draws
    // anew.
    postSelectionAnnouncement(currentUIState(), false);
}

void FontPaneController::handleWorkgroupOrSetWasSelected()
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    const TUInt32 workgroupID = workgroup ? workgroup->workgroupID() : 0;
    mChangingWorkgroupOrSet = true;
    // Picking another set in the same workgroup keeps rows, scroll position and columns. With 5
    // remembered, 5 again changes nothing, while 7 resets the table. No workgroup, ID 0, resets it
    // each time, as there is nothing to compare.
    if (workgroupID == 0 || !mCurrentWorkgroupID || *mCurrentWorkgroupID != workgroupID)
    {
        mCurrentWorkgroupID = workgroupID != 0 ? std::optional<TUInt32>(workgroupID) : std::nullopt;
        mView.selectRows({});
        mView.scrollToPosition({0, 0});
        mSelection->markChanged();
        // Saved after the rows were cleared, so the selection of the workgroup just left is not
        // carried into this one.
        saveSelectionInformation();
        // Which columns may appear depends on the workgroup's type, so they are built again for
        // the new one.
        mColumns->rebuildTableColumns();
    }
    mChangingWorkgroupOrSet = false;
}

void FontPaneController::saveSelectionInformation()
{
    mSelection->saveSelectionInformation();
}

void FontPaneController::restoreSelectionInformation()
{
    mSelection->restoreSelectionInformation();
    // Puts the indicator back on a column the layout holds, falling back to the name column if
    // need be.
    updateSortingColumn();
}

void FontPaneController::resetSelectionInformation()
{
    mSelection->resetSelectionInformation();
}

// ---- Columns ----

bool FontPaneController::showingColumn(const std::string& identifier)
{
    return mColumns->showingColumn(identifier);
}

void FontPaneController::menuWillOpen(std::optional<std::string> clickedIdentifier)
{
    mColumns->menuWillOpen(std::move(clickedIdentifier));
}

void FontPaneController::fontColumnMenuPicked(TSInt32 tag)
{
    // An empty result means that nothing was toggled, so the sort is left alone as well.
    const std::optional<bool> fetchesMore = mColumns->toggleColumnForMenuTag(tag);
    if (!fetchesMore)
        return;
    // Called ahead of the test rather than inside it, because it has to run even when more data is
    // to be fetched anyway.
    const bool fellBack = updateSortingColumn();
    // Either case needs the list made again. Hiding the foundry column while sorting by it, for
    // example, falls back to name and posts; hiding another column normally posts nothing.
    if (fellBack || *fetchesMore)
        postSortOrderChanged();
}

void FontPaneController::fontColumnMenuPicked(const std::string& columnIdentifier)
{
    if (const SColumnSpec* spec = columnSpecForIdentifier(columnIdentifier))
        fontColumnMenuPicked(spec->menuTag);
}

FontPaneController::SMenuState FontPaneController::validateFontColumnsMenuItem(TSInt32 tag) const
{
    return mColumns->validateFontColumnsMenuItem(tag);
}

void FontPaneController::outlineViewColumnDidMove(size_t from, size_t to)
{
    mColumns->outlineViewColumnDidMove(from, to);
}

void FontPaneController::outlineViewColumnDidResize()
{
    if (!mAwakingFromNib)
        mColumns->outlineViewColumnDidResize();
}

// ---- Updates ----

void FontPaneController::fontsDeleted(const GNotification& notification)
{
    mTypeSelect->invalidate();
    mChanges->fontsDeleted(notification);
}

void FontPaneController::familyWasUpdated()
{
    mTypeSelect->invalidate();
    mChanges->familyWasUpdated();
}

void FontPaneController::fontWasUpdated(const GNotification& notification)
{
    // Leaves the type-select data alone, unlike its neighbours; handleFontWasUpdated is the step
    // that drops it.
    mChanges->fontWasUpdated(notification);
}

void FontPaneController::handleFontWasUpdated()
{
    mChanges->handleFontWasUpdated();
    // Tested after the handler has run, since the pane may be closed by then.
    if (!mShuttingDown)
        mTypeSelect->invalidate();
}

void FontPaneController::handleFontWorkgroupRelationshipChangedNotification(const GNotification& notification)
{
    mChanges->handleFontWorkgroupRelationshipChangedNotification(notification);
    mTypeSelect->invalidate();
}

// ---- Drag and drop ----

std::vector<TUInt32> FontPaneController::convertDraggedItemsToFontIds(const TFontListItems& items)
{
    return mDrops->convertDraggedItemsToFontIds(items);
}

FontPaneController::EDragOperation FontPaneController::validateDrop(bool offersFileNames)
{
    return mDrops->validateDrop(offersFileNames);
}

bool FontPaneController::acceptDrop(const std::vector<std::string>& paths, SModifiers modifiers)
{
    return mDrops->acceptDrop(paths, modifiers);
}

// ---- Keys, clicks, commands ----

bool FontPaneController::keyDown(const std::string& characters, TUInt32 modifiers, double timeStampSeconds,
                                 bool isDeleteKey)
{
    return mTypeSelect->keyDown(characters, modifiers, timeStampSeconds, isDeleteKey);
}

void FontPaneController::typeSelect(const std::string& characters, double timeStampSeconds)
{
    mTypeSelect->typeSelect(characters, timeStampSeconds);
}

void FontPaneController::reloadTypeSelectData()
{
    mTypeSelect->reloadTypeSelectData();
}

void FontPaneController::fontActivationToggleOnRow(TSInt64 row, bool reverse)
{
    mCommands->fontActivationToggleOnRow(row, reverse);
}

void FontPaneController::toggleFavoriteOnRow(TSInt64 row)
{
    mCommands->toggleFavoriteOnRow(row);
}

void FontPaneController::deleteSelection(bool optionDown)
{
    mCommands->deleteSelection(optionDown);
}

void FontPaneController::deleteFromWorkgroup()
{
    mCommands->deleteFromWorkgroup();
}

bool FontPaneController::validateMenuItem(const std::string& action)
{
    // Both activation commands follow the owner's general rule for the selector. Any other action
    // is treated as a delete command and judged by the fonts selected now.
    if (action == "activateSelectedItemsDefault:" || action == "deactivateSelectedItems:")
        return mOwner.validateSelectorCanOperateNow(action);
    return mOwner.shouldEnableDeleteMenuForFontProxySelection(itemProxiesForSelection(*currentUIState()), action);
}

void FontPaneController::activateSelectedItemsDefault()
{
    mOwner.activateSelectedItemsDefaultForFontPane();
}

void FontPaneController::deactivateSelectedItems()
{
    mOwner.deactivateSelectedItemsForFontPane();
}

// With Command held, opening or closing one family does the same to the other families. Without
// Command, or for a row that is not a family, nothing more happens.
void FontPaneController::outlineViewChanging(bool expanding, const TFontListItem& item, bool commandDown)
{
    if (!commandDown || !item || item->kind() != GItem::kItem_FamilyProxy || mExpandingOrCollapsingAll)
        return;
    // Expanding a row from here can make the view call this method again with Command still down.
    // The flag ends that inner call at once.
    mExpandingOrCollapsingAll = true;
    for (const TFontListItem& other : mItemsAtTopLevel)
    {
        // The view is already changing this row itself.
        if (other == item)
            continue;
        const bool expanded = mView.isItemExpanded(other);
        if (expanding && !expanded)
            mView.expandItem(other);
        else if (!expanding && expanded)
            mView.collapseItem(other);
    }
    mExpandingOrCollapsingAll = false;
}

// Follows the pointer over the two columns that react to it, activation and favourite. Anywhere
// else counts as no cell, kept as row -1 with an empty column.
void FontPaneController::mouseOverAtCell(TSInt64 row, const std::string& column)
{
    const TSInt64 previousRow = mMouseOverRow;
    const std::string previousColumn = mMouseOverColumn;
    if (row >= 0 && (column == activationColumnIdentifier || column == favoriteColumnIdentifier))
    {
        mMouseOverRow = row;
        mMouseOverColumn = column;
    }
    else
    {
        mMouseOverRow = -1;
        mMouseOverColumn.clear();
    }
    // Movement within one cell ends here, so it causes no redraw.
    if (mMouseOverRow == previousRow && mMouseOverColumn == previousColumn)
        return;
    // The new position is stored before either reload, because cellIsHovered compares with it when
    // the cells draw. Going from row 3 to row 4 in the favourite column reloads both cells;
    // leaving for the name column reloads only the old one.
    if (!mMouseOverColumn.empty() && mMouseOverRow >= 0)
        mView.reloadCell(mMouseOverRow, mMouseOverColumn);
    if (!previousColumn.empty() && previousRow >= 0)
        mView.reloadCell(previousRow, previousColumn);
}

bool FontPaneController::cellIsHovered(TSInt64 row, const std::string& column) const
{
    // The last test matters when nothing is hovered: row -1 with an empty column would otherwise
    // match the resting values.
    return row == mMouseOverRow && column == mMouseOverColumn && !column.empty();
}
