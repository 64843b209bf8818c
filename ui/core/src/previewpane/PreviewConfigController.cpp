/*
 * Runs the preview settings: it holds the current mode, the sample texts, the point size and the
 * colours, keeps them in the user defaults, and pushes changes to the view, the host and the pane.
 * Modes 0 to 3 show text and modes 4 and 5 show web content; crossing between the two groups also
 * swaps the split position, the font list and the sort overrides. Changes are announced through
 * the notification centre, mostly with the host's sender object. The constructor registers the
 * defaults, awakeFromNibEarly then restores the stored state, and prepareToBeDeallocated ends the
 * work once, either by a direct call or from the destructor.
 */
#include "PreviewConfigController.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"

// The preference names below are the keys the settings are stored under, so renaming one makes the
// values already kept under the old name unreachable.
const char* const PreviewConfigController::kPreferencesPreviewKey_ModePrefKey = "current_preview_mode";
const char* const PreviewConfigController::kPreferencesPreviewKey_Size = "current_preview_size";
const char* const PreviewConfigController::kPreviewImageDragEnableKey = "PreviewImageDragEnable";
const char* const PreviewConfigController::kPreferencesPreviewKey_FontPreviewSplitViewWebPercent =
    "FontPreviewSplitViewWebPercent";
const char* const PreviewConfigController::kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent =
    "FontPreviewSplitViewOtherPercent";
const char* const PreviewConfigController::kPreferencesPreviewKey_FontPreviewSplitViewCollapsed =
    "FontPreviewSplitViewCollapsed";
const char* const PreviewConfigController::kPreferencesPreviewKey_FontListSplitViewCollapsed =
    "FontListSplitViewCollapsed";
const char* const PreviewConfigController::kPreferencesPreviewStringKey_ABC = "PreviewABC123Text";
const char* const PreviewConfigController::kPreferencesPreviewStringKey_Waterfall = "PreviewWaterfallText";
const char* const PreviewConfigController::kPreferencesPreviewStringKey_Paragraph = "PreviewParagraphText";
const char* const PreviewConfigController::kPreferencesPreviewStringKey_Typeline = "PreviewTypeLineText";
const char* const PreviewConfigController::kPreviewForegroundColorKey = "previewForegroundColor";
const char* const PreviewConfigController::kPreviewBackgroundColorKey = "previewBackgroundColor";
const char* const PreviewConfigController::kWebPreviewSortOrderKey = "kWebPreviewSortOrder";
const char* const PreviewConfigController::kWebPreviewSortAscendKey = "kWebPreviewSortAscendKey";
// The three kForce keys hold the sort and query overrides of the web modes: EnterWebMode sets
// them, EnterTextModeFromWeb removes them. The kWebPreview keys above survive that round trip and
// are what the overrides are rebuilt from.
const char* const PreviewConfigController::kForceNonFamilyQueryKey = "kForceNonFamilyQueryKey";
const char* const PreviewConfigController::kForceQuerySortOrderOverrideKey = "kForceQuerySortOrderOverrideKey";
const char* const PreviewConfigController::kForceQuerySortAscendingOverrideKey = "kForceQuerySortAscendingOverrideKey";
const char* const PreviewConfigController::kCurrentSortColumnKey = "currentSortColumn";
const char* const PreviewConfigController::kSortIsAscendingKey = "kSortIsAscendingKey";

const char* const PreviewConfigController::kPreviewModeChangedNotification = "Notification_PreviewModeChanged";
const char* const PreviewConfigController::kPreviewStringChangedNotification = "Notification_PreviewStringChanged";
const char* const PreviewConfigController::kPreviewTextSizeChangedNotification = "Notification_PreviewTextSizeChanged";
const char* const PreviewConfigController::kPreviewSyncSettingsNotification =
    "Notification_PreviewSyncSettingsFromUINotification";
const char* const PreviewConfigController::kTellPreviewsToUpdateNotification = "Notification_TellPreviewsToUpdate";
const char* const PreviewConfigController::kNeedsPreviewModeInfoNotification =
    "Notification_PreviewControllerNeedsPreviewModeInfoUpdated";
const char* const PreviewConfigController::kReloadFontsInFontPaneNotification = "Notification_ReloadFontsInFontPane";
const char* const PreviewConfigController::kFontSortOrderChangedNotification = "Notification_FontSortOrderChanged";
// From here on the names are keys inside a notification's userInfo, not stored settings:
// currentPreviewMode travels with a notification, while current_preview_mode is the stored one.
const char* const PreviewConfigController::kCurrentPreviewModeKey = "currentPreviewMode";
const char* const PreviewConfigController::kCurrentPreviewStringKey = "currentPreviewString";
const char* const PreviewConfigController::kCurrentPreviewSizeKey = "currentPreviewSize";
const char* const PreviewConfigController::kPreviousPreviewSizeKey = "previousPreviewSize";
const char* const PreviewConfigController::kAdjustViewsKey = "adjustViews";

namespace
{
// Accepts a text only if the whole of it is one number: "32" gives 32, while "32pt", " 32" and an
// empty text give nothing, because from_chars skips no leading blanks and the end pointer must
// reach the end of the text.
std::optional<double> ParseNumber(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The platform's integerForKey: 0 for a missing key or a text that is no number.
TSInt64 IntegerDefault(const std::string& key)
{
    const auto value = ParseNumber(GUserDefaults::Standard().GetString(key));
    // The cast drops the fraction, so a stored "32.7" reads as 32.
    return value ? static_cast<TSInt64>(*value) : 0;
}

// Like IntegerDefault but keeps the fraction, which the split percentages need; a text that is no
// number gives 0.
double DoubleDefault(const std::string& key)
{
    return ParseNumber(GUserDefaults::Standard().GetString(key)).value_or(0);
}

// The shortest text that reads back as exactly the same number.
std::string NumberText(double value)
{
    // The longest shortest-form double takes 24 characters, so 32 bytes are enough and the
    // result's error code needs no check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the string is built from the start and end pointers.
    return std::string(buffer, result.ptr);
}

bool IsTextMode(TSInt32 mode)
{
    return mode >= 0 && mode <= 3;
}

// Picks the panel, and with it the text control that setStringForPreviewMode fills: modes 0 and 2
// use the multi-line one, 1 and 3 the single-line one. Any mode outside 0 to 5, such as -1, has no
// panel.
IPreviewConfigView::EContent ContentForMode(TSInt32 mode)
{
    if (mode == 0 || mode == 2)
        return IPreviewConfigView::kContent_MultiLine;
    if (mode == 1 || mode == 3)
        return IPreviewConfigView::kContent_SingleLine;
    if (mode == 4 || mode == 5)
        return IPreviewConfigView::kContent_Web;
    return IPreviewConfigView::kContent_None;
}
}  // namespace

// Numbers are registered as text because IntegerDefault and DoubleDefault parse strings. With
// nothing stored, the first start opens mode 3 at size 32, with splits of 90 for web modes and 30
// for text modes.
void PreviewConfigController::registerDefaults()
{
    GDictionary defaults;
    defaults.Set(kPreferencesPreviewKey_ModePrefKey, GDictValue::String("3"));
    defaults.Set(kPreferencesPreviewKey_Size, GDictValue::String("32"));
    defaults.Set(kPreviewImageDragEnableKey, GDictValue::Bool(true));
    defaults.Set(kPreferencesPreviewKey_FontPreviewSplitViewWebPercent, GDictValue::String("90"));
    defaults.Set(kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent, GDictValue::String("30"));
    GUserDefaults::Standard().RegisterDefaults(defaults);
}

// The position in this list is the sort menu tag, so tag 1 means "foundry". Tags 4 and 5 stand for
// the sort direction and are tested after the list, so a fifth entry would take over tag 4.
std::vector<std::string> PreviewConfigController::sortIdentifiers()
{
    return {"postscriptName", "foundry", "activation", "type"};
}

// Writes red, green, blue and alpha in that order with blanks between, for example "1 0.5 0 1".
// colorFromText reads the same order, and NumberText makes the round trip exact.
std::string PreviewConfigController::colorText(const SColorComponents& color)
{
    return NumberText(color.red) + " " + NumberText(color.green) + " " + NumberText(color.blue) + " " +
           NumberText(color.alpha);
}

// Takes all or nothing: one word that is no number or lies outside 0 to 1, or a count other than
// four, rejects the whole text. "0.2 0.4 1.2 1" fails at 1.2, and restoreColors then uses the
// default colour.
std::optional<SColorComponents> PreviewConfigController::colorFromText(const std::string& text)
{
    std::istringstream words(text);
    std::vector<double> components;
    std::string word;
    while (words >> word)
    {
        const auto value = ParseNumber(word);
        if (!value || *value < 0 || *value > 1)
            return std::nullopt;
        components.push_back(*value);
    }
    if (components.size() != 4)
        return std::nullopt;
    return SColorComponents{components[0], components[1], components[2], components[3]};
}

PreviewConfigController::PreviewConfigController(IPreviewConfigView& view, IPreviewConfigHost& host,
                                                 IPreviewConfigPane& pane)
    : mView(view), mHost(host), mPane(pane)
{
    // The fallback values have to be registered before awakeFromNibEarly reads the mode, the size
    // and the splits.
    registerDefaults();
}

PreviewConfigController::~PreviewConfigController()
{
    // The teardown still calls the host, so the host must outlive this object.
    prepareToBeDeallocated();
}

void PreviewConfigController::prepareToBeDeallocated()
{
    // The destructor calls this again after an explicit call; the flag keeps the second run from
    // saving the split or touching the host once more.
    if (mTornDown)
        return;
    mTornDown = true;
    // The text modes' split as the user left it comes back at the next
    // start (a collapsed pane keeps the split it had).
    if (IsTextMode(mCurrentPreviewMode) && !mHost.isPreviewPaneHidden() && !mHost.isFontListHidden())
        GUserDefaults::Standard().SetString(kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent,
                                            NumberText(mHost.fontPreviewSplitViewPercent()));
    // The observer added in awakeFromNibEarly captures this, and so do the delayed retries of
    // switchPreviewModesTo. Both must be gone before the object is destroyed, or they would run on
    // freed memory.
    GNotificationCenter::Default().RemoveObserver(this);
    mHost.prepareWebViewsToBeDeallocated();
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(this);
}

// The sender matters to listeners that filter by it, as the observer in awakeFromNibEarly does.
// userInfo may be null for notifications that carry no data.
void PreviewConfigController::Post(const char* name, const GDictionaryPtr& userInfo, const void* sender)
{
    GNotification notification;
    notification.name = name;
    notification.sender = sender;
    notification.userInfo = userInfo;
    GNotificationCenter::Default().Post(notification);
}

GDictionaryPtr PreviewConfigController::ModeAndText() const
{
    auto info = GDictionary::Make();
    info->Set(kCurrentPreviewModeKey, GDictValue::Int32(mCurrentPreviewMode));
    info->Set(kCurrentPreviewStringKey, GDictValue::String(mCurrentPreviewString));
    return info;
}

void PreviewConfigController::awakeFromNibEarly()
{
    // The stored size is clamped before it reaches the controls, so a value outside the limits
    // cannot get in from the store.
    mPreviewPointSize = std::clamp(IntegerDefault(kPreferencesPreviewKey_Size), kMinPointSize, kMaxPointSize);
    mView.setSliderValue(mPreviewPointSize);
    mView.setSizeComboValue(mPreviewPointSize);
    restoreColors();
    // Registered before the first mode switch, because EnterTextModeFromWeb posts this very
    // notification with the same sender when the start opens a text mode.
    GNotificationCenter::Default().AddObserver(this, kNeedsPreviewModeInfoNotification, mHost.notificationSender(),
                                               [this](const GNotification&)
                                               { previewControllerWantsUpdateNotificationHandler(); });
    const TSInt64 stored = IntegerDefault(kPreferencesPreviewKey_ModePrefKey);
    // Starting from no mode makes the switch below count as a change even if the stored mode
    // equals the member's earlier value, and tells the Enter methods that there is no earlier
    // split to save.
    mCurrentPreviewMode = kPreviewMode_None;
    // A stored mode outside 0 to 5 selects nothing and leaves the mode at -1;
    // a web mode whose views cannot show pages here opens in a text mode.
    TSInt32 mode = stored >= 0 && stored <= 5 ? static_cast<TSInt32>(stored) : kPreviewMode_None;
    if (modeIsWebPreview(mode) && !mHost.webViewsAvailable())
        mode = mLastTextMode;
    // Calls the direct switch, not switchPreviewModesTo, so the mode is set at once and the steps
    // below can rely on it.
    switchPreviewModesToEnum(mode);
    createAlternativePreviews();
    // The user's texts are loaded only after the switch, so the switch could not show them;
    // setStringForPreviewMode has to run again to put the loaded text in place of the default one.
    loadUserStringsIfPresent();
    setStringForPreviewMode();
}

void PreviewConfigController::createAlternativePreviews()
{
    std::vector<std::string> previews = mView.singleLineComboItems();
    for (const char* key : {kPreferencesPreviewStringKey_ABC, kPreferencesPreviewStringKey_Waterfall,
                            kPreferencesPreviewStringKey_Paragraph, kPreferencesPreviewStringKey_Typeline})
        previews.push_back(GLocalizedStrings::Get(key));
    // The vector keeps the order, combo items first and then the four localized texts, and any
    // duplicates; the set holds each text once for lookup.
    mAlternativePreviews = previews;
    mAlternativePreviewsSet = std::set<std::string>(previews.begin(), previews.end());
}

// ---- Modes ----

const std::vector<PreviewConfigController::SModeItem>& PreviewConfigController::modeItems()
{
    static const std::vector<SModeItem> kItems = {{kPreviewMode_ABC123, "PreviewModeABC123"},
                                                  {kPreviewMode_Waterfall, "PreviewModeWaterfall"},
                                                  {kPreviewMode_Paragraph, "PreviewModeParagraph"},
                                                  {kPreviewMode_TypeLine, "PreviewModeTypeLine"},
                                                  {kPreviewMode_WebPage, "PreviewModeWebPage"},
                                                  {kPreviewMode_TemplateComp, "PreviewModeTemplateComp"}};
    return kItems;
}

// While the host animates or drags views, the switch is put off and tried again every
// kSwitchRetryMs until the views are at rest. The retry is posted with this as its owner so that
// teardown can cancel it. Without a shared main thread object the request is dropped.
void PreviewConfigController::switchPreviewModesTo(TSInt32 mode)
{
    if (mTornDown)
        return;
    if (mHost.isAnimatingOrDraggingViews())
    {
        if (const auto main = GMainThread::GetShared())
            main->PostDelayed(kSwitchRetryMs, this, [this, mode] { switchPreviewModesTo(mode); });
        return;
    }
    switchPreviewModesToEnum(mode);
}

// Leaves a web mode for the text mode used last: after going from 2 to 4 this returns to 2. In a
// text mode it does nothing.
void PreviewConfigController::returnToTextPreviews()
{
    if (modeIsWebPreview(mCurrentPreviewMode))
        switchPreviewModesTo(mLastTextMode);
}

void PreviewConfigController::switchPreviewModesToEnum(TSInt32 mode)
{
    // The pop-up and the menu follow the request even when the mode is out of range or already
    // current; the block below runs only for a real change to a mode from 0 to 5. A request for -1
    // therefore just updates the selection and the tooltip.
    if (mView.selectedModeItem() != mode)
        mView.selectModeItem(mode);
    mHost.selectPreviewMenuWithTag(mode);
    if (mode >= 0 && mode <= 5 && mode != mCurrentPreviewMode)
    {
        mPane.setColorControlsHidden(mode == kPreviewMode_WebPage);
        mPane.setOverrideForegroundColor(mode == kPreviewMode_WebPage);
        mPane.setSizeControlsHidden(mode == kPreviewMode_TemplateComp);
        mView.positionModePopUp(mode == kPreviewMode_TemplateComp);
        if (IsTextMode(mode))
        {
            // Only coming from a web mode or from no mode needs the views rebuilt. A change from 0
            // to 2 skips this and just swaps the panel and the text.
            if (modeIsWebPreview(mCurrentPreviewMode) || mCurrentPreviewMode == kPreviewMode_None)
                EnterTextModeFromWeb(mode);
            // controlTextDidEndEditing files the text under mCurrentPreviewMode, so between two
            // text modes editing has to end before the mode changes, or the old mode's text would
            // land in the new one.
            if (mPreviewConfigShowing)
                mView.endEditing();
            setCurrentPreviewMode(mode);
            mView.setPanelContent(ContentForMode(mode));
            setStringForPreviewMode();
        }
        else
            EnterWebMode(mode);
    }
    mView.setShowHideConfigButtonToolTipKey(modeIsWebPreview(mode) ? "ConfigWebPreviewToolTip" : "EditPreviewToolTip");
}

// Handles entry from a web mode and also the first entry at start. What the web mode used is saved
// first, then the views change, and the notifications go out last, when the mode and the split are
// in place.
void PreviewConfigController::EnterTextModeFromWeb(TSInt32 mode)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    const bool fromWeb = modeIsWebPreview(mCurrentPreviewMode);
    // The collapsed states were stored by EnterWebMode on leaving the text modes. At start they
    // are ignored, so both panes open.
    const bool hidePreviews = fromWeb && defaults.GetBool(kPreferencesPreviewKey_FontPreviewSplitViewCollapsed);
    const bool hideFontList = fromWeb && defaults.GetBool(kPreferencesPreviewKey_FontListSplitViewCollapsed);
    // Saved before the split is moved below, since the host reports just its present position. At
    // start there is no web split to save.
    if (mCurrentPreviewMode != kPreviewMode_None)
        defaults.SetString(kPreferencesPreviewKey_FontPreviewSplitViewWebPercent,
                           NumberText(mHost.fontPreviewSplitViewPercent()));
    // The overrides must be gone before the reload posted at the end, so that the font list is
    // queried in its own sort again.
    defaults.Remove(kForceQuerySortAscendingOverrideKey);
    defaults.Remove(kForceQuerySortOrderOverrideKey);
    defaults.Remove(kForceNonFamilyQueryKey);
    mHost.showWebViewsWithMode(mode);
    mHost.showFontList(true);
    mView.adjustViewsToWebPreviews(false);
    mView.placePreviewList(false);
    setCurrentPreviewMode(mode);
    mView.setPanelContent(ContentForMode(mode));
    mPane.enterThumbnailMode(mode);
    // Brings back the split saved on leaving the text modes, together with the collapsed states
    // read above.
    mHost.setFontPreviewSplitViewPercent(DoubleDefault(kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent),
                                         hidePreviews, hideFontList);
    const void* sender = mHost.notificationSender();
    Post(kTellPreviewsToUpdateNotification, nullptr, this);
    // This reaches the controller's own observer, which answers with the mode, text and size for
    // the previews to synchronise with.
    Post(kNeedsPreviewModeInfoNotification, nullptr, sender);
    Post(kReloadFontsInFontPaneNotification, nullptr, sender);
}

// Covers three ways in: from a text mode, between the two web modes, and at start with no mode.
// From 4 to 5 the split, the preview list and the thumbnails stay as they are; from a text mode
// the split and collapsed states are saved too.
void PreviewConfigController::EnterWebMode(TSInt32 mode)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    const bool fromWeb = modeIsWebPreview(mCurrentPreviewMode);
    const bool fromText = !fromWeb && mCurrentPreviewMode != kPreviewMode_None;
    if (fromText)
    {
        // These three values must be read before the views change below, as showing the web views
        // and hiding the font list alter what the host reports.
        defaults.SetString(kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent,
                           NumberText(mHost.fontPreviewSplitViewPercent()));
        defaults.SetBool(kPreferencesPreviewKey_FontPreviewSplitViewCollapsed, mHost.isPreviewPaneHidden());
        defaults.SetBool(kPreferencesPreviewKey_FontListSplitViewCollapsed, mHost.isFontListHidden());
    }
    setCurrentPreviewMode(mode);
    mHost.showWebViewsWithMode(mode);
    mHost.showFontList(false);
    mView.adjustViewsToWebPreviews(true);
    if (!fromWeb)
    {
        // Both collapse flags are false, so a pane the user had collapsed in a text mode does not
        // start collapsed here; EnterTextModeFromWeb collapses it again later.
        mHost.setFontPreviewSplitViewPercent(DoubleDefault(kPreferencesPreviewKey_FontPreviewSplitViewWebPercent),
                                             false, false);
        mView.placePreviewList(true);
        mPane.enterThumbnailMode(mode);
        mView.setPanelContent(IPreviewConfigView::kContent_Web);
        mPane.setNewPreviewListFontProxies(mHost.fontsDisplayed());
    }
    defaults.SetBool(kForceNonFamilyQueryKey, true);
    // The web modes' own sort, else the font list's; neither removes it.
    if (defaults.HasStoredValue(kWebPreviewSortOrderKey))
        defaults.SetString(kForceQuerySortOrderOverrideKey, defaults.GetString(kWebPreviewSortOrderKey));
    else if (defaults.HasStoredValue(kCurrentSortColumnKey))
        defaults.SetString(kForceQuerySortOrderOverrideKey, defaults.GetString(kCurrentSortColumnKey));
    else
        defaults.Remove(kForceQuerySortOrderOverrideKey);
    // HasStoredValue is asked first because GetBool alone cannot tell a stored false, meaning
    // descending, from no choice at all.
    if (defaults.HasStoredValue(kWebPreviewSortAscendKey))
        defaults.SetBool(kForceQuerySortAscendingOverrideKey, defaults.GetBool(kWebPreviewSortAscendKey));
    else if (defaults.HasStoredValue(kSortIsAscendingKey))
        defaults.SetBool(kForceQuerySortAscendingOverrideKey, defaults.GetBool(kSortIsAscendingKey));
    else
        defaults.Remove(kForceQuerySortAscendingOverrideKey);
    // The font list a text mode left may list families in its own sort: the
    // tiles come from the list queried again as faces in the web modes' sort,
    // the same a start in a web mode lists. A start's first query reads the
    // overrides itself.
    if (fromText)
        Post(kReloadFontsInFontPaneNotification, nullptr, mHost.notificationSender());
}

// Records the mode, stores it for the next start and announces it. The notification still carries
// the earlier text, since setStringForPreviewMode sets and announces the new one afterwards.
void PreviewConfigController::setCurrentPreviewMode(TSInt32 mode)
{
    // Set before everything else: ModeAndText, setColor and the button update below all read this
    // member.
    mCurrentPreviewMode = mode;
    if (IsTextMode(mode))
        mLastTextMode = mode;
    GUserDefaults::Standard().SetString(kPreferencesPreviewKey_ModePrefKey, std::to_string(mode));
    mHost.setPreviewModeOfAgent(mode);
    Post(kPreviewModeChangedNotification, ModeAndText(), mHost.notificationSender());
    const bool web = modeIsWebPreview(mode);
    // Deselect All and Select Body act on a web page's selection: the
    // templates select one element of their own.
    mView.setWebButtonsHidden(mode != kPreviewMode_WebPage);
    // Colours picked in a web mode were never stored, so reading the store again on return drops
    // them and brings back the kept ones.
    if (!web)
        restoreColors();
    updateRestoreDefaultsButtonVisibility();
}

void PreviewConfigController::didShowControllerMainView()
{
    // From now on a switch into a text mode ends any editing first.
    mPreviewConfigShowing = true;
    if (IsTextMode(mCurrentPreviewMode))
    {
        mView.focusTextControl();
        mHost.setDeleteMenuPlainTitle();
    }
}

// ---- Texts ----

const char* PreviewConfigController::textKeyForMode(TSInt32 mode)
{
    // Gives null for a mode without a text, so callers check for a text mode or stay within 0 to
    // 3. The same key names both the localized default and the user's stored text.
    switch (mode)
    {
        case kPreviewMode_ABC123:
            return kPreferencesPreviewStringKey_ABC;
        case kPreviewMode_Waterfall:
            return kPreferencesPreviewStringKey_Waterfall;
        case kPreviewMode_Paragraph:
            return kPreferencesPreviewStringKey_Paragraph;
        case kPreviewMode_TypeLine:
            return kPreferencesPreviewStringKey_Typeline;
        default:
            return nullptr;
    }
}

std::string PreviewConfigController::defaultTextForMode(TSInt32 mode)
{
    const char* key = textKeyForMode(mode);
    return key ? GLocalizedStrings::Get(key) : std::string();
}

// Returns a reference for writing. A mode that is no text mode would fall through to the type
// line's text, so callers must check the mode first; userTextForMode returns an empty text there
// instead.
std::string& PreviewConfigController::UserText(TSInt32 mode)
{
    switch (mode)
    {
        case kPreviewMode_ABC123:
            return mAbcPreviewString;
        case kPreviewMode_Waterfall:
            return mWaterfallPreviewString;
        case kPreviewMode_Paragraph:
            return mParagraphPreviewString;
        default:
            return mTypelinePreviewString;
    }
}

std::string PreviewConfigController::userTextForMode(TSInt32 mode) const
{
    switch (mode)
    {
        case kPreviewMode_ABC123:
            return mAbcPreviewString;
        case kPreviewMode_Waterfall:
            return mWaterfallPreviewString;
        case kPreviewMode_Paragraph:
            return mParagraphPreviewString;
        case kPreviewMode_TypeLine:
            return mTypelinePreviewString;
        default:
            return {};
    }
}

void PreviewConfigController::setCurrentPreviewString(const std::string& text)
{
    // Assigned before posting because ModeAndText reads the member.
    mCurrentPreviewString = text;
    Post(kPreviewStringChangedNotification, ModeAndText(), mHost.notificationSender());
}

void PreviewConfigController::loadUserStringsIfPresent()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    // A text without a stored value stays as it is; an empty one stands for the localized default.
    for (TSInt32 mode = 0; mode <= 3; ++mode)
        if (defaults.HasStoredValue(textKeyForMode(mode)))
            UserText(mode) = defaults.GetString(textKeyForMode(mode));
}

// Shows the user's text for the current mode, or the localized default if the user's text is
// empty, and works out whether there is a text change to restore.
void PreviewConfigController::setStringForPreviewMode()
{
    std::optional<std::string> text;
    if (IsTextMode(mCurrentPreviewMode))
    {
        const std::string& user = UserText(mCurrentPreviewMode);
        // The type line is typed over and over: never a change to restore.
        mTextChanged = !user.empty() && mCurrentPreviewMode != kPreviewMode_TypeLine;
        text = user.empty() ? defaultTextForMode(mCurrentPreviewMode) : user;
    }
    else
        mTextChanged = mCurrentPreviewMode == kPreviewMode_None;
    updateRestoreDefaultsButtonVisibility();
    // The web modes and no mode have no text control, so the current text stays what it was.
    if (!text)
        return;
    setCurrentPreviewString(*text);
    mView.setTextControlText(ContentForMode(mCurrentPreviewMode), *text);
}

// An empty user text is stored as empty and loads as empty, which shows the default again at the
// next start.
void PreviewConfigController::persistPreviewString()
{
    if (IsTextMode(mCurrentPreviewMode))
        GUserDefaults::Standard().SetString(textKeyForMode(mCurrentPreviewMode), UserText(mCurrentPreviewMode));
}

// Keeps and announces the text without storing it or writing it back to the control, which would
// disturb typing; the callers store it afterwards.
void PreviewConfigController::quickUseEditingPreviewString(const std::string& text)
{
    if (!IsTextMode(mCurrentPreviewMode))
        return;
    UserText(mCurrentPreviewMode) = text;
    setCurrentPreviewString(text);
}

void PreviewConfigController::controlTextDidBeginEditing()
{
    // While the user types, the text does not count as changed; controlTextDidEndEditing decides
    // that from the final text. The type line never counts, so its flag needs no reset.
    if (mCurrentPreviewMode != kPreviewMode_TypeLine)
    {
        mTextChanged = false;
        updateRestoreDefaultsButtonVisibility();
    }
    mEditingPreviewText = true;
    mHost.setDeleteMenuPlainTitle();
}

void PreviewConfigController::controlTextDidChange(const std::string& text)
{
    // Changes reported outside an edit begun by controlTextDidBeginEditing are ignored.
    if (!mEditingPreviewText || !IsTextMode(mCurrentPreviewMode))
        return;
    quickUseEditingPreviewString(text);
    // Testing mTextChanged keeps the button from being updated at every keystroke.
    if (mCurrentPreviewMode != kPreviewMode_TypeLine && mTextChanged)
    {
        mTextChanged = false;
        updateRestoreDefaultsButtonVisibility();
    }
    // Stored at every change, so what was typed is kept even if editing never formally ends.
    persistPreviewString();
}

void PreviewConfigController::comboBoxSelectionDidChange(const std::string& line)
{
    if (IsTextMode(mCurrentPreviewMode))
    {
        // Picking a line works without an edit having begun, unlike typing, so this does not go
        // through controlTextDidChange.
        quickUseEditingPreviewString(line);
        if (mCurrentPreviewMode != kPreviewMode_TypeLine)
        {
            mTextChanged = false;
            updateRestoreDefaultsButtonVisibility();
        }
        persistPreviewString();
    }
    mHost.setDeleteMenuPlainTitle();
}

void PreviewConfigController::controlTextDidEndEditing(const std::string& text)
{
    std::string shown = text;
    if (IsTextMode(mCurrentPreviewMode))
    {
        const std::string defaultText = defaultTextForMode(mCurrentPreviewMode);
        // A text equal to the default is not kept as the user's own: it is cleared, so the mode
        // goes on following the localized default and offers nothing to restore.
        if (text != defaultText)
        {
            UserText(mCurrentPreviewMode) = text;
            mTextChanged = mCurrentPreviewMode != kPreviewMode_TypeLine;
        }
        else
        {
            UserText(mCurrentPreviewMode).clear();
            mTextChanged = false;
        }
    }
    else
        mTextChanged = false;
    persistPreviewString();
    updateRestoreDefaultsButtonVisibility();
    // Announces the final text itself, because the user's text may just have been cleared.
    if (IsTextMode(mCurrentPreviewMode))
        setCurrentPreviewString(shown);
    mEditingPreviewText = false;
}

// ---- Size ----

void PreviewConfigController::changePreviewPointSize(TSInt64 size, bool adjustViews, ESender sender)
{
    // Clamping comes before the comparison, so asking for more than kMaxPointSize while already at
    // that size is no change and posts nothing.
    size = std::clamp(size, kMinPointSize, kMaxPointSize);
    if (size == mPreviewPointSize)
        return;
    const TSInt64 previous = mPreviewPointSize;
    // Set before the controls are touched: if setting one of them reports the size back here, the
    // comparison above ends the loop. The control that sent the change is not written back.
    mPreviewPointSize = size;
    if (sender != kSender_Slider && mView.sliderValue() != size)
        mView.setSliderValue(size);
    if (sender != kSender_Combo && mView.sizeComboValue() != size)
        mView.setSizeComboValue(size);
    GUserDefaults::Standard().SetString(kPreferencesPreviewKey_Size, std::to_string(size));
    auto info = ModeAndText();
    info->Set(kCurrentPreviewSizeKey, GDictValue::Double(static_cast<double>(size)));
    // Both sizes go out, so a listener can work out the step, for example from 32 to 48.
    info->Set(kPreviousPreviewSizeKey, GDictValue::Double(static_cast<double>(previous)));
    info->Set(kAdjustViewsKey, GDictValue::Bool(adjustViews));
    Post(kPreviewTextSizeChangedNotification, info, mHost.notificationSender());
}

// ---- Colours ----

void PreviewConfigController::setColor(bool foreground, const SColorComponents& color)
{
    // Colours picked in a web mode show but are not kept.
    if (!modeIsWebPreview(mCurrentPreviewMode))
        GUserDefaults::Standard().SetString(foreground ? kPreviewForegroundColorKey : kPreviewBackgroundColorKey,
                                            colorText(color));
    (foreground ? mForegroundColorChanged : mBackgroundColorChanged) =
        !ColorUtils::isEqualToColor(color, foreground ? defaultForegroundColor() : defaultBackgroundColor());
    // The flags compare with the default colour, not the earlier one, so picking the default by
    // hand clears its flag just as restoring does.
    updateRestoreDefaultsButtonVisibility();
    if (mCurrentPreviewMode == kPreviewMode_TemplateComp)
        foreground ? mHost.setTemplateForegroundColor(color) : mHost.setTemplateBackgroundColor(color);
    foreground ? mPane.setForegroundColor(color) : mPane.setBackgroundColor(color);
}

void PreviewConfigController::setForegroundColor(const SColorComponents& color)
{
    setColor(true, color);
}

void PreviewConfigController::setBackgroundColor(const SColorComponents& color)
{
    setColor(false, color);
}

// Goes through the setters so that the change flags, the pane and the button follow. A missing or
// unreadable stored colour becomes the default one.
void PreviewConfigController::restoreColors()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    auto stored = [&defaults](const char* key) -> std::optional<SColorComponents>
    {
        if (!defaults.HasStoredValue(key))
            return std::nullopt;
        return colorFromText(defaults.GetString(key));
    };
    setForegroundColor(stored(kPreviewForegroundColorKey).value_or(defaultForegroundColor()));
    setBackgroundColor(stored(kPreviewBackgroundColorKey).value_or(defaultBackgroundColor()));
}

void PreviewConfigController::previewConfigDefaultsRestore()
{
    // In a web mode the setters store nothing, so the defaults apply there for now and the kept
    // colours return with the next text mode.
    setForegroundColor(defaultForegroundColor());
    setBackgroundColor(defaultBackgroundColor());
    // The text must be emptied before setStringForPreviewMode runs, as that picks the localized
    // default only for an empty user text.
    if (mCurrentPreviewMode >= 0 && mCurrentPreviewMode <= 2)
        UserText(mCurrentPreviewMode).clear();
    setStringForPreviewMode();
    if (IsTextMode(mCurrentPreviewMode))
        GUserDefaults::Standard().Remove(textKeyForMode(mCurrentPreviewMode));
}

// One changed colour or a changed text is enough to show the button. The web page mode hides it
// whatever the flags say, as its colour controls are hidden too.
void PreviewConfigController::updateRestoreDefaultsButtonVisibility()
{
    if (mCurrentPreviewMode == kPreviewMode_WebPage)
    {
        mView.setRestoreDefaultsButtonHidden(true);
        return;
    }
    mView.setRestoreDefaultsButtonHidden(!(mForegroundColorChanged || mBackgroundColorChanged || mTextChanged));
}

// ---- Controls, sorting, printing, settings ----

void PreviewConfigController::showHidePreviewConfigControls(bool show, bool animate)
{
    if (mView.configControlsVisible() == show)
        return;
    if (!animate)
    {
        mView.showConfigControls(show, std::nullopt);
        return;
    }
    // An empty duration, as passed above, means no fade; holding Shift picks the slow one.
    mView.showConfigControls(show, mView.isShiftKeyDown() ? kSlowFadeSeconds : kFadeSeconds);
}

// Writes each choice twice: the override acts on the current query, and the web key lets
// EnterWebMode set the override again after a text mode has removed it. Tag 1 stores "foundry",
// tag 5 stores ascending and tag 4 descending.
void PreviewConfigController::webPreviewsSortingChange(TSInt32 tag)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    const auto identifiers = sortIdentifiers();
    if (tag >= 0 && tag < static_cast<TSInt32>(identifiers.size()))
    {
        defaults.SetString(kForceQuerySortOrderOverrideKey, identifiers[tag]);
        defaults.SetString(kWebPreviewSortOrderKey, identifiers[tag]);
    }
    else if (tag == 4 || tag == 5)
    {
        defaults.SetBool(kForceQuerySortAscendingOverrideKey, tag == 5);
        defaults.SetBool(kWebPreviewSortAscendKey, tag == 5);
    }
    Post(kFontSortOrderChangedNotification, nullptr, this);
}

bool PreviewConfigController::sortMenuItemChecked(TSInt32 tag)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    const auto identifiers = sortIdentifiers();
    if (tag >= 0 && tag < static_cast<TSInt32>(identifiers.size()))
        return defaults.GetString(kWebPreviewSortOrderKey) == identifiers[tag];
    // Tags 4 and 5 read the same flag in opposite senses, so the menu never ticks both directions.
    if (tag == 5)
        return defaults.GetBool(kWebPreviewSortAscendKey);
    if (tag == 4)
        return !defaults.GetBool(kWebPreviewSortAscendKey);
    return false;
}

bool PreviewConfigController::canPrintWebPreview()
{
    // The host decides for templates whether printing is possible; the web page mode can always
    // print, and text modes cannot.
    if (mCurrentPreviewMode == kPreviewMode_TemplateComp)
        return mHost.templateCanPrint();
    return modeIsWebPreview(mCurrentPreviewMode);
}

void PreviewConfigController::printWebPreview()
{
    if (modeIsWebPreview(mCurrentPreviewMode))
        mHost.printWebPreview(mCurrentPreviewMode);
}

// Answers a request for the current state with mode, text and size. The reply has a different name
// from the request, so it does not trigger this handler again.
void PreviewConfigController::previewControllerWantsUpdateNotificationHandler()
{
    auto info = ModeAndText();
    info->Set(kCurrentPreviewSizeKey, GDictValue::Double(static_cast<double>(mPreviewPointSize)));
    Post(kPreviewSyncSettingsNotification, info, mHost.notificationSender());
}
