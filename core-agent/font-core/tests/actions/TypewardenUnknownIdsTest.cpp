// The real agent in a sandboxed home, asked by an SDK client (as the GUI and
// the plug-ins ask it, not through fontctl) with ids that name nothing: each
// request fails with not found, and the client is told the id in words.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "GErrorInfo.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GScopedFacade.h"
#include "GTaskProxy.h"

namespace
{
// What a task's end says: its code and its description.
class FcFinishRecorder : public GTaskProxy
{
public:
    // Stores the code and the description before raising the flag, all under one lock, so a waiter
    // that sees mFinished true also finds both strings complete.
    void HandleTaskFinished(const GErrorInfo& result) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        (void)result.GetErrorCode(mCode);
        (void)result.GetErrorDescription(mDescription);
        mFinished = true;
    }
    bool WaitFinished()
    {
        // The lock is taken anew for each look at the flag and not held across the wait; otherwise
        // HandleTaskFinished could not get in to set it.
        return EventuallyTrue(
            [this]
            {
                std::lock_guard<std::mutex> guard(mLock);
                return mFinished;
            },
            30000);
    }
    // Meaningful only after WaitFinished has returned true; before that both strings are empty and
    // the result is just ": ".
    std::string Outcome()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mCode + ": " + mDescription;
    }

private:
    std::mutex mLock;
    std::string mCode;
    std::string mDescription;
    bool mFinished = false;
};
}  // namespace

TEST(TypewardenUnknownIdsTest, AnSdkClientIsToldWhichIdNamesNothing)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                           GOrchidraSdk::kSDKHostType_Generic, 0));
    {
        // Declared first in this block and so destroyed last: data and facade let go before it
        // does, and all three are gone before ReleaseDatabase runs.
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraFacade> facade;
        ASSERT_EQ(0u, scope.CreateInstance(facade));
        boost::shared_ptr<GOrchidraDataFacade> data;
        ASSERT_EQ(0u, facade->GetDataFacade(data));
        ASSERT_TRUE(data);
        // A real library and a real set, so that a case can pair one unknown id with ids that
        // exist.
        TUInt32 library = 0, set = 0;
        ASSERT_EQ(0u, data->CreateWorkgroup("Mine", kWorkgroupType_LocalPersonal, library));
        ASSERT_EQ(0u, data->CreateTopLevelSet(set, library, "Top", kSetType_Private, false, {}));

        typedef GOrchidraDataFacade::TIdVector TIds;
        // Same form as Outcome() builds, code then ": " then description. With the first case's
        // tail it reads "fault.error.CoreErrorCodes::kNotFound: no font with id 999999".
        const std::string notFound = "fault.error.CoreErrorCodes::kNotFound: ";
        const struct
        {
            const char* what;
            // The lambdas capture data, set and library by reference, so the table must stay in
            // the block that declares them. In the second case font and set are both unknown, and
            // the expected words name the set.
            std::function<TUInt32(const GTaskProxy::TProxyPtr&)> send;
            std::string outcome;
        } cases[] = {
            {"an unknown font taken out of a set",
             [&](const GTaskProxy::TProxyPtr& p) { return data->RemoveFontsFromSets({999999}, {set}, p, false); },
             notFound + "no font with id 999999"},
            {"fonts taken out of an unknown set",
             [&](const GTaskProxy::TProxyPtr& p) { return data->RemoveFontsFromSets({999999}, {999999}, p, false); },
             notFound + "no set with id 999999"},
            {"an unknown keyword taken from a font",
             [&](const GTaskProxy::TProxyPtr& p) { return data->RemoveKeywordsFromFonts({999}, {999999}, library, p); },
             notFound + "no keyword with id 999"},
            {"an unknown font's styles reverted",
             [&](const GTaskProxy::TProxyPtr& p) { return data->RevertToScannedStyles({999999}, library, p); },
             notFound + "no font with id 999999"},
            {"an unknown set deleted",
             [&](const GTaskProxy::TProxyPtr& p) { return data->DeleteSets(TIds{999999}, p, false); },
             notFound + "no set with id 999999"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            // One recorder per case, because mFinished is never reset and a reused one would
            // report the previous outcome at once.
            auto recorder = boost::make_shared<FcFinishRecorder>();
            // Sending succeeds even though the id names nothing; the failure arrives later through
            // the recorder.
            ASSERT_EQ(0u, c.send(recorder));
            ASSERT_TRUE(recorder->WaitFinished());
            EXPECT_EQ(c.outcome, recorder->Outcome());
        }

        // A request answered at once: the code, and the words beside it.
        TUInt32 child = 0;
        EXPECT_EQ(CoreErrorCodes::kNotFound, data->CreateChildSet(child, 999, "Kid"));
        EXPECT_EQ("no set with id 999", GOrchidraFacade::GetLastAgentFault());
        // The same call with a real parent succeeds, and the fault text left by the failed call
        // must then be empty.
        EXPECT_EQ(0u, data->CreateChildSet(child, set, "Kid"));
        EXPECT_EQ("", GOrchidraFacade::GetLastAgentFault());
        // Has to precede WaitForExit below, which expects the agent to end with code 0.
        EXPECT_EQ(0u, facade->ShutdownAgent(false, false));
    }
    (void)GOrchidraSdk::ReleaseDatabase();
    EXPECT_EQ(0, agent.WaitForExit());
}
