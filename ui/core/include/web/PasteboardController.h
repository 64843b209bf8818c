#pragma once

// PasteboardController: the sample-template view of the preview area, shown
// in preview mode 5. It shows the picker page the SDK writes, loads the
// template the user picks, applies library fonts, sizes and colours to the
// template's elements, prints the template with a description of each
// element's font and saves its fonts as a set.
//
// States: inactive (another preview mode), picker (templateIdentifier
// empty, no font map, canPrint false, prompt shown, controls hidden) and
// template (templateIdentifier set, canPrint true, controls shown, prompt
// hidden). Leaving the mode keeps everything; coming back reloads the
// template that was current, with its fonts, selection and colours.
//
// Memories per template, for as long as the controller lives: the font map
// (element id to entry; the current map is the remembered one, the same
// object), the selected element and the two colours. Every entry with a
// font holds one pasteboard hold on that font's preview activation, given
// back when the entry's font is replaced or deleted. A pick belongs to the
// element selected when it is made, in the template then shown: opening or
// reopening a template applies none. Deletions are followed from the first
// show on, also while another mode shows, so no map keeps a deleted face.
//
// A template whose description cannot be had, or has no file name, shows
// the template alert and changes nothing: the file name is checked before
// the identifier becomes current, so the view stays in the state it was in.
//
// The page answers asynchronously (IPasteboardWebView). Main thread only;
// prepareToBeDeallocated ends all observing and delayed calls.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "GDictionary.h"
#include "GNotificationCenter.h"
#include "GTypes.h"
#include "IPasteboardHost.h"
#include "IPasteboardTemplateSource.h"
#include "IPasteboardWebView.h"

class FontProxy;
class PreviewActivationManager;

class PasteboardController : public std::enable_shared_from_this<PasteboardController>
{
public:
    static constexpr TSInt32 kPreviewMode_Web = 4;
    static constexpr TSInt32 kPreviewMode_Templates = 5;

    static const char* const kSplashScreenShownKey;                // "PasteboardSplashScreenShown"
    static const char* const kPreviewTextSizeChangedNotification;  // "Notification_PreviewTextSizeChanged"
    static const char* const kCurrentPreviewSizeKey;               // "currentPreviewSize"
    // The page's script object name.
    static const char* const kScriptObjectName;  // "PasteboardController"
    // Delay of the page's control rebuild after a load.
    static constexpr unsigned kRebuildDelayMs = 100;

    // An element's font entry: its size, and the library font when one is
    // applied (none: the page shows the fallback font at the size).
    struct SFontEntry
    {
        std::optional<double> fontSize;
        std::shared_ptr<FontProxy> font;
        // What the note line says of the element's face: why it is not the
        // face picked (its twin) or not drawn; "" for a face drawn as picked.
        std::string note;
    };
    typedef std::map<std::string, SFontEntry> TFontMap;
    typedef std::shared_ptr<TFontMap> TFontMapPtr;

    // What was last picked in the preview list.
    struct SAppliedFontInfo
    {
        std::shared_ptr<FontProxy> font;
        std::optional<std::string> fontName;
        std::optional<std::string> familyName;
        std::optional<std::string> identifier;
        // The pick's note, which the element it is applied to keeps.
        std::string note;
    };

    static std::shared_ptr<PasteboardController> create(const std::shared_ptr<IPasteboardTemplateSource>& templates,
                                                        const std::shared_ptr<PreviewActivationManager>& activations,
                                                        IPasteboardHost* host, IPasteboardWebView* view);
    ~PasteboardController();
    void prepareToBeDeallocated();

    // ---- View and loading ----
    void showWithMode(TSInt32 mode);
    void loadPicker();
    void templateClicked(const std::string& identifier);
    void returnToPicker();
    // The end of every page load (any frame).
    void webViewDidFinishLoad();
    // "category > title".
    std::string currentFullTemplateDescriptor() const;
    // The display name, or nullopt for an element the template does not have.
    std::optional<std::string> elementNameForIdentifier(const std::string& identifier) const;
    // Focus of any of the application's windows; the mouse in the web view,
    // y measured from its top.
    void windowDidBecomeKey(double x, double yFromTop);
    void windowDidResignKey();
    // The page's log and mutation calls: accepted, ignored.
    void xlog(const std::string&) {}
    void notifyDOMMutation() {}

    // ---- Fonts, sizes and colours ----
    // font null: the fallback font. No size (none known yet): the element
    // keeps the page's size and the entry has none.
    void webSubstituteFont(const std::shared_ptr<FontProxy>& font, const std::string& family,
                           std::optional<double> size, const std::string& identifier);
    void webSubstituteCurrentFont();
    void fontsSelectedNotificationHandler(const GNotification& notification);
    // A face picked in the lists (null: none): activated for preview and
    // applied to the selected element once drawable.
    void pickFont(const std::shared_ptr<FontProxy>& font);
    void asyncActivationCompleted(const GNotification& notification);
    void elementClicked(const std::string& identifier);
    void elementDeselected();
    void setSelectedIdentifier(const std::optional<std::string>& identifier);
    void updateUIForSelectedIdentifier(const std::string& identifier);
    void notifyFontSelected(const std::shared_ptr<FontProxy>& font, double size);
    void previewSizeChangedNotificationHandler(const GNotification& notification);
    // Answers through done, after the page's own answers where needed.
    void fontDescriptionForIdentifier(const std::string& identifier, std::function<void(std::string)> done);
    void setBackgroundColor(const std::optional<SColorComponents>& color);
    void setForegroundColor(const std::optional<SColorComponents>& color);
    void toggleShowInfo(bool buttonOn);
    void fontsDeleted(const GNotification& notification);

    // The page family name of a library font's PostScript name, or of the
    // fallback's family name (letters, marks and numbers only; digits as
    // words; "Corvanta" after a PostScript name).
    static std::string pageFamilyName(const std::string& escapedPostScriptName,
                                      const std::optional<std::string>& familyName);
    // Every "'" as "\'".
    static std::string escapePostScriptName(const std::string& name);
    // The fallback font at the size: fontconfig's match for "Times", else the
    // system font; false when neither can be made.
    static bool fallbackFont(double size, std::string& postScriptName, std::string& familyName);

    // ---- Actions ----
    bool canSaveAsSet();
    void saveAsSet();
    bool canPrint() const { return mCanPrint; }
    void print();
    // The states of the actions menu's two items.
    struct SMenuState
    {
        bool printEnabled = false;
        bool saveAsSetEnabled = false;
    };
    SMenuState menuState();

    // ---- State, for the toolkit half and the tests ----
    const std::optional<std::string>& templateIdentifier() const { return mTemplateIdentifier; }
    const std::optional<std::string>& selectedIdentifier() const { return mSelectedIdentifier; }
    const std::string& category() const { return mCategory; }
    const std::string& title() const { return mTitle; }
    const std::map<std::string, std::string>& elements() const { return mElements; }
    TFontMapPtr fontInfoByIdentifier() const { return mFontInfoByIdentifier; }
    TFontMapPtr rememberedFontMap(const std::string& templateIdentifier) const;
    const SAppliedFontInfo& currentAppliedFontInfo() const { return mCurrentAppliedFontInfo; }
    const std::set<std::shared_ptr<FontProxy>>& activeFontProxies() const { return mActiveFontProxies; }
    std::optional<double> currentSize() const { return mCurrentSize; }
    const std::optional<SColorComponents>& backgroundColor() const { return mBackgroundColor; }
    const std::optional<SColorComponents>& foregroundColor() const { return mForegroundColor; }
    bool showInfo() const { return mShowInfo; }
    bool isObserving() const { return mObserving; }
    bool controlsVisible() const { return mControlsVisible; }

private:
    PasteboardController(const std::shared_ptr<IPasteboardTemplateSource>& templates,
                         const std::shared_ptr<PreviewActivationManager>& activations, IPasteboardHost* host,
                         IPasteboardWebView* view);

    void addObservers();
    void removeObservers();
    // The deletion observer, from the first show until the teardown.
    void observeDeletions();
    const void* deletionObserverKey() const { return &mObservingDeletions; }
    void showTemplateError();
    void setControlsVisible(bool visible);
    void callPage(const std::string& name, const std::vector<GDictValue>& arguments = {},
                  IPasteboardWebView::FAnswer answer = IPasteboardWebView::FAnswer());
    // Gives back the hold of an entry's font.
    void releaseHold(const std::shared_ptr<FontProxy>& font);
    void retainHold(const std::shared_ptr<FontProxy>& font);
    // The preview list selects the selected element's library font, or
    // nothing for an element in the template's own font.
    void showSelectedElementFontInPreviewList();
    // The note line for the element: the note of the face it is drawn in;
    // none without an element or a template.
    void showFaceNoteFor(const std::optional<std::string>& identifier);
    // Applies the pick's face (a copy named as its drawable font) to the
    // selected element, which keeps the pick's note.
    void applyPickedFace(const std::shared_ptr<FontProxy>& face, const std::string& family);

    std::shared_ptr<IPasteboardTemplateSource> mTemplates;
    std::shared_ptr<PreviewActivationManager> mActivations;
    IPasteboardHost* mHost;
    IPasteboardWebView* mView;

    std::map<std::string, std::string> mElements;
    SAppliedFontInfo mCurrentAppliedFontInfo;
    std::map<std::string, TFontMapPtr> mFontInfoByIdentifierByTemplate;
    TFontMapPtr mFontInfoByIdentifier;
    std::set<std::shared_ptr<FontProxy>> mActiveFontProxies;
    bool mActiveFontProxiesMade = false;
    std::map<std::string, std::string> mSelectedIdentifierByTemplate;
    std::string mCategory;
    std::string mTitle;
    std::optional<std::string> mTemplateIdentifier;
    std::optional<double> mCurrentSize;
    std::map<std::string, SColorComponents> mForegroundColorByTemplate;
    std::map<std::string, SColorComponents> mBackgroundColorByTemplate;
    std::optional<std::string> mSelectedIdentifier;
    std::optional<SColorComponents> mBackgroundColor;
    std::optional<SColorComponents> mForegroundColor;
    bool mCanPrint = false;
    bool mShowInfo = false;
    bool mObserving = false;
    bool mObservingDeletions = false;
    bool mControlsVisible = false;
    bool mDeallocated = false;
};
