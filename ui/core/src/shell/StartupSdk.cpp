// The start-up's SDK calls as the SDK makes them.
#include "AppDelegateServices.h"

#include <boost/shared_ptr.hpp>

#include "AppLinks.h"
#include "GAgentIF.h"
#include "GFileSystemSpec.h"
#include "GKVMessage.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSdk.h"
#include "GStartRefusal.h"
#include "GSystem.h"

namespace
{
// The agent link of the stop request, as long as the agent takes to answer
// a ping on a loaded machine.
constexpr TUInt32 kShutdownConnectTimeoutMs = 15000;

class GStartupSdk : public IStartupSdk
{
public:
    void initializeRuntimeAndLog() override
    {
        GSystem::OSInitializeRuntime();
        // A Linux program carries no version resource: the log names the
        // version the About box shows.
        (void)GOrchidraSdk::InitializeDebugLog(GOrchidraConfig::eStandalone, "", GOrchidraSdk::kMaxLogFileSize,
                                               AppLinks::kApplicationShortVersion);
    }
    void initThreadInstance() override { (void)GOrchidraFacade::InitThreadInstance(); }
    void destroyThreadInstance() override { (void)GOrchidraFacade::DestroyThreadInstance(); }
    TUInt32 initialize(bool upgrade) override
    {
        return GOrchidraSdk::Initialize(
            GOrchidraConfig::eStandalone,
            upgrade ? GOrchidraSdk::kDatabaseUpgrade_Upgrade : GOrchidraSdk::kDatabaseUpgrade_None, false,
            GOrchidraSdk::kSDKHostType_Generic, 0);
    }
    TUInt32 getIsRunningWrongAgent(bool& wrong, std::string& path) override
    {
        GFileSystemSpec running;
        wrong = false;
        const TUInt32 err = GOrchidraSdk::GetIsRunningWrongAgent(wrong, running);
        path = running.GetFullPath();
        return err;
    }
    std::string getFontVaultPath() override
    {
        GFileSystemSpec vault;
        return GOrchidraFacade::GetFontVaultPath(vault) == 0 ? vault.GetFullPath() : std::string();
    }
    std::string describeStartRefusal(TUInt32 code) override
    {
        const GStartRefusal::SReason reason = GStartRefusal::ExplainForProduct(GOrchidraConfig::eStandalone, code);
        return reason.userMustAct ? reason.sentence : std::string();
    }
    TUInt32 launchCoreAgentProcess() override { return GOrchidraFacade::LaunchCoreAgentProcess({}); }
    bool isWizardHidden() override { return GOrchidraConfig::IsWizardHidden(); }
    bool metricsFlagExists() override { return GOrchidraPreferences::GetSharedInstance().MetricsFlagExists(); }
    void setSendMetrics(bool send) override { (void)GOrchidraPreferences::GetSharedInstance().SetSendMetrics(send); }
    bool sendMetrics() override
    {
        bool send = false;
        return GOrchidraPreferences::GetSharedInstance().GetSendMetrics(send) == 0 && send;
    }
    void releaseDatabase() override { (void)GOrchidraSdk::ReleaseDatabase(); }
    void shutdownAgent() override
    {
        boost::shared_ptr<GOrchidraFacade> facade;
        if (GOrchidraFacade::CreateInstance(facade) != 0 || !facade)
            return;
        boost::shared_ptr<GAgentIF> agent;
        if (facade->GetAgentIF(agent, kShutdownConnectTimeoutMs) == 0 && agent)
        {
            GKVMessage reply;
            (void)agent->ShutdownAgent(false, reply, GAgentIF::kDefaultReplyTimeoutMS);
        }
        (void)GOrchidraFacade::DeleteInstance(facade);
    }
};
}  // namespace

std::shared_ptr<IStartupSdk> MakeStartupSdk()
{
    return std::make_shared<GStartupSdk>();
}
