// The registry's part of the agent's start and stop: temporary activations
// end with the agent that made them.

#include "GOSFontRegistry.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontManager";

class GOSFontRegistryTask : public GTaskHandler
{
public:
    GOSFontRegistryTask(const std::string& taskID, bool bStart) : GTaskHandler(taskID), mStart(bStart) {}
    TUInt32 HandleTask() override
    {
        // The first use of the shared registry starts it.
        const std::shared_ptr<GOSFontRegistry> registry = GOSFontRegistry::GetSharedInstance();
        if (!mStart)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, registry->Stop());
        return 0;
    }

private:
    const bool mStart;
};
}  // namespace

TUInt32 GOSFontRegistry::ScheduleAgentStartAndStop()
{
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            taskManager.ScheduleTask(std::make_shared<GOSFontRegistryTask>("ActivationRegistryStart", true),
                                     GTaskManager::kExecutionTime_Now));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            taskManager.ScheduleTask(std::make_shared<GOSFontRegistryTask>("ActivationRegistryStop", false),
                                     GTaskManager::kExecutionTime_AtShutdown));
    return 0;
}
