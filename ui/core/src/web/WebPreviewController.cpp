// The web-page preview: entering and leaving the mode, the URL box and its
// recent list, the history, the navigation policy, the page loads with their
// operation and failures, and printing.

#include "WebPreviewController.h"

#include <pwd.h>

#include <cstdlib>

#include "GErrorInfo.h"
#include "GKVTree.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GProgressInfo.h"
#include "GStringUtils.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "Operation.h"
#include "OperationQueue.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "StringUtils.h"
#include "WebPreviewPageLoadingTaskProxy.h"

// The defaults entry behind getRecentURLs and setRecentURLs; changing the key would lose the
// stored list.
const char* const WebPreviewController::kRecentURLsKey = "kWebPreviewRecentURLs";
const char* const WebPreviewController::kScriptObjectName = "WebPreviewController";

namespace
{
const char* const kPreviewTextSizeChangedNotification = "Notification_PreviewTextSizeChanged";

// The six controls in their order, with the keys of their tips.
const std::pair<const char*, const char*> kToolTipKeys[] = {
    {"navForwardButton", "WebPreviewNavForwardToolTip"}, {"navBackButton", "WebPreviewNavBackToolTip"},
    {"pageRefreshButton", "WebPreviewRefreshToolTip"},   {"pageStopLoadButton", "WebPreviewStopLoadToolTip"},
    {"urlComboBox", "WebPreviewURLBoxToolTip"},          {"paintFontsModeButton", "WebPreviewPaintModeToolTip"}};

bool StartsWith(const std::string& text, const char* prefix)
{
    // Starting the search at position 0 going backwards allows a match only at the very beginning,
    // so the rest of the text is not searched.
    return text.rfind(prefix, 0) == 0;
}

// The path an address typed as a path names: one that starts with "/", or
// with "~" for the user's home ("~name" for another user's); none for any
// other address.
std::optional<std::string> LocalPathOfAddress(const std::string& address)
{
    if (StartsWith(address, "/"))
        return address;
    if (!StartsWith(address, "~"))
        return std::nullopt;
    // Splits "~ann/x" into the user "ann" and the rest "/x". For "~/x" the user is empty, and
    // "~ann" without a slash has an empty rest.
    const size_t slash = address.find('/');
    const std::string user = address.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : address.substr(slash);
    std::string home;
    if (user.empty())
    {
        // HOME may be unset. The empty home then takes the same way out as an unknown user.
        const char* own = std::getenv("HOME");
        home = own ? own : "";
    }
    else
    {
        struct passwd entry = {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        // getpwnam_r returns 0 for an unknown user too and only leaves found null, hence both
        // tests. The directory is copied into home here because the entry's strings live in the
        // buffer, which ends with this block.
        if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            home = found->pw_dir;
    }
    // A user unknown here: the path as typed, which the page then says is missing.
    if (home.empty())
        return "/" + address;
    return home + rest;
}

// The first page of the mode: the last address used, or the localized help page when there is
// none.
std::string StartURL(const std::vector<std::string>& recent)
{
    if (recent.empty() || recent.front().empty())
        return GLocalizedStrings::Get("WebPreview_HelpPage_Mac");
    return recent.front();
}
}  // namespace

// The single table behind both script lookups. A method that is not listed here cannot be called
// from the page, so a new one has to be added here. It is built on the first call and kept.
const std::vector<WebPreviewController::SScriptName>& WebPreviewController::scriptNames()
{
    static const std::vector<SScriptName> kNames = {
        {"notifySelectedFontSize:", "notifySelectedFontSize"},
        {"notifyOverAnchor:", "notifyOverAnchor"},
        {"navToInitialPage", "navToInitialPage"},
        {"notifySelectionChangeWithCount:elemTag:elemID:elemClasses:fontID:", "selectionChanged"},
        {"notifyDOMMutation", "notifyDOMMutation"},
        {"isPaintMode", "isPaintMode"},
        {"paintModeClick", "paintModeClick"},
        {"setHoverRectX:y:width:height:", "setHoverRect"},
        {"addSelectionRectX:y:width:height:extendsSelection:", "addSelectionRect"}};
    return kNames;
}

// Matches the full selector with its colons: "notifyOverAnchor:" is found, "notifyOverAnchor" is
// not and gives null.
const char* WebPreviewController::webScriptNameForSelector(const std::string& method)
{
    for (const SScriptName& name : scriptNames())
        if (method == name.method)
            return name.scriptName;
    return nullptr;
}

bool WebPreviewController::isSelectorExcludedFromWebScript(const std::string& method)
{
    return webScriptNameForSelector(method) == nullptr;
}

// The controller has to be owned by a shared_ptr, because its callbacks use weak_from_this and the
// load task uses shared_from_this. The tips are cleared here, once the object is complete.
std::shared_ptr<WebPreviewController> WebPreviewController::create(
    const std::shared_ptr<PreviewActivationManager>& activations, IWebPreviewHost* host, IWebPreviewView* view)
{
    std::shared_ptr<WebPreviewController> controller(new WebPreviewController(activations, host, view));
    // Tips start cleared.
    controller->showToolTips(false);
    return controller;
}

WebPreviewController::WebPreviewController(const std::shared_ptr<PreviewActivationManager>& activations,
                                           IWebPreviewHost* host, IWebPreviewView* view)
    : mActivations(activations), mHost(host), mView(view)
{
    // The hook holds a plain pointer to the controller, so prepareToBeDeallocated takes it off the
    // overlay again.
    mOverlay.setNeedsDisplayHook(
        [this]
        {
            if (mView)
                mView->overlayNeedsDisplay();
        });
}

// Covers an owner that never called prepareToBeDeallocated. If it did, the second call returns at
// once.
WebPreviewController::~WebPreviewController()
{
    prepareToBeDeallocated();
}

// Tears everything down once. The flag goes up first, so methods that test it refuse new work
// during the steps below. The view and the host are let go last, since some of those steps still
// use them.
void WebPreviewController::prepareToBeDeallocated()
{
    if (mDeallocated)
        return;
    mDeallocated = true;
    removeObservers();
    // The operation may keep the proxy a while; it must not stop loads then.
    tearDownProgress();
    if (mView)
        mView->setOverlayShown(false);
    if (const auto main = GMainThread::GetShared())
    {
        // Drops the work posted with this object as its owner, such as the delayed recent-list
        // update and the delayed file load; the balloon help timer has an owner key of its own.
        main->CancelDelayed(this);
        main->CancelDelayed(&mBalloonHelpTimer);
    }
    releaseResourcesIncludingHistory(true);
    mToolTips.reset();
    mCurrentURL.clear();
    mOverlay.reset();
    mOverlay.setNeedsDisplayHook(nullptr);
    mView = nullptr;
    mHost = nullptr;
}

void WebPreviewController::callPage(const std::string& name, const std::vector<GDictValue>& arguments)
{
    if (mView)
        mView->callPageFunction(name, arguments);
}

// ---- Mode ----

void WebPreviewController::showWithMode(TSInt32 mode)
{
    // Entering the web-page mode sets up the address, observers, history and overlay and then
    // loads the page. Any other mode undoes this and returns early.
    if (mDeallocated || !mView)
        return;
    mMode = mode;
    // The container stays visible for the mode value after the web page as well, but the controls,
    // overlay and observers belong to the web-page mode alone.
    mView->setContainerVisible(mode == kPreviewMode_WebPage || mode == kPreviewMode_WebPage + 1);
    if (mode != kPreviewMode_WebPage)
    {
        // The history is kept when the mode is left, so the back and forward steps are still there
        // on the next entry.
        releaseResourcesIncludingHistory(false);
        mOverlay.reset();
        mView->setOverlayShown(false);
        mView->setControlsVisible(false);
        mView->setSelectionStrings({});
        showToolTips(false);
        return;
    }
    mView->setControlsVisible(true);
    if (mHost)
        mHost->cancelOperation();
    const std::string start = StartURL(getRecentURLs());
    setCurrentURL(start);
    addObservers();
    // Only the first entry, or one after the history was cleared, adds the start page. Otherwise
    // each return to the mode would add another item.
    if (mNavigationHistory.empty())
    {
        mNavigationHistoryCursor = 0;
        addHistoryItem(start);
        addComboBoxURL(start);
    }
    enableNavButtons();
    // A font picked during an earlier visit must not be applied to the page that is loaded now.
    mCurrentAppliedFontInfo = SAppliedFontInfo();
    mView->setOverlayShown(true);
    navToInitialPage();
    showToolTips(true);
}

// Stops observing before the fonts are deactivated, so no notice arrives for a font that is being
// let go. The active set is cleared only after the deactivation.
void WebPreviewController::releaseResourcesIncludingHistory(bool includingHistory)
{
    removeObservers();
    previewDeactivateActiveFonts();
    mCurrentAppliedFontInfo = SAppliedFontInfo();
    mActiveFontProxies.clear();
    removeBalloonHelp();
    if (includingHistory)
    {
        mNavigationHistory.clear();
        mNavigationHistoryCursor = 0;
    }
}

// Can be called again without harm: mObserving keeps each handler from being registered twice, and
// nothing is registered after teardown.
void WebPreviewController::addObservers()
{
    if (mObserving || mDeallocated)
        return;
    mObserving = true;
    GNotificationCenter& center = GNotificationCenter::Default();
    const std::weak_ptr<WebPreviewController> weak = weak_from_this();
    // Turns a member function into a callback that holds the controller weakly. A notice delivered
    // after its end is dropped, and the registration does not keep the controller alive.
    auto forward = [weak](void (WebPreviewController::*handler)(const GNotification&))
    {
        return [weak, handler](const GNotification& notification)
        {
            if (const auto self = weak.lock())
                (self.get()->*handler)(notification);
        };
    };
    center.AddObserver(this, PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted, nullptr,
                       forward(&WebPreviewController::asyncActivationCompleted));
    center.AddObserver(this, ProxyCacheController::kFontSelectedNotification,
                       mHost ? mHost->fontSelectionSender() : nullptr,
                       forward(&WebPreviewController::fontsSelectedNotificationHandler));
    center.AddObserver(this, kPreviewTextSizeChangedNotification, mHost ? mHost->previewConfigSender() : nullptr,
                       forward(&WebPreviewController::previewSizeChangedNotificationHandler));
}

// All three registrations were made with this object as the observer, so one call removes them.
void WebPreviewController::removeObservers()
{
    if (!mObserving)
        return;
    mObserving = false;
    GNotificationCenter::Default().RemoveObserver(this);
}

void WebPreviewController::showToolTips(bool show)
{
    // The localized texts are looked up once, on the first call, and used again each time the tips
    // are shown.
    if (!mToolTips)
    {
        mToolTips.emplace();
        for (const auto& [control, key] : kToolTipKeys)
            mToolTips->emplace_back(control, GLocalizedStrings::Get(key));
    }
    if (!mView)
        return;
    if (show)
    {
        mView->setToolTips(*mToolTips);
        return;
    }
    // Hiding sends every control an empty tip rather than an empty list, so each control is named
    // and its old text replaced.
    std::vector<std::pair<std::string, std::string>> cleared;
    for (const auto& [control, key] : kToolTipKeys)
        cleared.emplace_back(control, std::string());
    mView->setToolTips(cleared);
}

// ---- URL box ----

void WebPreviewController::textFieldAction(const std::string& text, bool returnKey)
{
    // Only the Return key loads the address; ending the edit in another way leaves the page as it
    // is.
    if (returnKey)
        loadURL(text);
}

void WebPreviewController::comboBoxSelectionChanged(TSInt32 index)
{
    // The lower bound is tested before the cast, as a negative index would turn into a huge
    // unsigned one.
    if (index >= 0 && static_cast<size_t>(index) < numberOfItemsInComboBox())
        loadURL(comboBoxObjectValueForItemAtIndex(static_cast<size_t>(index)));
}

size_t WebPreviewController::numberOfItemsInComboBox()
{
    // One more than the stored addresses, for the "browse for file" item that stands first.
    return getRecentURLs().size() + 1;
}

// Item 0 is the browse item, so item 1 is recent[0]. An index past the end gives an empty string,
// which newURLSelected ignores.
std::string WebPreviewController::comboBoxObjectValueForItemAtIndex(size_t index)
{
    if (index == 0)
        return GLocalizedStrings::Get("WebPreview_BrowseForFile");
    const std::vector<std::string> recent = getRecentURLs();
    return index - 1 < recent.size() ? recent[index - 1] : std::string();
}

// The browse item is recognised by its localized text, whether it was chosen from the list or
// typed. Any other text goes straight on as an address.
void WebPreviewController::loadURL(const std::string& text)
{
    if (mDeallocated)
        return;
    if (text != GLocalizedStrings::Get("WebPreview_BrowseForFile"))
    {
        newURLSelected(text);
        return;
    }
    // The panel's URL as it is: a path glued to "file://" would read a "#"
    // in the file's name as a fragment.
    const std::optional<std::string> chosen = mHost ? mHost->runOpenPanel() : std::nullopt;
    // No host, a cancelled panel and an empty answer all leave the page and the URL box unchanged.
    if (!chosen || chosen->empty())
        return;
    const std::string url = *chosen;
    if (mView)
        mView->setURLBoxText(url);
    newURLSelected(url);
}

void WebPreviewController::newURLSelected(const std::string& chosen)
{
    if (chosen.empty() || mDeallocated)
        return;
    std::string url = chosen;
    if (const std::optional<std::string> path = LocalPathOfAddress(chosen))
        url = "file://" + GStringUtils::EscapeURL(*path, false);
    else if (!StartsWith(url, "http://") && !StartsWith(url, "file://") && !StartsWith(url, "https://"))
        url = "http://" + url;
    navigateToURL(url);
    if (const auto main = GMainThread::GetShared())
    {
        const std::weak_ptr<WebPreviewController> weak = weak_from_this();
        // The recent list is updated by a posted call, not within this one. Posting with this
        // object as the owner lets prepareToBeDeallocated cancel it, and the weak pointer covers
        // the rest.
        main->PostDelayed(0, this,
                          [weak, url]
                          {
                              if (const auto self = weak.lock())
                                  self->addComboBoxURL(url);
                          });
    }
    addHistoryItem(url);
    setCurrentURL(url);
}

// Reads the positions "0", "1" and so on, newest first, and stops at the first gap or empty value.
// The list is therefore always without holes and never longer than kMaxRecentURLs.
std::vector<std::string> WebPreviewController::getRecentURLs()
{
    std::vector<std::string> urls;
    const GDictionaryPtr stored = GUserDefaults::Standard().GetDictionary(kRecentURLsKey);
    if (!stored)
        return urls;
    for (size_t i = 0; i < kMaxRecentURLs; ++i)
    {
        const std::string url = stored->GetString(std::to_string(i));
        if (url.empty())
            break;
        urls.push_back(url);
    }
    return urls;
}

void WebPreviewController::setRecentURLs(const std::vector<std::string>& urls)
{
    // Kept as a dictionary of positions: the defaults store no lists.
    GDictionaryPtr stored = GDictionary::Make();
    for (size_t i = 0; i < urls.size() && i < kMaxRecentURLs; ++i)
        stored->Set(std::to_string(i), GDictValue::String(urls[i]));
    (void)GUserDefaults::Standard().SetDictionary(kRecentURLsKey, *stored);
    // The box takes its items from the stored list, so it is told to reload only after the new one
    // has been written.
    if (mView)
        mView->reloadURLBoxItems();
}

// Moves an address to the top without doubling it: adding b to a, b, c gives b, a, c. When the
// list is too long the oldest one at the end is dropped. An empty address is never added.
void WebPreviewController::addComboBoxURL(const std::string& url)
{
    std::vector<std::string> recent = getRecentURLs();
    std::erase(recent, url);
    if (!url.empty())
        recent.insert(recent.begin(), url);
    if (recent.size() > kMaxRecentURLs)
        recent.resize(kMaxRecentURLs);
    setRecentURLs(recent);
}

// ---- History ----

void WebPreviewController::addHistoryItem(const std::optional<std::string>& url)
{
    if (!url)
        return;
    // The cursor counts the items up to and including the shown page, which is therefore at cursor
    // - 1. With a, b, c and the cursor at 2, b is shown; adding d cuts c off and gives a, b, d
    // with the cursor at 3.
    if (mNavigationHistoryCursor < mNavigationHistory.size())
        mNavigationHistory.resize(mNavigationHistoryCursor);
    mNavigationHistory.push_back(*url);
    mNavigationHistoryCursor = mNavigationHistory.size();
    enableNavButtons();
}

// With a, b, d and the cursor at 3, the cursor goes to 2 and b, at index 1, is loaded. The history
// itself is not changed, so navForward can return to d.
void WebPreviewController::navBack()
{
    if (canMoveBack())
    {
        --mNavigationHistoryCursor;
        navigateToURL(mNavigationHistory[mNavigationHistoryCursor - 1]);
    }
    enableNavButtons();
}

void WebPreviewController::navForward()
{
    if (canMoveForward())
    {
        // The item at the cursor is the one after the shown page, so it is read before the cursor
        // moves on.
        const std::string url = mNavigationHistory[mNavigationHistoryCursor];
        ++mNavigationHistoryCursor;
        navigateToURL(url);
    }
    enableNavButtons();
}

void WebPreviewController::enableNavButtons()
{
    if (mView)
        mView->setNavigationButtonsEnabled(canMoveBack(), canMoveForward());
}

void WebPreviewController::pageStopLoad()
{
    if (mView)
        mView->stopLoading();
    callPage("modHooks");
}

// Loads the address the view reports, which may have changed since it was typed; mCurrentURL
// serves when the view has none. It goes to navigateToURL directly, so a refresh adds no history
// item.
void WebPreviewController::pageRefresh()
{
    if (!mView)
        return;
    const std::string url = mView->currentURL();
    navigateToURL(url.empty() ? mCurrentURL : url);
}

// ---- Navigation policy ----

bool WebPreviewController::decidePolicyForNavigation(const std::string& url, ENavigationType type, bool mainFrame,
                                                     bool ownLoad, bool altHeld)
{
    // Loads started by this controller must pass before the other rules. The file rule below would
    // otherwise refuse a local page and post it again through newURLSelected, over and over.
    if (ownLoad && mainFrame)
        return true;
    // A link is followed only with Alt held. The refused URL is remembered so that the load events
    // that follow for it can be told apart from real ones.
    if (type == kNavigation_LinkClicked)
    {
        if (!altHeld)
        {
            // Plain clicks stay with the element selection.
            mRefusedURLs.insert(url);
            return false;
        }
        // The view carries out this navigation itself, so only the history has to be told of it.
        addHistoryItem(url);
        return true;
    }
    if (mainFrame && StartsWith(url, "file://"))
    {
        // A local file is previewed as the user's choice.
        mRefusedURLs.insert(url);
        if (const auto main = GMainThread::GetShared())
        {
            const std::weak_ptr<WebPreviewController> weak = weak_from_this();
            // The refused file comes back through newURLSelected after a short delay. It is then
            // loaded as the controller's own and gets its place in the history and the recent
            // list.
            main->PostDelayed(kFileURLDelayMs, this,
                              [weak, url]
                              {
                                  if (const auto self = weak.lock())
                                      self->newURLSelected(url);
                              });
        }
        return false;
    }
    return true;
}

void WebPreviewController::downloadRequested(const std::string& url, bool fromOurPage, bool altHeld)
{
    // A download request counts only when it comes from the shown page with Alt held, the same
    // condition under which a link is followed. It is then opened like a page.
    if (mDeallocated || !fromOurPage || !altHeld || url.empty())
        return;
    addHistoryItem(url);
    navigateToURL(url);
}

// ---- Loading ----

void WebPreviewController::pageLoadStarted(const std::string& url)
{
    if (mDeallocated)
        return;
    // The view may report a start for a navigation the policy refused. No progress is shown then,
    // and pageLoadEnded clears the flag.
    mIgnoringLoad = mRefusedURLs.count(url) != 0;
    if (mIgnoringLoad)
        return;
    // A new load ends the task of the one before, so at most one progress task is held at a time.
    if (mPageLoadingTaskProxy)
        tearDownProgress();
    auto operation = std::make_shared<Operation>();
    OperationQueue::sharedInstance()->addOperation(operation);
    mPageLoadingTaskProxy = boost::shared_ptr<WebPreviewPageLoadingTaskProxy>(
        new WebPreviewPageLoadingTaskProxy(operation, shared_from_this()));
    operation->setOrchidraTaskProxy(mPageLoadingTaskProxy);
    pageLoadProgress(0);
}

void WebPreviewController::pageLoadProgress(TSInt32 percent)
{
    // Progress of a refused navigation, or progress that arrives after the task has ended, has
    // nowhere to go and is dropped.
    if (!mPageLoadingTaskProxy || mIgnoringLoad)
        return;
    GProgressInfo progress;
    progress.SetTitle(GLocalizedStrings::Get("ProgressTitle_LoadingWebPreview"));
    progress.SetMinimum(0);
    progress.SetMaximum(100);
    // Clamped before the cast: -5 becomes 0 and 120 becomes 100. A negative value would otherwise
    // wrap to a huge unsigned one.
    progress.SetValue(static_cast<unsigned>(std::clamp(percent, 0, 100)));
    mPageLoadingTaskProxy->HandleProgressNotification(progress);
}

// Closes a load: a refused navigation is cleared away quietly, while any other end updates the URL
// box, finishes the task, resets the overlay and reports a failure if there was one.
void WebPreviewController::pageLoadEnded(const std::string& url, ELoadEnd end, TSInt32 code, bool httpStatus)
{
    if (mDeallocated)
        return;
    const auto refused = mRefusedURLs.find(url);
    if (refused != mRefusedURLs.end() && end == kLoadEnd_Stopped)
    {
        // The end of a navigation the policy refused; the shown page stays.
        mRefusedURLs.erase(refused);
        mIgnoringLoad = false;
        return;
    }
    mIgnoringLoad = false;
    if (mView)
    {
        // The view's own address is shown, as a redirect can lead to another page than the one
        // asked for.
        const std::string shown = mView->currentURL();
        if (!shown.empty())
            mView->setURLBoxText(shown);
    }
    tearDownProgress();
    mOverlay.reset();
    // An HTTP error status still means that the server answered, so it gets no failure sheet.
    if (end == kLoadEnd_Succeeded || httpStatus)
        return;
    // The missing host is tested first, so a secure address whose host is unknown gets the message
    // about the domain and not the one about secure pages.
    if (code == kErrorHostNotFound)
        showLoadFailure("WebPreviewDomainCannotBeFound", url);
    else if (StartsWith(url, "https://"))
        showLoadFailure("WebPreviewUnableToViewSecurePages", url);
    else if (end == kLoadEnd_Stopped || code == kErrorStopped)
        return;
    else
        showLoadFailure("WebPreviewUnableToLoadPage", url);
}

void WebPreviewController::showLoadFailure(const std::string& messageKey, const std::string& url)
{
    const std::shared_ptr<IAlertPresenter> alerts = GAlertPresenter::Get();
    // One failure sheet at a time: the window stays working under it, so a
    // second load (the mode entered again while offline) would stack another.
    if (!alerts || mLoadFailureShowing)
        return;
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = StringUtils::localizedFormattedStringForKey(messageKey, {url});
    // A page that cannot be shown is said, but the window stays the user's:
    // its keys (the way back from this mode among them) keep working.
    alert.leavesWindowWorking = true;
    // Set before the sheet begins, because its callback is what clears the flag; set afterwards,
    // it could overwrite that and block all later sheets.
    mLoadFailureShowing = true;
    const std::weak_ptr<WebPreviewController> weak = weak_from_this();
    alerts->BeginSheet(alert, mHost ? mHost->window() : nullptr,
                       [weak](int)
                       {
                           if (const auto self = weak.lock())
                               self->mLoadFailureShowing = false;
                       });
}

// Finishes the running task, if there is one. It always reports success, even after a failed load:
// that failure is told to the user by showLoadFailure and not by the operation.
void WebPreviewController::tearDownProgress()
{
    if (!mPageLoadingTaskProxy)
        return;
    // The member is cleared before the proxy is told, with a local copy keeping it alive. If
    // finishing the task leads back here, the second call finds nothing to end.
    const boost::shared_ptr<WebPreviewPageLoadingTaskProxy> proxy = mPageLoadingTaskProxy;
    mPageLoadingTaskProxy.reset();
    GErrorInfo finished;
    finished.SetErrorCode("success.ok");
    GKVTree data;
    data.SetValueForKey(GValue(0u), "TModuleErrorCode");
    finished.SetErrorData(data);
    proxy->HandleTaskFinished(finished);
}

// The selection is cleared on the live page and nothing here puts it back, so it is gone after
// printing as well.
void WebPreviewController::print()
{
    if (!mView)
        return;
    // No selection frames or marks in print.
    deselectAll();
    mView->printPage(GLocalizedStrings::Get("WebPreview"));
}
