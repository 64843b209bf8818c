#pragma once

// The screenshot tests' fixture: an X server of the test's own (Xvfb), the
// Qt application on it with the GUI's services, the SDK, and the real
// Typewarden in the test's sandbox; pictures go into build/ui/screenshots/.
// A test is skipped without Xvfb.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "GIPCSettings.h"
#include "GOrchidraSdk.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GQtMainWindowContext.h"
#include "IApplicationShell.h"
#include "UiQtShaderCache.h"
#include "UiQtWebEngineEnvironment.h"
#include "FmXvfbServer.h"

class NoLaunchShell : public IApplicationShell
{
public:
    int terminations = 0;
    void LaunchAgentIfNotRunning() override {}
    void Terminate() override { ++terminations; }
    void RestartApplication() override {}
    TUInt32 DoDBUpgrade() override { return 0; }
    void ContinueStartup() override {}
    void CheckForUpdates() override {}
};

// Saves a picture of the widget once it is drawn, then acts on it.
inline void WhenShownSaveAndAct(const QString& file, const std::function<QWidget*()>& find,
                                const std::function<void(QWidget&)>& act)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [=]
                     {
                         QWidget* widget = find();
                         if (widget == nullptr || !widget->isVisible())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         // One more turn so the window manager-less server has drawn it.
                         QTimer::singleShot(200, widget,
                                            [=]
                                            {
                                                EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
                                                act(*widget);
                                            });
                     });
    poll->start(20);
}

inline QString ScreenshotFile(const char* name)
{
    QDir().mkpath(FM_UI_SCREENSHOTS);
    return QDir(FM_UI_SCREENSHOTS).filePath(name);
}

class UiQtScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mXvfb.Start(mScreen))
            GTEST_SKIP() << "Xvfb is not available";
        ::setenv("DISPLAY", mXvfb.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // The window's info pane holds a web view.
        UiQtSetWebEngineTestEnvironment();
        UiQtUseSharedShaderCache();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "uiqt_screenshot_tests";
        static char* argv[] = {name, nullptr};
        mApplication = std::make_unique<QApplication>(argc, argv);
        UiQtWarmSharedShaderCache();
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        mShell = std::make_shared<NoLaunchShell>();
        GApplicationShell::Install(mShell);
        ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                               GOrchidraSdk::kSDKHostType_Generic, 0));
        // A dead agent is found out after a few short connect tries.
        mSavedSettings = GIPCSettings::Get();
        SIPCSettings settings = mSavedSettings;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        ASSERT_TRUE(mAgent.StartService());
    }

    void TearDown() override
    {
        if (!mApplication)
            return;
        if (!mAgent.HasExited())
        {
            mAgent.Signal(SIGTERM);
            (void)mAgent.WaitForExit();
        }
        GIPCSettings::Set(mSavedSettings);
        GMainWindowContext::Install(nullptr);
        GApplicationShell::Install(nullptr);
        GAlertPresenter::Install(nullptr);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
        mMainThread.reset();
        mApplication.reset();
    }

    // The X server's screen; a fixture whose window outgrows it sets a
    // larger one before SetUp, for pictures taken from the screen.
    std::string mScreen = XvfbServer::kDefaultScreen;
    XvfbServer mXvfb;
    std::unique_ptr<QApplication> mApplication;
    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<NoLaunchShell> mShell;
    FcAgentProcess mAgent;
    SIPCSettings mSavedSettings;
};
