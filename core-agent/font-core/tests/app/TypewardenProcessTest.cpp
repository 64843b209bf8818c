/*
 * Starts an agent as a separate process and checks from outside what it answers, what it
 * announces, and which files and exit codes it leaves. The fixture has an agent running before
 * each of its tests; a test then opens client connections, sends messages and matches each reply
 * by message id. A reply's action gives the outcome, and notifications travel over the same
 * connections but are awaited by name. Where the agent is meant to end, its exit is awaited before
 * the runtime files are looked at. The last test does without the fixture, because it starts
 * programs that must not become a running agent.
 */
#include <gtest/gtest.h>

#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "GAgentConstants.h"
#include "GKVControlMessages.h"
#include "GStringUtils.h"
#include "GSystem.h"

namespace
{
class TypewardenProcessTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test goes on to talk to
    // an agent that is not there.
    void SetUp() override { ASSERT_TRUE(mAgent.StartService()) << "the agent did not start"; }

    // Builds a message with an action and no data. The tests use it where data has to be missing
    // or of the wrong type, and for actions that the agent does not know.
    GKVMessage Request(const std::string& action)
    {
        GKVMessage msg;
        msg.SetMessageAction(action);
        return msg;
    }
    static std::string PidFile() { return "Typewarden.pid"; }

    FcAgentProcess mAgent;
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing key or
// one of another type is therefore reported here, and an EXPECT_FALSE around the call cannot
// quietly pass on the default false.
bool DataBool(const GKVMessage& msg, const std::string& key)
{
    bool value = false;
    EXPECT_EQ(0u, msg.GetMessageDataValue(key, value)) << key;
    return value;
}
}  // namespace

TEST_F(TypewardenProcessTest, HandshakeNamesTheAgentAndItsVersion)
{
    FcTestClient client;
    GKVMessage_Handshake handshake;
    GKVMessage reply;
    ASSERT_TRUE(client.Request(handshake, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    EXPECT_EQ("Typewarden", DataText(reply, "app-name"));
    EXPECT_EQ("4.2.1.500", DataText(reply, "app-version"));
    // The expected sender is built from the session of the test process, so the test and the agent
    // have to run in the same user session.
    EXPECT_EQ("corvanta.agent." + GSystem::OSGetUserSessionIdentifier(), reply.GetMessageSender());
    // The pid file has to be there while the agent runs; this gives meaning to the shutdown tests,
    // which expect it to be gone.
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists(PidFile()));
}

TEST_F(TypewardenProcessTest, UnknownActionsAndUnreadableRequestsLeaveTheAgentServing)
{
    FcTestClient client;
    GKVMessage reply;
    // "HANDSHAKE" is in the list because action names are matched by exact case, unlike
    // notification names and task ids, which the tests below match in any case.
    for (const std::string action : {"noSuchAction", "HANDSHAKE", "addFontsToSets"})
    {
        GKVMessage msg = Request(action);
        ASSERT_TRUE(client.Request(msg, reply)) << action;
        EXPECT_EQ("fault.unknownMessage", reply.GetMessageAction()) << action;
        EXPECT_EQ("Unknown message received", reply.GetMessageFault());
    }
    // Garbage and a message without id get nothing; the connection goes on.
    EXPECT_EQ(0u, client.SendBytes("not a key/value tree"));
    // This one is readable and names a known action, but without an id a reply would have nothing
    // to be matched by.
    EXPECT_EQ(0u, client.SendBytes("<kvtree><kv key=\"msg.action\"><value type=\"string\" size=\"1\"><str>handshake"
                                   "</str></value></kv></kvtree>"));
    GKVMessage_Handshake handshake;
    ASSERT_TRUE(client.Request(handshake, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    // Looked at only after the handshake has been answered: straight after the two sends, the
    // check would pass even with a stray answer still on its way.
    EXPECT_EQ(0u, client.Received().size());
}

TEST_F(TypewardenProcessTest, SetLoggingLevelAnswersEachFaultWithItsText)
{
    // Each fault row has one cause: no data at all, no level, an unknown level, no identifier. The
    // two success rows show that level names are taken in lower and in upper case.
    struct SCase
    {
        const char* level;  // null: key absent
        const char* id;     // null: key absent
        bool noData;
        const char* action;
        // Compared as a whole, so the blank at the end of the missing-key text counts. The success
        // rows expect an empty text.
        const char* fault;
    } cases[] = {
        {nullptr, nullptr, true, "fault.invalid.message", "The message data is missing or empty"},
        {nullptr, "default", false, "fault.invalid.message", "The data key 'logging-level' is missing "},
        {"verbose", "default", false, "fault.invalid.message", "The value 'verbose' is an invalid log level"},
        {"warn", nullptr, false, "fault.invalid.message", "No logging identifier given"},
        {"warn", "default", false, "success.ok", ""},
        {"DEBUG", "AgentKernelIPC", false, "success.ok", ""},
    };
    FcTestClient client;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fault);
        GKVMessage msg = Request("set-logging-level");
        // A null leaves the key out of the message altogether; an empty string would be a
        // different case, a key that is present with a value.
        if (c.level != nullptr)
            msg.SetMessageDataValue("logging-level", GValue(c.level));
        if (c.id != nullptr)
            msg.SetMessageDataValue("logging-id", GValue(c.id));
        if (!c.noData && c.level == nullptr && c.id == nullptr)
            msg.SetMessageData(GKVTree());
        GKVMessage reply;
        ASSERT_TRUE(client.Request(msg, reply));
        EXPECT_EQ(c.action, reply.GetMessageAction());
        EXPECT_EQ(c.fault, reply.GetMessageFault());
    }
    // Kept out of the table, whose levels are all text. A number under the key is a fault of type
    // and has its own wording, "is invalid", where an unknown word such as 'verbose' is called "an
    // invalid log level".
    GKVMessage numberLevel = Request("set-logging-level");
    numberLevel.SetMessageDataValue("logging-level", GValue(3u));
    numberLevel.SetMessageDataValue("logging-id", GValue("default"));
    GKVMessage reply;
    ASSERT_TRUE(client.Request(numberLevel, reply));
    EXPECT_EQ("The data key 'logging-level' is invalid", reply.GetMessageFault());
}

TEST_F(TypewardenProcessTest, NotificationsReachEveryRegisteredClientAfterOneQuits)
{
    FcTestClient poster;
    auto leaver = std::make_unique<FcTestClient>();
    GKVMessage reply;
    for (FcTestClient* client : {&poster, leaver.get()})
    {
        // Registered as "Test.Changed", posted as "test.CHANGED" and received as "test.changed":
        // names match in any case and are delivered in lower case, so the waits below must use the
        // lower-case form.
        GKVMessage_RegisterForNotifications subscribe(std::string("Test.Changed"));
        ASSERT_TRUE(client->Request(subscribe, reply));
        EXPECT_EQ("success.ok", reply.GetMessageAction());
    }
    GKVTree data;
    data.SetValueForKey(GValue(7u), "count");
    GKVMessage_PostNotification post("test.CHANGED", &data);
    // The poster is a subscriber too, so its connection carries both the reply to this request and
    // the notification. The two are fetched separately, whichever came first.
    ASSERT_TRUE(poster.Request(post, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    GKVMessage first;
    GKVMessage second;
    ASSERT_TRUE(poster.WaitForAction("test.changed", first));
    ASSERT_TRUE(leaver->WaitForAction("test.changed", second));
    unsigned int count = 0;
    EXPECT_EQ(0u, first.GetMessageDataValue("count", count));
    EXPECT_EQ(7u, count);
    // Each receiver gets a message with an id of its own, so an id cannot be used to recognise the
    // same notification at two clients.
    EXPECT_NE(first.GetMessageID(), second.GetMessageID());

    // Whatever the agent still holds for the client that left must neither make the next post fail
    // nor keep it from the remaining subscriber.
    leaver->Quit();
    GKVMessage_PostNotification again("test.changed", nullptr);
    ASSERT_TRUE(poster.Request(again, reply, 20000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    GKVMessage note;
    ASSERT_TRUE(poster.WaitForAction("test.changed", note));
    // A post without data arrives without a data tree, not with an empty one, so receivers have to
    // allow for null.
    EXPECT_EQ(nullptr, note.GetMessageData());
}

TEST_F(TypewardenProcessTest, TaskStartedArrivesBeforeTheReply)
{
    FcTestClient client;
    // The id is chosen here, before anything is sent, because the name of the progress
    // notification contains it. The GUID keeps it distinct from the ids of other tasks.
    const std::string id = "Task-" + GUuid().GetString();
    GKVMessage_RegisterForNotifications subscribe("notification.progress." + id);
    GKVMessage reply;
    ASSERT_TRUE(client.Request(subscribe, reply));
    GKVMessage_Handshake handshake;
    // A request's message id is also the id of the task that handles it. Setting it by hand lets
    // the client register first and so not miss the "started" item.
    handshake.SetMessageID(id);
    client.Send(handshake);
    ASSERT_TRUE(client.WaitForReply(id, reply));
    // Everything before the reply came in order: the "started" item is there.
    GKVMessage started;
    // The id begins with a capital, "Task-", while notifications are delivered under lower-case
    // names, so it has to be lowered before the comparison.
    ASSERT_TRUE(client.WaitForAction("notification.progress." + GStringUtils::OSToLowerCase(id), started, 0));
    EXPECT_EQ("started", DataText(started, "type"));
}

TEST_F(TypewardenProcessTest, StopTaskFindsRunningTasksOnly)
{
    FcTestClient client;
    GKVMessage reply;
    GKVMessage_StopTask unknown("no-such-task");
    ASSERT_TRUE(client.Request(unknown, reply));
    EXPECT_EQ("fault.notFound", reply.GetMessageAction());

    // The stop request itself is running: it is found (in any letter case).
    GKVMessage self = Request("stopTask");
    // The message id doubles as the task id, so this request names itself: "STOPPER-1" finds the
    // running "Stopper-1". Even when stopped by itself, the request still gets its success reply.
    self.SetMessageID("Stopper-1");
    self.SetMessageDataValue("task.id", GValue("STOPPER-1"));
    ASSERT_TRUE(client.Request(self, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());

    // A number is not turned into text: 12 gives the invalid data fault and not "not found", the
    // same answer as a request with no data at all.
    GKVMessage number = Request("stopTask");
    number.SetMessageDataValue("task.id", GValue(12u));
    ASSERT_TRUE(client.Request(number, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    GKVMessage noData = Request("stopTask");
    ASSERT_TRUE(client.Request(noData, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
}

TEST_F(TypewardenProcessTest, ShutdownChangingVaultTellsEveryClientAndEndsTheAgent)
{
    FcTestClient requester;
    FcTestClient watcher;
    GKVMessage reply;
    for (FcTestClient* client : {&requester, &watcher})
    {
        GKVMessage_RegisterForNotifications subscribe(std::string("notification.shutdown"));
        ASSERT_TRUE(client->Request(subscribe, reply));
    }
    // Without a usable flag nothing shuts down.
    GKVMessage unusable = Request("shutdown");
    // The text "yes" is not converted to a boolean. The type error comes back as the fault, and
    // the handshake that follows proves that the agent is still serving.
    unusable.SetMessageDataValue("changingVault", GValue("yes"));
    ASSERT_TRUE(requester.Request(unusable, reply));
    EXPECT_EQ("fault.error.GValue::kValueTypeError", reply.GetMessageAction());
    GKVMessage_Handshake stillThere;
    ASSERT_TRUE(requester.Request(stillThere, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());

    GKVMessage_Shutdown shutdown;
    shutdown.SetMessageDataValue("changingVault", GValue(true));
    // Both messages are sent before any reply is awaited, so that the handshake reaches the agent
    // while it is shutting down. Waiting for the shutdown reply first could leave nobody to answer
    // it.
    const std::string shutdownID = requester.Send(shutdown);
    GKVMessage_Handshake late;
    const std::string lateID = requester.Send(late);
    GKVMessage lateReply;
    // Waiting goes by id, so the two replies may come in either order. The late request is refused
    // but still gets an answer, so its sender is not left hanging.
    ASSERT_TRUE(requester.WaitForReply(lateID, lateReply));
    EXPECT_EQ("fault.shutdown", lateReply.GetMessageAction());
    EXPECT_EQ("Core is shutting down", lateReply.GetMessageFault());
    ASSERT_TRUE(requester.WaitForReply(shutdownID, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    for (FcTestClient* client : {&requester, &watcher})
    {
        GKVMessage note;
        ASSERT_TRUE(client->WaitForAction("notification.shutdown", note));
        // The flag from the request is handed on to every subscriber, including the client that
        // asked for the shutdown.
        EXPECT_TRUE(DataBool(note, "changingVault"));
    }
    // The exit has to be awaited first: the pid file and the service registration may still be
    // there while the agent is winding down.
    EXPECT_EQ(0, mAgent.WaitForExit());
    EXPECT_FALSE(FcAgentProcess::RuntimeFileExists(PidFile()));
    EXPECT_FALSE(MIPCConnectionFactory::sharedInstance().serviceIsRegistered(FcAgentProcess::AgentReceiverName()));
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

TEST_F(TypewardenProcessTest, TerminateSignalShutsDownLikeARequest)
{
    FcTestClient watcher;
    GKVMessage reply;
    GKVMessage_RegisterForNotifications subscribe(std::string("notification.shutdown"));
    ASSERT_TRUE(watcher.Request(subscribe, reply));
    // Sent only once the registration is confirmed. A signal has no reply, so the notification is
    // the only message that shows it was taken up.
    mAgent.Signal(SIGTERM);
    GKVMessage note;
    ASSERT_TRUE(watcher.WaitForAction("notification.shutdown", note));
    // The flag is present and false, as DataBool also fails on a missing key: a signal never
    // stands for a change of vault.
    EXPECT_FALSE(DataBool(note, "changingVault"));
    EXPECT_EQ(0, mAgent.WaitForExit());
    EXPECT_FALSE(FcAgentProcess::RuntimeFileExists(PidFile()));
    EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
}

TEST_F(TypewardenProcessTest, SecondAgentExitsAlreadyRunningAndLeavesTheFirstAlone)
{
    FcAgentProcess second;
    // Start succeeds because the process can be launched; that an agent is already running shows
    // only in the exit code.
    ASSERT_TRUE(second.Start({"-standalone"}));
    EXPECT_EQ(FM_TYPEWARDEN_EXIT_ALREADY_RUNNING, second.WaitForExit());
    // These files belong to the fixture's agent, and the second one must not clear them away as it
    // leaves. The handshake then shows that the first can still be reached.
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists(PidFile()));
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
    FcTestClient client;
    GKVMessage_Handshake handshake;
    GKVMessage reply;
    ASSERT_TRUE(client.Request(handshake, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
}

TEST(TypewardenCommandLineTest, WordsThatRunNoServiceEndTheProgramWithoutTouchingFiles)
{
    // No mode word, a first word that is none, and text after the mode
    // word (test commands, not part of this build).
    const std::vector<std::vector<std::string>> cases = {
        {}, {"-bogus", "-standalone"}, {"-standalone", "-nologinatlaunch"}, {"-thinclient", "-launch-ui-if-no-login", "x"}};
    // The files are removed before each start, so one found afterwards must come from that start.
    // The result of unlink does not matter, since the file may not exist.
    for (const auto& words : cases)
    {
        // Leftovers of agents killed by earlier tests of this process.
        ::unlink(FcAgentProcess::RuntimeFile("Typewarden.pid").c_str());
        ::unlink(FcAgentProcess::RuntimeFile("Typewarden_agent").c_str());
        FcAgentProcess agent;
        ASSERT_TRUE(agent.Start(words));
        EXPECT_EQ(1, agent.WaitForExit());
        EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
        EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden_agent"));
    }
}
