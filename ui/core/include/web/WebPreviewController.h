#pragma once

// WebPreviewController: the web-page preview of the preview area, shown in
// preview mode 4. The user opens a web page or a local HTML file, clicks
// its elements and tries library fonts on them; sizes follow the preview
// size control; links are followed with Alt held.
//
// The page loads into the web view's main frame. An engine script runs
// beside it in a world of its own, where the page's own scripts cannot
// reach: it selects elements, reports them through the nine calls of the
// script table (the bridge object exposes those and nothing else of this
// class) and applies fonts when told to through the page functions.
//
// State: the controller's own history of previewed pages (visiting order,
// a 1-based cursor; back while the cursor is above 1, forward while it is
// below the count; back and forward move only the cursor), the recent list
// in the user defaults under "kWebPreviewRecentURLs" (newest first, at most
// 6, no duplicates, no empty strings) and the chosen font: none; pending
// (only the font, its activation under way); ready (the font with the
// drawable font's name and family). A completion for a font that is no
// longer chosen is ignored. A font activated later becomes ready like one
// answered at once, so paint clicks apply it.
//
// Navigation: a link click without Alt is refused, so clicks select
// elements; an Alt-click arrives as a download of the page, which is
// cancelled, recorded in the history and loaded. A page that moves itself
// to a "file://" address is refused and the file is previewed through
// newURLSelected 0.01 s later. The controller's own loads pass. A refused
// navigation ends as a stopped load of its address; that is no failure.
//
// Every accepted page load is one operation in the shared operation queue,
// with its progress, from its start to its end. Failures show one sheet
// each: host not found, an "https://" page that failed or was stopped, any
// other failure; a stopped "http://" load and an HTTP status are silent.
// While a failure's sheet shows, later failures show none of their own.
//
// Main thread only. prepareToBeDeallocated ends observing, delayed calls,
// the load's operation and every held preview activation; a second call
// does nothing.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GNotificationCenter.h"
#include "GTypes.h"
#include "IWebPreviewHost.h"
#include "IWebPreviewView.h"
#include "WebPreviewOverlayWindow.h"

class FontProxy;
class PreviewActivationManager;
class WebPreviewPageLoadingTaskProxy;

class WebPreviewController : public std::enable_shared_from_this<WebPreviewController>
{
public:
    static constexpr TSInt32 kPreviewMode_WebPage = 4;
    static const char* const kRecentURLsKey;     // "kWebPreviewRecentURLs"
    static const char* const kScriptObjectName;  // "WebPreviewController"
    static constexpr size_t kMaxRecentURLs = 6;
    static constexpr unsigned kFileURLDelayMs = 10;
    static constexpr unsigned kBalloonHelpIntervalMs = 500;
    static constexpr float kPickActivationSize = 16.0f;
    // Web engine error codes of a load's end.
    static constexpr TSInt32 kErrorStopped = -3;
    static constexpr TSInt32 kErrorHostNotFound = -105;

    // The nine calls the page's engine may make: method and script name.
    struct SScriptName
    {
        const char* method;
        const char* scriptName;
    };
    static const std::vector<SScriptName>& scriptNames();
    // The script name, or null for a method the script may not call.
    static const char* webScriptNameForSelector(const std::string& method);
    static bool isSelectorExcludedFromWebScript(const std::string& method);

    enum ENavigationType
    {
        kNavigation_LinkClicked,
        kNavigation_Typed,
        kNavigation_FormSubmitted,
        kNavigation_BackForward,
        kNavigation_Reload,
        kNavigation_Redirect,
        kNavigation_Other
    };
    enum ELoadEnd
    {
        kLoadEnd_Succeeded,
        kLoadEnd_Stopped,
        kLoadEnd_Failed
    };

    // What the font list chose, for the font to be applied again.
    struct SAppliedFontInfo
    {
        std::shared_ptr<FontProxy> fontProxy;
        std::optional<std::string> fontName;
        std::optional<std::string> familyName;
        // The face picked, when fontProxy is the twin drawn for it: the
        // elements it is applied to are marked with it, for their notes.
        std::shared_ptr<FontProxy> picked;
    };

    static std::shared_ptr<WebPreviewController> create(const std::shared_ptr<PreviewActivationManager>& activations,
                                                        IWebPreviewHost* host, IWebPreviewView* view);
    ~WebPreviewController();
    void prepareToBeDeallocated();

    // ---- Mode, observing, tool tips ----
    void showWithMode(TSInt32 mode);
    void releaseResourcesIncludingHistory(bool includingHistory);
    void addObservers();
    void removeObservers();
    void showToolTips(bool show);

    // ---- URL box and recent list ----
    // returnKey: the box was left with Return or Enter; any other way loads
    // nothing.
    void textFieldAction(const std::string& text, bool returnKey);
    void comboBoxSelectionChanged(TSInt32 index);
    size_t numberOfItemsInComboBox();
    std::string comboBoxObjectValueForItemAtIndex(size_t index);
    void loadURL(const std::string& text);
    void newURLSelected(const std::string& url);
    void addComboBoxURL(const std::string& url);
    std::vector<std::string> getRecentURLs();
    void setRecentURLs(const std::vector<std::string>& urls);
    void setCurrentURL(const std::string& url) { mCurrentURL = url; }

    // ---- History ----
    void addHistoryItem(const std::optional<std::string>& url);
    void navBack();
    void navForward();
    bool canMoveBack() const { return mNavigationHistoryCursor > 1; }
    bool canMoveForward() const { return mNavigationHistoryCursor < mNavigationHistory.size(); }
    void enableNavButtons();
    void pageStopLoad();
    void pageRefresh();

    // ---- Navigation policy and loading ----
    // True to let the navigation go on. ownLoad: one of the controller's
    // loads; altHeld: the Alt key at the time of the request.
    bool decidePolicyForNavigation(const std::string& url, ENavigationType type, bool mainFrame, bool ownLoad,
                                   bool altHeld);
    // A download the web engine asks for; it is always cancelled. One of
    // our page's with Alt held is a followed link.
    void downloadRequested(const std::string& url, bool fromOurPage, bool altHeld);
    void pageLoadStarted(const std::string& url);
    void pageLoadProgress(TSInt32 percent);
    // code: the engine's error code; httpStatus: the server answered with a
    // status, whose page shows.
    void pageLoadEnded(const std::string& url, ELoadEnd end, TSInt32 code, bool httpStatus);
    void tearDownProgress();
    void print();

    // ---- The nine calls of the script ----
    void notifySelectedFontSize(double size);
    void notifyOverAnchor(bool overAnchor);
    void navToInitialPage();
    void notifySelectionChange(TSInt64 count, const std::string& tag, const std::string& elemID,
                               const std::string& classes, const std::string& fontID);
    void notifyDOMMutation();
    bool isPaintMode();
    void paintModeClick();
    void setHoverRect(float x, float y, float width, float height);
    void addSelectionRect(float x, float y, float width, float height, bool extendsSelection);

    // ---- Fonts ----
    void fontsSelectedNotificationHandler(const GNotification& notification);
    void asyncActivationCompleted(const GNotification& notification);
    void previewSizeChangedNotificationHandler(const GNotification& notification);
    void webSubstituteCurrentFont();
    // font null: only the size changes (0 keeps it). picked: the face the
    // user picked, when font is the twin drawn for it (null: font itself).
    void webSubstituteFont(const std::shared_ptr<FontProxy>& font, const std::optional<std::string>& family, float size,
                           const std::shared_ptr<FontProxy>& picked = nullptr);
    void previewDeactivateActiveFonts();
    void paintFontModeButtonClicked(bool on);

    // ---- Page functions and commands ----
    void navigateToURL(const std::string& url);
    void nextChange();
    void prevChange();
    void selectBodyElement();
    void deselectAll();
    // A decimal number, or nullopt.
    static std::optional<TUInt32> numberFromString(const std::string& text);

    // ---- Link tip ----
    void balloonHelpTimerFired();
    void removeBalloonHelp();
    void windowDidResignKey();

    // ---- Overlay ----
    WebPreviewOverlayWindow& overlay() { return mOverlay; }
    // The page scrolled to these offsets.
    void iFrameChanged(double scrollX, double scrollY);

    // ---- State, for the toolkit half and the tests ----
    const std::vector<std::string>& navigationHistory() const { return mNavigationHistory; }
    TUInt64 navigationHistoryCursor() const { return mNavigationHistoryCursor; }
    const std::string& currentURL() const { return mCurrentURL; }
    const SAppliedFontInfo& currentAppliedFontInfo() const { return mCurrentAppliedFontInfo; }
    const std::set<std::shared_ptr<FontProxy>>& activeFontProxies() const { return mActiveFontProxies; }
    bool isObserving() const { return mObserving; }
    bool hasPageLoadingTaskProxy() const { return static_cast<bool>(mPageLoadingTaskProxy); }
    bool isBalloonHelpTimerRunning() const { return mBalloonHelpTimerRunning; }
    bool isDeallocated() const { return mDeallocated; }
    TSInt32 mode() const { return mMode; }

private:
    WebPreviewController(const std::shared_ptr<PreviewActivationManager>& activations, IWebPreviewHost* host,
                         IWebPreviewView* view);
    void callPage(const std::string& name, const std::vector<GDictValue>& arguments = {});
    void scheduleBalloonHelpTick();
    void showLoadFailure(const std::string& messageKey, const std::string& url);

    std::shared_ptr<PreviewActivationManager> mActivations;
    IWebPreviewHost* mHost;
    IWebPreviewView* mView;
    WebPreviewOverlayWindow mOverlay;

    std::optional<std::vector<std::pair<std::string, std::string>>> mToolTips;
    SAppliedFontInfo mCurrentAppliedFontInfo;
    std::set<std::shared_ptr<FontProxy>> mActiveFontProxies;
    boost::shared_ptr<WebPreviewPageLoadingTaskProxy> mPageLoadingTaskProxy;
    std::vector<std::string> mNavigationHistory;
    std::string mCurrentURL;
    TUInt64 mNavigationHistoryCursor = 0;
    // Addresses whose navigation the policy refused, until their stopped
    // load arrives.
    std::multiset<std::string> mRefusedURLs;
    // The load in progress is a refused one: no operation, no failure.
    bool mIgnoringLoad = false;
    // A load failure's sheet shows and has not been answered.
    bool mLoadFailureShowing = false;

    // Link tip: the tick's target, the mouse at the last tick, the hint.
    const char mBalloonHelpTimer = 0;
    bool mBalloonHelpTimerRunning = false;
    std::pair<double, double> mLastMouseLocation;
    std::pair<double, double> mTipLocationHint;

    TSInt32 mMode = -1;
    bool mObserving = false;
    bool mDeallocated = false;
};
