/*
 * Owns the main window's parts and ties them together: the panes, the bridge to the core agent,
 * the query controller and the work queues, all held in one shared state object. A controller is
 * created and given its bridge first, then receives its view and panes, and is assembled by
 * awakeFromNib. Query results come back through a receiver that passes them on while the window
 * still exists. Teardown runs once, saves what the panes know, stops callbacks and then releases
 * the parts. The UI state and the focused lists have locks of their own.
 */
#include "MainWindowController.h"

#include <mutex>

#include "CoreAgentPreviewBridge.h"
#include "FontListConstants.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "MainWindowControllerState.h"
#include "OrchidraErrors.h"

const char* const MainWindowController::kQuickSearchAllKey = "All";
const char* const MainWindowController::kQuickSearchPostScriptNameKey = "PostScript Name";
const char* const MainWindowController::kQuickSearchNameKey = "Name";
const char* const MainWindowController::kQuickSearchFamilyKey = "Family";
const char* const MainWindowController::kQuickSearchFoundryKey = "Foundry";
const char* const MainWindowController::kQuickSearchClassificationKey = "Classification";
const char* const MainWindowController::kQuickSearchAddedByKey = "Added By";
const char* const MainWindowController::kQuickSearchFontTypeKey = "Font Type";
const char* const MainWindowController::kQuickSearchKeywordKey = "Keyword";

const char* const MainWindowController::kPreviewConfigButtonKey = "PreviewConfigButtonKey";
const char* const MainWindowController::kViewModeKey = "MainWindowViewMode";
const char* const MainWindowController::kPreviouslyLoggedInKey = "PreviouslyLoggedIn";
const char* const MainWindowController::kWindowFrameSaveName = "vdc_windowframe_savename";
const char* const MainWindowController::kFontsTableFontIDArrayKey = "kFontsTableFontIDArrayKey";
const char* const MainWindowController::kFontsTableFamilyArrayKey = "kFontsTableFamilyArrayKey";
const char* const MainWindowController::kForceQuerySortOrderOverrideKey = "kForceQuerySortOrderOverrideKey";
const char* const MainWindowController::kForceQuerySortAscendingOverrideKey = "kForceQuerySortAscendingOverrideKey";
const char* const MainWindowController::kCurrentSortColumnKey = "currentSortColumn";
const char* const MainWindowController::kSortIsAscendingKey = "sortIsAscendingKey";
const char* const MainWindowController::kFindCriteriaKey = "kFindCriteriaKey";
const char* const MainWindowController::kShowingAddedByColumn = "kShowingAddedByColumn";
const char* const MainWindowController::kMainWindowDoneInitializingNotification =
    "Notification_MainWindowDoneInitializing";

namespace
{
// Guards the shared pointer only. It is held for a read, a store or a swap, not while a controller
// is set up or torn down, since such work may ask for the shared instance again and this mutex
// cannot be locked twice by one thread.
std::mutex sSharedLock;
std::shared_ptr<MainWindowController> sShared;

// The query thread's view of the window; it holds the window weakly so the
// thread never keeps a torn-down window alive.
class GQueryReceiver : public IQueryResultsReceiver
{
public:
    explicit GQueryReceiver(const std::weak_ptr<MainWindowController>& window) : mWindow(window) {}
    std::shared_ptr<const GDictionary> uiStateDictionary() override
    {
        // The locked pointer keeps the window alive until the call returns. Once the window is
        // gone the query thread gets null here, and the results handed to the methods below are
        // dropped.
        const auto window = mWindow.lock();
        return window ? window->uiStateSnapshot() : nullptr;
    }
    void fontOrFamilyQueryResult(const GDictionaryPtr& result) override
    {
        if (const auto window = mWindow.lock())
            window->fontOrFamilyQueryResult(result);
    }
    void workgroupCountQueryResult(const GDictionaryPtr& result) override
    {
        if (const auto window = mWindow.lock())
            window->workgroupCountQueryResult(result);
    }
    void staticSetActivationStateResultQuery(const GDictionaryPtr& result) override
    {
        if (const auto window = mWindow.lock())
            window->staticSetActivationStateResultQuery(result);
    }
    void getFontListAndDisplay() override
    {
        if (const auto window = mWindow.lock())
            window->getFontListAndDisplay();
    }

private:
    std::weak_ptr<MainWindowController> mWindow;
};

// make_shared needs a public constructor; the class keeps its own protected.
struct GMainWindowControllerMaker : MainWindowController
{
};
}  // namespace

const std::vector<const char*>& MainWindowController::quickSearchFieldKeys()
{
    static const std::vector<const char*> keys = {
        kQuickSearchAllKey,     kQuickSearchPostScriptNameKey, kQuickSearchNameKey,
        kQuickSearchFamilyKey,  kQuickSearchFoundryKey,        kQuickSearchClassificationKey,
        kQuickSearchAddedByKey, kQuickSearchFontTypeKey,       kQuickSearchKeywordKey};
    return keys;
}

MainWindowController::MainWindowController() : mState(std::make_shared<SState>()) {}

MainWindowController::~MainWindowController()
{
    // Does nothing if teardown has already run. By now the weak references to this object have
    // expired, so callbacks that try to lock one find no window.
    prepareToBeDeallocated();
}

std::shared_ptr<MainWindowController> MainWindowController::sharedInstance()
{
    {
        std::lock_guard<std::mutex> guard(sSharedLock);
        if (sShared)
            return sShared;
    }
    // Called after the guard is released, because creation takes the same lock. Two threads may
    // both get here; the check at the end of creation lets one controller win.
    return createSharedInstance(nullptr);
}

std::shared_ptr<MainWindowController> MainWindowController::sharedInstanceNoCreate()
{
    std::lock_guard<std::mutex> guard(sSharedLock);
    return sShared;
}

std::shared_ptr<MainWindowController> MainWindowController::createSharedInstance(
    const std::shared_ptr<CoreAgentController>& bridge)
{
    std::shared_ptr<MainWindowController> controller = std::make_shared<GMainWindowControllerMaker>();
    // Set before the setup call, which passes this weak reference on to the problem fonts window
    // and the printer.
    controller->mState->self = controller;
    controller->setupWithCoreAgentController(bridge);
    std::lock_guard<std::mutex> guard(sSharedLock);
    // The first controller stored wins. If there is one already, it is returned and the bridge
    // passed in here is not the one it uses. The guard is destroyed before the local pointer, so a
    // surplus controller is torn down outside the lock.
    if (!sShared)
        sShared = controller;
    return sShared;
}

void MainWindowController::prepareSharedInstanceToBeDeallocated()
{
    std::shared_ptr<MainWindowController> controller;
    {
        std::lock_guard<std::mutex> guard(sSharedLock);
        // Swapped out under the lock and torn down outside it. From here on sharedInstanceNoCreate
        // gives null, while sharedInstance would build a new controller.
        controller.swap(sShared);
    }
    if (controller)
        controller->prepareToBeDeallocated();
}

void MainWindowController::reloadWorkgroupsAndSetsOfSharedInstance()
{
    // Uses the variant that does not create, so that a reload request never brings up a window by
    // itself.
    if (const auto controller = sharedInstanceNoCreate())
        controller->reloadWorkgroupsAndSets();
}

bool MainWindowController::setupWithCoreAgentController(const std::shared_ptr<CoreAgentController>& bridge)
{
    SState& s = *mState;
    // A bridge passed in is used as it is; with null a new one is created. If that fails too,
    // setup stops before anything else is built.
    s.bridge = bridge ? bridge : CoreAgentController::create();
    if (!s.bridge)
        return false;
    s.previewActivationManager = PreviewActivationManager::create(CoreAgentPreviewBridge::create(s.bridge));
    s.problemFonts = std::make_shared<ProblemFontsWindowController>(s.self);
    s.printer = std::make_shared<PreviewPrinter>(s.self);
    // Besides being a key, this value marks the controller as alive: isTornDown and
    // prepareToBeDeallocated test whether it is set. A controller whose setup stopped above
    // therefore counts as torn down.
    if (!s.fontFaceIDKey)
        s.fontFaceIDKey = GFontManagerConstants::GetNotificationDataKey_FontFaceID();
    if (!s.pathKey)
        s.pathKey = GFontManagerConstants::GetOptionsKeyString_path();
    s.haveWeShownCorruptFontAlert = false;
    s.replicating = false;
    s.currentlyDisplayingTaskError = false;
    s.loggingOut = false;
    return true;
}

void MainWindowController::setView(const std::shared_ptr<IMainWindowView>& view)
{
    // This and the setters below only store the pointer. The parts should be in place before
    // awakeFromNib, which reads several of them once while it assembles the window.
    mState->view = view;
}
void MainWindowController::setFontPane(const std::shared_ptr<IFontPane>& pane)
{
    mState->fontPane = pane;
}
void MainWindowController::setLibraryPane(const std::shared_ptr<ILibraryPane>& pane)
{
    mState->libraryPane = pane;
}
void MainWindowController::setSmartSetPane(const std::shared_ptr<ISmartSetPane>& pane)
{
    mState->smartSetPane = pane;
}
void MainWindowController::setFindEditor(const std::shared_ptr<IFindEditor>& editor)
{
    mState->findEditor = editor;
}
void MainWindowController::setPreviewPane(const std::shared_ptr<IPreviewPane>& pane)
{
    mState->previewPane = pane;
}
void MainWindowController::setPreviewConfig(const std::shared_ptr<IPreviewConfig>& config)
{
    mState->previewConfig = config;
}
void MainWindowController::setKinseekerPane(const std::shared_ptr<IKinseekerPane>& pane)
{
    mState->kinseekerPane = pane;
}
void MainWindowController::setInfoPane(const std::shared_ptr<IInfoPane>& pane)
{
    mState->infoPane = pane;
}
void MainWindowController::setListQueryBackend(const std::shared_ptr<IListQueryBackend>& backend)
{
    // Handed over when awakeFromNib builds the query controller, so it has to be set before that.
    mState->listQueryBackend = backend;
}

void MainWindowController::awakeFromNib()
{
    SState& s = *mState;
    // Assembles once only. The first flag stops a call that comes back in during assembly, the
    // second one a later call, and without a bridge there is nothing to build on.
    if (s.awakingFromNib || s.assembled || !s.bridge)
        return;
    s.tearingDown = false;
    s.awakingFromNib = true;

    s.resultQueue = std::make_unique<GSerialWorkQueue>("mainwin results");
    s.webFontToggleQueue = std::make_unique<GSerialWorkQueue>("web font toggle");
    // The receiver has to exist before the query controller, which takes it as the way to return
    // results.
    s.receiver = std::make_shared<GQueryReceiver>(s.self);
    s.queryController = std::make_shared<QueryController>(s.receiver, s.bridge, s.listQueryBackend);
    setUpQuickFlagDictionary();

    adjustMainWindowTitleForOnlineState();
    // The saved button state counts only outside the thumbnail modes. A saved true gives a shown
    // panel in a text mode and a hidden one in a thumbnail mode.
    s.panel.showingPanel = GUserDefaults::Standard().GetBool(kPreviewConfigButtonKey) &&
                           !(s.previewConfig && s.previewConfig->currentModeUsesThumbnails());
    tileFontListAndPreview(s.panel.showingPanel, false,
                           s.previewConfig && s.previewConfig->currentModeUsesThumbnails());

    loadInWorkgroupsToDisplay();
    restoreViewMode();
    s.awakingFromNib = false;
    s.assembled = true;

    // Observers are set up only after the first load and the restored view mode, when the window
    // is marked as assembled.
    setUpObservers();
    // Asked off the window's thread: a stopped agent holds no window's start.
    const std::weak_ptr<MainWindowController> weak = weak_from_this();
    s.bridge->handOnWebFontReplicationCheck(
        [weak](TUInt32 mode)
        {
            if (const std::shared_ptr<MainWindowController> self = weak.lock())
                self->startReplicationOperation(mode);
        });
    updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
    GNotification done;
    done.name = kMainWindowDoneInitializingNotification;
    // Posted for when the main loop is idle, so observers hear of it after this call has finished
    // its work.
    GNotificationCenter::Default().PostWhenIdle(done);
}

void MainWindowController::showWindow()
{
    SState& s = *mState;
    if (!s.bridge)
        return;
    // A login state not known yet: the window is shown once it comes.
    const std::weak_ptr<MainWindowController> weak = weak_from_this();
    // There are three answers. True goes on and shows the window, false leaves it hidden, and an
    // empty value means not known yet: this call ends, and the callback runs the whole method
    // again when the state arrives.
    const std::optional<bool> loggedIn = s.bridge->isLoggedInTressory(
        [weak]
        {
            if (const std::shared_ptr<MainWindowController> self = weak.lock())
                self->showWindow();
        });
    if (!loggedIn.value_or(false))
        return;
    // The library list is reloaded and its selection restored before the window appears, so the
    // user does not see it change.
    if (s.libraryPane)
        s.libraryPane->reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
    if (s.view)
        s.view->showAndMakeMain();
}

void MainWindowController::adjustMainWindowTitleForOnlineState()
{
    SState& s = *mState;
    if (!s.view || !s.bridge)
        return;
    const bool online = s.bridge->isTressoryOnline();
    TError ignored;
    // A name not known yet: the title without it, and with it once it comes.
    const std::weak_ptr<MainWindowController> weak = weak_from_this();
    // The callback repeats the whole method once the name is known, which also reads the online
    // state afresh. A lookup that fails ends up with an empty name and is treated like a missing
    // one.
    const std::string user =
        s.bridge
            ->getLoggedInTressoryUserNameWithError(&ignored,
                                                   [weak]
                                                   {
                                                       if (const auto self = weak.lock())
                                                           self->adjustMainWindowTitleForOnlineState();
                                                   })
            .value_or("");
    // Without an account name the format's separator would dangle at the end.
    if (user.empty())
    {
        s.view->setWindowTitle(
            GLocalizedStrings::Get(online ? "TressoryLumeraWindowTitleOnline" : "TressoryLumeraWindowTitleOffline"));
        return;
    }
    s.view->setWindowTitle(FormatWithArgument(GLocalizedStrings::Get(online ? "TressoryLumeraWindowTitleOnlineFormat"
                                                                            : "TressoryLumeraWindowTitleOfflineFormat"),
                                              user));
}

std::string MainWindowController::FormatWithArgument(const std::string& format, const std::string& argument)
{
    // The translations write the one argument as "%@" (or Qt's "%1").
    std::string text = format;
    // Only the first marker found is replaced, and "%@" is tried before "%1"; both are two
    // characters long, hence the 2 below. "Fonts of %@" with "ann" gives "Fonts of ann". The
    // inserted text is not searched again, so a "%1" inside the argument stays. A format without a
    // marker comes back unchanged, without the argument.
    for (const char* marker : {"%@", "%1"})
    {
        const size_t at = text.find(marker);
        if (at != std::string::npos)
        {
            text.replace(at, 2, argument);
            return text;
        }
    }
    return text;
}

void MainWindowController::loadInWorkgroupsToDisplay()
{
    // The first load goes on to query and show the fonts, while reloadWorkgroupsAndSets below only
    // recalculates the UI state. Both stop if the libraries could not be read.
    if (LoadWorkgroups())
        getFontListAndDisplay();
}

void MainWindowController::reloadWorkgroupsAndSets()
{
    if (LoadWorkgroups())
        recalculate_uiStateDictionary();
}

bool MainWindowController::LoadWorkgroups()
{
    SState& s = *mState;
    if (!s.bridge)
        return false;
    TError error;
    const auto workgroups = s.bridge->getListOfWorkgroupsWithError(&error);
    // Null means the list could not be read, and an alert is shown only if there is an error to
    // describe. The library pane then keeps its old contents. An empty list is a success and is
    // passed on.
    if (!workgroups)
    {
        if (error)
        {
            SAlert alert;
            alert.style = SAlert::kStyle_Warning;
            alert.messageText = error->message;
            alert.informativeText = error->recovery;
            OrchidraErrors::sharedInstance()->presentAlertAsSheet(alert, GetWindow(), error);
        }
        return false;
    }
    if (s.libraryPane)
        s.libraryPane->setWorkgroupContents(*workgroups);
    return true;
}

bool MainWindowController::isTornDown() const
{
    // Also true for a controller that was never set up, as its key was never filled in.
    return !mState->fontFaceIDKey.has_value();
}

void MainWindowController::prepareToBeDeallocated()
{
    // This copy keeps the state alive to the end of the method, even if one of the parts released
    // below drops the last reference to the controller.
    const std::shared_ptr<SState> state = mState;
    SState& s = *state;
    // A second call, such as the destructor's after an explicit teardown, ends here. The key is
    // cleared only near the end, when the other parts are gone.
    if (!s.fontFaceIDKey)
        return;
    {
        // Under the hand-over lock, so a result stage that checks the flag
        // and then waits cannot miss the release.
        std::lock_guard<std::mutex> guard(s.handOverLock);
        s.tearingDown = true;
    }
    // Notified after the lock is released, so that a woken stage can take it at once.
    s.handOverDone.notify_all();
    s.replicationFinishedBlock = nullptr;
    // Selection and view mode are saved first, while the panes and the view they are read from
    // still exist.
    if (s.fontPane)
        s.fontPane->saveSelectionInformation();
    saveViewMode();
    if (s.view)
        s.view->closeWindow();
    // Notifications and delayed calls are cut off before the panes go, so that none of them
    // arrives at a half-released window. Delayed calls run under two targets, and each has to be
    // cancelled.
    GNotificationCenter::Default().RemoveObserver(s.Target());
    if (const auto mainThread = GMainThread::GetShared())
    {
        mainThread->CancelDelayed(s.Target());
        mainThread->CancelDelayed(s.TimerTarget());
    }
    // Drops the results still queued; a running stage was released above.
    if (s.resultQueue)
        s.resultQueue->Teardown();
    if (s.webFontToggleQueue)
        s.webFontToggleQueue->Teardown();
    s.serverAlertTimerRunning = false;

    // Each pane is told to shut down before its pointer is dropped. Resetting alone would give up
    // just this reference, and a pane held elsewhere would carry on.
    if (s.previewConfig)
        s.previewConfig->prepareToBeDeallocated();
    s.previewConfig.reset();
    if (s.fontPane)
        s.fontPane->prepareToBeDeallocated();
    s.fontPane.reset();
    if (s.previewPane)
        s.previewPane->prepareToBeDeallocated();
    s.previewPane.reset();
    if (s.infoPane)
        s.infoPane->prepareToBeDeallocated();
    s.infoPane.reset();
    if (s.previewActivationManager)
        s.previewActivationManager->prepareToBeDeallocated();
    if (s.libraryPane)
        s.libraryPane->prepareToBeDeallocated();
    s.libraryPane.reset();
    if (s.smartSetPane)
        s.smartSetPane->prepareToBeDeallocated();
    s.smartSetPane.reset();
    if (s.queryController)
        s.queryController->prepareToBeDeallocated();
    // Told after the preview manager and the query controller, which were both built on the bridge
    // and may still need it while they shut down.
    if (s.bridge)
        s.bridge->prepareToBeDeallocated();

    s.problemFonts.reset();
    if (s.printer)
        s.printer->cancelPrinting();
    s.printer.reset();
    s.previewActivationManager.reset();
    s.quickSearchText.reset();
    s.quickSearchFlags.reset();
    s.queryController.reset();
    s.receiver.reset();
    s.replicationOperation.reset();
    s.disableGoogleFontsOperation.reset();
    s.missingFontInfo.reset();
    // Goes through the setter, since the query thread may be reading the UI state under the same
    // lock.
    setUiStateDictionary(nullptr);
    s.findEditor.reset();
    s.kinseekerPane.reset();
    // From here on the controller counts as torn down.
    s.fontFaceIDKey.reset();
    s.pathKey.reset();
    s.bridge.reset();
}

// ---- Accessors.

std::shared_ptr<CoreAgentController> MainWindowController::coreAgentController() const
{
    // This and the accessors below return an owning pointer, which is null until the part is set
    // or built and mostly null again after teardown. Callers should test it, and can keep using
    // their copy if the window lets go of the part meanwhile.
    return mState->bridge;
}
std::shared_ptr<IMainWindowView> MainWindowController::view() const
{
    return mState->view;
}
std::shared_ptr<IFontPane> MainWindowController::fontPaneController() const
{
    return mState->fontPane;
}
std::shared_ptr<ILibraryPane> MainWindowController::workgroupController() const
{
    return mState->libraryPane;
}
std::shared_ptr<ISmartSetPane> MainWindowController::smartSetController() const
{
    return mState->smartSetPane;
}
std::shared_ptr<IFindEditor> MainWindowController::findAndSmartSetController() const
{
    return mState->findEditor;
}
std::shared_ptr<IPreviewPane> MainWindowController::fontPreviewController() const
{
    return mState->previewPane;
}
std::shared_ptr<IPreviewConfig> MainWindowController::previewConfigController() const
{
    return mState->previewConfig;
}
std::shared_ptr<IKinseekerPane> MainWindowController::kinseekerController() const
{
    return mState->kinseekerPane;
}
std::shared_ptr<IInfoPane> MainWindowController::infoPaneController() const
{
    return mState->infoPane;
}
std::shared_ptr<PreviewActivationManager> MainWindowController::previewActivationManager() const
{
    return mState->previewActivationManager;
}
std::shared_ptr<QueryController> MainWindowController::queryController() const
{
    return mState->queryController;
}
std::shared_ptr<ProblemFontsWindowController> MainWindowController::problemFontsWindowController() const
{
    return mState->problemFonts;
}
std::shared_ptr<PreviewPrinter> MainWindowController::previewPrinter() const
{
    return mState->printer;
}

TMainWindowWorkgroupList MainWindowController::selectedWorkgroups()
{
    return mState->libraryPane ? mState->libraryPane->selectedWorkgroups() : TMainWindowWorkgroupList();
}

std::shared_ptr<WorkgroupProxy> MainWindowController::currentOrMostRecentWorkgroup()
{
    return mState->libraryPane ? mState->libraryPane->currentWorkgroup() : nullptr;
}

std::shared_ptr<WorkgroupProxy> MainWindowController::currentWorkgroupIfSelected()
{
    SState& s = *mState;
    // Gives the library only while the library pane's list was the last one focused on that side.
    // If the focus went to another list, the result is null even though the pane still has a
    // current library; currentOrMostRecentWorkgroup ignores the focus.
    if (!s.libraryPane || mostRecentWorkgroupFirstResponder() != s.libraryPane->tableViewToken())
        return nullptr;
    return s.libraryPane->currentWorkgroup();
}

TUInt32 MainWindowController::currentOrSmartSearchWorkgroupID()
{
    // The focused library comes first, then the library the find editor's query belongs to. The
    // result 0 stands for neither.
    if (const auto workgroup = currentWorkgroupIfSelected())
        return workgroup->coreAgentID();
    if (mState->findEditor)
        if (const auto workgroup = mState->findEditor->workgroupForFindOrSmartSetQuery())
            return workgroup->coreAgentID();
    return 0;
}

bool MainWindowController::isCurrentlySelectedWorkgroupSystemWorkgroup()
{
    // With no library selected, or another list focused, the answer is false.
    const auto workgroup = currentWorkgroupIfSelected();
    return workgroup && workgroup->workgroupType() == 4;
}

bool MainWindowController::isReplicating() const
{
    return mState->replicating;
}

TListViewToken MainWindowController::mostRecentWorkgroupFirstResponder() const
{
    std::lock_guard<std::mutex> guard(mState->responderLock);
    return mState->mostRecentWorkgroupFirstResponder;
}

void MainWindowController::setMostRecentWorkgroupFirstResponder(TListViewToken list)
{
    SState& s = *mState;
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(s.responderLock);
        // Compared and stored under one lock, so that two threads setting the same list cannot
        // both see a change and refresh twice.
        changed = s.mostRecentWorkgroupFirstResponder != list;
        s.mostRecentWorkgroupFirstResponder = list;
    }
    if (!changed)
        return;
    const std::weak_ptr<MainWindowController> weak = s.self;
    if (const auto mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(0, s.Target(),
                                [weak]
                                {
                                    if (const auto window = weak.lock())
                                        window->getFontListAndDisplay();
                                });
}

TListViewToken MainWindowController::mostRecentFontFirstResponder() const
{
    std::lock_guard<std::mutex> guard(mState->responderLock);
    return mState->mostRecentFontFirstResponder;
}

void MainWindowController::setMostRecentFontFirstResponder(TListViewToken list)
{
    // Unlike its library counterpart, this one starts no refresh.
    std::lock_guard<std::mutex> guard(mState->responderLock);
    mState->mostRecentFontFirstResponder = list;
}

std::shared_ptr<const GDictionary> MainWindowController::uiStateSnapshot() const
{
    // The lock covers only the copying of the pointer. A reader keeps the dictionary it got, even
    // if a new one is set a moment later, and sees no change in it because it is const.
    std::lock_guard<std::mutex> guard(mState->uiStateLock);
    return mState->uiState;
}

void MainWindowController::setUiStateDictionary(const std::shared_ptr<const GDictionary>& state)
{
    // Replaces the whole dictionary and never edits the old one, which other threads may still be
    // reading.
    std::lock_guard<std::mutex> guard(mState->uiStateLock);
    mState->uiState = state;
}

void MainWindowController::makeFontsTableFirstResponder()
{
    if (mState->view)
        mState->view->makeFontsTableFirstResponder();
}

GDictionaryPtr MainWindowController::missingFontInfo() const
{
    return mState->missingFontInfo;
}

void MainWindowController::setMissingFontInfo(const GDictionaryPtr& info)
{
    mState->missingFontInfo = info;
}

std::shared_ptr<SetProxy> MainWindowController::createSetForProblemFonts(
    const std::shared_ptr<WorkgroupProxy>& workgroup, CoreAgentController::FSetCallback callback)
{
    SState& s = *mState;
    // Without a library passed in, the current or most recent one is used. If there is none, or no
    // bridge, null is returned and the callback is not called.
    const std::shared_ptr<WorkgroupProxy> library = workgroup ? workgroup : currentOrMostRecentWorkgroup();
    if (!s.bridge || !library)
        return nullptr;
    auto set = std::make_shared<SetProxy>();
    set->setName(FormatWithArgument(GLocalizedStrings::Get("ProblemFontsSetName"), ShortDateTimeNow()));
    // Handed on: the bridge shows a refusal, and the callback follows the set.
    s.bridge->handOnNewSet(set, library->workgroupID(), {}, std::move(callback));
    // Returned without waiting for the agent, so the set may not exist there yet. Work that needs
    // the finished set belongs in the callback.
    return set;
}

std::string MainWindowController::ShortDateTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the local struct, whereas localtime would return a buffer shared between threads.
    localtime_r(&now, &local);
    char text[64];
    // The short date and time styles of the user's locale.
    if (std::strftime(text, sizeof text, "%x %H:%M", &local) == 0)
        return {};
    return text;
}

// ---- IMainWindowContext.

void* MainWindowController::GetWindow()
{
    // Without a view there is no parent window for a sheet, and the result is null.
    return mState->view ? mState->view->sheetWindow() : nullptr;
}

GDictionaryPtr MainWindowController::uiStateDictionary()
{
    const auto snapshot = uiStateSnapshot();
    // Gives the caller a copy it may change without touching the shared snapshot, at the cost of
    // copying on each call. Code that only reads can take uiStateSnapshot instead.
    return snapshot ? std::make_shared<GDictionary>(*snapshot) : nullptr;
}

std::shared_ptr<WorkgroupProxy> MainWindowController::getWorkgroupWithID(TUInt32 workgroupID)
{
    return mState->libraryPane ? mState->libraryPane->getWorkgroupWithID(workgroupID) : nullptr;
}

bool MainWindowController::userGlobalPermissionForKey(const std::string& key)
{
    if (!mState->bridge)
        return false;
    TError error;
    const GDictionaryPtr permissions = mState->bridge->getUserGlobalPermissionsWithError(&error);
    // Permissions that could not be fetched count as not granted, and so does a missing bridge
    // above; the error itself is not shown.
    return permissions && permissions->GetBool(key);
}

void MainWindowController::showCantActivateWindowWithConflicts(const std::vector<TUInt32>& notActivated,
                                                               const std::vector<TUInt32>& activatedOverConflict)
{
    // Does nothing until a presenter is set; setting an empty one turns the window off again.
    if (mCantActivatePresenter)
        mCantActivatePresenter(notActivated, activatedOverConflict);
}

void MainWindowController::setCantActivatePresenter(FCantActivatePresenter presenter)
{
    mCantActivatePresenter = std::move(presenter);
}
