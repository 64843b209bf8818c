#pragma once

// The main window as the program starts and ends it, for the tests that
// click the whole window: the program's shared services and its own
// delegate services (ShellApplication) for the application delegate, whose
// start makes the main window, then the application's menus, and shows the
// window through its gate; the program's end closes it. Only the SDK's
// start and the agent are the fixture's (UiQtScreenshotTest): the delegate
// finds them running. The panes are found in the window the start made.

#include <algorithm>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "AppDelegate.h"
#include "AppMenus.h"
#include "AppDelegateServices.h"
#include "AttributesTableView.h"
#include "CoreAgentController.h"
#include "FmHoldClock.h"
#include "FontOutlineTableView.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GIPCSettings.h"
#include "GQtMainWindowContext.h"
#include "GTeardownTable.h"
#include "InfoPaneViews.h"
#include "LibraryOutlineView.h"
#include "LibraryProxies.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowToolbar.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "PreviewPaneView.h"
#include "ShellApplication.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowRightSide.h"
#include "UiQtScreenshotSupport.h"
#include "UiQtTurn.h"

// The SDK as the fixture started it, with its agent running: every start
// call succeeds, and the end leaves both to the fixture.
class UiQtFixtureStartedSdk : public IStartupSdk
{
public:
    void initializeRuntimeAndLog() override {}
    void initThreadInstance() override {}
    void destroyThreadInstance() override {}
    TUInt32 initialize(bool) override { return 0; }
    TUInt32 getIsRunningWrongAgent(bool& wrong, std::string& runningPath) override
    {
        wrong = false;
        runningPath.clear();
        return 0;
    }
    std::string getFontVaultPath() override { return mProgram->getFontVaultPath(); }
    std::string describeStartRefusal(TUInt32 code) override { return mProgram->describeStartRefusal(code); }
    TUInt32 launchCoreAgentProcess() override { return 0; }
    // A user past the first-launch wizard.
    bool isWizardHidden() override { return true; }
    bool metricsFlagExists() override { return mProgram->metricsFlagExists(); }
    void setSendMetrics(bool send) override { mProgram->setSendMetrics(send); }
    bool sendMetrics() override { return mProgram->sendMetrics(); }
    void releaseDatabase() override {}
    void shutdownAgent() override {}

private:
    std::shared_ptr<IStartupSdk> mProgram = MakeStartupSdk();
};

// Every half second while the timer lives, an alert that waits for an
// answer fails the test in its own words (after what) and is answered:
// unanswered, it would hold the test until its time runs out.
inline void UiQtFailOnAlerts(QTimer& watch, const std::string& what)
{
    QObject::connect(&watch, &QTimer::timeout,
                     [what]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (box == nullptr || box->windowModality() != Qt::ApplicationModal)
                             return;
                         ADD_FAILURE() << what << box->text().toStdString() << " "
                                       << box->informativeText().toStdString();
                         box->reject();
                     });
    watch.start(500);
}

// The link's wait for an agent's answer, shortened for the life of a test
// that stops the agent past it.
class UiQtShorterAnswerWait
{
public:
    explicit UiQtShorterAnswerWait(unsigned ackTimeoutMs) : mUsual(GIPCSettings::Get())
    {
        SIPCSettings shorter = mUsual;
        shorter.ackTimeoutMs = ackTimeoutMs;
        GIPCSettings::Set(shorter);
    }
    ~UiQtShorterAnswerWait() { GIPCSettings::Set(mUsual); }
    UiQtShorterAnswerWait(const UiQtShorterAnswerWait&) = delete;
    UiQtShorterAnswerWait& operator=(const UiQtShorterAnswerWait&) = delete;

private:
    SIPCSettings mUsual;
};

// The longest the window's loop went without a turn, from Start() on, on
// the window's hold clock: the time the thread stood ready while the
// machine's other work had every processor is not counted.
class UiQtLoopGapWatch
{
public:
    UiQtLoopGapWatch()
    {
        QObject::connect(&mTick, &QTimer::timeout, [this] { mLongest = std::max(mLongest, mSinceTick.Restart()); });
    }
    // On the window's thread.
    void Start(int everyMs = 50)
    {
        mSinceTick = FmHoldClock();
        mTick.start(everyMs);
    }
    void Stop() { mTick.stop(); }
    long long Longest() const { return mLongest; }

private:
    FmHoldClock mSinceTick;
    QTimer mTick;
    long long mLongest = 0;
};

class UiQtProgramWindow
{
public:
    // The delegate's two start-up calls, then its gate shows the window;
    // null when no main window showed.
    MainWindow* start()
    {
        ShellApplication::installSharedServices();
        AppDelegate::SServices services = ShellApplication::services();
        services.sdk = std::make_shared<UiQtFixtureStartedSdk>();
        mDelegate = AppDelegate::create(services);
        // An alert the start raises holds its call until it is answered.
        QTimer alertWatch;
        UiQtFailOnAlerts(alertWatch, "the start raised an alert: ");
        mDelegate->applicationWillFinishLaunching();
        mDelegate->applicationDidFinishLaunching();
        mController = MainWindowController::sharedInstanceNoCreate();
        mWindow = nullptr;
        // The window is built in the loop's turns before the gate shows it.
        const auto shown = [this]
        {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = dynamic_cast<MainWindow*>(widget); window && widget->objectName() == "mainWindow")
                    mWindow = window;
            return mWindow != nullptr && mWindow->isVisible();
        };
        if (mController == nullptr || !UiQtTurn(shown, 20000))
            return nullptr;
        return mWindow;
    }
    // The program's end: the delegate's last call, the window closed.
    void quit()
    {
        if (!mDelegate)
            return;
        ShellApplication::end(mDelegate);
        GTeardownTable::ResetForTesting();
        mController.reset();
        mWindow = nullptr;
        GMainWindowContext::Install(nullptr);
    }

    const std::shared_ptr<MainWindowController>& controller() const { return mController; }

    // The first widget of the window of the type, null when none.
    template <typename T>
    T* find() const
    {
        for (QWidget* widget : mWindow->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(widget))
                return found;
        return nullptr;
    }
    // The window's library, smart-set, find and font panes.
    ShellWindowLibraries* libraries() const { return ShellWindowLibraries::installed(); }
    // The window's preview pane, its options panel and their controllers.
    SShellPreviewPane previews() const
    {
        SShellPreviewPane previews;
        previews.view = find<PreviewPaneView>();
        for (QWidget* panel : mWindow->findChildren<QWidget*>("previewConfigMainView"))
            if (auto* config = dynamic_cast<PreviewConfigPanel*>(panel))
                previews.panel = config;
        previews.pane = std::dynamic_pointer_cast<FontPreviewController>(mController->fontPreviewController());
        previews.config = std::dynamic_pointer_cast<PreviewConfigController>(mController->previewConfigController());
        return previews;
    }
    // The window's info pane: its tabs, the info tab and the attributes tab.
    SShellInfoPane info() const { return {find<InfoTabPane>(), find<InfoView>(), find<AttributesPaneView>()}; }
    // The application's menus on the window's own bar, null when it holds none.
    AppMenus* menus() const
    {
        for (QObject* child : mWindow->menuBar()->children())
            if (auto* found = dynamic_cast<AppMenus*>(child))
                return found;
        return nullptr;
    }

private:
    std::shared_ptr<AppDelegate> mDelegate;
    std::shared_ptr<MainWindowController> mController;
    MainWindow* mWindow = nullptr;
};

// The screenshot fixture with the main window the program starts: a test
// calls StartWindow once its agent holds what the window is to list; the
// program's end closes the window at TearDown.
class UiQtProgramWindowTest : public UiQtScreenshotTest
{
protected:
    // The program's start; the window then resized, as a user does, to
    // the size given (when one is given) and made active.
    void StartWindow(QSize size = QSize())
    {
        mWindow = mProgram.start();
        ASSERT_NE(mWindow, nullptr) << "the start showed no main window";
        mController = mProgram.controller();
        ASSERT_TRUE(mController && mController->coreAgentController());
        mPanes = mProgram.libraries();
        ASSERT_NE(mPanes, nullptr);
        if (size.isValid())
            mWindow->resize(size);
        mWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mWindow));
    }
    void TearDown() override
    {
        mProgram.quit();
        mController.reset();
        mWindow = nullptr;
        mPanes = nullptr;
        CoreAgentController::setProxyCacheFactory(nullptr);
        UiQtScreenshotTest::TearDown();
    }

    // The row of the library or set of that name in the list, -1 when none.
    static TSInt64 Row(LibraryOutlineView* list, const std::string& name)
    {
        for (TSInt64 row = 0; row < list->numberOfRows(); ++row)
            if (const auto item = list->itemAtRow(row))
            {
                if (item->kind() == GItem::kItem_WorkgroupProxy &&
                    std::static_pointer_cast<WorkgroupProxy>(item)->name() == name)
                    return row;
                if (item->kind() == GItem::kItem_SetProxy && std::static_pointer_cast<SetProxy>(item)->name() == name)
                    return row;
            }
        return -1;
    }
    // Clicks the row, on its name.
    void ClickRow(LibraryOutlineView* list, TSInt64 row)
    {
        const int column = list == mPanes->libraryList() ? 1 : 0;
        list->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->indexOfRow(row).siblingAtColumn(column)).center());
    }
    // Clicks the library in the library list once it is listed; the font
    // list's items in its order once it lists that many, else none.
    TMainWindowItemList ShowLibrary(const std::string& name, size_t faces)
    {
        LibraryOutlineView* list = mPanes->libraryList();
        if (!UiQtTurn([&] { return Row(list, name) >= 0; }, 30000))
        {
            ADD_FAILURE() << "the library " << name << " is not listed";
            return {};
        }
        ClickRow(list, Row(list, name));
        FontOutlineTableView* fonts = mPanes->fontList();
        if (!UiQtTurn([&] { return fonts->numberOfRows() == TSInt64(faces); }, 30000))
        {
            ADD_FAILURE() << "the font list lists " << fonts->numberOfRows() << " rows of " << name << ", not "
                          << faces;
            return {};
        }
        TMainWindowItemList items;
        for (TSInt64 row = 0; row < fonts->numberOfRows(); ++row)
            items.push_back(fonts->itemAtRow(row));
        return items;
    }
    // The font list's row of the face, -1 when it lists none; the face may
    // come from another bridge than the window's.
    TSInt64 FontRow(const std::shared_ptr<GItem>& face)
    {
        FontOutlineTableView* list = mPanes->fontList();
        const auto* font = dynamic_cast<const FontProxy*>(face.get());
        for (TSInt64 row = 0; font != nullptr && row < list->numberOfRows(); ++row)
            if (const auto* listed = dynamic_cast<const FontProxy*>(list->itemAtRow(row).get());
                listed != nullptr && listed->coreAgentID() == font->coreAgentID())
                return row;
        return -1;
    }
    // The view control's Previews: the previews take the font list's place.
    void ShowPreviewsOnly()
    {
        QTest::mouseClick(mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(1), Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn(
            [&] { return mWindow->isFontListCollapsed() && !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
    }
    // Selects the font list's rows of the faces, as a click and
    // Ctrl-clicks do.
    void SelectInFontList(const TMainWindowItemList& faces)
    {
        std::vector<TSInt64> rows;
        for (const auto& face : faces)
            if (const TSInt64 row = FontRow(face); row >= 0)
                rows.push_back(row);
        EXPECT_EQ(rows.size(), faces.size()) << "the font list lists only some of the faces";
        std::sort(rows.begin(), rows.end());
        mPanes->fontList()->setFocus(Qt::MouseFocusReason);
        mPanes->fontList()->selectRows(rows);
    }

    UiQtProgramWindow mProgram;
    MainWindow* mWindow = nullptr;
    std::shared_ptr<MainWindowController> mController;
    ShellWindowLibraries* mPanes = nullptr;
};
