/*
 * Drives the agent's message intake inside the test process and checks what a client gets back for
 * good, unreadable, duplicate, stopped and surplus requests. A request usually goes through Ask or
 * Deliver into an intake, becomes a task of a task manager and is answered to the FcTestClient
 * named as its sender. Some tests build the task or the manager themselves, so that they can stop
 * a request at a known point. The handler factory, shared task manager and request budget outlive
 * a single test, so handlers are put back and held threads released at the end. The last two tests
 * need no running agent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GStringUtils.h"

#include "FcAgentInProcess.h"
#include "FcTestSupport.h"
#include "GKVAgentReplies.h"
#include "GKVControlMessages.h"
#include "GKVMessageDataHandler.h"
#include "GKVMessageTaskHandler.h"
#include "GKVRequestBudget.h"
#include "GLogCapture.h"
#include "GTaskThread.h"

namespace
{
class GKVMessageDataHandlerTest : public FcAgentInProcessTest
{
};

// A handler for tests only: reports progress and an error, then answers.
class GProgressTestHandler : public GKVMessageHandlerImpl<GProgressTestHandler>
{
public:
    // Posts progress 1, progress 2, an error and then the reply; the test reads the items back in
    // that order. Progress goes through the current task thread, so a call made on another thread
    // returns 1 before anything is posted.
    TUInt32 HandleMessage(const GKVMessage& msg) override
    {
        GTaskThread* thread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
        if (thread == nullptr)
            return 1;
        sThreadName = thread->GetName();
        for (unsigned int step = 1; step <= 2; ++step)
        {
            GProgressInfo progress;
            progress.SetValue(step);
            (void)thread->ReportTaskProgress(progress);
        }
        GErrorInfo error;
        error.SetErrorCode("E7");
        (void)thread->ReportTaskError(error);
        GKVReplyMessage reply(msg, 0u);
        return SendReply(reply);
    }
    // Static because the test has no handle on the instance that ran. It is written on the task
    // thread before the reply goes out and read by the test after that reply has come.
    static std::string sThreadName;
};
std::string GProgressTestHandler::sThreadName;

class GSilentTestHandler : public GKVMessageHandlerImpl<GSilentTestHandler>
{
public:
    TUInt32 HandleMessage(const GKVMessage&) override { return 0; }
    // This false is what keeps a task stopped before its run from sending the "stopped" answer on
    // the action's behalf.
    bool SendsReply() const override { return false; }
};
}  // namespace

TEST_F(GKVMessageDataHandlerTest, UnreadablePayloadsGetNoAnswerAndLogNoValues)
{
    GSharedLogCapture capture;
    FcTestClient client;
    GIPCDataHandler& intake = GAgentIPCManager::GetSharedInstance().GetMessageDataHandler();
    // The markup breaks off inside a value, so it cannot be parsed. The secret sits after the
    // first entry begins, which is where the logged prefix must end.
    const std::string cutOff =
        "<kvtree><kv key=\"Password\"><value type=\"string\" size=\"1\"><str>hunter2-secret";
    intake.HandleData(cutOff.data(), cutOff.size());
    intake.HandleData("", 0);
    // A parsed message without "msg.id" is not handled either.
    GKVMessage noID = Message("handshake");
    std::ostringstream stream;
    noID.WriteToXMLStream(stream, "", true, 0);
    intake.HandleData(stream.str().data(), stream.str().size());

    EXPECT_EQ(0u, capture.CountContaining("hunter2"));
    // The log line gives the full length but only '<kvtree>' of the text: enough to recognise the
    // payload, with neither the key nor the value in it.
    EXPECT_EQ(1u, capture.CountContaining("Invalid message received: " + std::to_string(cutOff.size()) +
                                          " bytes, starting '<kvtree>'"));
    EXPECT_EQ(1u, capture.CountContaining("Invalid message received: 0 bytes"));

    GKVMessage handshake = Message("handshake");
    GKVMessage reply;
    // An ordinary request straight afterwards shows that the refused payloads left the intake able
    // to work.
    ASSERT_TRUE(Ask(handshake, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    // The reply taken by Ask is not counted here, so zero means that nothing else reached the
    // client.
    EXPECT_EQ(0u, client.Received().size());
}

TEST_F(GKVMessageDataHandlerTest, SecondRequestWithTheIdOfARunningTaskIsRefused)
{
    FcTestClient client;
    FcGate gate;
    // The id is spelled three ways in this test: "Same-ID" for the task, "SAME-id" for the request
    // and "same-id" for the lookup. Ids must match whatever their case, or the duplicate would
    // slip through.
    auto running = std::make_shared<FcTestTask>("Same-ID", [&](FcTestTask&) { gate.Wait(); });
    ASSERT_EQ(0u, GTaskManager::GetSharedInstance().ScheduleTask(running, GTaskManager::kExecutionTime_Now));
    GKVMessage msg = Message("handshake");
    msg.SetMessageID("SAME-id");
    GKVMessage reply;
    ASSERT_TRUE(Ask(msg, client, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    // The refusal carries the id as the client wrote it, so the client can match it to its
    // request.
    EXPECT_EQ("SAME-id", reply.GetMessageID());
    gate.Open();
    // Opening the gate only lets the task finish on its own thread. Without this wait the second
    // request could still meet the running id and be refused again.
    ASSERT_TRUE(EventuallyTrue([&] { return !GTaskManager::GetSharedInstance().IsTaskScheduled("same-id"); }));
    ASSERT_TRUE(Ask(msg, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
}

TEST_F(GKVMessageDataHandlerTest, ShutdownModeAnswersEveryLaterRequestAtOnce)
{
    FcTestClient client;
    // An intake of its own, because shutdown mode is kept in the object and is not turned off
    // again here. Using the shared one would leave later tests with refusals.
    GAgentMessageDataHandler intake;
    GKVMessageHandlerFactory& factory = GKVMessageHandlerFactory::GetSharedInstance();
    // A request that cannot shut down leaves the mode off.
    GKVMessage unusable = Message("shutdown");
    GKVMessage reply;
    ASSERT_TRUE(client.WaitForReply(Deliver(unusable, client, &intake), reply));
    EXPECT_EQ("fault.error.CoreErrorCodes::kNullPointer", reply.GetMessageAction());
    EXPECT_FALSE(intake.IsInShutdownMode());

    // A usable one turns it on before it is scheduled (its handler is left
    // out here: it would shut this process down).
    factory.UnregisterMessageHandler("shutdown");
    GKVMessage_Shutdown shutdown;
    const std::string shutdownID = Deliver(shutdown, client, &intake);
    // Checked before waiting for the reply: the mode has to be on by the time the delivering call
    // returns, so that no later request can slip in between.
    EXPECT_TRUE(intake.IsInShutdownMode());
    ASSERT_TRUE(client.WaitForReply(shutdownID, reply));
    EXPECT_EQ("fault.unknownMessage", reply.GetMessageAction());
    // Puts the shutdown handler back for the tests that follow. It also means that the "shutdown"
    // in the loop below is refused because of the mode and not for want of a handler.
    RegisterAgentMessageHandlers();

    // "noSuchAction" would otherwise get "fault.unknownMessage", as the unregistered shutdown did
    // above. Getting "fault.shutdown" instead shows that the mode is looked at before the action.
    for (const char* action : {"handshake", "shutdown", "noSuchAction"})
    {
        GKVMessage later = Message(action);
        later.SetMessageDataValue("changingVault", GValue(false));
        ASSERT_TRUE(client.WaitForReply(Deliver(later, client, &intake), reply)) << action;
        EXPECT_EQ("fault.shutdown", reply.GetMessageAction());
        EXPECT_EQ("Core is shutting down", reply.GetMessageFault());
    }
}

TEST_F(GKVMessageDataHandlerTest, TaskReportsProgressOnItsThreadBeforeItsReply)
{
    GKVMessageHandlerFactory::GetSharedInstance().RegisterMessageHandler("test.progress", new GProgressTestHandler());
    FcTestClient client;
    GKVMessage msg = Message("test.progress");
    msg.SetMessageID("Progress-" + GUuid().GetString());
    // The notification name holds the id in lower case: an id "Progress-1A" gives
    // "notification.progress.progress-1a". Registering under the mixed-case spelling would name a
    // different notification.
    const std::string name = "notification.progress." + GStringUtils::OSToLowerCase(msg.GetMessageID());
    // Registered before the request is sent; otherwise the early items could be posted with nobody
    // listening.
    ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(client.GetName(), name));
    GKVMessage reply;
    ASSERT_TRUE(Ask(msg, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());

    std::vector<std::string> types;
    for (const GKVMessage& note : client.Received())
    {
        EXPECT_EQ(name, note.GetMessageAction());
        types.push_back(DataText(note, "type"));
    }
    // The handler posts only the last three; "started" comes from the code that runs the task. The
    // reply is not among them.
    EXPECT_EQ((std::vector<std::string>{"started", "progress", "progress", "error"}), types);
    // Index 0 is "started" and index 1 is step 1, so index 2 is the progress item of step 2, which
    // is why the value read below is 2.
    GKVMessage progress = client.Received()[2];
    GValue data;
    ASSERT_EQ(0u, progress.GetMessageDataValue("data", data));
    GValue::TreePtr tree;
    ASSERT_EQ(0u, data.GetKVTreeValuePtr(tree, 0));
    unsigned int value = 0;
    EXPECT_EQ(0u, GProgressInfo(*tree).GetValue(value));
    EXPECT_EQ(2u, value);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // What follows the prefix is left open.
    EXPECT_EQ(0u, GProgressTestHandler::sThreadName.rfind("test.progress - taskthr", 0))
        << GProgressTestHandler::sThreadName;
    GKVMessageHandlerFactory::GetSharedInstance().UnregisterMessageHandler("test.progress");
}

TEST_F(GKVMessageDataHandlerTest, TaskStoppedBeforeItRanAnswersAsStoppedUnlessItsActionNeverReplies)
{
    FcTestClient client;
    auto request = std::make_unique<GKVMessage>(Message("handshake"));
    request->SetMessageID("Stopped-1");
    // Set by hand, since this request does not pass through Deliver; the stopped answer needs to
    // know which client to go to.
    request->SetMessageSender(client.GetName());
    GKVMessageTaskHandler stopped("Stopped-1", std::move(request));
    // Called directly on the test's thread, with the task never scheduled, so the answer can only
    // come from the stop path.
    stopped.HandleStoppedBeforeRun();
    GKVMessage reply;
    ASSERT_TRUE(client.WaitForReply("Stopped-1", reply));
    EXPECT_EQ("fault.taskStopped", reply.GetMessageAction());
    EXPECT_EQ("Task has been stopped", reply.GetMessageFault());
    unsigned int code = 0;
    EXPECT_EQ(0u, reply.GetMessageDataValue("TModuleErrorCode", code));
    EXPECT_EQ(CoreErrorCodes::kStopped, code);

    GKVMessageHandlerFactory::GetSharedInstance().RegisterMessageHandler("test.silent", new GSilentTestHandler());
    auto silent = std::make_unique<GKVMessage>(Message("test.silent"));
    silent->SetMessageID("Silent-1");
    silent->SetMessageSender(client.GetName());
    GKVMessageTaskHandler(std::string("Silent-1"), std::move(silent)).HandleStoppedBeforeRun();
    // Silence can only be shown by waiting, here for 300 ms. A reply sent in spite of SendsReply
    // would make this true.
    EXPECT_FALSE(client.WaitForReply("Silent-1", reply, 300));
    GKVMessageHandlerFactory::GetSharedInstance().UnregisterMessageHandler("test.silent");
}

TEST_F(GKVMessageDataHandlerTest, RequestStoppedWhileQueuedIsAnsweredStoppedAndNeverRuns)
{
    FcTestClient client;
    // With a single thread, one blocked task is enough to keep everything scheduled after it in
    // the queue.
    FcSmallPoolTaskManager manager(1);
    FcGate gate;
    std::atomic<bool> busy{false};
    auto blocker = std::make_shared<FcTestTask>("blocker", [&](FcTestTask&) {
        busy = true;
        gate.Wait();
    });
    ASSERT_EQ(0u, manager.Start());
    ASSERT_EQ(0u, manager.ScheduleTask(blocker, GTaskManager::kExecutionTime_Now));
    // The blocker must have left the queue first. Otherwise the count of 1 awaited below could be
    // the blocker itself, and the handshake might get the thread.
    ASSERT_TRUE(EventuallyTrue([&] { return busy.load(); }));

    auto request = std::make_unique<GKVMessage>(Message("handshake"));
    request->SetMessageID("Queued-1");
    request->SetMessageSender(client.GetName());
    TTaskHandlerPtr task = GKVMessageTaskHandler::NewTaskHandlerForKVMessage(std::move(request));
    ASSERT_EQ(0u, manager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return manager.GetTaskQueue().GetQueuedTaskCount() == 1; }));
    EXPECT_EQ(0u, manager.StopTask("queued-1"));
    GKVMessage reply;
    // The gate is still closed, so the only thread is busy and this answer must come from the stop
    // itself.
    ASSERT_TRUE(client.WaitForReply("Queued-1", reply));
    EXPECT_EQ("fault.taskStopped", reply.GetMessageAction());
    EXPECT_FALSE(manager.IsTaskScheduled("queued-1"));
    gate.Open();
    // The handshake never ran: no second answer comes.
    EXPECT_FALSE(client.WaitForReply("Queued-1", reply, 500));
}

// Every task thread held, so that requests wait: one client's past its
// share is refused in words, as is another receiver's of the same process,
// and once the threads go on every request taken is answered, its room
// given back, and the other receiver is served.
TEST_F(GKVMessageDataHandlerTest, RequestsPastAClientsShareOfTheWaitingRoomAreRefusedInWords)
{
    GKVRequestBudget& budget = GKVRequestBudget::GetSharedInstance();
    // The budget is shared by the process, so counts are compared with this starting value instead
    // of with zero.
    const size_t idle = budget.GetCount();
    FcGate gate;
    std::atomic<TUInt32> holding{0};
    for (TUInt32 i = 0; i < GTaskManager::kMaxNumTaskThreads; ++i)
    {
        auto hold = std::make_shared<FcTestTask>("hold-" + std::to_string(i),
                                                 [&](FcTestTask&)
                                                 {
                                                     ++holding;
                                                     gate.Wait();
                                                 });
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().ScheduleTask(hold, GTaskManager::kExecutionTime_Now));
    }
    // Scheduled is not yet running. If one thread were still free, it could take a handshake, and
    // the count below would fall short.
    ASSERT_TRUE(EventuallyTrue([&] { return holding.load() == GTaskManager::kMaxNumTaskThreads; }));

    FcTestClient client;
    FcTestClient other;
    std::vector<std::string> taken;
    for (size_t i = 0; i < GKVRequestBudget::kMaxRequestsPerClient; ++i)
    {
        GKVMessage handshake = Message("handshake");
        taken.push_back(Deliver(handshake, client));
    }
    EXPECT_EQ(idle + GKVRequestBudget::kMaxRequestsPerClient, budget.GetCount());
    GKVMessage oneMore = Message("handshake");
    GKVMessage reply;
    // This answer arrives while all the task threads are held, so a refusal must not need a task
    // thread of its own.
    ASSERT_TRUE(Ask(oneMore, client, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    EXPECT_EQ("The client has as many requests waiting as the agent takes (256, or their bytes): this one was not "
              "carried out.",
              reply.GetMessageFault());
    GKVMessage sameProcess = Message("handshake");
    // This client has sent nothing before, yet is refused: the share is counted for the process,
    // not for each receiver name.
    ASSERT_TRUE(Ask(sameProcess, other, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());

    gate.Open();
    for (const std::string& id : taken)
    {
        ASSERT_TRUE(client.WaitForReply(id, reply)) << id;
        EXPECT_EQ("success.ok", reply.GetMessageAction()) << id;
    }
    // Polled because a request's room may be given back a little after its reply has been sent.
    EXPECT_TRUE(EventuallyTrue([&] { return budget.GetCount() == idle; })) << budget.GetCount() << " held";
    GKVMessage later = Message("handshake");
    ASSERT_TRUE(Ask(later, other, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
}

TEST(GKVMessageDataHandlerPayloadTest, DescriptionShowsLengthAndAPrintablePrefixWithoutEntries)
{
    EXPECT_EQ("0 bytes", GKVMessageDataHandler::DescribeUnreadablePayload("", 0));
    // The newline is shown as a dot, which keeps the description on one log line; the length still
    // counts the original 3 bytes.
    EXPECT_EQ("3 bytes, starting 'a.b'", GKVMessageDataHandler::DescribeUnreadablePayload("a\nb", 3));
    const std::string longText(200, 'x');
    // At most 64 characters are shown, while the length stays that of the whole payload, 200.
    EXPECT_EQ("200 bytes, starting '" + std::string(64, 'x') + "'",
              GKVMessageDataHandler::DescribeUnreadablePayload(longText.data(), longText.size()));
    // The text is 34 bytes long, but the prefix stops before the first entry, after 15 characters.
    // "<kvtree>" also begins with "<kv" and must not be taken for an entry.
    const std::string entry = "<?xml?><kvtree><kv key=\"Password\">";
    EXPECT_EQ(std::to_string(entry.size()) + " bytes, starting '<?xml?><kvtree>'",
              GKVMessageDataHandler::DescribeUnreadablePayload(entry.data(), entry.size()));
}

TEST(GKVMessageDataHandlerPayloadTest, EveryValueTypeAMessageCanHoldFitsTheIntakesMarkupLimits)
{
    // The intake refuses every element and attribute name outside its
    // lists; what the writer makes of any message must pass.
    GKVTree nested;
    nested.SetValueForKey(GValue(std::string("text")), "s");
    GKVMessage msg;
    msg.SetMessageAction("handshake");
    msg.SetMessageID("every-type");
    msg.SetMessageSender("client");
    msg.SetMessageDataValue("bool", GValue(true));
    msg.SetMessageDataValue("byte", GValue('b'));
    msg.SetMessageDataValue("ubyte", GValue(static_cast<unsigned char>(7)));
    msg.SetMessageDataValue("short", GValue(static_cast<short>(-3)));
    msg.SetMessageDataValue("int", GValue(-5));
    msg.SetMessageDataValue("uint", GValue(std::vector<unsigned int>{1, 2}));
    // The cast comes before the shift, since 1 << 40 would overflow an int. The value does not fit
    // in 32 bits.
    msg.SetMessageDataValue("ulonglong", GValue(static_cast<unsigned long long>(1) << 40));
    msg.SetMessageDataValue("double", GValue(0.5));
    // The second string would read as markup unless the writer escapes it.
    msg.SetMessageDataValue("strings", GValue(std::vector<std::string>{"a", "<b & c>"}));
    msg.SetMessageDataValue("tree", GValue(nested));
    msg.SetMessageDataValue("trees", GValue(std::vector<GValue::TreePtr>{boost::make_shared<GKVTree>(nested)}));
    msg.SetMessageDataValue("empty", GValue(std::vector<unsigned int>()));
    // Both layouts are tried, because the white space added by indenting must neither break the
    // limits nor change the message read back.
    for (bool indent : {false, true})
    {
        std::string text;
        ASSERT_EQ(0u, msg.WriteToXMLText(text, indent));
        // Scanned apart from the reading below, so that a name outside the limits shows up as such
        // and not merely as a failed read.
        EXPECT_EQ(GXMLMarkupScan::kFits, GXMLMarkupScan::Scan(text, GKVMessageDataHandler::kMarkupLimits)) << text;
        GKVMessage read;
        EXPECT_EQ(0u, GKVMessageDataHandler().DeserializeMessage(text.data(), text.size(), read)) << text;
        EXPECT_TRUE(read == msg);
    }
}
