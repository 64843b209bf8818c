#pragma once

// PreviewConfigController: the settings every preview of the main window is
// drawn with (mode, the sample text of each text mode, point size, the
// foreground and background colours), kept in the user defaults, shown in
// the configuration panel above the preview list, and announced by
// notification (sender: the main window's token) so that the preview pane,
// the main window and the web views follow.
//
// Modes 0 to 3 are text modes; 4 (web page) and 5 (sample templates) are
// the web modes, which show the preview list as thumbnails over the font
// list. Until the first switch the mode is -1; a stored mode outside 0 to
// 5 is not applied and leaves it there. Entering a web mode from a text
// mode saves the split (percent, collapsed panes) and sets the font list's
// query overrides (faces, the web sort); leaving the web modes saves the
// web split and removes the overrides.
//
// Colours are stored as "r g b a" text (shortest decimal forms, read back
// exactly); a text that does not read gives the default colour.
//
// The panel is an IPreviewConfigView (the toolkit's widgets), the main
// window an IPreviewConfigHost, the preview pane an IPreviewConfigPane.
// Main thread only; the mode switch retries every 0.01 s while the window's
// views move, as delayed calls cancelled by prepareToBeDeallocated.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "GDictionary.h"
#include "GTypes.h"
#include "MainWindowPanes.h"

// The panel's widgets.
class IPreviewConfigView
{
public:
    enum EContent
    {
        kContent_None,
        kContent_MultiLine,   // modes 0 and 2
        kContent_SingleLine,  // modes 1 and 3
        kContent_Web          // modes 4 and 5
    };
    virtual ~IPreviewConfigView() = default;
    // Selects the pop-up's item of that tag (-1: none).
    virtual void selectModeItem(TSInt32 mode) = 0;
    virtual TSInt32 selectedModeItem() = 0;
    virtual void setSliderValue(TSInt64 size) = 0;
    virtual TSInt64 sliderValue() = 0;
    virtual void setSizeComboValue(TSInt64 size) = 0;
    virtual TSInt64 sizeComboValue() = 0;
    virtual void setPanelContent(EContent content) = 0;
    virtual EContent panelContent() = 0;
    // The height the panel needs for its current content, or its own.
    virtual double panelHeight() = 0;
    // The text control of the content (multi-line field or combo box).
    virtual void setTextControlText(EContent content, const std::string& text) = 0;
    // The ready-made sample lines of the single-line combo box.
    virtual std::vector<std::string> singleLineComboItems() = 0;
    virtual void setRestoreDefaultsButtonHidden(bool hidden) = 0;
    virtual void setWebButtonsHidden(bool hidden) = 0;
    virtual void setShowHideConfigButtonToolTipKey(const std::string& key) = 0;
    // The web controls shown, the preview header and font list header hidden.
    virtual void adjustViewsToWebPreviews(bool web) = 0;
    // Moves the preview list over the font list (web) or back.
    virtual void placePreviewList(bool overFontList) = 0;
    virtual void positionModePopUp(bool sizeControlsHidden) = 0;
    // The size and colour controls: shown now, or faded in the given time.
    virtual bool configControlsVisible() = 0;
    virtual void showConfigControls(bool show, std::optional<double> fadeSeconds) = 0;
    virtual bool isFading() = 0;
    // The panel's window gives up its first responder (ends an edit).
    virtual void endEditing() = 0;
    virtual void focusTextControl() = 0;
    virtual bool isShiftKeyDown() = 0;
};

// What the configuration asks of the main window and the web views.
class IPreviewConfigHost
{
public:
    virtual ~IPreviewConfigHost() = default;
    // The sender of the posts (the main window controller).
    virtual const void* notificationSender() = 0;
    virtual bool isAnimatingOrDraggingViews() = 0;
    virtual void selectPreviewMenuWithTag(TSInt32 mode) = 0;
    virtual void setPreviewModeOfAgent(TSInt32 mode) = 0;
    virtual double fontPreviewSplitViewPercent() = 0;
    virtual void setFontPreviewSplitViewPercent(double percent, bool hidePreviews, bool hideFontList) = 0;
    virtual bool isPreviewPaneHidden() = 0;
    virtual bool isFontListHidden() = 0;
    virtual void showFontList(bool show) = 0;
    // The fonts the font list shows now.
    virtual TMainWindowItemList fontsDisplayed() = 0;
    virtual void setDeleteMenuPlainTitle() = 0;
    // The web page and sample-template views, and whether they can show
    // pages in this process.
    virtual void showWebViewsWithMode(TSInt32 mode) = 0;
    virtual bool webViewsAvailable() { return true; }
    virtual void setTemplateForegroundColor(const SColorComponents& color) = 0;
    virtual void setTemplateBackgroundColor(const SColorComponents& color) = 0;
    virtual bool templateCanPrint() = 0;
    virtual void printWebPreview(TSInt32 mode) = 0;
    // The configuration's teardown tears the web views' controllers down.
    virtual void prepareWebViewsToBeDeallocated() {}
};

// What the configuration sets on the preview pane, which owns the colours.
class IPreviewConfigPane
{
public:
    virtual ~IPreviewConfigPane() = default;
    virtual void setColorControlsHidden(bool hidden) = 0;
    virtual void setSizeControlsHidden(bool hidden) = 0;
    virtual void setOverrideForegroundColor(bool override) = 0;
    virtual void enterThumbnailMode(TSInt32 mode) = 0;
    virtual void setNewPreviewListFontProxies(const TMainWindowItemList& fonts) = 0;
    virtual SColorComponents foregroundColor() = 0;
    virtual void setForegroundColor(const SColorComponents& color) = 0;
    virtual SColorComponents backgroundColor() = 0;
    virtual void setBackgroundColor(const SColorComponents& color) = 0;
};

class PreviewConfigController : public IPreviewConfig, public std::enable_shared_from_this<PreviewConfigController>
{
public:
    enum : TSInt32
    {
        kPreviewMode_None = -1,
        kPreviewMode_ABC123 = 0,
        kPreviewMode_Waterfall = 1,
        kPreviewMode_Paragraph = 2,
        kPreviewMode_TypeLine = 3,
        kPreviewMode_WebPage = 4,
        kPreviewMode_TemplateComp = 5
    };
    // The modes as the options pop-up and the View menu list them, each
    // with its title key; both places read this one list.
    struct SModeItem
    {
        TSInt32 mode;
        const char* titleKey;
    };
    static const std::vector<SModeItem>& modeItems();
    static constexpr TSInt64 kMinPointSize = 5;
    static constexpr TSInt64 kMaxPointSize = 999;
    static constexpr unsigned kSwitchRetryMs = 10;
    static constexpr double kFadeSeconds = 0.2;
    static constexpr double kSlowFadeSeconds = 1.5;

    // User defaults.
    static const char* const kPreferencesPreviewKey_ModePrefKey;  // "current_preview_mode"
    static const char* const kPreferencesPreviewKey_Size;         // "current_preview_size"
    static const char* const kPreviewImageDragEnableKey;          // "PreviewImageDragEnable"
    static const char* const kPreferencesPreviewKey_FontPreviewSplitViewWebPercent;
    static const char* const kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent;
    static const char* const kPreferencesPreviewKey_FontPreviewSplitViewCollapsed;
    static const char* const kPreferencesPreviewKey_FontListSplitViewCollapsed;
    static const char* const kPreferencesPreviewStringKey_ABC;        // "PreviewABC123Text"
    static const char* const kPreferencesPreviewStringKey_Waterfall;  // "PreviewWaterfallText"
    static const char* const kPreferencesPreviewStringKey_Paragraph;  // "PreviewParagraphText"
    static const char* const kPreferencesPreviewStringKey_Typeline;   // "PreviewTypeLineText"
    static const char* const kPreviewForegroundColorKey;              // "previewForegroundColor"
    static const char* const kPreviewBackgroundColorKey;              // "previewBackgroundColor"
    static const char* const kWebPreviewSortOrderKey;                 // "kWebPreviewSortOrder"
    static const char* const kWebPreviewSortAscendKey;                // "kWebPreviewSortAscendKey"
    static const char* const kForceNonFamilyQueryKey;                 // "kForceNonFamilyQueryKey"
    static const char* const kForceQuerySortOrderOverrideKey;
    static const char* const kForceQuerySortAscendingOverrideKey;
    static const char* const kCurrentSortColumnKey;  // "currentSortColumn"
    static const char* const kSortIsAscendingKey;    // "kSortIsAscendingKey"

    // Notifications and their keys.
    static const char* const kPreviewModeChangedNotification;      // "Notification_PreviewModeChanged"
    static const char* const kPreviewStringChangedNotification;    // "Notification_PreviewStringChanged"
    static const char* const kPreviewTextSizeChangedNotification;  // "Notification_PreviewTextSizeChanged"
    static const char* const kPreviewSyncSettingsNotification;   // "Notification_PreviewSyncSettingsFromUINotification"
    static const char* const kTellPreviewsToUpdateNotification;  // "Notification_TellPreviewsToUpdate"
    static const char* const
        kNeedsPreviewModeInfoNotification;  // "Notification_PreviewControllerNeedsPreviewModeInfoUpdated"
    static const char* const kReloadFontsInFontPaneNotification;  // "Notification_ReloadFontsInFontPane"
    static const char* const kFontSortOrderChangedNotification;   // "Notification_FontSortOrderChanged"
    static const char* const kCurrentPreviewModeKey;              // "currentPreviewMode"
    static const char* const kCurrentPreviewStringKey;            // "currentPreviewString"
    static const char* const kCurrentPreviewSizeKey;              // "currentPreviewSize"
    static const char* const kPreviousPreviewSizeKey;             // "previousPreviewSize"
    static const char* const kAdjustViewsKey;                     // "adjustViews"

    static bool modeIsWebPreview(TSInt32 mode) { return (mode & ~1) == 4; }
    static bool modeUsesThumbnails(TSInt32 mode) { return modeIsWebPreview(mode); }
    static void registerDefaults();
    static std::vector<std::string> sortIdentifiers();
    // "r g b a"; nullopt for a text that is not four numbers.
    static std::string colorText(const SColorComponents& color);
    static std::optional<SColorComponents> colorFromText(const std::string& text);
    static SColorComponents defaultForegroundColor() { return {0, 0, 0, 1}; }
    static SColorComponents defaultBackgroundColor() { return {1, 1, 1, 1}; }

    PreviewConfigController(IPreviewConfigView& view, IPreviewConfigHost& host, IPreviewConfigPane& pane);
    ~PreviewConfigController() override;

    // Start-up: size, colours, the stored mode's switch, the texts.
    void awakeFromNibEarly();

    // IPreviewConfig
    TSInt32 currentPreviewMode() override { return mCurrentPreviewMode; }
    bool currentModeIsWebPreview() override { return modeIsWebPreview(mCurrentPreviewMode); }
    bool currentModeUsesThumbnails() override { return modeUsesThumbnails(mCurrentPreviewMode); }
    bool currentModeShowsPreviewHeader() override { return !currentModeIsWebPreview(); }
    bool currentModeAllowsKinseeker() { return !currentModeIsWebPreview(); }
    bool currentModeCanHideSubviews() { return !currentModeIsWebPreview(); }
    bool isAnimatingViews() override { return mView.isFading(); }
    void switchPreviewModesTo(TSInt32 mode) override;
    void returnToTextPreviews() override;
    // Answered in every mode, so a mode change tiles the panel for it.
    std::optional<double> heightForControllerMainView() override { return mView.panelHeight(); }
    void didShowControllerMainView() override;
    void didHideControllerMainView() override { mPreviewConfigShowing = false; }
    void showHidePreviewConfigControls(bool show, bool animate) override;
    bool canPrintWebPreview() override;
    void printWebPreview() override;
    void prepareToBeDeallocated() override;

    void switchPreviewModesToEnum(TSInt32 mode);
    void previewModePopUpChoice() { switchPreviewModesTo(mView.selectedModeItem()); }
    void setCurrentPreviewMode(TSInt32 mode);

    // Texts.
    const std::string& currentPreviewString() const { return mCurrentPreviewString; }
    void setCurrentPreviewString(const std::string& text);
    std::string userTextForMode(TSInt32 mode) const;
    static std::string defaultTextForMode(TSInt32 mode);
    static const char* textKeyForMode(TSInt32 mode);
    void loadUserStringsIfPresent();
    void setStringForPreviewMode();
    void persistPreviewString();
    void quickUseEditingPreviewString(const std::string& text);
    // The text control's editing, from focus-in to editing-finished.
    void controlTextDidBeginEditing();
    void controlTextDidChange(const std::string& text);
    void controlTextDidEndEditing(const std::string& text);
    void comboBoxSelectionDidChange(const std::string& line);
    const std::vector<std::string>& alternativePreviews() const { return mAlternativePreviews; }
    const std::set<std::string>& alternativePreviewsSet() const { return mAlternativePreviewsSet; }
    bool textChanged() const { return mTextChanged; }
    bool editingPreviewText() const { return mEditingPreviewText; }

    // Size.
    TSInt64 previewPointSize() const { return mPreviewPointSize; }
    void previewConfigSizeComboValueChanged() { changePreviewPointSize(mView.sizeComboValue(), true, kSender_Combo); }
    void previewConfigSizeSliderMoved() { changePreviewPointSize(mView.sliderValue(), false, kSender_Slider); }
    void changeFontSizeIndicator(TSInt64 size) { changePreviewPointSize(size, true, kSender_Other); }

    // Colours.
    SColorComponents foregroundColor() { return mPane.foregroundColor(); }
    SColorComponents backgroundColor() { return mPane.backgroundColor(); }
    void setForegroundColor(const SColorComponents& color);
    void setBackgroundColor(const SColorComponents& color);
    void restoreColors();
    void previewConfigDefaultsRestore();
    void updateRestoreDefaultsButtonVisibility();

    // The web modes' sort menu: tags 0 to 3 pick an identifier, 4
    // descending, 5 ascending; the check mark of an item.
    void webPreviewsSortingChange(TSInt32 tag);
    bool sortMenuItemChecked(TSInt32 tag);

    // The answer to the pane's request for the settings.
    void previewControllerWantsUpdateNotificationHandler();

private:
    enum ESender
    {
        kSender_Slider,
        kSender_Combo,
        kSender_Other
    };
    void changePreviewPointSize(TSInt64 size, bool adjustViews, ESender sender);
    void setColor(bool foreground, const SColorComponents& color);
    void EnterTextModeFromWeb(TSInt32 mode);
    void EnterWebMode(TSInt32 mode);
    std::string& UserText(TSInt32 mode);
    void createAlternativePreviews();
    void Post(const char* name, const GDictionaryPtr& userInfo, const void* sender);
    GDictionaryPtr ModeAndText() const;

    IPreviewConfigView& mView;
    IPreviewConfigHost& mHost;
    IPreviewConfigPane& mPane;
    bool mPreviewConfigShowing = false;
    bool mEditingPreviewText = false;
    bool mTextChanged = false;
    bool mForegroundColorChanged = false;
    bool mBackgroundColorChanged = false;
    TSInt64 mPreviewPointSize = 32;
    TSInt32 mCurrentPreviewMode = kPreviewMode_None;
    // The text mode a web mode goes back to.
    TSInt32 mLastTextMode = kPreviewMode_TypeLine;
    std::string mCurrentPreviewString;
    std::string mTypelinePreviewString;
    std::string mAbcPreviewString;
    std::string mWaterfallPreviewString;
    std::string mParagraphPreviewString;
    std::vector<std::string> mAlternativePreviews;
    std::set<std::string> mAlternativePreviewsSet;
    bool mTornDown = false;
};
