// The main window's panes as the program assembles them, under Qt Test on
// the offscreen platform with real events, against the real agent in the
// test's sandbox: Escape in the font list closes the find, the find and
// smart-set headers park above the font split and slide in, the main
// split's resize and drag rules, the font list's owner answering from the
// running window, its foundry and classification names from the attribute
// lists, the Delete key reaching the window's delete command (a cancelled
// alert keeps the face, Remove takes it out of the library), the focused
// font list as the window's font responder, the menu bar
// with the window's commands (the similar-font item's two forms, the glyph
// command, the preview-type marks), the similar-font item's indexing
// notice, and the teardown in table order.
#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QScopeGuard>
#include <QSplitterHandle>
#include <QtTest>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "DialogSuppressionUtils.h"
#include "FcAgentProcess.h"
#include "FindAndSmartSetController.h"
#include "FindBarView.h"
#include "FmTestSandbox.h"
#include "FontListConstants.h"
#include "FontOutlineTableView.h"
#include "FontPreviewController.h"
#include "GIPCSettings.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GOrchidraSdk.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GQtMainWindowContext.h"
#include "GTeardownTable.h"
#include "GUserDefaults.h"
#include "GlyphWindowController.h"
#include "IAlertPresenter.h"
#include "KinseekerController.h"
#include "LibraryOutlineView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowFontCommands.h"
#include "MainWindowFontPaneOwner.h"
#include "MainWindowKinseekerCommand.h"
#include "MainWindowLayout.h"
#include "MainWindowSplitView.h"
#include "NListView.h"
#include "OpenPanelRunner.h"
#include "OperationQueue.h"
#include "PreferencesShellWindows.h"
#include "PreviewConfigController.h"
#include "PreviewGeometry.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "ProxyCacheController.h"
#include "ShellWindowKinseeker.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowMenus.h"
#include "ShellWindowRightSide.h"
#include "SmartSetConditionView.h"
#include "UiQtWebEngineEnvironment.h"
#include "WorkgroupController.h"

namespace
{
// Sheets are recorded and answered with the button the test chose: its
// index, as the Qt presenter answers (the suppression layer makes the
// index a return code, 0 becoming 1000).
class AnsweringAlerts : public IAlertPresenter
{
public:
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert);
        return answer;
    }
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        shown.push_back(alert);
        done(answer);
    }
    std::vector<SAlert> shown;
    int answer = 1;
};
}  // namespace

class WindowLibrariesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        QVERIFY(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        QCOMPARE(GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                          GOrchidraSdk::kSDKHostType_Generic, 0),
                 0u);
        SIPCSettings settings = GIPCSettings::Get();
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        QVERIFY(mAgent.StartService());
        mAlerts = std::make_shared<AnsweringAlerts>();
        GAlertPresenter::Install(mAlerts);
        DialogSuppressionUtils::Install();

        // As the program starts: the list items come from the item cache.
        ProxyCacheController::installAsProxyCacheFactory();
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        // One face in the first library, for the commands on the list.
        const auto bridge = CoreAgentController::create();
        QVERIFY(bridge);
        CoreAgentController::TError error;
        const auto libraries = bridge->getListOfWorkgroupsWithError(&error);
        QVERIFY(libraries && !libraries->empty());
        const QString folder = QDir::homePath() + "/faces";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder + "/DejaVuSans.ttf"));
        bool added = false;
        GNotificationCenter::Default().AddObserver(this, AddFontOperation::kNotification_FontAddingDone, nullptr,
                                                   [&](const GNotification&) { added = true; });
        mLibraryID = libraries->front()->workgroupID();
        bridge->addFontFiles({folder.toStdString()}, mLibraryID, std::nullopt, 2, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(added, 120000);
        GNotificationCenter::Default().RemoveObserver(this);
        bridge->prepareToBeDeallocated();
        OperationQueue::prepareToBeDeallocated();
    }
    void cleanupTestCase()
    {
        CoreAgentController::setProxyCacheFactory(nullptr);
        DialogSuppressionUtils::prepareToBeDeallocated();
        GAlertPresenter::Install(nullptr);
        mAgent.Signal(SIGTERM);
        (void)mAgent.WaitForExit();
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }
    void init()
    {
        mController = MainWindowController::createSharedInstance(CoreAgentController::create());
        QVERIFY(mController && mController->coreAgentController());
        mWindow = std::make_unique<MainWindow>(mController);
        mController->setView(std::shared_ptr<IMainWindowView>(mWindow.get(), [](IMainWindowView*) {}));
        GMainWindowContext::Install(mController);
        mPanes = &ShellWindowLibraries::install(*mWindow, mController);
        mWindow->resize(1100, 700);
        mController->awakeFromNib();
        mWindow->show();
        mWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
        QTRY_VERIFY(mPanes->libraryList()->numberOfRows() > 0);
    }
    void cleanup()
    {
        GTeardownTable::Run();
        GTeardownTable::ResetForTesting();
        mWindow.reset();
        mController.reset();
        GMainWindowContext::Install(nullptr);
        OperationQueue::prepareToBeDeallocated();
    }

    void escapeInTheFontListClosesTheFind()
    {
        FindAndSmartSetController& find = mPanes->findController();
        QTest::keyClick(mPanes->fontList(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(find.isShowing() && !find.isAnimatingViews());
        QCOMPARE(mController->findAndSmartSetController()->currentFindAndSmartSetUIState(), 1);
        mPanes->fontList()->setFocus();
        QTest::keyClick(mPanes->fontList(), Qt::Key_Escape);
        QCOMPARE(find.currentFindAndSmartSetUIState(), 0);
        QTRY_VERIFY(!find.isAnimatingViews());
        QVERIFY(mPanes->findBar()->searchHeader()->isHidden());
    }

    void theHeadersParkAboveTheFontSplitAndSlideIn()
    {
        QWidget* header = mPanes->findBar()->searchHeader();
        QWidget* editBar = mPanes->findBar()->editBar();
        MainWindowFontSplitView* split = mWindow->fontSplitView();
        QCOMPARE(header->parentWidget(), mWindow->middleSplitSubview());
        QCOMPARE(editBar->parentWidget(), mWindow->middleSplitSubview());
        // Parked: the bottom edge on the split's top, the split's width.
        QCOMPARE(header->geometry().bottom() + 1, split->y());
        QCOMPARE(editBar->geometry().bottom() + 1, split->y());
        QCOMPARE(header->width(), split->width());
        QCOMPARE(split->height(), mWindow->middleSplitSubview()->height());

        QTest::keyClick(mPanes->fontList(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(mPanes->findController().isShowing() && !mPanes->findController().isAnimatingViews());
        // Slid in: the split starts below the header, and both follow the
        // window's width while the find shows.
        QVERIFY(header->isVisible());
        QVERIFY(header->y() >= 0);
        QCOMPARE(split->y(), header->geometry().bottom() + 1);
        // Its condition row spans the header (the bars were made before the
        // window had a size).
        SmartSetConditionView* row = mPanes->findBar()->rowView(*mPanes->findController().conditionRows().front());
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->width(), header->width() - 2 * FindBarView::kRowInset);
        const int top = split->y();
        mWindow->resize(mWindow->width() + 120, mWindow->height() + 40);
        QTRY_COMPARE(header->width(), mWindow->middleSplitSubview()->width());
        QCOMPARE(split->width(), mWindow->middleSplitSubview()->width());
        QCOMPARE(split->y(), top);
        QCOMPARE(split->geometry().bottom() + 1, mWindow->middleSplitSubview()->height());
        QCOMPARE(row->width(), header->width() - 2 * FindBarView::kRowInset);

        mPanes->findController().exitFindMode();
        QTRY_VERIFY(!mPanes->findController().isAnimatingViews());
        // Back in their parking places: the split fills the middle again
        // from its top, the bars' bottom edges on it.
        QCOMPARE(split->y(), 0);
        QCOMPARE(split->height(), mWindow->middleSplitSubview()->height());
        QCOMPARE(header->geometry().bottom() + 1, 0);
        QCOMPARE(editBar->geometry().bottom() + 1, 0);
        // A resize after the close keeps it there.
        mWindow->resize(mWindow->width(), mWindow->height() - 40);
        QTRY_COMPARE(split->height(), mWindow->middleSplitSubview()->height());
        QCOMPARE(split->y(), 0);
    }

    // The font list's foundry and classification columns name the face's
    // attributes as the info pane's attribute lists have them; before the
    // info pane exists they are empty.
    void theFontListNamesFoundriesAndClassificationsFromTheAttributeLists()
    {
        FontPaneController& pane = mPanes->fontList()->pane();
        std::shared_ptr<FontAndFamilyBaseProxy> face;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&]
            {
                for (const auto& item : pane.itemsAtTopLevel())
                    if (item && item->cached())
                        face = item;
                return face != nullptr;
            }(),
            20000);
        QVERIFY(face->foundryID() != 0);
        QVERIFY(face->classificationID() != 0);
        QCOMPARE(pane.cellValue(face, FontList::foundryColumnIdentifier).text, std::string());

        (void)MakeShellWindowInfoPane(*mWindow);
        const auto bridge = mController->coreAgentController();
        CoreAgentController::TError error;
        const auto foundries = bridge->getFoundries(&error);
        const auto classifications = bridge->getClassifications(&error);
        QVERIFY(foundries && classifications);
        const auto nameOf = [](const auto& list, TUInt32 id)
        {
            for (const auto& attribute : list)
                if (attribute && attribute->attributeID() == id)
                    return attribute->name();
            return std::string();
        };
        const std::string foundry = nameOf(*foundries, face->foundryID());
        const std::string classification = nameOf(*classifications, face->classificationID());
        QVERIFY(!foundry.empty() && !classification.empty());
        QCOMPARE(pane.cellValue(face, FontList::foundryColumnIdentifier).text, foundry);
        QCOMPARE(pane.cellValue(face, FontList::classColumnIdentifier).text, classification);
        // An id no list holds has no name.
        QCOMPARE(mPanes->fontPaneOwner().foundryWithID(0x7ffffff0), std::string());
    }

    // The application's menu bar with the window's commands, as the program
    // puts them in: the View menu holds the similar-font item and the glyph
    // command; the similar-font item closes the find when it opens the view,
    // takes its close form while the view shows the selected font and then
    // closes it; the preview-type items switch the mode and carry its mark.
    void theMenuBarHoldsTheWindowCommandsAndTheirForms()
    {
        static QPrinter printer;
        ShellWindowKinseeker::assemble(*mWindow, mController);
        const SShellPreviewPane previews = MakeShellWindowPreviewPane(*mWindow, printer);
        ShellWindowKinseeker::setPreviewPane(previews.pane.get(), previews.config.get());
        // As at start-up: the menus come first, on a bar of their own.
        std::shared_ptr<IApplicationMenus> menus = PreferencesShellWindows::makeApplicationMenus();
        ShellWindowMenus::install(*mWindow);
        const QPointer<QMenuBar> bar = mWindow->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar != nullptr);
        QMenu* view = bar->findChild<QMenu*>("viewMenu");
        QVERIFY(view != nullptr);
        QAction* similar = ShellWindowKinseeker::menuItem();
        QVERIFY(similar && view->actions().contains(similar));
        QVERIFY(previews.glyphWindowCommand && view->actions().contains(previews.glyphWindowCommand));

        SelectFirstFont();
        if (QTest::currentTestFailed())
            return;
        FontOutlineTableView* list = mPanes->fontList();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(mPanes->findController().isShowing() && !mPanes->findController().isAnimatingViews());

        const QString open = QString::fromStdString(GLocalizedStrings::Get("Kinseeker"));
        const QString close = QString::fromStdString(GLocalizedStrings::Get("CloseKinseeker"));
        emit view->aboutToShow();
        QVERIFY(similar->isEnabled());
        QVERIFY(previews.glyphWindowCommand->isEnabled());
        QCOMPARE(similar->text(), open);
        similar->trigger();
        const std::shared_ptr<KinseekerController> kinseeker = ShellWindowKinseeker::controller();
        QVERIFY(kinseeker && kinseeker->isShowingKinseeker());
        QCOMPARE(mPanes->findController().currentFindAndSmartSetUIState(), 0);
        QTRY_VERIFY(!kinseeker->isAnimatingViews() && !mPanes->findController().isAnimatingViews());
        emit view->aboutToShow();
        QCOMPARE(similar->text(), close);
        similar->trigger();
        // The window puts a close off while any of its views still moves
        // (the preview panel's, the splits'), not only these two.
        QTRY_VERIFY(!kinseeker->isShowingKinseeker());
        emit view->aboutToShow();
        QCOMPARE(similar->text(), open);
        emit view->aboutToHide();

        QMenu* types = bar->findChild<QMenu*>("previewTypeMenu");
        QVERIFY(types != nullptr);
        const auto checkedTags = [types]
        {
            std::vector<int> tags;
            for (QAction* type : types->actions())
                if (type->isChecked())
                    tags.push_back(type->data().toInt());
            return tags;
        };
        QCOMPARE(checkedTags(), std::vector<int>{previews.config->currentPreviewMode()});
        for (int tag : {2, 1})
        {
            for (QAction* type : types->actions())
                if (type->data().toInt() == tag)
                    type->trigger();
            QTRY_COMPARE(previews.config->currentPreviewMode(), tag);
            QCOMPARE(checkedTags(), std::vector<int>{tag});
        }
        // The configuration's own switch moves the mark too.
        previews.config->switchPreviewModesTo(0);
        QTRY_COMPARE(checkedTags(), std::vector<int>{0});
        // The window keeps the bar it took when the application lets its menus go.
        menus.reset();
        QVERIFY(bar && mWindow->menuBar() == bar.data());
    }

    // While the agent indexes, the similar-font item first shows the notice
    // as a sheet on the window and opens the view behind it; with its box
    // ticked the notice stays away.
    void theSimilarFontItemGivesTheIndexingNoticeUntilItIsSuppressed()
    {
        static QPrinter printer;
        ShellWindowKinseeker::assemble(*mWindow, mController);
        const SShellPreviewPane previews = MakeShellWindowPreviewPane(*mWindow, printer);
        ShellWindowKinseeker::setPreviewPane(previews.pane.get(), previews.config.get());
        GUserDefaults::Standard().Remove(MainWindowKinseekerCommand::kIndexingSuppressionKey);
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        const auto restore = qScopeGuard([this] { GAlertPresenter::Install(mAlerts); });
        const auto notice = []() -> QMessageBox*
        {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    return box;
            return nullptr;
        };

        SelectFirstFont();
        if (QTest::currentTestFailed())
            return;
        // The agent's progress as the SDK's notification handler hands it on.
        const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();
        bridge->handleKinseekerIndexingProgressNotification(GDictionary::Make());
        QTRY_VERIFY(mController->kinseekerIndexing());

        QAction* similar = ShellWindowKinseeker::menuItem();
        QVERIFY(similar != nullptr);
        similar->trigger();
        const std::shared_ptr<KinseekerController> kinseeker = ShellWindowKinseeker::controller();
        QVERIFY(kinseeker && kinseeker->isShowingKinseeker());
        QTRY_VERIFY(notice() != nullptr);
        QMessageBox* box = notice();
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->parentWidget() ? box->parentWidget()->window() : nullptr, static_cast<QWidget*>(mWindow.get()));
        QCOMPARE(box->text(), QString::fromStdString(GLocalizedStrings::Get("KinseekerIndexingInProgress")));
        QVERIFY(box->checkBox() != nullptr && !box->checkBox()->isChecked());
        QTest::mouseClick(box->checkBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, box->checkBox()->height() / 2));
        QVERIFY(box->checkBox()->isChecked());
        QCOMPARE(box->buttons().size(), qsizetype(1));
        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        QTRY_VERIFY(notice() == nullptr);
        QVERIFY(GUserDefaults::Standard().GetBool(MainWindowKinseekerCommand::kIndexingSuppressionKey));

        // Closed and opened again while still indexing: no notice now.
        QTRY_VERIFY(!kinseeker->isAnimatingViews());
        kinseeker->exitKinseeker();
        QTRY_VERIFY(!kinseeker->isShowingKinseeker() && !kinseeker->isAnimatingViews());
        similar->trigger();
        QVERIFY(kinseeker->isShowingKinseeker());
        QTest::qWait(200);
        QVERIFY(notice() == nullptr);
        QTRY_VERIFY(!kinseeker->isAnimatingViews());
        bridge->handleKinseekerIndexingStoppedNotification();
        QTRY_VERIFY(!mController->kinseekerIndexing());
        kinseeker->exitKinseeker();
        QTRY_VERIFY(!kinseeker->isShowingKinseeker() && !kinseeker->isAnimatingViews());
    }

    void theMainSplitGivesAResizeToTheMiddleAndKeepsItsDividersInLimits()
    {
        MainWindowMainSplitView* split = mWindow->mainSplitView();
        QTRY_VERIFY(split->width() > 0);
        const QList<int> before = split->sizes();
        mWindow->resize(mWindow->width() + 200, mWindow->height());
        QTRY_COMPARE(split->sizes().value(1), before.value(1) + 200);
        QCOMPARE(split->sizes().value(0), before.value(0));
        QCOMPARE(split->sizes().value(2), before.value(2));

        // Dragging the first divider by its handle: kept between the side
        // pane's narrowest and widest.
        const auto drag = [&](int handleIndex, int to)
        {
            QSplitterHandle* handle = split->handle(handleIndex);
            const QPoint grip(handle->width() / 2, handle->height() / 2);
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
            QMouseEvent moveEvent(QEvent::MouseMove, QPointF(grip + QPoint(to - handle->x(), 0)),
                                  handle->mapToGlobal(QPointF(grip + QPoint(to - handle->x(), 0))), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &moveEvent);
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(to - handle->x(), 0));
        };
        drag(1, 600);
        QVERIFY2(split->sizes().value(0) <= int(MainWindowLayout::kMaxLeftPaneWidth),
                 qPrintable(QString::number(split->sizes().value(0))));
        drag(1, 50);
        QVERIFY2(split->sizes().value(0) >= int(MainWindowLayout::kMinSidePaneWidth),
                 qPrintable(QString::number(split->sizes().value(0))));
        drag(2, split->width() - 60);
        QVERIFY2(split->sizes().value(2) >= int(MainWindowLayout::kMinSidePaneWidth),
                 qPrintable(QString::number(split->sizes().value(2))));
    }

    void theFontPaneOwnerAnswersFromTheRunningWindow()
    {
        MainWindowFontPaneOwner& owner = mPanes->fontPaneOwner();
        WorkgroupController& libraries = mPanes->workgroupController();
        QTRY_VERIFY(libraries.currentWorkgroup() != nullptr);
        QCOMPARE(owner.currentWorkgroup(), libraries.currentWorkgroup());
        QCOMPARE(owner.currentWorkgroupIfSelected(), mController->currentWorkgroupIfSelected());
        QCOMPARE(owner.window(), mController->GetWindow());
        QVERIFY(owner.window() != nullptr);
        QVERIFY(mController->uiStateDictionary());
        QVERIFY(!owner.uiStateDictionary()->GetKeys().empty());
        QCOMPARE(owner.uiStateDictionary()->GetKeys(), mController->uiStateDictionary()->GetKeys());
        const auto items = owner.librarySelectedItems();
        QVERIFY(std::find(items.begin(), items.end(), std::static_pointer_cast<GItem>(libraries.currentWorkgroup())) !=
                items.end());
        QCOMPARE(owner.currentFindAndSmartSetUIState(), 0);
        QTest::keyClick(mPanes->fontList(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(owner.currentFindAndSmartSetUIState(), 1);
        QVERIFY(owner.validationState().findEditorShowing);
        // Escape through the owner, as the list sends it.
        owner.handleEsc();
        QCOMPARE(owner.currentFindAndSmartSetUIState(), 0);
        QTRY_VERIFY(!mPanes->findController().isAnimatingViews());
    }

    // The glyph command opens a glyph window on the font list's selection,
    // drawn through the window's activation cache; the teardown closes it.
    void theGlyphCommandOpensAWindowOnTheSelectionThatTheTeardownCloses()
    {
        static QPrinter printer;
        const SShellPreviewPane previews = MakeShellWindowPreviewPane(*mWindow, printer);
        QVERIFY(previews.glyphWindowCommand != nullptr);
        SelectFirstFont();
        if (QTest::currentTestFailed())
            return;
        FontOutlineTableView* list = mPanes->fontList();
        const auto selection = [&] { return list->pane().itemProxiesForSelection(mController->uiStateSnapshot()); };
        const auto chosen = std::dynamic_pointer_cast<FontProxy>(selection().front());
        QVERIFY(chosen);
        QVERIFY(GlyphWindowController::openWindows().empty());
        previews.glyphWindowCommand->trigger();
        QCOMPARE(GlyphWindowController::openWindows().size(), size_t(1));
        const GlyphWindowController::TPtr glyphs = GlyphWindowController::openWindows().front();
        QTRY_VERIFY_WITH_TIMEOUT(glyphs->selectedFontProxy() &&
                                     glyphs->selectedFontProxy()->coreAgentID() == chosen->coreAgentID() &&
                                     !glyphs->glyphsInFont().empty(),
                                 30000);
        QPointer<QWidget> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "GlyphWindow" && top->isVisible())
                shown = top;
        QVERIFY(shown);
        GTeardownTable::Run();
        QVERIFY(GlyphWindowController::openWindows().empty());
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    void thePreviewListsMenuRunsTheFontCommandsOnItsOwnSelection()
    {
        static QPrinter printer;
        const SShellPreviewPane previews = MakeShellWindowPreviewPane(*mWindow, printer);
        SelectFirstFont();
        if (QTest::currentTestFailed())
            return;
        PreviewListView* list = previews.view->listView();
        QTRY_VERIFY_WITH_TIMEOUT(list->list().numberOfRows() > 0, 30000);
        list->list().selectRowIndexes({0}, false);
        const auto shown = previews.pane->itemProxiesForSelection(mController->uiStateSnapshot());
        QCOMPARE(shown.size(), size_t(1));
        const auto font = std::dynamic_pointer_cast<FontProxy>(shown.front());
        QVERIFY(font);
        const bool wasFavorite = font->isFavorite();

        // The row's context menu event opens the window's menu for the list.
        const SPreviewRect rect = list->list().rectForRow(0, false);
        const QPoint centre = QRectF(rect.x, rect.y, rect.width, rect.height).center().toPoint();
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, list->mapToGlobal(centre));
        QApplication::sendEvent(list, &event);
        QPointer<QMenu> menu;
        QTRY_VERIFY((menu = mWindow->findChild<QMenu*>("previewPaneContextualMenu")) != nullptr && menu->isVisible());
        QAction* favorite = menu->findChild<QAction*>("toggleFavorite:");
        QVERIFY(favorite != nullptr);
        QVERIFY(favorite->isEnabled());
        favorite->trigger();
        menu->hide();
        QTRY_VERIFY_WITH_TIMEOUT(font->isFavorite() != wasFavorite, 30000);
    }

    // Taking the focus, the font list becomes the window's font responder
    // and says so, as the preview list does; the attributes and info tabs
    // read the selection of the list that had the focus last.
    void theFocusedFontListIsTheWindowsFontResponder()
    {
        FontOutlineTableView* fonts = mPanes->fontList();
        const TListViewToken token = fonts->pane().tableViewToken();
        int posted = 0;
        GNotificationCenter::Default().AddObserver(this, "Notification_FontTableBecameFirstResponder", token,
                                                   [&](const GNotification&) { ++posted; });
        mPanes->libraryList()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(mPanes->libraryList()->hasFocus());
        mController->setMostRecentFontFirstResponder(nullptr);
        posted = 0;
        fonts->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(mController->mostRecentFontFirstResponder(), token);
        QTRY_COMPARE(posted, 1);
        GNotificationCenter::Default().RemoveObserver(this);
    }

    void theDeleteKeyInTheFontListReachesTheWindowsDeleteCommand()
    {
        FontOutlineTableView* fonts = mPanes->fontList();
        mPanes->workgroupController().selectWorkgroupWithID(mLibraryID);
        QTRY_COMPARE(fonts->numberOfRows(), TSInt64(1));
        fonts->setFocus();
        fonts->selectRows({0});
        const std::string library = mPanes->workgroupController().currentWorkgroup()->name();
        // Cancelled: the window asked about the library's font, nothing went.
        mAlerts->shown.clear();
        mAlerts->answer = 1;
        QTest::keyClick(fonts, Qt::Key_Delete);
        QTRY_COMPARE(mAlerts->shown.size(), size_t(1));
        QVERIFY2(mAlerts->shown[0].messageText.find(library) != std::string::npos,
                 mAlerts->shown[0].messageText.c_str());
        QTest::qWait(300);
        QCOMPARE(fonts->numberOfRows(), TSInt64(1));
        // Backspace asks the same; Alt asks about the library too.
        fonts->selectRows({0});
        QTest::keyClick(fonts, Qt::Key_Backspace);
        QTRY_COMPARE(mAlerts->shown.size(), size_t(2));
        QCOMPARE(mAlerts->shown[1].messageText, mAlerts->shown[0].messageText);
        QCOMPARE(fonts->numberOfRows(), TSInt64(1));
        CoreAgentController::TError error;
        QCOMPARE(mController->coreAgentController()->getFontIDsFromWorkgroupID(mLibraryID, &error).size(), size_t(1));
        // Remove, clicked in the program's own sheet: the face leaves the
        // list and the library's rows in the agent.
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        fonts->selectRows({0});
        QTest::keyClick(fonts, Qt::Key_Delete);
        QPointer<QAbstractButton> remove;
        QTRY_VERIFY((remove = mWindow->findChild<QAbstractButton*>("alertButton0")) != nullptr);
        QCOMPARE(remove->text().remove(QChar('&')), QString::fromStdString(GLocalizedStrings::Get("Remove")));
        QTest::mouseClick(remove, Qt::LeftButton);
        GAlertPresenter::Install(mAlerts);
        QTRY_COMPARE_WITH_TIMEOUT(fonts->numberOfRows(), TSInt64(0), 30000);
        QVERIFY(mController->coreAgentController()->getFontIDsFromWorkgroupID(mLibraryID, &error).empty());
        QVERIFY(!error);
        // A refresh does not bring it back.
        mController->getFontListAndDisplay();
        QTest::qWait(300);
        QCOMPARE(fonts->numberOfRows(), TSInt64(0));
    }

    void theTeardownRunsOnceInTableOrder()
    {
        QPointer<LibraryOutlineView> libraries = mPanes->libraryList();
        QPointer<FontOutlineTableView> fonts = mPanes->fontList();
        QPointer<QWidget> header = mPanes->findBar()->searchHeader();
        GTeardownTable::Run();
        QVERIFY(mController->isTornDown());
        QVERIFY(ShellWindowLibraries::installed() == nullptr);
        QVERIFY(!libraries && !fonts && !header);
        QVERIFY(!mController->workgroupController() && !mController->fontPaneController());
        // A second run has nothing left to do.
        GTeardownTable::Run();
        QVERIFY(ShellWindowLibraries::installed() == nullptr);
    }

    // Add Fonts (its key) with one set selected: the window's own panel,
    // window-modal, takes a chosen folder with its files, and the faces land
    // in that set.
    void theAddPanelWithOneSetSelectedAddsAFoldersFacesToTheSet()
    {
        const QString folder = QDir::homePath() + "/to-add";
        QVERIFY(QDir().mkpath(folder));
        for (const char* face : {"LiberationSans-Regular.ttf", "LiberationSerif-Regular.ttf"})
            QVERIFY(QFile::copy(QString("/usr/share/fonts/truetype/liberation/") + face, folder + "/" + face));
        const std::shared_ptr<SetProxy> set = MakeSet("Specimens");
        QVERIFY(set);
        LibraryOutlineView* libraries = SelectSet(set->coreAgentID());
        QVERIFY(libraries);
        FontOutlineTableView* fonts = mPanes->fontList();
        QTRY_COMPARE(fonts->numberOfRows(), TSInt64(0));

        QTest::keyClick(libraries, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        OpenPanelRunner* panel = nullptr;
        QTRY_VERIFY((panel = mWindow->findChild<OpenPanelRunner*>()) != nullptr && panel->isVisible());
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QVERIFY(panel->width() >= 800);
        panel->setDirectory(QDir::homePath());
        panel->selectFile(folder);
        panel->accept();
        QTRY_COMPARE_WITH_TIMEOUT(fonts->numberOfRows(), TSInt64(2), 60000);
        // A row names its face once the list has loaded it; until then it
        // says it is loading.
        const auto bothNamed = [&]
        {
            for (TSInt64 row = 0; row < 2; ++row)
                if (fonts->pane().cellValue(fonts->itemAtRow(row), "menuName").text.find("Liberation") ==
                    std::string::npos)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bothNamed(), 20000);
        QCOMPARE(fonts->numberOfRows(), TSInt64(2));
    }

    // The select-app panel opens where the last application was chosen; a
    // desktop file chosen there becomes an application set named as the
    // entry names itself, identified by its desktop-file id.
    void aChosenDesktopFileBecomesAnApplicationSetNamedByItsEntry()
    {
        const QString applications = QDir::homePath() + "/apps/applications";
        QVERIFY(QDir().mkpath(applications));
        QFile entry(applications + "/org.example.Specimen.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Specimen Writer\nExec=/bin/true\n");
        entry.close();
        GUserDefaults::Standard().SetString(MainWindowFontCommands::kCreateAppSetPathKey, applications.toStdString());
        mPanes->workgroupController().selectWorkgroupWithID(mLibraryID);
        mPanes->fontCommands().createAppSet();
        OpenPanelRunner* panel = nullptr;
        QTRY_VERIFY((panel = mWindow->findChild<OpenPanelRunner*>()) != nullptr && panel->isVisible());
        QCOMPARE(QDir(panel->directory()).canonicalPath(), QDir(applications).canonicalPath());
        panel->selectFile(entry.fileName());
        panel->accept();
        std::shared_ptr<SetProxy> made;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&]
            {
                // The library item is replaced at every reload.
                const auto library = mPanes->workgroupController().getWorkgroupWithID(mLibraryID);
                for (const auto& app :
                     library ? library->appSetsInWorkgroup() : std::vector<std::shared_ptr<SetProxy>>())
                    if (app->name() == "Specimen Writer")
                        made = app;
                return made != nullptr;
            }(),
            30000);
        // The agent keeps application identifiers without case.
        QCOMPARE(QString::fromStdString(made->appIdentifier()).toLower(), QString("org.example.specimen.desktop"));
    }

private:
    // The font list's first row selected with the list focused, as a click
    // leaves it: the list's selection is that one font.
    void SelectFirstFont()
    {
        FontOutlineTableView* list = mPanes->fontList();
        QTRY_VERIFY(list->model()->rowCount() > 0);
        list->setFocus();
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTRY_COMPARE(list->pane().itemProxiesForSelection(mController->uiStateSnapshot()).size(), size_t(1));
    }

    // A top-level set of the test's library, made through the agent.
    std::shared_ptr<SetProxy> MakeSet(const std::string& name)
    {
        auto set = std::make_shared<SetProxy>();
        set->setName(name);
        bool made = false;
        CoreAgentController::TError error;
        if (!mController->coreAgentController()->addAStaticTopLevelSet(
                set, mLibraryID, {}, [&](const std::shared_ptr<SetProxy>&) { made = true; }, &error))
            return nullptr;
        if (!QTest::qWaitFor([&] { return made; }, 30000))
            return nullptr;
        return set;
    }
    // Selects the set in the library list (its library opened), focused.
    LibraryOutlineView* SelectSet(TUInt32 setID)
    {
        WorkgroupController& pane = mPanes->workgroupController();
        LibraryOutlineView* libraries = mPanes->libraryList();
        pane.selectWorkgroupWithID(mLibraryID);
        libraries->setFocus();
        const bool shown = QTest::qWaitFor(
            [&]
            {
                if (const auto library = pane.getWorkgroupWithID(mLibraryID))
                    libraries->expandItem(library);
                const auto set = pane.getSetWithID(setID);
                return set && pane.selectRowOfSet(set) >= 0;
            },
            30000);
        return shown ? libraries : nullptr;
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<AnsweringAlerts> mAlerts;
    TUInt32 mLibraryID = 0;
    FcAgentProcess mAgent;
    std::shared_ptr<MainWindowController> mController;
    std::unique_ptr<MainWindow> mWindow;
    ShellWindowLibraries* mPanes = nullptr;
};

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A test makes the info pane, which holds a web view.
    UiQtSetWebEngineTestEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    WindowLibrariesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtWindowLibrariesTest.moc"
