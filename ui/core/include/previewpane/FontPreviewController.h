#pragma once

// FontPreviewController: the preview pane of the main window, without its
// toolkit. It drives the preview list's model (NListView) with its data
// source and layout cache (FontPreviewsDataSourceCache): it replaces the
// list's fonts when the font list's selection changes, keeping the top
// row's font at the top and the selected fonts selected while the library
// stays the same; passes the preview text, size and mode to the cache;
// keeps rows in step with activation and favourite changes; cancels the
// pending activations of rows scrolled away from and preloads the rows
// scrolled towards; and answers the list's questions (row heights, keys,
// drops, menus). Its user actions: selection reports, activation and
// favourite clicks, file drops, delete, type-select by PostScript name.
//
// Two presentations: rows of previews (text modes) and, in the web modes,
// thumbnails of "Abg123" sized from the pane's height.
//
// The main window is an IPreviewPaneOwner, the toolkit's pane an
// IPreviewPaneView. Notifications are observed from their senders' tokens
// (the window controller, the bridge), so the pane's own posts do not come
// back; the font list's selection is taken from any sender but the pane's
// own list, since the list posts it as its owner.
//
// Speed: replacing 100,000 fonts costs the data source's hash merge plus
// one pass over the selection; a scroll cancels only pending entries
// beyond the visible range (the data source's pending set and row map),
// never every row.
//
// Main thread only; the 0.1 s retries and preloads are delayed calls on
// GMainThread aimed at the controller, cancelled at close-down, after which
// the pane reacts to nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "FloatingPreviews.h"
#include "FontPreviewsDataSourceCache.h"
#include "FontProxies.h"
#include "GDictionary.h"
#include "GNotificationCenter.h"
#include "MainWindowPanes.h"
#include "MenuValidation.h"
#include "NListView.h"
#include "PreviewConfigController.h"
#include "TableTypeSelector.h"

class WorkgroupProxy;
class SetProxy;

// What the pane asks of the main window and the panes beside it.
class IPreviewPaneOwner
{
public:
    virtual ~IPreviewPaneOwner() = default;
    // The sender of the window's notifications (the window controller).
    virtual const void* notificationSender() = 0;
    // The sender of the agent's (the bridge): activation and online changes.
    virtual const void* agentNotificationSender() = 0;
    virtual IPreviewLayoutCacheHost* layoutCacheHost() = 0;
    virtual std::shared_ptr<PreviewActivationManager> previewActivationManager() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() = 0;
    virtual bool shouldPreviewPaneRespondToChangeNotification() = 0;
    virtual bool isAnimatingOrDraggingViews() = 0;
    virtual void updateKinseekerView(const std::shared_ptr<FontProxy>& font, bool justRedraw) = 0;
    virtual void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) = 0;
    virtual void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) = 0;
    virtual bool shouldEnableDeleteMenuForFontProxySelection(const TMainWindowItemList& selection,
                                                             const std::string& action) = 0;
    virtual bool validateMenuItemWithProxySelection(const std::string& action,
                                                    const TMainWindowItemList& selection) = 0;
    // The library pane's library while it had focus last, else null.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    // The library the library pane shows.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroup() = 0;
    virtual std::vector<std::shared_ptr<SetProxy>> selectedSets() = 0;
    virtual std::vector<std::shared_ptr<GItem>> librarySelectedItems() = 0;
    virtual bool isProblemFontsWindowVisible() = 0;
    // The permission checks; a refusal shows its own alert.
    virtual bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy& workgroup, bool temporary) = 0;
    // nullopt while not known.
    virtual std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy& workgroup) = 0;
    virtual bool isVaultPrefAddInPlace() = 0;
    virtual void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                              TSInt32 location) = 0;
    virtual bool userWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID) = 0;
    // The alert explaining the missing permission, as a sheet on the window.
    virtual void presentPermissionsAlert(const std::string& key) = 0;
    virtual void beep() = 0;
    virtual void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) = 0;
    virtual void openFindMissingFontDialogForFontID(TUInt32 fontID) = 0;
    // Ctrl (where Command sits) and Alt (Option) held now.
    virtual bool isCommandKeyDown() = 0;
    virtual bool isOptionKeyDown() = 0;
};

// The toolkit's pane around the list.
class IPreviewPaneView
{
public:
    virtual ~IPreviewPaneView() = default;
    // The list or a parent of it is hidden.
    virtual bool isListHidden() = 0;
    virtual void showNoFontsToShowView(bool show) = 0;
    // The list has the focus of its window.
    virtual bool isListFirstResponder() = 0;
    virtual void updateScrollerRanges() = 0;
    // The cell of the presentation: thumbnails or preview rows.
    virtual void installCell(bool thumbnails) = 0;
    virtual void setNeedsDisplay() = 0;
};

class FontPreviewController : public IPreviewPane, public INListViewDelegate, public IPreviewConfigPane
{
public:
    static constexpr unsigned kRetryMs = 100;
    static constexpr unsigned kPreloadDelayMs = 100;
    static constexpr TSInt64 kPreloadRowsBefore = 10;
    static constexpr TSInt64 kPreloadRowsAfter = 18;
    static constexpr float kThumbnailAspectRatio = 1.15f;
    static constexpr double kThumbnailSpacing = 9;
    static constexpr double kThumbnailTextSizeFactor = 0.2;
    static constexpr float kMinThumbnailTextSize = 5;
    static constexpr double kThumbnailHeightInset = 10;
    // Row height beyond the preview text (header, gaps).
    static constexpr float kPreviewCellAdditionalRowHeight = 24;
    static constexpr float kMinimumPreviewTextHeight = 20;
    static constexpr double kMinWindletWidth = 80;
    static constexpr double kMinWindletHeight = 30;
    static constexpr double kInternalPreviewLeftAndRightGap = 8;
    static constexpr double kInternalPreviewTopAndBottomGap = 2;
    static const char* const kThumbnailPreviewText;  // "Abg123"

    // Notifications and keys the pane reads and posts.
    static const char* const kFontSelectedNotification;    // "Notification_FontSelected"
    static const char* const kFontsSelectedOrAllArrayKey;  // "Notification_User_Info_FontsSelectedOrAllArray"
    static const char* const kFontsArrayKey;               // "Notification_User_Info_FontsArray"
    static const char* const
        kIsPreviewPaneSelectionChangeKey;  // "Notification_User_Info_IsPreviewPaneSelectionChangeBOOL"
    static const char* const kFontActivationChangedNotification;   // "Notification_FontActivationChangedCompleted"
    static const char* const kFontInfoArrayKey;                    // "kFontNotificationFontInfoArrayKey"
    static const char* const kActivationFontIDKey;                 // "kFontActivation_FontIDKey"
    static const char* const kActivationModeKey;                   // "kFontActivation_ActivationKey"
    static const char* const kFontInformationChangedNotification;  // "Notification_FontInformationChanged"
    static const char* const kChangeFontIDKey;                     // "kFontFaceChangeNotification_FontID"
    static const char* const kChangeNewIsFavoriteKey;              // "kFontFaceChangeNotification_NewIsFavorite"
    static const char* const kOnlineOfflineChangeNotification;     // "Notification_OnlineOfflineChange"
    static const char* const kOnlineStateKey;                      // "kOnlineStateChange_StateBooleanKey"
    static const char* const kDeleteFontsNotification;             // "Notification_DeleteFonts"
    static const char* const kFontsToBeDeletedArrayKey;            // "Notification_User_Info_FontsToBeDeletedArray"
    static const char* const kRemoveFontFromWorkgroupKey;          // "kFontsToBeDeleted_RemoveFontFromWorkgroupKey"
    static const char* const kCanDeleteFontsFromWorkgroupKey;      // "kCanDeleteFontsFromWorkgroupKey"

    FontPreviewController(IPreviewPaneOwner& owner, IPreviewPaneView& view, NListView& list);
    ~FontPreviewController() override;
    FontPreviewController(const FontPreviewController&) = delete;
    FontPreviewController& operator=(const FontPreviewController&) = delete;

    // After the widgets exist: the stored mode's presentation, the list's
    // configuration, the observers, and a request for the settings.
    void awakeFromNib();
    FontPreviewsDataSourceCache& previewsDataSourceCache() { return *mDataSource; }
    // The floating previews, told of activation, favourite and hover changes.
    // Set before awakeFromNib, which gives it the window and the settings.
    void setFloatingPreviewsManager(FloatingPreviewsManager* manager) { mFloatingPreviews = manager; }
    FloatingPreviewsManager* floatingPreviewsManager() const { return mFloatingPreviews; }
    NListView& previewsTable() { return mList; }
    bool isThumbnailMode() const { return mIsThumbnailMode; }
    bool isClosedDown() const { return mClosedDown; }

    // IPreviewPane
    void setNewPreviewListFontProxies(const TMainWindowItemList& items) override;
    void resetSelectionInformation() override;
    void redrawDisplayedFonts() override;
    TMainWindowItemList itemProxiesForSelection(const std::shared_ptr<const GDictionary>& uiState) override;
    TListViewToken tableViewToken() override { return &mList; }
    void prepareToBeDeallocated() override;

    void setNewPreviewListFontProxiesAndScrollToTop(const TMainWindowItemList& items);
    void setNewPreviewListFontProxies(const TMainWindowItemList& items, bool scrollToTop);
    bool shouldScrollToTop();

    // Notification handlers (their user info).
    void fontsSelected(const GDictionaryPtr& userInfo);
    void fontActivationChanged(const GDictionaryPtr& userInfo);
    void fontUpdated(const GDictionaryPtr& userInfo);
    void previewStringChanged(const GDictionaryPtr& userInfo);
    void previewSizeChanged(const GDictionaryPtr& userInfo);
    void previewSynchronizeSettingsWithUI(const GDictionaryPtr& userInfo);
    void previewAsyncActivationCompleted(const GDictionaryPtr& userInfo);
    void onlineOfflineStateChange(const GDictionaryPtr& userInfo);
    // The list's frame changed (thumbnail text size, pane width, heights).
    void previewTableFrameChange();

    // INListViewDelegate
    TUInt32 answeredCalls() const override;
    float listViewHeightOfRow(NListView& list, TSInt64 row) override;
    void rangeChangeForListView(NListView& list, SListRange oldRange) override;
    void listViewSelectionDidChange(NListView& list) override;
    void listViewFrameDidChange(NListView& list) override;
    void listViewRowDoubleClicked(NListView& list, TSInt64 row) override;
    bool shouldHandleKeyDown(const SListKeyEvent& event) override { return !handleKeyDown(event); }
    TUInt64 validateDrop(const SListDropInfo& info) override;
    bool acceptDrop(const SListDropInfo& info) override;
    bool validateMenuItem(const std::string& action) override;

    void aggressivePreload(TSInt32 direction, TSInt64 top);
    void enterThumbnailMode(TSInt32 mode) override;
    void setMaxRowHeight(float height) { mMaxRowHeight = height; }
    void adjustScrollbarRanges() { mView.updateScrollerRanges(); }

    // Selection and row actions.
    bool areItemsSelected() const { return mList.numberOfSelectedRows() > 0; }
    void selectItem(const std::shared_ptr<GItem>& item);
    void activateDeactivateFontFromProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode);
    void activateDeactivateFontFromProxy(const std::shared_ptr<FontProxy>& font, TSInt32 mode);
    void activateDeactivateFontForRow(TSInt64 row, TSInt32 mode);
    void setFontIsFavorite(const std::shared_ptr<FontProxy>& font, bool favorite);
    bool parentViewDrawsSelectionRect() const { return mIsThumbnailMode; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font);
    // The floating-preview drag's rectangle for a font: its used size with
    // the gaps, at least kMinWindlet.
    SPreviewRect getMinimalDraggingRectForFloatingPreviewDragOfRow(const std::shared_ptr<FontProxy>& font);
    SPreviewRect getMinimalRectForPreviewImage(const std::shared_ptr<FontProxy>& font);

    // The floating previews' commands and queries (none without a manager).
    void dragCreateFloatingPreviewImage(const SPreviewSize& imageSize, const SPreviewPoint& topLeft,
                                        const std::vector<std::shared_ptr<FontProxy>>& fonts);
    void setFloatingTransparencyTransitionsLock(bool locked);
    size_t countOfFloatingPreviews() const;
    bool haveFloatingPreviews() const { return countOfFloatingPreviews() != 0; }
    bool haveVisibleFloatingPreviews() const;
    bool floatingPreviewsAreMerged() const;
    void closeAllFloatingPreviews();
    void showHideAllFloatingPreviews();
    void mergeUnMergeFloatingPreviews();
    void nextMergedFloatingPreview();
    void previousMergedFloatingPreview();
    // The floating previews' part of the window's menu state.
    void fillFloatingPreviewState(MenuValidation::SValidationState& state) const;
    // A floating-preview menu item's enabling and title by the window's rules.
    MenuValidation::SAnswer shouldEnableFloatingPreviewsMenuItem(const std::string& action) const;
    // Runs a floating-preview command by its action; false for any other.
    bool performFloatingPreviewCommand(const std::string& action);

    // Delete, keys, type-select.
    void deleteSelection();
    void deleteFromWorkgroup();
    bool handleKeyDown(const SListKeyEvent& event);
    void typeSelect(const std::string& characters, double timeStampSeconds);
    void resetTypeSelect() { mIsTypeSelectDirty = true; }

    // Colours (read by the cells) and the configuration's flags.
    SColorComponents foregroundColor() override;
    void setForegroundColor(const SColorComponents& color) override;
    SColorComponents backgroundColor() override { return mBackgroundColor; }
    void setBackgroundColor(const SColorComponents& color) override;
    SColorComponents selectedBackgroundColor() const { return mSelectedBackgroundColor; }
    void setSelectedBackgroundColor(const SColorComponents& color) { mSelectedBackgroundColor = color; }
    bool overrideForegroundColor() const { return mOverrideForegroundColor; }
    void setOverrideForegroundColor(bool override) override;
    bool colorControlsHidden() const { return mColorControlsHidden; }
    void setColorControlsHidden(bool hidden) override { mColorControlsHidden = hidden; }
    bool sizeControlsHidden() const { return mSizeControlsHidden; }
    void setSizeControlsHidden(bool hidden) override { mSizeControlsHidden = hidden; }
    // The system's selected-control colours the background is compared with.
    void setSelectionColors(const SColorComponents& selectedControl, const SColorComponents& alternate)
    {
        mSelectedControlColor = selectedControl;
        mAlternateSelectedControlColor = alternate;
    }

private:
    std::shared_ptr<FontProxy> FontAtRow(TSInt64 row);
    std::optional<TUInt32> IdentifierAtRow(TSInt64 row);
    TSInt64 FirstVisibleRowOfFont(TUInt32 fontID);
    void RedisplayFullRow(TSInt64 row);
    void NoteAllHeightsChanged();
    void ReloadKeepingSelection(bool restoreTop);
    void Observe(const char* name, const void* sender, void (FontPreviewController::*handler)(const GDictionaryPtr&));
    void Post(const char* name, const GDictionaryPtr& userInfo, const void* sender);
    std::string PreviewTextForMode() const;
    // The floating previews follow the data source's mode and text, and
    // its size when asked and not showing thumbnails.
    void PassSettingsToFloatingPreviews(bool withSize);
    // The list now, or once the window's views stop moving unless another
    // list was given meanwhile.
    void ShowListWhenViewsRest(const TMainWindowItemList& items, bool scrollToTop, TUInt64 request);

    IPreviewPaneOwner& mOwner;
    IPreviewPaneView& mView;
    NListView& mList;
    std::unique_ptr<FontPreviewsDataSourceCache> mDataSource;
    FloatingPreviewsManager* mFloatingPreviews = nullptr;
    TableTypeSelector mTypeSelector;
    std::optional<TUInt32> mCurrentWorkgroupID;
    bool mIsTypeSelectDirty = true;
    bool mClosedDown = false;
    // Counts the lists given, so a deferred one older than the last is dropped.
    TUInt64 mListRequest = 0;
    bool mIsThumbnailMode = false;
    bool mOverrideForegroundColor = false;
    float mMaxRowHeight = std::numeric_limits<float>::max();
    SColorComponents mForegroundColor{0, 0, 0, 1};
    SColorComponents mBackgroundColor{1, 1, 1, 1};
    SColorComponents mSelectedControlColor{0.22, 0.46, 0.84, 1};
    SColorComponents mAlternateSelectedControlColor{0.10, 0.30, 0.65, 1};
    SColorComponents mSelectedBackgroundColor{0.22, 0.46, 0.84, 1};
    bool mColorControlsHidden = false;
    bool mSizeControlsHidden = false;
};
