// The benchmark's anchor: the program's start without its windows. It takes
// the same steps as the program up to the SDK's start and the agent link
// (crash writer, defaults, the Qt application, the SDK's runtime, log and
// standalone start, a bridge to the agent), then ends.
#include <QApplication>

#include "AppDelegate.h"
#include "AppDelegateServices.h"
#include "CoreAgentController.h"
#include "GCrashReportWriter.h"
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
    const std::shared_ptr<IStartupSdk> sdk = MakeStartupSdk();
    sdk->initializeRuntimeAndLog();
    sdk->initThreadInstance();
    if (sdk->initialize(false) != 0)
        return 1;
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    const int status = bridge ? 0 : 2;
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    return status;
}
