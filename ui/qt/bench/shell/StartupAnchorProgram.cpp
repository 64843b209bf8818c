// The benchmark's anchor: the program's start without its windows. It takes
// the same steps as the program up to the SDK's start and the agent link
// (crash writer, defaults, the Qt application, the agent link's factory,
// the SDK's runtime, log and standalone start with the delegate's retries,
// a bridge to the agent), then ends.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <thread>

#include "AppDelegate.h"
#include "AppDelegateServices.h"
#include "CoreAgentController.h"
#include "GAgentIF.h"
#include "GCrashReportWriter.h"
#include "GOrchidraConfig.h"
#include "GQtMainThread.h"

int main(int argc, char** argv)
{
    GCrashReportWriter::SSettings crashSettings;
    crashSettings.program = "TressoryLumera";
    (void)GCrashReportWriter::Install(crashSettings);
    AppDelegate::initialize();
    QApplication application(argc, argv);
    const auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);
    GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
    const std::shared_ptr<IStartupSdk> sdk = MakeStartupSdk();
    sdk->initializeRuntimeAndLog();
    sdk->initThreadInstance();
    bool wrongAgent = false;
    std::string runningPath;
    (void)sdk->getIsRunningWrongAgent(wrongAgent, runningPath);
    // The delegate's rule: again after a pause while the agent is not yet
    // reachable.
    TUInt32 code = AppDelegate::kServiceUnavailable;
    for (int attempt = 0; attempt < AppDelegate::kInitializeAttempts && code == AppDelegate::kServiceUnavailable;
         ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(AppDelegate::kInitializeRetryMs));
        code = sdk->initialize(false);
    }
    if (code != 0)
    {
        std::printf("SDK start: 0x%08X\n", static_cast<unsigned>(code));
        return 1;
    }
    std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    const int status = bridge ? 0 : 2;
    // Ended as the program ends its link, so the agent is not left waiting.
    bridge.reset();
    sdk->releaseDatabase();
    sdk->destroyThreadInstance();
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    return status;
}
