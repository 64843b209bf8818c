// The end of the application: quit, the one-time teardown, the relaunch
// and the stop of the agent.
#include "AppDelegate.h"

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GTeardownTable.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"

void AppDelegate::applicationWillTerminate()
{
    if (mServices.printing && !mExiting)
        (void)GUserDefaults::Standard().SetString(kPrintInfoDefaultsKey, mServices.printing->archive());
    prepareToBeDeallocated();
}

void AppDelegate::prepareToBeDeallocated()
{
    if (mExiting)
        return;
    mExiting = true;
    // The scan holds the bridge and writes the user defaults: it ends before
    // they do, not while the program's statics are destroyed.
    joinCrashReportScan();
    joinPluginReport();

    GNotificationCenter::Default().RemoveObserver(this);
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    stopIconDropTimer();
    mPathsOfFontsToAdd.clear();
    mArchivingCoreAgentController.reset();

    GTeardownTable::Run();

    if (mServices.sdk)
    {
        mServices.sdk->releaseDatabase();
        mServices.sdk->destroyThreadInstance();
    }
}

void AppDelegate::joinCrashReportScan()
{
    if (mCrashReportScan.joinable())
        mCrashReportScan.join();
}

void AppDelegate::joinPluginReport()
{
    std::thread report;
    {
        std::lock_guard<std::mutex> guard(mPluginReportLock);
        mPluginReportsEnded = true;
        report.swap(mPluginReport);
    }
    if (report.joinable())
        report.join();
}

void AppDelegate::restartApplication()
{
    const std::vector<std::string> arguments = {mServices.process->programPath(),
                                                std::to_string(mServices.process->processID())};
    // Without its helper the program would end and not come back: the user
    // is told so before it ends.
    if (!mServices.process->launchDetached(mServices.process->relaunchToolPath(), arguments))
    {
        CoreAgentController::logString("The program's relaunch helper did not start: it ends without coming back");
        if (const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get())
        {
            SAlert alert;
            alert.style = SAlert::kStyle_Critical;
            alert.messageText = GLocalizedStrings::Get("RelaunchFailedTitle");
            alert.informativeText = GLocalizedStrings::Get("RelaunchFailedMessage");
            alert.buttons = {GLocalizedStrings::Get("Quit")};
            (void)presenter->RunModal(alert);
        }
    }
    terminate();
}

void AppDelegate::tellAgentToDieDieDie()
{
    mServices.sdk->shutdownAgent();
}

void AppDelegate::terminate()
{
    mServices.process->terminate();
}
