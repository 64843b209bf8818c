/*
 * Builds the panes around the main window's library lists, font list and find bar, ties them to
 * the window controller, and takes them down again. The one instance owns the pane controllers,
 * and its host object answers their questions by locking a weak pointer to the window controller
 * on each call, so a missing window gives a null, false, zero or empty answer. Construction runs
 * in fixed steps, because later parts take pointers to earlier ones; the panes wake last, when the
 * commands, menus and observers are in place. User actions flow from menus and notifications to
 * the font commands or pane controllers, which call back through the host. Teardown runs once: it
 * stops the observers and background refresh, closes the controllers, then deletes the widgets
 * that refer to them.
 */
#include "ShellWindowLibraries.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <set>

#include "CoreAgentController.h"
#include "FindAndSmartSetController.h"
#include "FindBarView.h"
#include "FontOutlineTableView.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GSystemBeep.h"
#include "GTeardownTable.h"
#include "LibraryDropController.h"
#include "LibraryOutlineView.h"
#include "LibraryPaneWiring.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowFontCommands.h"
#include "MainWindowFontPaneOwner.h"
#include "MainWindowSplitView.h"
#include "MenuValidation.h"
#include "OpenPanelRunner.h"
#include "OrchidraErrors.h"
#include "ProblemFontsWindow.h"
#include "ProblemFontsWindowController.h"
#include "ShellWindowAttributeNames.h"
#include "ShellWindowCommands.h"
#include "SmartSetController.h"
#include "WorkgroupController.h"
#include "WorkgroupSetsRefreshController.h"

namespace
{
// Owns the single instance. It is null before install() finishes and again once
// prepareToBeDeallocated() has run.
std::unique_ptr<ShellWindowLibraries> gInstalled;

QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

bool KeyDown(Qt::KeyboardModifier key)
{
    // Read now, not from an event: commands ask at the moment they run.
    return QGuiApplication::queryKeyboardModifiers().testFlag(key);
}

template <typename T>
std::shared_ptr<T> Unowned(T* object)
{
    // The empty deleter leaves ownership where it was: dropping the last copy destroys nothing. In
    // exchange, the object must outlive each copy in use. The font pane belongs to the list widget
    // and the find editor to mFind, and both reach the window controller this way.
    return std::shared_ptr<T>(object, [](T*) {});
}

// The sets read off the main thread reach the library pane while it lives.
class SetsReceiver : public ISetRefreshReceiver
{
public:
    explicit SetsReceiver(WorkgroupController* pane) : pane(pane) {}
    void newStaticSetsAppSetsAvailable(const GDictionaryPtr& result) override
    {
        // Two tests for two moments: the pointer is null after Teardown() has cleared it, while
        // closedDown() covers a pane that was shut earlier but still exists. In both cases a late
        // result is dropped.
        if (pane != nullptr && !pane->closedDown())
            pane->newStaticSetsAppSetsAvailable(result);
    }
    // Not owned. Teardown() sets it to null, because the receiver is shared with the refresh
    // controller and may live longer than the pane.
    WorkgroupController* pane;
};
}  // namespace

// The window as the find editor, the drops and the font commands ask it.
struct ShellWindowLibraries::SHosts : public IFindEditorHost, public ILibraryDropHost, public IFontCommandsHost
{
    // Safe to keep as a reference because the owner holds this object in mHosts and so outlives
    // it.
    ShellWindowLibraries& owner;
    std::shared_ptr<SetsReceiver> setsReceiver;
    // Declared after the receiver it reports to, so it is destroyed before this struct lets go of
    // that receiver.
    std::unique_ptr<WorkgroupSetsRefreshController> setsRefresh;

    explicit SHosts(ShellWindowLibraries& owner) : owner(owner) {}

    // Locks afresh on each call and does not keep the result, so the host never prolongs the
    // controller's life. Callers must test for null.
    std::shared_ptr<MainWindowController> Window() const { return owner.mController.lock(); }
    std::shared_ptr<CoreAgentController> Bridge() const
    {
        const auto window = Window();
        return window ? window->coreAgentController() : nullptr;
    }
    // Tells which list the user was in last, even when focus has since moved to a menu or another
    // view. The cast selects the ILibraryOutlineView base, since the widget's other bases may lie
    // at other addresses and the comparison is by address.
    bool SmartSetListHadFocusLast() const
    {
        const auto window = Window();
        return window && owner.mSmartSetList &&
               window->mostRecentWorkgroupFirstResponder() ==
                   static_cast<const ILibraryOutlineView*>(owner.mSmartSetList.data());
    }

    // ---- IFindEditorHost and the hosts' shared questions ----
    bool isAnimatingOrDraggingViews() override
    {
        const auto window = Window();
        return window && window->isAnimatingOrDraggingViews();
    }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override
    {
        const auto window = Window();
        return window ? window->currentWorkgroupIfSelected() : nullptr;
    }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override
    {
        const auto window = Window();
        return window ? window->currentOrMostRecentWorkgroup() : nullptr;
    }
    std::vector<std::shared_ptr<WorkgroupProxy>> workgroupContents() override
    {
        // No null test is needed: mWorkgroups is made in the first build step, before any object
        // receives this host.
        return owner.mWorkgroups->workgroupContents();
    }
    void selectWorkgroupWithID(TUInt32 workgroupID) override { owner.mWorkgroups->selectWorkgroupWithID(workgroupID); }
    void makeLibraryListFirstResponder() override
    {
        if (owner.mLibraryList)
            owner.mLibraryList->makeFirstResponder();
    }
    void cancelOperation() override
    {
        // The find editor is what asks: only the similar-font view leaves.
        if (const auto window = Window())
            if (const auto kinseeker = window->kinseekerController(); kinseeker && kinseeker->isShowingKinseeker())
                kinseeker->exitKinseeker();
    }
    void setQuickSearchIsEnabled(bool enabled) override
    {
        if (const auto window = Window())
            window->setQuickSearchIsEnabled(enabled);
    }
    void showPreviewHeader() override
    {
        if (const auto window = Window())
            window->showPreviewHeader();
    }
    void hidePreviewHeader() override
    {
        if (const auto window = Window())
            window->hidePreviewHeader();
    }
    bool showingPreviewConfigPanel() override
    {
        const auto window = Window();
        return window && window->showingPreviewConfigPanel();
    }
    void respondToShowHidePreviewConfigButton() override
    {
        // The find editor as the sender: the panel moves without animation.
        if (const auto window = Window())
            window->respondToShowHidePreviewConfigButton(owner.mFind.get());
    }
    void getFontListAndDisplay() override
    {
        if (const auto window = Window())
            window->getFontListAndDisplay();
    }
    bool isEditingInSearchHeader() override
    {
        // True only for a line edit inside the search header. A focused button in the header gives
        // false, and so does a line edit elsewhere in the window.
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && owner.mFindSearchHeader && owner.mFindSearchHeader->isAncestorOf(focus) &&
               (qobject_cast<const QLineEdit*>(focus) != nullptr);
    }
    void makeFontsTableFirstResponder() override
    {
        if (const auto window = Window())
            window->makeFontsTableFirstResponder();
    }
    void handleEsc() override
    {
        // The window's cancel: the find mode and the similar-font view end.
        if (owner.mFind)
            owner.mFind->exitFindMode();
        cancelOperation();
    }
    std::vector<std::shared_ptr<SetProxy>> selectedSmartSets() override
    {
        return owner.mSmartSets->selectedSmartSets();
    }
    bool smartSetListHasFocus() override { return SmartSetListHadFocusLast(); }
    void editSelectedSmartSet() override { owner.mSmartSets->editSetOrSmartSearch(); }
    bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses) override
    {
        return owner.mSmartSets->createNewSmartSet(smartSet, showQueryClauses);
    }
    void incrementNumFinds() override
    {
        if (const auto bridge = Bridge())
            bridge->handOnCount(&CoreAgentController::incrementNumFinds);
    }
    bool updateSmartSet(SmartSetProxy& smartSet, TError*) override
    {
        const auto bridge = Bridge();
        if (bridge)
            bridge->handOnUpdateOfSmartSet(smartSet);
        // True means that a bridge was there to take the update, not that the agent has stored it.
        // The error argument is left untouched.
        return bool(bridge);
    }
    CoreAgentController::TNameList namesForCriterion(TSInt64 criterion, TError* error) override
    {
        const auto bridge = Bridge();
        if (!bridge)
            return std::nullopt;
        // Each listed criterion maps to one name query: 9 asks for classification names, 10 for
        // foundry names. Any other value, such as 5, gives nullopt without touching the error, as
        // does a missing bridge.
        switch (criterion)
        {
            case 3:
                return bridge->getFamilyNames(error);
            case 9:
                return bridge->getClassificationNames(error);
            case 10:
                return bridge->getFoundryNames(error);
            case 11:
                return bridge->getKeywordNames(error);
            case 12:
                return bridge->getStyleNames(error);
            default:
                return std::nullopt;
        }
    }
    void presentError(const TError& error) override
    {
        // An empty error shows nothing, so callers may pass one on without testing it first.
        if (error)
            OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
    }

    // ---- ILibraryDropHost ----
    bool isProblemFontsWindowVisible() override
    {
        const auto window = Window();
        const auto problems = window ? window->problemFontsWindowController() : nullptr;
        // The answer follows the controller's running operation, not the visibility of a widget.
        // With no window or no problem fonts controller it is false.
        return problems && problems->operationInProgress();
    }
    bool isShowingKinseeker() override
    {
        const auto window = Window();
        const auto kinseeker = window ? window->kinseekerController() : nullptr;
        return kinseeker && kinseeker->isShowingKinseeker();
    }
    std::shared_ptr<WorkgroupProxy> kinseekerWorkgroup(std::optional<TUInt32>) override
    {
        // The similar-font view names no library of its own here.
        return currentOrMostRecentWorkgroup();
    }
    void saveApplicationState() override
    {
        if (const auto window = Window())
            window->saveApplicationState();
    }
    void restoreApplicationState() override
    {
        if (const auto window = Window())
            window->restoreApplicationState();
    }
    // Qt reports the Control key as ControlModifier on Windows and Linux, but by default the
    // Command key on macOS.
    bool isCommandKeyDown() override { return KeyDown(Qt::ControlModifier); }

    // ---- IFontCommandsHost ----
    void* window() override
    {
        const auto window = Window();
        return window ? window->GetWindow() : nullptr;
    }
    TUInt32 currentOrSmartSearchWorkgroupID() override
    {
        const auto window = Window();
        return window ? window->currentOrSmartSearchWorkgroupID() : 0;
    }
    bool isCurrentlySelectedWorkgroupSystemWorkgroup() override
    {
        const auto window = Window();
        return window && window->isCurrentlySelectedWorkgroupSystemWorkgroup();
    }
    bool isFindShowing() override { return owner.mFind && owner.mFind->isShowing(); }
    GDictionaryPtr uiStateDictionary() override
    {
        const auto window = Window();
        const GDictionaryPtr state = window ? window->uiStateDictionary() : nullptr;
        // Never null: without a window, or when the window has no state, the caller gets an empty
        // dictionary. fontsInFamily() and the font menus' selection dereference the result
        // directly and rely on this.
        return state ? state : GDictionary::Make();
    }
    TWorkgroups selectedWorkgroups() override { return owner.mWorkgroups->selectedWorkgroups(); }
    TSets selectedStaticSets() override { return owner.mWorkgroups->selectedStaticSets(); }
    TSets selectedAppSets() override { return owner.mWorkgroups->selectedAppSets(); }
    TSets selectedSets() override { return owner.mWorkgroups->selectedSets(); }
    bool ifAllowedAddFiles(const std::vector<std::string>& paths, const std::shared_ptr<WorkgroupProxy>& library,
                           const std::shared_ptr<SetProxy>& set, bool temporary) override
    {
        // The keys are read here, when the files are about to be added, because the caller passes
        // none. Alt fills the option flag and Control the command flag, so adding files by command
        // follows the same modifier rules as a drop.
        LibraryDropController::SModifiers keys;
        keys.option = KeyDown(Qt::AltModifier);
        keys.command = KeyDown(Qt::ControlModifier);
        return owner.mDrop->ifAllowedAddFiles(paths, library, set, temporary, keys);
    }
    bool createANewStaticSet(const std::vector<TUInt32>& fontIDs) override
    {
        return owner.mWorkgroups->createANewStaticSet(fontIDs);
    }
    void createANewAppSet(const std::string& identifier, const std::string& name, TUInt32 workgroupID) override
    {
        // The pane's createANewAppSet() takes no library ID, so the wanted library is selected
        // first. With library 5 current, a request for 7 selects 7, while a request for 5 leaves
        // the selection alone. No current library also leads to a selection.
        if (const auto current = owner.mWorkgroups->currentWorkgroup();
            !current || current->workgroupID() != workgroupID)
            owner.mWorkgroups->selectWorkgroupWithID(workgroupID);
        owner.mWorkgroups->createANewAppSet(identifier, name);
    }
    void createLibrary(TSInt32 type) override { owner.mWorkgroups->createLibrary(type); }
    void editSetOrSmartSearch() override
    {
        // The command names no list, so the last focused one decides. WakePanes() starts with the
        // library list, which therefore gets the edit until the smart set list has had focus.
        if (SmartSetListHadFocusLast())
            owner.mSmartSets->editSetOrSmartSearch();
        else
            owner.mWorkgroups->editSetOrSmartSearch();
    }
    std::vector<std::shared_ptr<FontProxy>> fontsInFamily(const std::shared_ptr<FamilyProxy>& family) override
    {
        const auto bridge = Bridge();
        // A missing family is answered here, so the bridge is never asked about a null entry.
        if (!bridge || !family)
            return {};
        TError error;
        return bridge->getListOfFontsInFamilies({family}, *uiStateDictionary(), &error);
    }
    void redrawFontTable() override
    {
        if (const auto window = Window())
            if (const auto pane = window->fontPaneController())
                pane->redrawFontTable();
    }
    bool sortingByLocation() override { return owner.mFontList && owner.mFontList->pane().sortingByLocation(); }
    void redrawPreviewFonts() override
    {
        if (const auto window = Window())
            if (const auto previews = window->fontPreviewController())
                previews->redrawDisplayedFonts();
    }
    GDictionaryPtr missingFontInfo() override
    {
        const auto window = Window();
        return window ? window->missingFontInfo() : nullptr;
    }
    void setMissingFontInfo(const GDictionaryPtr& info) override
    {
        if (const auto window = Window())
            window->setMissingFontInfo(info);
    }
    void runOpenPanel(const SOpenPanel& panel, FPanelDone done) override
    {
        // Without a window no panel opens and the callback does not run, so callers must not count
        // on being called back.
        if (!owner.mWindow)
            return;
        auto* runner = new OpenPanelRunner(panel, owner.mWindow);
        runner->run(std::move(done));
    }
    void revealInFileManager(const std::vector<std::string>& paths, bool selectFile) override
    {
        // Only a single path with selectFile set takes this branch and returns. Two paths, or one
        // path without selectFile, go through the loop below, which handles each path by itself.
        if (paths.size() == 1 && selectFile && owner.mWindow)
        {
            owner.mWindow->problemFontsWindow()->revealFile(paths.front());
            return;
        }
        for (const std::string& path : paths)
        {
            const QString folder = QString::fromStdString(path);
            // The desktop's own URL handler is the fallback, used for just those paths the file
            // manager call turns down.
            if (!ProblemFontsWindow::RevealWithFileManager(folder))
                QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        }
    }
    bool isMissingFontsWindowVisible() override
    {
        return owner.mMissingFontsWindow && owner.mMissingFontsWindow->isVisible();
    }
    void showMissingFontsWindow() override
    {
        if (!owner.mWindow)
            return;
        // Raised, not modal: the user may go on working and locate later.
        if (!owner.mMissingFontsWindow)
        {
            auto* box = new QMessageBox(QMessageBox::Warning, Text("MissingFontsAlertTitle"),
                                        Text("MissingFontsAlertMessage"), QMessageBox::NoButton, owner.mWindow);
            box->setObjectName("missingFontsAlert");
            box->setWindowModality(Qt::NonModal);
            QPushButton* locate = box->addButton(Text("Locate"), QMessageBox::AcceptRole);
            // As the only button with the reject role, this is also the one Qt presses for the Esc
            // key.
            QPushButton* dismiss = box->addButton(Text("MissingFontsAlertDismiss"), QMessageBox::RejectRole);
            locate->setObjectName("locateButton");
            dismiss->setObjectName("dismissButton");
            auto* ask = new QCheckBox(Text("MissingFontsAlertShowAgain"), box);
            ask->setChecked(true);
            box->setCheckBox(ask);
            // The handlers reach mCommands through this pointer when they run. Teardown() deletes
            // the box, and its connections with it, before the owner's members are destroyed, so
            // no click can find the commands gone.
            ShellWindowLibraries* self = &owner;
            // Connected after setChecked(true), so the initial tick does not count as a choice by
            // the user and runs no command.
            QObject::connect(ask, &QCheckBox::toggled, box,
                             [self](bool ticked) { self->mCommands->toggleShowMissingFontsDialog(ticked); });
            QObject::connect(box, &QMessageBox::buttonClicked, box,
                             [self, locate](QAbstractButton* button)
                             {
                                 // Only the locate button opens the search, with an empty argument
                                 // since no particular font was named. Any other button counts as
                                 // a dismissal.
                                 if (button == locate)
                                     self->mCommands->openFindMissingFontDialog({});
                                 else
                                     self->mCommands->dismissMissingFontsAlert();
                             });
            owner.mMissingFontsWindow = box;
        }
        owner.mMissingFontsWindow->show();
        owner.mMissingFontsWindow->raise();
    }
    void hideMissingFontsWindow() override
    {
        if (owner.mMissingFontsWindow)
            owner.mMissingFontsWindow->hide();
    }
};

ShellWindowLibraries& ShellWindowLibraries::install(MainWindow& window,
                                                    const std::shared_ptr<MainWindowController>& controller)
{
    // A second call changes nothing: it returns the existing instance and ignores its arguments.
    // During the first call installed() still gives null, because the pointer is set only after
    // the constructor has returned.
    if (!gInstalled)
    {
        gInstalled.reset(new ShellWindowLibraries(window, controller));
        // The controller tears its panes down in its order; what they leave
        // goes after it.
        GTeardownTable::Register("MainWindowController",
                                 []
                                 {
                                     MainWindowController::prepareSharedInstanceToBeDeallocated();
                                     ShellWindowLibraries::prepareToBeDeallocated();
                                 });
        GTeardownTable::Register("FontOutlineTableView", [] { FontOutlineTableView::prepareToBeDeallocated(); });
    }
    return *gInstalled;
}

ShellWindowLibraries* ShellWindowLibraries::installed()
{
    return gInstalled.get();
}

void ShellWindowLibraries::prepareToBeDeallocated()
{
    // Teardown() is called before the reset so that installed() still finds the object while the
    // panes close. reset() clears the pointer before it runs the destructor, whose own Teardown()
    // call then returns at once.
    if (gInstalled)
        gInstalled->Teardown();
    gInstalled.reset();
}

ShellWindowLibraries::ShellWindowLibraries(MainWindow& window, const std::shared_ptr<MainWindowController>& controller)
    : mWindow(&window), mController(controller), mHosts(std::make_unique<SHosts>(*this))
{
    // The order is binding. The library panes supply the pane host and both set controllers; the
    // find bar and the commands register with that host; the menus need the font list; and the
    // observers are in place before waking the panes can set anything off.
    BuildLibraryPanes();
    BuildFontList();
    BuildFindBar();
    BuildCommands();
    BuildMenus();
    Observe();
    WakePanes();
}

ShellWindowLibraries::~ShellWindowLibraries()
{
    // Does nothing after prepareToBeDeallocated(). It covers an instance that is destroyed without
    // that call.
    Teardown();
}

LibraryOutlineView* ShellWindowLibraries::libraryList() const
{
    return mLibraryList;
}
LibraryOutlineView* ShellWindowLibraries::smartSetList() const
{
    return mSmartSetList;
}
FontOutlineTableView* ShellWindowLibraries::fontList() const
{
    return mFontList;
}
FindBarView* ShellWindowLibraries::findBar() const
{
    return mFindBar;
}

void ShellWindowLibraries::BuildLibraryPanes()
{
    // The lock is not tested here or in the later build steps: the caller of install() holds the
    // shared pointer while the constructor runs. The controller passed in must therefore not be
    // null.
    const auto controller = mController.lock();
    // Made first because both set controllers take a raw pointer to it. The find editor and the
    // font commands are added to it in later steps, once they exist.
    mPaneHost = std::make_unique<MainWindowLibraryPaneHost>(mController);
    mWorkgroups = std::make_unique<WorkgroupController>(mPaneHost.get());
    mSmartSets = std::make_unique<SmartSetController>(mPaneHost.get());
    mLibraryList = new LibraryOutlineView(*mWorkgroups, LibraryOutlineView::kKind_Library);
    mLibraryList->setObjectName("workgroupTableView");
    mSmartSetList = new LibraryOutlineView(*mSmartSets, LibraryOutlineView::kKind_SmartSet);
    mSmartSetList->setObjectName("smartSetTableView");
    mSmartSetList->setLibraryList(mLibraryList);
    // The library list never shows an empty selection.
    mLibraryList->setAllowsEmptySelection(false);
    mPaneHost->setLibraryOutlineView(mLibraryList);
    mWindow->setLibraryPaneWidget(mLibraryList);
    mWindow->setSmartSetPaneWidget(mSmartSetList);
    controller->setLibraryPane(std::make_shared<LibraryPaneAdapter>(*mWorkgroups));
    controller->setSmartSetPane(std::make_shared<SmartSetPaneAdapter>(*mSmartSets));

    // The sets of a library the agent changed are read again off the main thread.
    mHosts->setsReceiver = std::make_shared<SetsReceiver>(mWorkgroups.get());
    mHosts->setsRefresh =
        std::make_unique<WorkgroupSetsRefreshController>(mHosts->setsReceiver, controller->coreAgentController());
    // The callback holds a bare pointer to an object that mHosts owns. Teardown() therefore resets
    // the refresher on the pane, so that the pane cannot call it later.
    WorkgroupSetsRefreshController* refresh = mHosts->setsRefresh.get();
    mWorkgroups->setSetsRefresher([refresh](const std::shared_ptr<WorkgroupProxy>& workgroup)
                                  { refresh->refreshSetDataForWorkgroupProxy(workgroup); });
}

void ShellWindowLibraries::BuildFontList()
{
    const auto controller = mController.lock();
    MainWindowFontPaneOwner::SHooks hooks;
    ShellWindowAttributeNames::addTo(hooks);
    hooks.beep = [] { GSystemBeep::Beep(); };
    // The commands and the find editor are built after the font list, so these hooks look up the
    // members when called, not now. Until they exist, the hooks do nothing.
    hooks.openFindMissingFontDialogForFontID = [this](TUInt32 fontID)
    {
        if (mCommands)
            mCommands->openFindMissingFontDialogForFontID(fontID);
    };
    hooks.shouldAllowAddOfFilesToWorkgroup = [this](const WorkgroupProxy& workgroup, bool temporary)
    {
        const auto permissions = mPaneHost->permissionsController();
        // With no permissions controller every addition is allowed. Otherwise the temporary flag
        // picks the question: a temporary addition is checked by the temporary rule alone, a
        // lasting one by the ordinary rule alone.
        return !permissions || (temporary ? permissions->shouldAllowTempAddOfFilesToWorkgroup(&workgroup, true)
                                          : permissions->shouldAllowAddOfFilesToWorkgroup(&workgroup, true));
    };
    hooks.exitFindMode = [this]
    {
        if (mFind)
            mFind->exitFindMode();
    };
    mFontOwner = std::make_unique<MainWindowFontPaneOwner>(mController, std::move(hooks));
    mFontOwner->setOptionKeyDown([] { return KeyDown(Qt::AltModifier); });
    mFontList = new FontOutlineTableView(*mFontOwner);
    mFontList->setObjectName("fontsTable");
    // The owner and the list need each other. The list takes the owner in its constructor, so the
    // owner learns of the list's pane only afterwards.
    mFontOwner->setFontPane(&mFontList->pane());
    mWindow->setFontPaneWidget(mFontList);
    mWindow->setFontsTableWidget(mFontList);
    controller->setFontPane(Unowned<IFontPane>(&mFontList->pane()));
}

void ShellWindowLibraries::BuildFindBar()
{
    const auto controller = mController.lock();
    mFindBar = new FindBarView(mWindow->middleSplitSubview(), mWindow->listAreaWidget());
    mFind = std::make_unique<FindAndSmartSetController>(mHosts.get(), mFindBar);
    // Closes a circle: the editor needs the bar when it is made, so the bar gets its controller
    // after that.
    mFindBar->setController(mFind.get());
    // The edit bar and the search header go into the window apart from the bar that made them.
    // Each is tracked by its own pointer, so that Teardown() can tell which of them still exist.
    mFindEditBar = mFindBar->editBar();
    mFindSearchHeader = mFindBar->searchHeader();
    // Both bars wait above the font split until the editor slides them in.
    mWindow->setFindHeaderWidget(mFindSearchHeader);
    mWindow->setSmartSetHeaderWidget(mFindEditBar);
    controller->setFindEditor(Unowned<IFindEditor>(mFind.get()));
    mPaneHost->setFindEditor(mFind.get());
}

void ShellWindowLibraries::BuildCommands()
{
    const auto bridge = mController.lock()->coreAgentController();
    const auto commandsBridge = std::make_shared<CoreAgentLibraryCommandsBridge>(bridge);
    // Made before the commands, whose host passes added files on to mDrop. Both share one commands
    // bridge.
    mDrop = std::make_unique<LibraryDropController>(*mWorkgroups, mHosts.get(), commandsBridge);
    mLibraryList->setDropController(mDrop.get());
    mCommands =
        std::make_unique<MainWindowFontCommands>(mHosts.get(), commandsBridge, mPaneHost->permissionsController());
    mPaneHost->setFontCommands(mCommands.get());

    // The window's commands with their keys; the menus and the toolbar run them.
    ShellWindowCommands::install(*mWindow);
}

void ShellWindowLibraries::BuildMenus()
{
    // Both set controllers have this base, so one helper can build the menus of either pane.
    typedef WorkgroupAndSetBaseController Pane;
    // A pane's menu: each item runs the pane's action, validated as it opens.
    const auto paneMenu = [this](Pane* pane, const char* name,
                                 const std::vector<std::pair<const char*, Pane::EPaneAction>>& items,
                                 const std::vector<std::pair<const char*, std::function<void()>>>& commands)
    {
        auto* menu = new QMenu(mWindow);
        menu->setObjectName(name);
        // Commands come above the pane's actions, with a separator only when both groups have
        // entries. The menu for an empty selection has commands only, so it gets no separator and
        // its validation loop has nothing to do.
        for (const auto& [key, run] : commands)
            QObject::connect(menu->addAction(Text(key)), &QAction::triggered, menu, run);
        if (!commands.empty() && !items.empty())
            menu->addSeparator();
        std::vector<std::pair<QAction*, Pane::EPaneAction>> actions;
        for (const auto& [key, paneAction] : items)
        {
            QAction* action = menu->addAction(Text(key));
            // Validation may replace the title, so the original key is kept on the action. Without
            // it, a title set at one opening could not be put back at the next.
            action->setProperty("localizationKey", QString(key));
            // A plain copy, because C++17 does not let a lambda capture a structured binding.
            // Captured by value, it also stays valid after the loop has moved on.
            const Pane::EPaneAction which = paneAction;
            QObject::connect(action, &QAction::triggered, menu, [pane, which] { pane->performAction(which); });
            actions.emplace_back(action, paneAction);
        }
        QObject::connect(
            menu, &QMenu::aboutToShow, menu,
            [pane, actions]
            {
                for (const auto& [action, which] : actions)
                {
                    const Pane::SMenuValidation answer = pane->validateMenuItem(which);
                    action->setEnabled(answer.enabled);
                    // A title from the validation wins over the stored key. The temporary byte
                    // array behind constData() lives until the end of the statement, which is long
                    // enough for Text() to read it.
                    action->setText(Text(answer.titleKey
                                             ? answer.titleKey->c_str()
                                             : action->property("localizationKey").toString().toUtf8().constData()));
                }
            });
        // The window is the menu's parent and may delete it first. The QPointer in mMenus then
        // turns null, and Teardown() has nothing left to delete twice.
        mMenus.emplace_back(menu);
        return menu;
    };
    const auto newSet = [this] { mCommands->createStaticSet(); };
    const auto newSmartSet = [this] { mCommands->createSmartSet(); };
    const auto newLibrary = [this] { mCommands->newLibrary(); };
    QMenu* library = paneMenu(mWorkgroups.get(), "workgroupSelectedContextualMenu",
                              {{"AddFonts", Pane::kAction_AddFontsToWorkgroup},
                               {"MenuDeleteLibrary", Pane::kAction_DeleteLibraryContextualMenuHandler}},
                              {{"MenuNewSet", newSet}, {"MenuNewSmartSet", newSmartSet}});
    QMenu* set = paneMenu(mWorkgroups.get(), "staticSetSelectedContextualMenu",
                          {{"MenuActivateSets", Pane::kAction_ActivateSelectedSets},
                           {"Deactivate", Pane::kAction_DeactivateSelectedSets},
                           {"MenuRenameSet", Pane::kAction_EditSetOrSmartSearch},
                           {"MenuAddFontsToSet", Pane::kAction_AddFontsToSet},
                           {"MenuDeleteSets", Pane::kAction_Delete}},
                          {{"MenuNewSet", newSet}});
    QMenu* smartSet = paneMenu(mSmartSets.get(), "smartSetSelectedContextualMenu",
                               {{"MenuEditSmartSet", Pane::kAction_EditSetOrSmartSearch},
                                {"MenuActivateSets", Pane::kAction_ActivateSelectedSets},
                                {"Deactivate", Pane::kAction_DeactivateSelectedSets},
                                {"MenuDeleteSets", Pane::kAction_Delete}},
                               {{"MenuNewSmartSet", newSmartSet}});
    QMenu* nothing = paneMenu(mWorkgroups.get(), "nothingSelectedMenu", {},
                              {{"MenuNewLibrary", newLibrary}, {"MenuNewSmartSet", newSmartSet}});
    mLibraryList->setMenus(library, set, smartSet, nothing);
    // The smart set list fills only its smart set slot, and with the same menu object that the
    // library list received. That menu acts on mSmartSets whichever list opens it.
    mSmartSetList->setMenus(nullptr, nullptr, smartSet, nullptr);

    // The font list's menus: the window's validation over the list's selection.
    SFontMenuSource source;
    // Runs each time a command is chosen, so the command gets the rows selected then, not those
    // selected when the menu was built. The loop converts the list's items to the type the
    // commands take.
    source.selection = [this]
    {
        MainWindowFontCommands::TItems items;
        for (const auto& item : mFontList->pane().itemProxiesForSelection(*mHosts->uiStateDictionary()))
            items.push_back(item);
        return items;
    };
    source.validationState = [this] { return mFontOwner->validationState(); };
    source.activate = [this] { mFontOwner->activateSelectedItemsDefaultForFontPane(); };
    source.deactivate = [this] { mFontOwner->deactivateSelectedItemsForFontPane(); };
    // Alt is read at the click, so holding it while choosing the item changes the flag passed to
    // the deletion.
    source.deleteSelection = [this] { mFontList->pane().deleteSelection(KeyDown(Qt::AltModifier)); };
    mFontList->setContextualMenus(makeFontMenu("fontPaneContextualMenu", source),
                                  makeFontMenu("familyPaneContextualMenu", source));
}

QMenu* ShellWindowLibraries::makeFontMenu(const char* name, const SFontMenuSource& source)
{
    auto* menu = new QMenu(mWindow);
    menu->setObjectName(name);
    // One row per menu item, in display order. The selector serves twice, as the action's object
    // name and as the key for MenuValidation, so changing it also changes which validation rule
    // applies.
    struct SItem
    {
        const char* selector;
        const char* key;
        std::function<void()> run;
    };
    const auto selection = source.selection;
    const std::vector<SItem> items = {
        {"activateSelectedItemsDefault:", "MenuActivateFonts", source.activate},
        {"deactivateSelectedItems:", "Deactivate", source.deactivate},
        {"toggleFavorite:", "MenuToggleFavorite", [this, selection] { mCommands->toggleFavorite(selection()); }},
        {"createStaticSetFromSelection:", "MenuNewSetFromSelection",
         [this, selection] { mCommands->createStaticSetFromSelection(selection()); }},
        {"revealFilesInFinder:", "MenuRevealFiles", [this, selection] { mCommands->revealFilesInFinder(selection()); }},
        {"collectFontsForOutput:", "MenuCollectFonts",
         [this, selection] { mCommands->collectFontsForOutput(selection()); }},
        {"delete:", "MenuDeleteFonts", source.deleteSelection}};
    std::vector<std::pair<QAction*, std::string>> actions;
    for (const SItem& item : items)
    {
        QAction* action = menu->addAction(Text(item.key));
        action->setObjectName(item.selector);
        QObject::connect(action, &QAction::triggered, menu, item.run);
        // The selector is copied into a std::string and the list is captured by value below,
        // because both local vectors are gone by the time the menu opens.
        actions.emplace_back(action, item.selector);
    }
    const auto validationState = source.validationState;
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [validationState, actions]
                     {
                         // The state is fetched once per opening and shared by all items, so they
                         // are judged against the same selection. The contextual flag is set on
                         // this local copy only.
                         MenuValidation::SValidationState state = validationState();
                         state.contextualMenuItem = true;
                         for (const auto& [action, selector] : actions)
                         {
                             const MenuValidation::SAnswer answer = MenuValidation::validateMenuItem(selector, state);
                             action->setEnabled(answer.enabled);
                             // An empty title key means that the rule has no title to give, and
                             // the item keeps its text.
                             if (!answer.titleKey.empty())
                                 action->setText(Text(answer.titleKey.c_str()));
                         }
                     });
    mMenus.emplace_back(menu);
    return menu;
}

void ShellWindowLibraries::Observe()
{
    GNotificationCenter& center = GNotificationCenter::Default();
    // Both lists ask for deletions this way; the window carries them out.
    center.AddObserver(
        this, FontPaneController::kDeleteFontsNotification, nullptr,
        [this](const GNotification& n)
        {
            // After teardown has begun, or before the commands exist, a request is ignored. A
            // notification without user info is ignored too, as it names no fonts.
            if (mTornDown || !n.userInfo || !mCommands)
                return;
            MainWindowFontCommands::TItems items;
            // The value must hold exactly this shared pointer type. A missing key, another type or
            // a null list leaves the items empty, and deleteFonts() is still called with that
            // empty list.
            if (const GDictValue* value = n.userInfo->Get(FontPaneController::kFontsToBeDeletedArrayKey))
                if (const auto* list = value->GetObjectAs<std::shared_ptr<const TFontListItems>>(); list && *list)
                    for (const auto& item : **list)
                        items.push_back(item);
            const bool fromLibrary = n.userInfo->GetBool(FontPaneController::kRemoveFontFromWorkgroupKey);
            // Compares addresses, so the font list must post with its pane as the sender. Any
            // other sender is treated as the preview.
            const bool fromFontList = mFontList && n.sender == static_cast<const void*>(&mFontList->pane());
            // The completion may run after the window has closed, so it captures a weak pointer
            // and a flag but not this object.
            const std::weak_ptr<MainWindowController> weak = mController;
            mCommands->deleteFonts(items, fromLibrary,
                                   [weak, fromFontList]
                                   {
                                       const auto window = weak.lock();
                                       if (!window)
                                           return;
                                       // A deletion from the font list resets that list's
                                       // selection, one from the preview resets the preview's. If
                                       // the font pane is already gone, a font list deletion falls
                                       // through to the preview.
                                       if (fromFontList && window->fontPaneController())
                                           window->fontPaneController()->resetSelectionInformation();
                                       else if (window->fontPreviewController())
                                           window->fontPreviewController()->resetSelectionInformation();
                                   });
        },
        GNotificationCenter::kDelivery_MainThread);
    // Registers one handler for each notification that passes its user info on. The handler is a
    // member pointer, so the test for teardown is written once for both names.
    const auto observe =
        [this, &center](const char* name, void (MainWindowFontCommands::*handler)(const GDictionaryPtr&))
    {
        center.AddObserver(
            this, name, nullptr,
            [this, handler](const GNotification& n)
            {
                if (!mTornDown && mCommands)
                    ((*mCommands).*handler)(n.userInfo);
            },
            GNotificationCenter::kDelivery_MainThread);
    };
    observe("Notification_MissingFontsDetected", &MainWindowFontCommands::handleMissingFontsDetected);
    observe("Notification_FontUnavailableToExport", &MainWindowFontCommands::unavailableFontToExportDetected);
    center.AddObserver(
        this, "Notification_MissingFontRepaired", nullptr,
        [this](const GNotification&)
        {
            if (!mTornDown && mCommands)
                mCommands->handleMissingFontRepaired();
        },
        GNotificationCenter::kDelivery_MainThread);
    center.AddObserver(
        this, "Notification_NotGrantedPermissionToExportFonts", nullptr,
        [this](const GNotification&)
        {
            if (!mTornDown && mCommands)
                mCommands->noPermissionToExportFontsAlert();
        },
        GNotificationCenter::kDelivery_MainThread);
}

void ShellWindowLibraries::WakePanes()
{
    const auto controller = mController.lock();
    // The set panes wake before the font pane, which is handed both of them, and the find editor
    // wakes after all three. The bars are laid out closed only then, and their containers hidden.
    mWorkgroups->awakeFromNib();
    mSmartSets->awakeFromNib();
    mFontList->pane().awakeFromNib(controller->coreAgentController().get(),
                                   static_cast<WorkgroupAndSetBaseController*>(mWorkgroups.get()),
                                   static_cast<WorkgroupAndSetBaseController*>(mSmartSets.get()));
    mFind->awakeFromNib();
    mFindBar->layOutClosed();
    mWindow->hideFindAndSmartSetAndKinseekerContainerViews();
    // The library list is the list the window starts from.
    mPaneHost->setMostRecentWorkgroupFirstResponder(mLibraryList);
}

void ShellWindowLibraries::Teardown()
{
    if (mTornDown)
        return;
    // Set before any other step, so that a notification handled while the panes close finds the
    // flag and returns, and a second call stops at the test above.
    mTornDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    // The rows go with their views, which must still be there; after the
    // window took the bar with it the editor is left to the process's end.
    if (mFind && mFindBar)
        mFind->prepareToBeDeallocated();
    else
        (void)mFind.release();
    // The background path is cut from its source onwards: first the refresher stops, then the
    // receiver loses its pane, then the pane loses its callback. A result that still arrives meets
    // a null pane and is dropped.
    if (mHosts->setsRefresh)
        mHosts->setsRefresh->prepareToBeDeallocated();
    if (mHosts->setsReceiver)
        mHosts->setsReceiver->pane = nullptr;
    mWorkgroups->setSetsRefresher(nullptr);
    // The panes' teardown is the controller's; a pane it never had goes here.
    mWorkgroups->prepareToBeDeallocated();
    mSmartSets->prepareToBeDeallocated();
    if (mFontList)
        mFontList->pane().prepareToBeDeallocated();
    if (mLibraryList)
        mLibraryList->setDropController(nullptr);
    // The lists refer to the panes: they go first.
    for (QPointer<QMenu>& menu : mMenus)
        delete menu.data();
    mMenus.clear();
    // The window may have deleted some of these widgets before. Their tracked pointers are then
    // null, and deleting null does nothing, so the same lines serve whether the window is still
    // there or not.
    delete mMissingFontsWindow.data();
    delete mLibraryList.data();
    delete mSmartSetList.data();
    delete mFontList.data();
    // The two bars go before the view that made them. Whichever has already gone with a parent is
    // null here and is passed over.
    delete mFindEditBar.data();
    delete mFindSearchHeader.data();
    delete mFindBar.data();
}
