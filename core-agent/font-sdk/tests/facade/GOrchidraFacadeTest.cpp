/*
 * Checks how GOrchidraFacade instances are created, listed and deleted, which schema versions they
 * report and how they talk to an agent. The AgentLinkTest tests script their agent by action name:
 * a reply or a hold is set first, then the facade sends a request with that action. Replies carry
 * their result under TModuleErrorCode, with other values beside it. A facade keeps its link even
 * after the link has shut down, so reaching a restarted agent takes either DropShutDownAgentIF or
 * a new facade.
 */
#include "GOrchidraFacade.h"

#include "../link/AgentLinkTestSupport.h"

#include <thread>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GFontManagerFacade.h"
#include "GKVMessage.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraServerFacade.h"
#include "GTressoryServerFacade.h"

namespace
{
// The tests only pass this code through: what matters is that it is not 0 and comes back
// unchanged.
const TUInt32 kUniqueAttributeConflict = 0x08005001;

// Puts the code under the key from which the facade takes its result. Callers add further values
// to the returned tree, and ReplyData(0) alone is a success that carries no data.
GKVTree ReplyData(TUInt32 code)
{
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    return data;
}

GKVMessage Request(const std::string& action)
{
    GKVMessage request;
    request.SetMessageAction(action);
    return request;
}
}  // namespace

TEST(GOrchidraFacadeTest, InstancesAreListedUntilDeletedAndSubFacadesDoNotKeepThemAlive)
{
    boost::shared_ptr<GOrchidraFacade> first, second;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(first));
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(second));
    EXPECT_NE(first, second);

    boost::shared_ptr<GOrchidraDataFacade> data;
    boost::shared_ptr<GFontManagerFacade> fontManager;
    boost::shared_ptr<GOrchidraServerFacade> server;
    boost::shared_ptr<GTressoryServerFacade> cloud;
    EXPECT_EQ(0u, first->GetDataFacade(data));
    EXPECT_EQ(0u, first->GetFontManagerFacade(fontManager));
    EXPECT_EQ(0u, first->GetServerFacade(server));
    EXPECT_EQ(0u, first->GetTressoryServerFacade(cloud));
    ASSERT_TRUE(data && fontManager && server && cloud);
    // The sub-facade can lead back to its owner while the owner lives; the check after the reset
    // below is the other half.
    EXPECT_EQ(first, server->GetOrchidraFacade());

    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(first));
    // The object still exists through first, so the pointer is valid, but the instance is no
    // longer listed and a second delete finds nothing.
    EXPECT_EQ(CoreErrorCodes::kNotFound, GOrchidraFacade::DeleteInstance(first));
    // Drops the last reference outside the sub-facades. If one of the four held a strong
    // reference, the instance would survive and the next look-up would still return it.
    first.reset();
    EXPECT_FALSE(server->GetOrchidraFacade());
    bool running = true;
    // A sub-facade that has outlived its owner answers with an error code, so callers may keep one
    // without watching the owner's lifetime.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, server->GetIsReplicationRunning(running));

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GOrchidraFacade::DeleteInstanceRaw(nullptr));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(second));

    // The raw form gives the caller no owning pointer, so the object's use is bounded by the pair
    // of raw calls, and raw must not be used after the delete.
    GOrchidraFacade* raw = nullptr;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstanceRaw(raw));
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstanceRaw(raw));
}

TEST(GOrchidraFacadeTest, SchemaVersionsOfTheLibraryAndTheOpenDatabase)
{
    TUInt32 version = 0;
    GOrchidraFacade::GetSDKDatabaseSchemaVersion(version);
    // Written out as a number, so a change of the library's schema version has to be made here as
    // well.
    EXPECT_EQ(1011u, version);

    boost::shared_ptr<GOrchidraFacade> facade;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));
    // Nothing has opened a database here, and the call says so instead of falling back on the
    // library's own version, which needs no instance.
    EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, facade->GetDatabaseSchemaVersion(version));
    EXPECT_EQ(0u, GOrchidraFacade::DestroyThreadInstance());
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
}

TEST_F(AgentLinkTest, FacadeSendsRequestsAndReadsTheAgentsCode)
{
    boost::shared_ptr<GOrchidraFacade> facade;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));

    GKVTree schema = ReplyData(0);
    schema.SetValueForKey(GValue(1011u), "DatabaseSchemaVersion");
    mAgent.ReplyWithData("getDatabaseSchemaVersion", schema);
    TUInt32 version = 0;
    EXPECT_EQ(0u, facade->GetAgentDatabaseSchemaVersion(version));
    EXPECT_EQ(1011u, version);

    // The agent's code comes back unchanged, with the reply still readable.
    GKVTree conflict = ReplyData(kUniqueAttributeConflict);
    conflict.SetValueForKey(GValue("Roboto"), "name");
    mAgent.ReplyWithData("addAttribute", conflict);
    GKVMessage request = Request("addAttribute");
    GKVMessage reply;
    EXPECT_EQ(kUniqueAttributeConflict, facade->SendAgentMessage(request, reply));
    std::string name;
    EXPECT_EQ(0u, reply.GetMessageDataValue("name", name));
    EXPECT_EQ("Roboto", name);

    // A reply without a code is a failure, not a success.
    mAgent.ReplyWithData("noCode", GKVTree());
    GKVMessage noCode = Request("noCode");
    // Only a non-zero result is required; which failure it is stays open.
    EXPECT_NE(0u, facade->SendAgentMessage(noCode, reply));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
}

TEST_F(AgentLinkTest, ServerFacadeAsksTheAgentAndStartsTasks)
{
    boost::shared_ptr<GOrchidraFacade> facade;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));
    boost::shared_ptr<GOrchidraServerFacade> server;
    ASSERT_EQ(0u, facade->GetServerFacade(server));

    GKVTree running = ReplyData(0);
    running.SetValueForKey(GValue(true), "IsReplicationRunning");
    mAgent.ReplyWithData("getIsReplicationRunning", running);
    bool isRunning = false;
    EXPECT_EQ(0u, server->GetIsReplicationRunning(isRunning));
    EXPECT_TRUE(isRunning);

    // Without the key the caller's mode stays as it was.
    mAgent.ReplyWithData("getCurrentReplicationMode", ReplyData(0));
    // Preset to Bulk so that both outcomes show: the failed call must leave it alone, and the
    // later good reply must change it.
    GOrchidraServerFacade::EReplicationMode mode = GOrchidraServerFacade::kReplicationMode_Bulk;
    EXPECT_NE(0u, server->GetCurrentReplicationMode(mode));
    EXPECT_EQ(GOrchidraServerFacade::kReplicationMode_Bulk, mode);
    GKVTree incremental = ReplyData(0);
    // The mode travels as a number, and 2 has to be read as kReplicationMode_Incremental.
    incremental.SetValueForKey(GValue(2u), "replicationMode");
    mAgent.ReplyWithData("getCurrentReplicationMode", incremental);
    EXPECT_EQ(0u, server->GetCurrentReplicationMode(mode));
    EXPECT_EQ(GOrchidraServerFacade::kReplicationMode_Incremental, mode);

    // The agent holds the request and sends no reply, so the 0 below means that the task was
    // started, not that it finished. WaitForHeld then shows that the request really arrived.
    mAgent.Hold("replicateWebFontData");
    EXPECT_EQ(0u, server->ReplicateWebFontData(GTaskProxy::TProxyPtr()));
    EXPECT_TRUE(mAgent.WaitForHeld("replicateWebFontData", 1, 5000));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
}

TEST_F(AgentLinkTest, FacadeKeepsItsLinkAfterTheAgentGoes)
{
    boost::shared_ptr<GOrchidraFacade> facade;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));
    mAgent.ReplyWithCode("ping2", 0);
    GKVMessage request = Request("ping2");
    GKVMessage reply;
    // This first exchange establishes the link whose fate the rest of the test follows.
    ASSERT_EQ(0u, facade->SendAgentMessage(request, reply));

    // A request the agent never answers: the crash ends it and the link.
    mAgent.Hold("slow");
    TUInt32 slowCode = 0;
    // SendAgentMessage blocks until there is an answer, so it needs its own thread while the test
    // crashes the agent. slowCode is written there and read only after join, which makes a plain
    // integer enough.
    std::thread waiter(
        [&]
        {
            GKVMessage slow = Request("slow");
            GKVMessage slowReply;
            slowCode = facade->SendAgentMessage(slow, slowReply);
        });
    // The crash must wait until the agent has the request; any earlier and the sending itself
    // might fail, which is a different case from losing the agent while waiting.
    ASSERT_TRUE(mAgent.WaitForHeld("slow", 1, 5000));
    mAgent.Crash();
    waiter.join();
    EXPECT_EQ(GAgentIF::kAgentLost, slowCode);
    boost::shared_ptr<GAgentIF> link;
    ASSERT_EQ(0u, facade->GetAgentIF(link));
    EXPECT_TRUE(link->IsShutdown());

    ASSERT_EQ(0u, mAgent.Start());
    // The new agent would answer ping2 with 0, so the kShutdown below can come only from the
    // facade's old link.
    mAgent.ReplyWithCode("ping2", 0);
    GKVMessage again = Request("ping2");
    EXPECT_EQ(GAgentIF::kShutdown, facade->SendAgentMessage(again, reply));

    // A new facade reaches the new agent.
    boost::shared_ptr<GOrchidraFacade> fresh;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(fresh));
    GKVMessage third = Request("ping2");
    EXPECT_EQ(0u, fresh->SendAgentMessage(third, reply));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(fresh));
}

TEST_F(AgentLinkTest, DroppingAShutDownLinkReachesTheRestartedAgentAndKeepsALiveOne)
{
    boost::shared_ptr<GOrchidraFacade> facade;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));
    mAgent.ReplyWithCode("ping2", 0);
    GKVMessage request = Request("ping2");
    GKVMessage reply;
    ASSERT_EQ(0u, facade->SendAgentMessage(request, reply));
    boost::shared_ptr<GAgentIF> live;
    ASSERT_EQ(0u, facade->GetAgentIF(live));
    // Returns 0 here, where there is nothing to drop, and again below, where the link has shut
    // down, so callers need not test the link first.
    EXPECT_EQ(0u, facade->DropShutDownAgentIF());
    boost::shared_ptr<GAgentIF> kept;
    ASSERT_EQ(0u, facade->GetAgentIF(kept));
    EXPECT_EQ(live, kept) << "a live link stays";

    // The agent shuts down and another starts: the old link answers
    // kShutdown until dropped.
    ASSERT_EQ(0u, facade->ShutdownAgent(false, false));
    EXPECT_TRUE(live->IsShutdown());
    GKVMessage refused = Request("ping2");
    EXPECT_EQ(GAgentIF::kShutdown, facade->SendAgentMessage(refused, reply));
    mAgent.Stop();
    ASSERT_EQ(0u, mAgent.Start());
    mAgent.ReplyWithCode("ping2", 0);
    EXPECT_EQ(0u, facade->DropShutDownAgentIF());
    GKVMessage again = Request("ping2");
    EXPECT_EQ(0u, facade->SendAgentMessage(again, reply));
    boost::shared_ptr<GAgentIF> fresh;
    ASSERT_EQ(0u, facade->GetAgentIF(fresh));
    // The test's own reference keeps the old link alive, so the new one cannot have been given the
    // same address and the comparison is meaningful.
    EXPECT_NE(live, fresh);
    EXPECT_FALSE(fresh->IsShutdown());
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
}

TEST_F(AgentLinkTest, FacadeWithoutAgentMakesNoLink)
{
    mAgent.Stop();
    boost::shared_ptr<GOrchidraFacade> facade;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));
    GKVMessage request = Request("ping2");
    GKVMessage reply;
    // The failed attempt must leave nothing behind that blocks the next: the same facade has to
    // succeed below once the agent runs, without a call to DropShutDownAgentIF.
    EXPECT_NE(0u, facade->SendAgentMessage(request, reply));
    ASSERT_EQ(0u, mAgent.Start());
    mAgent.ReplyWithCode("ping2", 0);
    GKVMessage again = Request("ping2");
    EXPECT_EQ(0u, facade->SendAgentMessage(again, reply));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
}
