#include "GAppSetsManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GStartupActivation.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "AppSetsManager";

class GActivateAppSetsByAppIdentiferTaskHandler : public GTaskHandler
{
public:
    GActivateAppSetsByAppIdentiferTaskHandler(const std::string& appIdentifier, const std::shared_ptr<void>& slot)
        : GTaskHandler("ActivateAppSet_" + appIdentifier + "_" + GUuid().GetString()),
          mAppIdentifier(appIdentifier),
          mSlot(slot)
    {
    }

    TUInt32 HandleTask() override
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "Activating app sets for app identifier: '%s'",
                                             mAppIdentifier.c_str());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    GStartupActivation::GetShared()->ActivateAppSetsByAppIdentifer(mAppIdentifier));
        return CoreErrorCodes::kSuccess;
    }

private:
    const std::string mAppIdentifier;
    // Held for the handler's whole life (see GAppSetsManager::GLaunchSlot).
    const std::shared_ptr<void> mSlot;
};
}  // namespace

GAppSetsManager& GAppSetsManager::GetSharedInstance()
{
    static GAppSetsManager* instance = new GAppSetsManager();
    return *instance;
}

std::shared_ptr<GAppSetsManager::GLaunchSlot> GAppSetsManager::GLaunchSlot::Take(
    const std::shared_ptr<SLaunchSlots>& slots)
{
    std::lock_guard<std::mutex> guard(slots->lock);
    if (slots->taken >= kMaxLaunchTasksAtOnce)
        return nullptr;
    ++slots->taken;
    return std::make_shared<GLaunchSlot>(slots);
}

GAppSetsManager::GLaunchSlot::~GLaunchSlot()
{
    std::lock_guard<std::mutex> guard(mSlots->lock);
    --mSlots->taken;
    mSlots->changed.notify_all();
}

GAppSetsManager::GAppSetsManager() : mWatching(false), mFirstLook(true)
{
}

GAppSetsManager::~GAppSetsManager()
{
    (void)OSStopProcessingAppSetNotifications();
}

TUInt32 GAppSetsManager::StartAsyncProcessingAppSetNotifications()
{
    return OSStartAsyncProcessingAppSetNotifications();
}

TUInt32 GAppSetsManager::StopProcessingAppSetNotifications()
{
    return OSStopProcessingAppSetNotifications();
}

TUInt32 GAppSetsManager::HandleApplicationLaunch(const std::string& appIdentifier)
{
    return ScheduleLaunchTask(appIdentifier, nullptr);
}

TUInt32 GAppSetsManager::ScheduleLaunchTask(const std::string& appIdentifier, const std::shared_ptr<GLaunchSlot>& slot)
{
    if (appIdentifier.empty())
        return CoreErrorCodes::kSuccess;
    GLogger::GetSharedInstance().LogDebug(kLogId, "Application launch notification received: '%s'",
                                          appIdentifier.c_str());
    TTaskHandlerPtr task = std::make_shared<GActivateAppSetsByAppIdentiferTaskHandler>(appIdentifier, slot);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now,
                                                           GTaskManager::kRepeatInterval_NoRepeat));
    return CoreErrorCodes::kSuccess;
}

std::string GAppSetsManager::AppIdentifierFromUnitName(const std::string& unit)
{
    std::string name = unit;
    std::string suffix;
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".scope") == 0)
        suffix = ".scope";
    else if (name.size() > 8 && name.compare(name.size() - 8, 8, ".service") == 0)
        suffix = ".service";
    if (suffix.empty() || name.compare(0, 4, "app-") != 0)
        return std::string();
    name = name.substr(4, name.size() - 4 - suffix.size());
    if (suffix == ".scope")
    {
        // The random part after the last "-".
        const size_t dash = name.rfind('-');
        if (dash == std::string::npos)
            return std::string();
        name.erase(dash);
    }
    else
    {
        const size_t at = name.find('@');
        if (at != std::string::npos)
            name.erase(at);
    }
    // A launcher ("gnome", "kde") comes first and has no dot; ids have.
    const size_t dash = name.find('-');
    if (dash != std::string::npos && name.substr(0, dash).find('.') == std::string::npos)
        name.erase(0, dash + 1);
    // systemd escapes "-" in unit names.
    for (size_t at = name.find("\\x2d"); at != std::string::npos; at = name.find("\\x2d", at))
        name.replace(at, 4, "-");
    return name;
}
