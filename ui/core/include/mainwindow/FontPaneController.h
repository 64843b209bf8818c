#pragma once

// FontPaneController: the font list in the middle of the main window, free
// of any toolkit. It holds the top-level rows of the last list result (fonts,
// or families whose children are their fonts), decides the view mode, gives
// every cell its value, writes the header line, records and restores the
// selection around refills, keeps the column set and its saved layout, and
// turns font changes, drops, deletions, keys and clicks in the image columns
// into requests to the main window.
//
// The toolkit's list is an IFontListView: rows there are the visible rows
// (the children of expanded families included), columns the shown ones in
// display order. The main window is an IFontPaneOwner. The pane never waits:
// the list query and the agent's changes reach it through the owner.
//
// Saved column layout: "saved_column_order_and_width_v8" in the user
// defaults, one entry per shown column keyed by identifier (TableAutosaving's
// shape); an entry under the older "saved_column_order_and_width_v7" is
// moved there once.
//
// The pane keeps the wiring and the rows, the view mode and the sorting; its
// parts, one job each beside it in src/mainwindow, do the rest: the cells'
// values and header line (FontPaneCells), the recorded selection
// (FontPaneSelection), the columns and their saved layout
// (FontPaneColumnLayout), the agent's changes (FontPaneChangeHandler), drags
// and drops (FontPaneDropHandler), typing to select (FontPaneTypeSelect)
// and the row commands (FontPaneCommands).
//
// Threads: main thread only; font changes are batched for 0.33 s and family
// reloads for 0.1 s on GMainThread's delayed calls, cancelled by
// prepareToBeDeallocated, after which the pane reacts to nothing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FontProxies.h"
#include "GDictionary.h"
#include "GNotificationCenter.h"
#include "GTypes.h"
#include "MainWindowPanes.h"
#include "TableTypeSelector.h"

class FontPaneCells;
class FontPaneChangeHandler;
class FontPaneCommands;
class FontPaneColumnLayout;
class FontPaneDropHandler;
class FontPaneSelection;
class FontPaneTypeSelect;
class SetProxy;
class SmartSetProxy;
class WorkgroupProxy;

typedef std::shared_ptr<FontAndFamilyBaseProxy> TFontListItem;
typedef std::vector<TFontListItem> TFontListItems;

// The list as the pane drives it; rows are visible rows, from 0.
class IFontListView
{
public:
    virtual ~IFontListView() = default;

    virtual void reloadData() = 0;
    // One row again, with its children when asked.
    virtual void reloadItem(const TFontListItem& item, bool reloadChildren) = 0;
    // One cell again (the hover look).
    virtual void reloadCell(TSInt64 row, const std::string& columnIdentifier) = 0;
    virtual TSInt64 numberOfRows() = 0;
    // Null for a row out of range.
    virtual TFontListItem itemAtRow(TSInt64 row) = 0;
    // Ascending.
    virtual std::vector<TSInt64> selectedRows() = 0;
    // Replaces the selection.
    virtual void selectRows(const std::vector<TSInt64>& rows) = 0;
    virtual bool isItemExpanded(const TFontListItem& item) = 0;
    virtual void expandItem(const TFontListItem& item) = 0;
    virtual void collapseItem(const TFontListItem& item) = 0;
    // The origin of the visible part of the list.
    virtual std::pair<double, double> scrollPosition() = 0;
    virtual void scrollToPosition(std::pair<double, double> position) = 0;
    virtual void scrollRowToVisible(TSInt64 row) = 0;
    virtual void setFamilyIndentation(bool familyView) = 0;
    virtual void setHeaderText(const std::string& text) = 0;

    // The shown columns in display order.
    virtual std::vector<std::string> columns() = 0;
    // Appends a column of the table (shown); removing hides it.
    virtual void addColumn(const std::string& identifier) = 0;
    virtual void removeColumn(const std::string& identifier) = 0;
    virtual void moveColumn(size_t from, size_t to) = 0;
    virtual double columnWidth(const std::string& identifier) = 0;
    virtual void setColumnWidth(const std::string& identifier, double width) = 0;
    virtual void setColumnResizable(const std::string& identifier, bool resizable) = 0;
    // The sort indicator on that column only; "" shows none.
    virtual void setSortIndicator(const std::string& identifier, bool ascending) = 0;
};

// What the pane asks of the main window and of the panes beside it.
class IFontPaneOwner
{
public:
    virtual ~IFontPaneOwner() = default;

    virtual GDictionaryPtr uiStateDictionary() = 0;
    // The library selected in the library pane; null while the smart-set
    // pane had focus last.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() = 0;
    // The library the library pane shows, whatever had focus.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroup() = 0;
    virtual std::vector<std::shared_ptr<SetProxy>> selectedSets() = 0;
    virtual std::vector<std::shared_ptr<SmartSetProxy>> selectedSmartSets() = 0;
    // Every selected item of the library pane (libraries and sets).
    virtual std::vector<std::shared_ptr<GItem>> librarySelectedItems() = 0;
    // 1 while the find editor shows find results.
    virtual TSInt32 currentFindAndSmartSetUIState() = 0;
    virtual bool isPreviewPaneHidden() = 0;
    virtual bool currentModeUsesThumbnails() = 0;
    virtual TFontListItems previewPaneSelection(const GDictionary& uiState) = 0;
    virtual std::string classificationWithID(TUInt32 classificationID) = 0;
    virtual std::string foundryWithID(TUInt32 foundryID) = 0;
    virtual bool isAgentOnline() = 0;
    virtual bool isShowingKinseeker() = 0;
    virtual void kinseekerFollowSelection() = 0;
    // Re-runs the list query.
    virtual void getFontListAndDisplay() = 0;
    virtual bool shouldReloadAfterAttributeChange(bool sorted, const std::string& quickSearchFlagsKey) = 0;
    virtual bool shouldReloadAfterAttributeChange() = 0;
    virtual void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                         TSInt32 activationMode) = 0;
    virtual void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) = 0;
    // The window's general rule: whether the action can run now for the list.
    virtual bool validateSelectorCanOperateNow(const std::string& action) = 0;
    virtual void activateSelectedItemsDefaultForFontPane() = 0;
    virtual void deactivateSelectedItemsForFontPane() = 0;
    // The delete rule of the main window's validation.
    virtual bool shouldEnableDeleteMenuForFontProxySelection(const TFontListItems& selection,
                                                             const std::string& action) = 0;
    virtual bool isProblemFontsWindowVisible() = 0;
    // The permission checks, showing their own errors.
    virtual bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy& workgroup, bool temporary) = 0;
    // nullopt while not known.
    virtual std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy& workgroup) = 0;
    virtual bool isVaultPrefAddInPlace() = 0;
    virtual void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                              TSInt32 location) = 0;
    virtual void flushFamilyCache(TUInt32 familyGroupID) = 0;
    // Fills the details of the fonts now.
    virtual void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) = 0;
    // The fonts of families not cached yet, in one query; empty on failure.
    virtual std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(
        const std::vector<std::shared_ptr<FamilyProxy>>& families, const GDictionary& uiState) = 0;
    virtual void openFindMissingFontDialogForFontID(TUInt32 fontID) = 0;
    virtual void handleEsc() = 0;
    virtual void beep() = 0;
};

class FontPaneController : public IFontPane
{
public:
    // User defaults.
    static const char* const currentSortColumnIdentifierKey;  // "currentSortColumn"
    static const char* const sortIsAscendingKey;              // "sortIsAscendingKey"
    static const char* const kFontsTableShowingFamiliesPreferenceKey;
    static const char* const kSavedColumnLayoutKey;     // "saved_column_order_and_width_v8"
    static const char* const kOldSavedColumnLayoutKey;  // "saved_column_order_and_width_v7"
    // Notifications the pane posts.
    static const char* const kFontSelectedNotification;       // "Notification_FontSelected"
    static const char* const kFontsArrayKey;                  // "Notification_User_Info_FontsArray"
    static const char* const kFontsSelectedOrAllArrayKey;     // "Notification_User_Info_FontsSelectedOrAllArray"
    static const char* const kIsPreviewPaneOutlineChangeKey;  // "Notification_User_Info_IsPreviewPaneOutlineChangeBOOL"
    static const char* const kFontSortOrderChangedNotification;  // "Notification_FontSortOrderChanged"
    static const char* const kDeleteFontsNotification;           // "Notification_DeleteFonts"
    static const char* const kFontsToBeDeletedArrayKey;          // "Notification_User_Info_FontsToBeDeletedArray"
    static const char* const kRemoveFontFromWorkgroupKey;        // "kFontsToBeDeleted_RemoveFontFromWorkgroupKey"
    // Change notifications the pane reads.
    static const char* const kFontsDeletedKey;         // "kFontsDeletedNotification"
    static const char* const kDetailDictionariesKey;   // "kFontFaceChangeNotification_DetailDictionaries"
    static const char* const kChangedColArrayKey;      // "kFontFaceChangeNotification_ChangedColArray"
    static const char* const kNewFamilyIDKey;          // "kFontFaceChangeNotification_NewFamilyID"
    static const char* const kOldFamilyIDKey;          // "kFontFaceChangeNotification_OldFamilyID"
    static const char* const kNewClassificationIDKey;  // "kFontFaceChangeNotification_NewClassificationID"
    static const char* const kNewIsFavoriteKey;        // "kFontFaceChangeNotification_NewIsFavorite"
    static const char* const kFoundryChangeKey;        // "kFontFaceFoundryChangeNotification_FoundryID"
    static const char* const kKeywordChangeKey;        // "kFontFaceKeywordChangeNotification_KeywordID"
    static const char* const kStyleChangeKey;          // "kFontFaceStyleChangeNotification_StyleID"
    static const char* const kWorkgroupChangeKey;      // "kFontFaceWorkgroupChangeNotification_WorkgroupID"

    static constexpr unsigned kFontUpdateBatchMs = 330;
    static constexpr unsigned kFamilyReloadDelayMs = 100;
    static constexpr double kTypeSelectResetSeconds = 0.75;
    // Library types the pane tells apart.
    static constexpr TSInt32 kWorkgroupType_Global = 1;
    static constexpr TSInt32 kWorkgroupType_Personal = 2;
    static constexpr TSInt32 kWorkgroupType_LocalPersonal = 3;
    static constexpr TSInt32 kWorkgroupType_System = 4;
    static constexpr TSInt32 kWorkgroupType_MasterGoogle = 8;
    static constexpr TSInt32 kWorkgroupType_Typekit = 9;
    static constexpr TSInt32 kWorkgroupType_FontServer = 10;
    static constexpr TSInt32 kWorkgroupType_Cohortia = 11;
    static constexpr TSInt32 kWorkgroupType_PreviewOnly = 100;

    // One column of the list: identifier, header title key, default width,
    // column-menu tag (0: not in the menu), shown at first launch.
    struct SColumnSpec
    {
        const char* identifier;
        const char* headerKey;
        double width;
        TSInt32 menuTag;
        bool initiallyShown;
    };
    // Every column of the list, in the table's own order.
    static const std::vector<SColumnSpec>& columnSpecs();
    static const SColumnSpec* columnSpecForIdentifier(const std::string& identifier);
    static const SColumnSpec* columnSpecForMenuTag(TSInt32 tag);
    static bool columnVisibleForWorkgroupType(const std::string& identifier, TSInt32 workgroupType);
    static void registerDefaults();

    // Recorded selection. Font view: the selected font ids. Family view:
    // per top-level family, whether expanded and selected and which of its
    // fonts were selected (in row order).
    struct SFamilyRecord
    {
        bool expanded = false;
        bool selected = false;
        std::vector<TUInt32> selectedFontIDs;
        bool operator==(const SFamilyRecord& other) const
        {
            return expanded == other.expanded && selected == other.selected && selectedFontIDs == other.selectedFontIDs;
        }
    };
    struct SSelectionRecord
    {
        bool familyForm = false;
        std::set<TUInt32> fontIDs;
        std::map<TUInt32, SFamilyRecord> families;
        bool empty() const { return fontIDs.empty() && families.empty(); }
    };

    // One cell's value: text, or a number (activation state, favourite).
    struct SCellValue
    {
        std::string text;
        std::optional<TSInt64> number;
        bool isDate = false;
        bool operator==(const SCellValue& other) const
        {
            return text == other.text && number == other.number && isDate == other.isDate;
        }
    };

    // What a drop does: 0 refused, 1 copy.
    enum EDragOperation
    {
        kDragOperation_None = 0,
        kDragOperation_Copy = 1
    };
    // Modifier state of an event or of the keyboard now.
    struct SModifiers
    {
        bool command = false;  // Ctrl on Linux
        bool option = false;   // Alt
    };

    FontPaneController(IFontPaneOwner& owner, IFontListView& view);
    ~FontPaneController() override;
    FontPaneController(const FontPaneController&) = delete;
    FontPaneController& operator=(const FontPaneController&) = delete;

    // Load: columns from the saved layout, the sort indicator, observers
    // restricted to the senders given (the bridge, the library pane, the
    // smart-set pane; null for any).
    void awakeFromNib(const void* bridge, const void* workgroupPane, const void* smartSetPane);
    // Once; later calls do nothing.
    void prepareToBeDeallocated() override;
    bool isShuttingDown() const { return mShuttingDown; }

    // The owner's UI state, or an empty one.
    GDictionaryPtr currentUIState();
    // Posts kFontSelectedNotification with the selection (or the preview
    // pane's in the thumbnail modes) and the selection-or-all.
    void postSelectionAnnouncement(const std::shared_ptr<const GDictionary>& uiState, bool outlineChange);
    void postSortOrderChanged();

    // ---- Rows ----
    void setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>& items,
                                     const std::shared_ptr<const GDictionary>& uiState) override;
    void setFontsOrFamiliesToDisplay(const TFontListItems& items, const std::shared_ptr<const GDictionary>& uiState);
    void setItemsAtTopLevel(const TFontListItems& items);
    const TFontListItems& itemsAtTopLevel() const { return mItemsAtTopLevel; }
    // The localisation key of the hint an empty list shows when it shows a
    // whole library (no set, find or quick search narrows it) that has no
    // fonts: one for the web-fonts library, one for a library that takes
    // font files, one for any other; empty otherwise.
    std::string emptyListHintKey();
    // The children of an item for the list: a family's fonts in the family
    // view, else none.
    TFontListItems childrenOfItem(const TFontListItem& item);
    static bool isItemExpandable(const TFontListItem& item);
    bool hasTopLevelItemOfKind(GItem::EItemKind kind) const;
    void setUpTableForFamilyView();
    void setupTableForFontView();
    bool isFamilyView() const;
    bool isFontView() const;
    std::vector<std::shared_ptr<FontProxy>> fontsDisplayed(const GDictionary& uiState);
    std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(const std::vector<std::shared_ptr<FamilyProxy>>& families,
                                                            const GDictionary& uiState);
    TFontListItem itemAtTopLevelWithID(TUInt32 coreAgentID) const;

    // ---- Cells ----
    SCellValue cellValue(const TFontListItem& item, std::string_view columnIdentifier);
    // The same by the column's index in columnSpecs().
    SCellValue cellValueAt(const TFontListItem& item, size_t columnIndex);
    // The column's value is read from its item alone, not from the owner's
    // tables (classification and foundry names), so it changes only with
    // the item's changeCount().
    static bool cellValueComesFromItemAlone(size_t columnIndex);
    // Dark red text: offline and unavailable, or fully corrupt.
    bool cellTextIsDarkRed(const TFontListItem& item);
    // The favourite column's tool tip key; empty elsewhere.
    static std::string toolTipKeyForCell(const TFontListItem& item, const std::string& columnIdentifier);
    // Called before the first cell of any pane is drawn; once per process,
    // a family row re-runs the query.
    void willDisplayCell(const TFontListItem& item);
    // Test support: the once-flag back to unset.
    static void resetFirstCellFlagForTesting();
    void updateSelectedAndTotalItemCounts() override;
    void redrawFontTable() override;
    TListViewToken tableViewToken() override { return &mView; }
    std::string headerText();

    // ---- Sorting ----
    std::string sortColumnIdentifier() const;
    bool sortingByLocation();
    bool sortingByFoundry() override;
    bool sortingByClassification() override;
    bool sortInAscendingOrder() const { return mSortInAscendingOrder; }
    const std::string& lastColumn() const { return mLastColumn; }
    void setupDefaultColumnSortOrderPreferences();
    // YES when the sort column was hidden and sorting fell back to names.
    bool updateSortingColumn();
    // A click on a column header.
    void headerClicked(const std::string& columnIdentifier);

    // ---- Selection ----
    TFontListItems itemProxiesForSelection(const GDictionary& uiState);
    TFontListItems itemProxiesForSelectionOrAll(const GDictionary& uiState);
    TMainWindowItemList itemProxiesForSelectionOrAll(const std::shared_ptr<const GDictionary>& uiState) override;
    TMainWindowItemList itemProxiesForSelection(const std::shared_ptr<const GDictionary>& uiState) override;
    std::vector<std::shared_ptr<FamilyProxy>> selectedFamilies();
    bool areItemsSelected();
    void saveSelectionInformation() override;
    void restoreSelectionInformation() override;
    void resetSelectionInformation() override;
    std::optional<TUInt32> currentWorkgroupID() const { return mCurrentWorkgroupID; }
    bool isCurrentlyChangingWorkgroupOrSet() const { return mChangingWorkgroupOrSet; }
    void outlineViewSelectionIsChanging();
    void outlineViewSelectionDidChange();
    void handleWorkgroupOrSetWasSelected();
    void forceUpdatePreviews();

    // ---- Columns ----
    bool showingColumn(const std::string& identifier);
    bool showingAddedBy() override { return showingColumn("addedBy"); }
    bool showingDateAdded() override { return showingColumn("dateAdded"); }
    bool showingLocation() override { return showingColumn("location"); }
    bool showingFoundry() override { return showingColumn("foundry"); }
    bool showingClassification() override { return showingColumn("class"); }
    // The column menu opened: clickedIdentifier is the column under a right
    // click on the header ("" past the last column), none for another way.
    void menuWillOpen(std::optional<std::string> clickedIdentifier);
    void fontColumnMenuPicked(TSInt32 tag);
    void fontColumnMenuPicked(const std::string& columnIdentifier) override;
    struct SMenuState
    {
        bool enabled = false;
        bool checked = false;
    };
    SMenuState validateFontColumnsMenuItem(TSInt32 tag) const;
    // A column dragged from one position to another; forbidden moves are
    // undone. Either way the layout is saved.
    void outlineViewColumnDidMove(size_t from, size_t to);
    void outlineViewColumnDidResize();
    // Header presses that may start a reorder.
    static bool columnAllowsReordering(const std::string& identifier);

    // ---- Updates ----
    void fontsDeleted(const GNotification& notification);
    void familyWasUpdated();
    void fontWasUpdated(const GNotification& notification);
    void handleFontWasUpdated();
    void handleFontWorkgroupRelationshipChangedNotification(const GNotification& notification);

    // ---- Drag and drop ----
    // The font ids of dragged rows: fonts, then families' fonts, then the
    // fonts of uncached families fetched in one call.
    std::vector<TUInt32> convertDraggedItemsToFontIds(const TFontListItems& items);
    EDragOperation validateDrop(bool offersFileNames);
    bool acceptDrop(const std::vector<std::string>& paths, SModifiers modifiers);

    // ---- Keys, clicks, commands ----
    // Keys the list did not use; YES when taken.
    bool keyDown(const std::string& characters, TUInt32 modifiers, double timeStampSeconds, bool isDeleteKey);
    void typeSelect(const std::string& characters, double timeStampSeconds);
    void reloadTypeSelectData();
    void fontActivationToggleOnRow(TSInt64 row, bool reverseDefaultActivation);
    void toggleFavoriteOnRow(TSInt64 row);
    void deleteSelection(bool optionDown);
    void deleteFromWorkgroup();
    // Whether a menu item or shortcut of that action is enabled, asked again
    // just before a shortcut runs so it follows the current selection.
    bool validateMenuItem(const std::string& action);
    void activateSelectedItemsDefault();
    void deactivateSelectedItems();
    // Before a family row expands or collapses; with command held, all of them.
    void outlineViewChanging(bool expanding, const TFontListItem& item, bool commandDown);
    // Hover: the cell under the mouse ("activation" or "favorite" only).
    void mouseOverAtCell(TSInt64 row, const std::string& columnIdentifier);
    TSInt64 mouseOverRow() const { return mMouseOverRow; }
    const std::string& mouseOverColumn() const { return mMouseOverColumn; }
    bool cellIsHovered(TSInt64 row, const std::string& columnIdentifier) const;

private:
    IFontPaneOwner& mOwner;
    IFontListView& mView;
    TFontListItems mItemsAtTopLevel;
    std::string mLastColumn;
    bool mSortInAscendingOrder = true;
    bool mAwakingFromNib = false;
    bool mShuttingDown = false;
    bool mExpandingOrCollapsingAll = false;
    std::optional<TUInt32> mCurrentWorkgroupID;
    bool mChangingWorkgroupOrSet = false;
    std::shared_ptr<const GDictionary> mDisplayedUIState;
    TSInt64 mMouseOverRow = -1;
    std::string mMouseOverColumn;
    std::unique_ptr<FontPaneColumnLayout> mColumns;
    std::unique_ptr<FontPaneChangeHandler> mChanges;
    std::unique_ptr<FontPaneDropHandler> mDrops;
    std::unique_ptr<FontPaneSelection> mSelection;
    std::unique_ptr<FontPaneCells> mCells;
    std::unique_ptr<FontPaneTypeSelect> mTypeSelect;
    std::unique_ptr<FontPaneCommands> mCommands;
};
