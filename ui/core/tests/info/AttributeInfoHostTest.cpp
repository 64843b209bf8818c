// The attributes pane's host in the application: its online test over the
// bridge on the fake agent, with and without a cloud service.

#include "GOrchidraConfig.h"
#include "MainWindowAttributeInfoHost.h"
#include "OrchidraErrors.h"
#include "bridge/BridgeTestSupport.h"

namespace
{
// Runs the host's online test on a real bridge object, crossing whether a cloud address is
// configured with whether the agent reports itself online. The one refusal expected is a
// configured service with the agent offline, and it must raise exactly one alert. The address is
// written through a static setting that outlives the fixture, so teardown empties it before the
// base class tears down.
class AttributeInfoHostTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        BridgeTest::TearDown();
    }
};

TEST_F(AttributeInfoHostTest, AnOfflineAccountRefusesOnlyWithACloudService)
{
    struct SCase
    {
        const char* name;
        bool service;
        bool agentOnline;
        bool allowed;
    };
    const SCase cases[] = {
        {"no service, agent offline", false, false, true},
        {"a service, agent offline", true, false, false},
        {"a service, agent online", true, true, true},
    };
    const auto bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    MainWindowAttributeInfoHost host(nullptr, bridge);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                              c.service ? "https://cloud.example.com/api/" : "");
        bridge->setIsTressoryOnline(c.agentOnline);
        // Alerts pile up across the cases, so each case is compared with its own starting count:
        // the second must go from n to n + 1, the others stay at n.
        const size_t alerts = mAlerts->Shown().size();
        EXPECT_EQ(host.userIsOnlineShowingErrors(OrchidraErrors::kIsOfflineApplyingAttributes), c.allowed);
        EXPECT_EQ(mAlerts->Shown().size(), alerts + (c.allowed ? 0 : 1)) << "the offline alert";
    }
}
}  // namespace
