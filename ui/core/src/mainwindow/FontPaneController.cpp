#include "FontPaneController.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "CoreAgentController.h"
#include "FontPaneChangeHandler.h"
#include "FontPaneColumnLayout.h"
#include "FontPaneItems.h"
#include "FontListConstants.h"
#include "FontManagerAlgorithms.h"
#include "ArrayUtils.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "StringUtils.h"

const char* const FontPaneController::currentSortColumnIdentifierKey = "currentSortColumn";
const char* const FontPaneController::sortIsAscendingKey = "sortIsAscendingKey";
const char* const FontPaneController::kFontsTableShowingFamiliesPreferenceKey =
    "kFontsTableShowingFamiliesPreferenceKey";
const char* const FontPaneController::kSavedColumnLayoutKey = "saved_column_order_and_width_v8";
const char* const FontPaneController::kOldSavedColumnLayoutKey = "saved_column_order_and_width_v7";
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

namespace
{
using namespace FontList;

// The first cell ever prepared, by any pane of the process.
std::atomic<bool> sFirstCellPrepared{false};

const char* const kLoadingKey = "Loading...";

// The columns a cell's value is read for. A screenful asks for hundreds of
// cells, so the identifier is matched once against lengths known up front.
enum ECellColumn
{
    kCell_Activation,
    kCell_Favorite,
    kCell_PostScriptName,
    kCell_DisplayName,
    kCell_AddedBy,
    kCell_Class,
    kCell_DateAdded,
    kCell_GlyphSeal,
    kCell_Foundry,
    kCell_Type,
    kCell_Version,
    kCell_Family,
    kCell_Location,
    kCell_None
};

ECellColumn CellColumn(std::string_view column)
{
    struct SColumn
    {
        std::string_view identifier;
        ECellColumn cell;
    };
    static const SColumn kColumns[] = {{activationColumnIdentifier, kCell_Activation},
                                       {favoriteColumnIdentifier, kCell_Favorite},
                                       {postscriptNameColumnIdentifier, kCell_PostScriptName},
                                       {displayNameColumnIdentifier, kCell_DisplayName},
                                       {addedByColumnIdentifier, kCell_AddedBy},
                                       {classColumnIdentifier, kCell_Class},
                                       {dateAddedColumnIdentifier, kCell_DateAdded},
                                       {glyphSealColumnIdentifier, kCell_GlyphSeal},
                                       {foundryColumnIdentifier, kCell_Foundry},
                                       {typeColumnIdentifier, kCell_Type},
                                       {versionColumnIdentifier, kCell_Version},
                                       {familyColumnIdentifier, kCell_Family},
                                       {fontLocationColumnIdentifier, kCell_Location}};
    for (const SColumn& each : kColumns)
        if (each.identifier == column)
            return each.cell;
    return kCell_None;
}

// The cell of each column of the table, by the column's index.
ECellColumn CellColumnAt(size_t columnIndex)
{
    static const std::vector<ECellColumn> kCells = []
    {
        std::vector<ECellColumn> cells;
        for (const FontPaneController::SColumnSpec& spec : FontPaneController::columnSpecs())
            cells.push_back(CellColumn(spec.identifier));
        return cells;
    }();
    return columnIndex < kCells.size() ? kCells[columnIndex] : kCell_None;
}
}  // namespace

// The columns of the list in their table order: the columns a first launch
// shows come first, in their order, so the saved positions are contiguous.
const std::vector<FontPaneController::SColumnSpec>& FontPaneController::columnSpecs()
{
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

const FontPaneController::SColumnSpec* FontPaneController::columnSpecForIdentifier(const std::string& identifier)
{
    for (const SColumnSpec& spec : columnSpecs())
        if (identifier == spec.identifier)
            return &spec;
    return nullptr;
}

const FontPaneController::SColumnSpec* FontPaneController::columnSpecForMenuTag(TSInt32 tag)
{
    if (tag == 0)
        return nullptr;
    for (const SColumnSpec& spec : columnSpecs())
        if (spec.menuTag == tag)
            return &spec;
    return nullptr;
}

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
    return identifier != displayNameColumnIdentifier && identifier != favoriteColumnIdentifier &&
           identifier != activationColumnIdentifier;
}

void FontPaneController::registerDefaults()
{
    GDictionary defaults;
    defaults.Set(currentSortColumnIdentifierKey, GDictValue::String(displayNameColumnIdentifier));
    defaults.Set(sortIsAscendingKey, GDictValue::Bool(true));
    defaults.Set(kFontsTableShowingFamiliesPreferenceKey, GDictValue::Bool(true));
    GUserDefaults::Standard().RegisterDefaults(defaults);
}

void FontPaneController::resetFirstCellFlagForTesting()
{
    sFirstCellPrepared.store(false);
}

FontPaneController::FontPaneController(IFontPaneOwner& owner, IFontListView& view)
    : mOwner(owner), mView(view), mColumns(std::make_unique<FontPaneColumnLayout>(owner, view)),
      mChanges(std::make_unique<FontPaneChangeHandler>(*this, owner, view))
{
    registerDefaults();
}

FontPaneController::~FontPaneController()
{
    prepareToBeDeallocated();
}

void FontPaneController::awakeFromNib(const void* bridge, const void* workgroupPane, const void* smartSetPane)
{
    mAwakingFromNib = true;
    mShuttingDown = false;
    setupTableForFontView();
    mColumns->rebuildTableColumns();
    mColumns->setColumnOrderAndWidth();
    setupDefaultColumnSortOrderPreferences();

    GNotificationCenter& center = GNotificationCenter::Default();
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
    mDirtyTypeSelect = true;
}

void FontPaneController::prepareToBeDeallocated()
{
    if (mShuttingDown)
        return;
    mShuttingDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    if (auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    mItemsAtTopLevel.clear();
    mChanges->clear();
    mSelection = SSelectionRecord();
    mCurrentWorkgroupID.reset();
}

GDictionaryPtr FontPaneController::currentUIState()
{
    GDictionaryPtr state = mOwner.uiStateDictionary();
    return state ? state : GDictionary::Make();
}

// ---- Rows ----

void FontPaneController::setItemsAtTopLevel(const TFontListItems& items)
{
    mItemsAtTopLevel = items;
    mDirtyTypeSelect = true;
}

void FontPaneController::setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>& items,
                                                     const std::shared_ptr<const GDictionary>& uiState)
{
    setFontsOrFamiliesToDisplay(items ? *items : TFontListItems{}, uiState);
}

void FontPaneController::redrawFontTable()
{
    mView.reloadData();
}

void FontPaneController::setFontsOrFamiliesToDisplay(const TFontListItems& items,
                                                     const std::shared_ptr<const GDictionary>& uiState)
{
    setItemsAtTopLevel(items);
    mDisplayedUIState = uiState;
    mView.reloadData();
    if (GUserDefaults::Standard().GetBool(kFontsTableShowingFamiliesPreferenceKey))
        setUpTableForFamilyView();
    else
        setupTableForFontView();
    updateSelectedAndTotalItemCounts();
    postSelectionAnnouncement(uiState ? uiState : currentUIState(), false);
    mDirtyTypeSelect = true;
}

void FontPaneController::setUpTableForFamilyView()
{
    mView.setFamilyIndentation(true);
}

void FontPaneController::setupTableForFontView()
{
    mView.setFamilyIndentation(false);
}

bool FontPaneController::isItemExpandable(const TFontListItem& item)
{
    return item && item->kind() == GItem::kItem_FamilyProxy;
}

TFontListItems FontPaneController::childrenOfItem(const TFontListItem& item)
{
    if (!item)
        return mItemsAtTopLevel;
    std::shared_ptr<FamilyProxy> family = AsFamily(item);
    if (!family || !isFamilyView())
        return {};
    return FontsAsItems(family->fontsInFamily(*currentUIState()));
}

bool FontPaneController::hasTopLevelItemOfKind(GItem::EItemKind kind) const
{
    return !mItemsAtTopLevel.empty() && mItemsAtTopLevel.front() && mItemsAtTopLevel.front()->kind() == kind;
}

bool FontPaneController::isFamilyView() const
{
    return GUserDefaults::Standard().GetBool(kFontsTableShowingFamiliesPreferenceKey) &&
           hasTopLevelItemOfKind(GItem::kItem_FamilyProxy);
}

bool FontPaneController::isFontView() const
{
    if (!hasTopLevelItemOfKind(GItem::kItem_FontProxy))
        return false;
    return mOwner.currentModeUsesThumbnails() ||
           !GUserDefaults::Standard().GetBool(kFontsTableShowingFamiliesPreferenceKey);
}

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

TFontListItem FontPaneController::itemAtTopLevelWithID(TUInt32 coreAgentID) const
{
    for (const TFontListItem& item : mItemsAtTopLevel)
        if (item && item->coreAgentID() == coreAgentID)
            return item;
    return nullptr;
}

// ---- Cells ----

FontPaneController::SCellValue FontPaneController::cellValue(const TFontListItem& item, std::string_view column)
{
    return CellValueOf(item, CellColumn(column));
}

FontPaneController::SCellValue FontPaneController::cellValueAt(const TFontListItem& item, size_t columnIndex)
{
    return CellValueOf(item, CellColumnAt(columnIndex));
}

bool FontPaneController::cellValueComesFromItemAlone(size_t columnIndex)
{
    const ECellColumn cell = CellColumnAt(columnIndex);
    return cell != kCell_Class && cell != kCell_Foundry && cell != kCell_None;
}

FontPaneController::SCellValue FontPaneController::CellValueOf(const TFontListItem& item, int cell)
{
    SCellValue value;
    if (!item)
        return value;
    if (!item->cached())
    {
        if (cell == kCell_DisplayName)
            value.text = GLocalizedStrings::Get(kLoadingKey);
        return value;
    }
    // Plain pointers: a screenful asks for hundreds of cells at a time.
    const FontProxy* font =
        item->kind() == GItem::kItem_FontProxy ? static_cast<const FontProxy*>(item.get()) : nullptr;
    const FamilyProxy* family =
        item->kind() == GItem::kItem_FamilyProxy ? static_cast<const FamilyProxy*>(item.get()) : nullptr;
    if (!font && !family)
        return value;

    switch (ECellColumn(cell))
    {
        case kCell_Activation:
            if (font)
                value.text = "0";
            else
                value.number = family->familyActivationState();
            break;
        case kCell_Favorite:
            value.number = font ? TSInt64(font->isFavorite() ? 1 : 0) : family->favoriteState();
            break;
        case kCell_PostScriptName:
            value.text = item->postScriptName();
            break;
        case kCell_DisplayName:
            value.text = font ? font->menuAKADisplayName() : family->familyGroupName();
            break;
        case kCell_AddedBy:
            value.text = item->addedBy();
            break;
        case kCell_Class:
            value.text = mOwner.classificationWithID(item->classificationID());
            break;
        case kCell_DateAdded:
            if (const TItemDate date = item->dateAdded())
            {
                value.number = TSInt64(*date);
                value.isDate = true;
            }
            break;
        case kCell_GlyphSeal:
            value.text = item->glyphSealString();
            break;
        case kCell_Foundry:
            value.text = mOwner.foundryWithID(item->foundryID());
            break;
        case kCell_Type:
            value.text = item->type();
            break;
        case kCell_Version:
            value.text = item->version();
            break;
        case kCell_Family:
            value.text = item->familyName();
            break;
        case kCell_Location:
        {
            const TSInt32 locationType = item->locationType();
            if (item->isInVault() || locationType == 10)
                value.text = "Vault";
            else if (locationType == FontAndFamilyBaseProxy::kLocationType_Typekit)
                value.text = CoreAgentController::getWorkgroupTypeNameForType(kWorkgroupType_Typekit).value_or("");
            else
                value.text = item->location();
            break;
        }
        case kCell_None:
            break;
    }
    return value;
}

bool FontPaneController::cellTextIsDarkRed(const TFontListItem& item)
{
    if (!item)
        return false;
    if (!mOwner.isAgentOnline() && !item->available())
        return true;
    return CoreAgentController::itemFullyCorrupt(item.get(), *currentUIState());
}

std::string FontPaneController::toolTipKeyForCell(const TFontListItem& item, const std::string& column)
{
    if (column != favoriteColumnIdentifier || !item)
        return "";
    bool favorite = false;
    if (auto font = AsFont(item))
        favorite = font->isFavorite();
    else if (auto family = AsFamily(item))
        favorite = family->isFavorite();
    return favorite ? "ClickToUnfavoriteToolTip" : "ClickToFavoriteToolTip";
}

void FontPaneController::willDisplayCell(const TFontListItem& item)
{
    if (sFirstCellPrepared.exchange(true))
        return;
    // The first list ever shown may have been built before the family view
    // was known; a family row asks for the list again.
    if (item && item->kind() == GItem::kItem_FamilyProxy)
        mOwner.getFontListAndDisplay();
}

std::string FontPaneController::headerText()
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    std::vector<std::string> setNames;
    if (workgroup)
        for (const auto& set : mOwner.selectedSets())
            setNames.push_back(set->name());
    else
        for (const auto& set : mOwner.selectedSmartSets())
            setNames.push_back(set->name());

    std::string name;
    if (setNames.size() == 1)
        name = setNames.front();
    else if (setNames.size() > 1)
        name = GLocalizedStrings::Get("MultipleSets");
    else if (mOwner.currentFindAndSmartSetUIState() == 1)
        name = GLocalizedStrings::Get("Find Results");
    else if (workgroup)
        name = workgroup->name();

    std::string text = StringUtils::stringWithFormat(
        "%@ (%ld/%ld)", {GFormatArg(name), GFormatArg(static_cast<long long>(mView.selectedRows().size())),
                         GFormatArg(static_cast<long long>(mView.numberOfRows()))});
    if (mOwner.isPreviewPaneHidden() && workgroup && workgroup->workgroupType() == kWorkgroupType_PreviewOnly)
        text +=
            StringUtils::stringWithFormat(" %@", {GFormatArg(GLocalizedStrings::Get("WorkgroupNamePreviewOnlyLabel"))});
    return text;
}

void FontPaneController::updateSelectedAndTotalItemCounts()
{
    mView.setHeaderText(headerText());
}

// ---- Sorting ----

std::string FontPaneController::sortColumnIdentifier() const
{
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
    mLastColumn = std::find(shown.begin(), shown.end(), identifier) != shown.end() ? identifier : "";
    mSortInAscendingOrder = GUserDefaults::Standard().GetBool(sortIsAscendingKey);
    mView.setSortIndicator(mLastColumn, mSortInAscendingOrder);
}

bool FontPaneController::updateSortingColumn()
{
    const std::string identifier = sortColumnIdentifier();
    const GDictionaryPtr layout = mColumns->retrieveTableLayoutInformation();
    if (layout->Contains(identifier))
    {
        mLastColumn = identifier;
        mView.setSortIndicator(identifier, mSortInAscendingOrder);
        return false;
    }
    mSortInAscendingOrder = true;
    mLastColumn = displayNameColumnIdentifier;
    mView.setSortIndicator(mLastColumn, true);
    GUserDefaults::Standard().SetString(currentSortColumnIdentifierKey, displayNameColumnIdentifier);
    GUserDefaults::Standard().SetBool(sortIsAscendingKey, true);
    return true;
}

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
        updateSortingColumn();
    }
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

TFontListItems FontPaneController::SelectedItems()
{
    TFontListItems items;
    for (TSInt64 row : mView.selectedRows())
        if (TFontListItem item = mView.itemAtRow(row))
            items.push_back(item);
    return items;
}

TFontListItems FontPaneController::itemProxiesForSelection(const GDictionary& uiState)
{
    if (isFontView())
        return SelectedItems();
    if (!isFamilyView())
        return {};
    TFontListItems items;
    for (const TFontListItem& item : SelectedItems())
    {
        if (auto family = AsFamily(item))
        {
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
    return itemProxiesForSelectionOrAll(uiState ? *uiState : *currentUIState());
}

TMainWindowItemList FontPaneController::itemProxiesForSelection(const std::shared_ptr<const GDictionary>& uiState)
{
    return itemProxiesForSelection(uiState ? *uiState : *currentUIState());
}

TFontListItems FontPaneController::itemProxiesForSelectionOrAll(const GDictionary& uiState)
{
    TFontListItems items = itemProxiesForSelection(uiState);
    if (items.empty())
        items = FontsAsItems(fontsDisplayed(uiState));
    return items;
}

std::vector<std::shared_ptr<FamilyProxy>> FontPaneController::selectedFamilies()
{
    std::vector<std::shared_ptr<FamilyProxy>> families;
    for (const TFontListItem& item : SelectedItems())
        if (auto family = AsFamily(item))
            families.push_back(family);
    return families;
}

bool FontPaneController::areItemsSelected()
{
    return !mView.selectedRows().empty();
}

void FontPaneController::postSelectionAnnouncement(const std::shared_ptr<const GDictionary>& uiState,
                                                   bool outlineChange)
{
    TFontListItems selected = itemProxiesForSelection(*uiState);
    if (selected.empty())
        // In the thumbnail modes the selection lives in the preview pane.
        selected = mOwner.previewPaneSelection(*uiState);
    GDictionaryPtr info = GDictionary::Make();
    info->Set(kFontsArrayKey, ItemsValue(selected));
    info->Set(kFontsSelectedOrAllArrayKey, ItemsValue(itemProxiesForSelectionOrAll(*uiState)));
    if (outlineChange)
        info->Set(kIsPreviewPaneOutlineChangeKey, GDictValue::Bool(true));
    GNotification notification;
    notification.name = kFontSelectedNotification;
    notification.sender = &mOwner;
    notification.userInfo = info;
    GNotificationCenter::Default().Post(notification);
}

void FontPaneController::selectFonts(const std::set<TUInt32>& fontIDs)
{
    std::vector<TSInt64> rows;
    if (!fontIDs.empty() && !mOwner.currentModeUsesThumbnails())
    {
        const TSInt64 count = mView.numberOfRows();
        for (TSInt64 row = 0; row < count; ++row)
        {
            const TFontListItem item = mView.itemAtRow(row);
            if (item && fontIDs.count(item->coreAgentID()) != 0)
                rows.push_back(row);
        }
    }
    mView.selectRows(rows);
}

void FontPaneController::selectFamilies(const std::map<TUInt32, SFamilyRecord>& families)
{
    if (families.empty() || mOwner.currentModeUsesThumbnails())
    {
        mView.selectRows({});
        return;
    }
    std::set<const FontAndFamilyBaseProxy*> selectedItems;
    std::set<TUInt32> fontIDs;
    for (const TFontListItem& item : mItemsAtTopLevel)
    {
        const auto it = families.find(item->coreAgentID());
        if (it == families.end())
            continue;
        if (it->second.expanded && !mView.isItemExpanded(item))
            mView.expandItem(item);
        if (it->second.selected)
            selectedItems.insert(item.get());
        fontIDs.insert(it->second.selectedFontIDs.begin(), it->second.selectedFontIDs.end());
    }
    std::vector<TSInt64> rows;
    const TSInt64 count = mView.numberOfRows();
    for (TSInt64 row = 0; row < count; ++row)
    {
        const TFontListItem item = mView.itemAtRow(row);
        if (!item)
            continue;
        if (item->kind() == GItem::kItem_FontProxy ? fontIDs.count(item->coreAgentID()) != 0
                                                   : selectedItems.count(item.get()) != 0)
            rows.push_back(row);
    }
    mView.selectRows(rows);
}

void FontPaneController::saveSelectionInformation()
{
    mScrollPosition = mView.scrollPosition();
    if (!mDirtySelection)
        return;
    mDirtySelection = false;
    if (isFontView())
    {
        mSelection = SSelectionRecord();
        for (const TFontListItem& item : SelectedItems())
            mSelection.fontIDs.insert(item->coreAgentID());
        return;
    }
    if (!isFamilyView())
        return;
    mSelection = SSelectionRecord();
    mSelection.familyForm = true;
    if (!mOwner.currentOrMostRecentWorkgroup())
        return;
    const GDictionaryPtr uiState = currentUIState();
    std::map<const FontProxy*, TUInt32> familyOfFont;
    for (const TFontListItem& item : mItemsAtTopLevel)
    {
        SFamilyRecord& record = mSelection.families[item->coreAgentID()];
        const auto family = AsFamily(item);
        if (family && mView.isItemExpanded(item))
        {
            record.expanded = true;
            for (const auto& font : family->fontsInFamily(*uiState))
                familyOfFont[font.get()] = item->coreAgentID();
        }
    }
    for (const TFontListItem& item : SelectedItems())
    {
        if (item->kind() == GItem::kItem_FontProxy)
        {
            const auto it = familyOfFont.find(static_cast<const FontProxy*>(item.get()));
            if (it != familyOfFont.end())
                mSelection.families[it->second].selectedFontIDs.push_back(item->coreAgentID());
        }
        else
            mSelection.families[item->coreAgentID()].selected = true;
    }
}

void FontPaneController::restoreSelectionInformation()
{
    if (isFamilyView())
        selectFamilies(mSelection.families);
    else if (isFontView())
        selectFonts(mSelection.fontIDs);
    mView.scrollToPosition(mScrollPosition);
    updateSortingColumn();
}

void FontPaneController::resetSelectionInformation()
{
    mSelection = SSelectionRecord();
    mView.selectRows({});
}

void FontPaneController::outlineViewSelectionIsChanging()
{
    updateSelectedAndTotalItemCounts();
    mDirtySelection = true;
}

void FontPaneController::outlineViewSelectionDidChange()
{
    updateSelectedAndTotalItemCounts();
    postSelectionAnnouncement(currentUIState(), true);
    if (mOwner.isShowingKinseeker() && !mChangingWorkgroupOrSet)
        mOwner.kinseekerFollowSelection();
    mDirtySelection = true;
}

void FontPaneController::forceUpdatePreviews()
{
    postSelectionAnnouncement(currentUIState(), false);
}

void FontPaneController::handleWorkgroupOrSetWasSelected()
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    const TUInt32 workgroupID = workgroup ? workgroup->workgroupID() : 0;
    mChangingWorkgroupOrSet = true;
    if (workgroupID == 0 || !mCurrentWorkgroupID || *mCurrentWorkgroupID != workgroupID)
    {
        mCurrentWorkgroupID = workgroupID != 0 ? std::optional<TUInt32>(workgroupID) : std::nullopt;
        mView.selectRows({});
        mView.scrollToPosition({0, 0});
        mDirtySelection = true;
        saveSelectionInformation();
        mColumns->rebuildTableColumns();
    }
    mChangingWorkgroupOrSet = false;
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
    const std::optional<bool> fetchesMore = mColumns->toggleColumnForMenuTag(tag);
    if (!fetchesMore)
        return;
    const bool fellBack = updateSortingColumn();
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
    mDirtyTypeSelect = true;
    mChanges->fontsDeleted(notification);
}

void FontPaneController::familyWasUpdated()
{
    mDirtyTypeSelect = true;
    mChanges->familyWasUpdated();
}

void FontPaneController::fontWasUpdated(const GNotification& notification)
{
    mChanges->fontWasUpdated(notification);
}

void FontPaneController::handleFontWasUpdated()
{
    mChanges->handleFontWasUpdated();
    if (!mShuttingDown)
        mDirtyTypeSelect = true;
}

void FontPaneController::handleFontWorkgroupRelationshipChangedNotification(const GNotification& notification)
{
    mChanges->handleFontWorkgroupRelationshipChangedNotification(notification);
    mDirtyTypeSelect = true;
}

// ---- Drag and drop ----

std::vector<TUInt32> FontPaneController::convertDraggedItemsToFontIds(const TFontListItems& items)
{
    std::vector<TUInt32> ids;
    std::vector<std::shared_ptr<FamilyProxy>> uncached;
    const GDictionaryPtr uiState = currentUIState();
    for (const TFontListItem& item : items)
    {
        if (item && item->kind() == GItem::kItem_FontProxy)
            ids.push_back(item->coreAgentID());
        else if (auto family = AsFamily(item))
        {
            if (!family->cached())
            {
                uncached.push_back(family);
                continue;
            }
            for (const auto& font : family->fontsInFamily(*uiState))
                ids.push_back(font->coreAgentID());
        }
    }
    if (!uncached.empty())
        for (const auto& font : mOwner.fontsInFamilies(uncached, *uiState))
            ids.push_back(font->coreAgentID());
    return ids;
}

FontPaneController::EDragOperation FontPaneController::validateDrop(bool offersFileNames)
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    if (mShuttingDown || !workgroup || mOwner.isProblemFontsWindowVisible() || !offersFileNames)
        return kDragOperation_None;
    switch (workgroup->workgroupType())
    {
        case kWorkgroupType_Global:
        case kWorkgroupType_Personal:
        case kWorkgroupType_LocalPersonal:
        case kWorkgroupType_FontServer:
        case kWorkgroupType_PreviewOnly:
            return kDragOperation_Copy;
        case kWorkgroupType_Cohortia:
            return mOwner.workgroupCanCollectForOutput(*workgroup) ? kDragOperation_Copy : kDragOperation_None;
        default:
            return kDragOperation_None;
    }
}

bool FontPaneController::acceptDrop(const std::vector<std::string>& paths, SModifiers modifiers)
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    if (mShuttingDown || !workgroup || paths.empty())
        return false;
    const bool temporary = modifiers.command;
    if (!mOwner.shouldAllowAddOfFilesToWorkgroup(*workgroup, temporary))
        return false;
    TSInt32 location = 1;
    if (!temporary)
    {
        const bool inPlace = mOwner.isVaultPrefAddInPlace() != modifiers.option;
        location = inPlace ? 0 : 2;
    }
    std::optional<TUInt32> setID;
    const std::vector<std::shared_ptr<GItem>> selected = mOwner.librarySelectedItems();
    if (selected.size() == 1 &&
        (selected.front()->kind() == GItem::kItem_SetProxy || selected.front()->kind() == GItem::kItem_SmartSetProxy))
        setID = std::static_pointer_cast<SetProxy>(selected.front())->coreAgentID();
    mOwner.addFontFiles(paths, workgroup->workgroupID(), setID, location);
    return true;
}

// ---- Keys, clicks, commands ----

bool FontPaneController::keyDown(const std::string& characters, TUInt32 modifiers, double timeStampSeconds,
                                 bool isDeleteKey)
{
    // The list already sent delete for these.
    if (isDeleteKey)
        return true;
    if (!TableTypeSelector::useTypeSelectForKeyString(characters, modifiers))
        return false;
    typeSelect(characters, timeStampSeconds);
    return true;
}

void FontPaneController::typeSelect(const std::string& characters, double timeStampSeconds)
{
    if (mDirtyTypeSelect)
        reloadTypeSelectData();
    const TSInt64 row = mTypeSelector.rowForNextCharacter(characters, timeStampSeconds);
    if (row < 0)
        return;
    mView.selectRows({row});
    mView.scrollRowToVisible(row);
}

void FontPaneController::reloadTypeSelectData()
{
    std::vector<std::shared_ptr<FontProxy>> fonts;
    const TSInt64 count = mView.numberOfRows();
    std::vector<TFontListItem> rows;
    rows.reserve(size_t(count));
    for (TSInt64 row = 0; row < count; ++row)
    {
        rows.push_back(mView.itemAtRow(row));
        if (auto font = AsFont(rows.back()))
            fonts.push_back(font);
    }
    mOwner.fillInFontInformationForProxies(fonts);
    std::vector<std::string> strings;
    strings.reserve(rows.size());
    for (const TFontListItem& item : rows)
    {
        if (auto family = AsFamily(item))
            strings.push_back(family->familyGroupName());
        else if (item && item->kind() == GItem::kItem_FontProxy)
            strings.push_back(item->postScriptName());
        else
            strings.emplace_back();
    }
    mTypeSelector.setAllRowStrings(strings);
    mDirtyTypeSelect = false;
}

void FontPaneController::fontActivationToggleOnRow(TSInt64 row, bool reverse)
{
    const TFontListItem item = mView.itemAtRow(row);
    if (auto font = AsFont(item))
    {
        if (font->isOtherPlatformFont())
            return;
        const TSInt32 next =
            FontManagerAlgorithms::nextActivationModeFromMode(font->activationMode(), reverse, font->locationType());
        if (FontManagerAlgorithms::canActivateOrDeactivate(next != 0, font->locationType()))
            mOwner.changeActivationOfFonts({font}, next);
    }
    else if (auto family = AsFamily(item))
    {
        const TSInt32 next =
            FontManagerAlgorithms::nextSetActivationModeFromState(family->familyActivationState(), reverse);
        if (!FontManagerAlgorithms::canActivateOrDeactivate(next != 0, family->locationType()))
            return;
        mOwner.changeActivationOfFonts(family->fontsInFamily(*currentUIState()), next);
        mOwner.flushFamilyCache(family->coreAgentID());
        mView.reloadItem(family, false);
    }
}

void FontPaneController::toggleFavoriteOnRow(TSInt64 row)
{
    const TFontListItem item = mView.itemAtRow(row);
    if (!item)
        return;
    if (auto family = AsFamily(item))
        mOwner.setFontsFavorite(family->fontsInFamily(*currentUIState()), !family->isFavorite());
    else if (auto font = AsFont(item))
        mOwner.setFontsFavorite({font}, !font->isFavorite());
}

void FontPaneController::PostDeleteFonts(const TFontListItems& fonts, bool removeFromWorkgroup)
{
    GDictionaryPtr info = GDictionary::Make();
    info->Set(kFontsToBeDeletedArrayKey, ItemsValue(fonts));
    info->Set(kRemoveFontFromWorkgroupKey, GDictValue::Bool(removeFromWorkgroup));
    GNotification notification;
    notification.name = kDeleteFontsNotification;
    notification.sender = this;
    notification.userInfo = info;
    GNotificationCenter::Default().Post(notification);
}

void FontPaneController::deleteSelection(bool optionDown)
{
    const TFontListItems fonts = itemProxiesForSelection(*currentUIState());
    const char* action = optionDown ? "deleteFromWorkgroup:" : "delete:";
    if (mOwner.shouldEnableDeleteMenuForFontProxySelection(fonts, action))
    {
        PostDeleteFonts(fonts, optionDown);
        return;
    }
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroup();
    if (!workgroup)
        return;
    const TSInt32 type = workgroup->workgroupType();
    if (type == kWorkgroupType_System || type == kWorkgroupType_MasterGoogle || type == kWorkgroupType_Typekit)
        mOwner.beep();
}

void FontPaneController::deleteFromWorkgroup()
{
    PostDeleteFonts(itemProxiesForSelection(*currentUIState()), true);
}

bool FontPaneController::validateMenuItem(const std::string& action)
{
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

void FontPaneController::outlineViewChanging(bool expanding, const TFontListItem& item, bool commandDown)
{
    if (!commandDown || !item || item->kind() != GItem::kItem_FamilyProxy || mExpandingOrCollapsingAll)
        return;
    mExpandingOrCollapsingAll = true;
    for (const TFontListItem& other : mItemsAtTopLevel)
    {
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
    if (mMouseOverRow == previousRow && mMouseOverColumn == previousColumn)
        return;
    if (!mMouseOverColumn.empty() && mMouseOverRow >= 0)
        mView.reloadCell(mMouseOverRow, mMouseOverColumn);
    if (!previousColumn.empty() && previousRow >= 0)
        mView.reloadCell(previousRow, previousColumn);
}

bool FontPaneController::cellIsHovered(TSInt64 row, const std::string& column) const
{
    return row == mMouseOverRow && column == mMouseOverColumn && !column.empty();
}
