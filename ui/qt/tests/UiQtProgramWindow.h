#pragma once

// The main window as the program starts and ends it, for the tests that
// click the whole window: the program's own services (ShellApplication)
// for the application delegate, whose start makes the main window, then
// the application's menus, and shows the window through its gate; the
// program's end closes it. Only the SDK's start and the agent are the
// fixture's (UiQtScreenshotTest): the delegate finds them running.

#include <memory>
#include <string>

#include <QApplication>

#include "AppDelegate.h"
#include "AppDelegateServices.h"
#include "GQtMainWindowContext.h"
#include "GTeardownTable.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "ShellApplication.h"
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

class UiQtProgramWindow
{
public:
    // The delegate's two start-up calls, then its gate shows the window;
    // null when no main window showed.
    MainWindow* start()
    {
        AppDelegate::SServices services = ShellApplication::services();
        services.sdk = std::make_shared<UiQtFixtureStartedSdk>();
        mDelegate = AppDelegate::create(services);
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

private:
    std::shared_ptr<AppDelegate> mDelegate;
    std::shared_ptr<MainWindowController> mController;
    MainWindow* mWindow = nullptr;
};
