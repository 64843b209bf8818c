/*
 * Takes messages from an IPC receiver, records them, and answers each through a scripted handler
 * or a built-in reply. Bytes enter at HandleData, pass through the mIncoming queue to the worker
 * (or skip it in reader-thread mode), and then go through Process and Dispatch to a sender kept
 * per client. mLock guards the script, the queue and the records, mSendLock guards the
 * connections, and neither is taken while the other is held. Both are plain mutexes, so handlers
 * and sends run with mLock released; a handler that calls back into the agent would otherwise
 * deadlock. mChanged wakes the worker as well as waiting tests.
 */
#include "GFakeAgent.h"

#include <chrono>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GAgentIFTaskProxy.h"
#include "GNameServer.h"
#include "GStringUtils.h"
#include "GUuid.h"

namespace
{
// The agent's own fault replies, which clients receive as they are.
const char* const kFaultUnknownMessage = "fault.unknownMessage";
const char* const kUnknownMessageText = "Unknown message received";
const char* const kNoValidNamesText = "No valid notification names were given.";
const char* const kNotRegisteredText = "The client was not registered for one or more notifications.";
const char* const kTaskStoppedText = "Task has been stopped";

// The names of a subscription request; false when it carries none.
bool ReadNames(const GKVMessage& request, std::vector<std::string>& names)
{
    // Missing data, a missing key and a value that does not convert to a list of strings all give
    // false, so the caller needs one check for all three.
    const GKVTree* data = request.GetMessageData();
    const GValue* value = data != nullptr ? data->GetValuePtrForKey(GAgentConstants::kStrMsgData_notificationNamesKey)
                                          : nullptr;
    return value != nullptr && value->GetUTF8StringVectorValue(names) == 0;
}
}  // namespace

GFakeAgent::GFakeAgent()
    : GFakeAgent(GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(GAgentConstants::GetAgentIPCReceiverNameStem()))
{
}

GFakeAgent::GFakeAgent(const std::string& receiverName) : mReceiverName(receiverName)
{
}

GFakeAgent::~GFakeAgent()
{
    // The threads must be joined before the members go: destroying a joinable std::thread
    // terminates the program. Stop does nothing harmful on an agent that never started or has
    // already ended.
    Stop();
}

TUInt32 GFakeAgent::Start()
{
    // A running agent must be ended before it is started again, because assigning to a std::thread
    // that is still joinable terminates the program.
    mReceiver.reset(new GIPCReceiver(mReceiverName, this));
    const TUInt32 created = mReceiver->Create();
    if (created != 0)
    {
        // With the receiver dropped, a later Crash returns at once and Stop has nothing to
        // destroy.
        mReceiver.reset();
        return created;
    }
    {
        // The state is set before either thread exists: a worker that found mRunning still false
        // would return at once. Handlers and the shutdown order are kept, so a script set before
        // Start, or before a restart, still applies.
        std::lock_guard<std::mutex> guard(mLock);
        // A new agent process remembers nothing of an earlier one.
        mRunning = true;
        mShuttingDown = false;
        mReceived.clear();
        mSubscriptions.clear();
        mHeld.clear();
    }
    mReceiveThread = std::thread([this] { (void)mReceiver->OSWaitForData(); });
    mWorkerThread = std::thread([this] { RunWorker(); });
    // Waits for the reader thread to be listening, so that a client may connect once Start has
    // returned 0. Any other result leaves both threads running until Stop or Crash.
    return mReceiver->BlockUntilWaitingForData(5000);
}

void GFakeAgent::EndThreads()
{
    {
        // Changed under the lock so that the worker cannot test its wait condition, miss the
        // change and then sleep through the notify.
        std::lock_guard<std::mutex> guard(mLock);
        mRunning = false;
    }
    mChanged.notify_all();
    // The reader is joined before the worker, so nothing more is queued while the worker ends.
    // Neither join can be made from the thread it waits for, which is why a handler must not call
    // Stop or Crash.
    if (mReceiveThread.joinable())
    {
        (void)mReceiver->OSStopWaitingForData();
        mReceiveThread.join();
    }
    if (mWorkerThread.joinable())
        mWorkerThread.join();
}

void GFakeAgent::Stop()
{
    EndThreads();
    if (mReceiver)
    {
        (void)mReceiver->Destroy();
        mReceiver.reset();
    }
    // Connections are dropped after the threads have ended, since a handler still running could
    // open one again through SendBytesToClient.
    std::lock_guard<std::mutex> guard(mSendLock);
    mSenders.clear();
}

void GFakeAgent::Crash()
{
    if (!mReceiver)
        return;
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    // The port is read while the receiver still exists, because destroying it takes the name off
    // the name server and the row could not be rebuilt afterwards.
    TUInt16 port = 0;
    const bool registered = nameServer.GetPortByKey(mReceiverName, port) == 0;
    EndThreads();
    {
        std::lock_guard<std::mutex> guard(mSendLock);
        mSenders.clear();
    }
    (void)mReceiver->Destroy();
    mReceiver.reset();
    // A killed process leaves its row behind: clients find the name and
    // fail only when they connect.
    if (registered)
        (void)nameServer.SetPortKeyPair(mReceiverName, port);
    (void)nameServer.RemoveKeyValueDatabaseConnection();
}

// ---- Scripting -------------------------------------------------------------------

void GFakeAgent::SetHandler(const std::string& action, FHandler handler)
{
    // Dispatch works on a copy, so replacing a handler does not disturb a call in progress; the
    // new one counts from the next request. An empty handler gives the action back to the built-in
    // answers.
    std::lock_guard<std::mutex> guard(mLock);
    mHandlers[action] = std::move(handler);
}

void GFakeAgent::ReplyWithData(const std::string& action, const GKVTree& data)
{
    // The tree is captured by value, so every request of the action gets the same data whatever
    // the caller does with its own tree later.
    SetHandler(action, [data](GFakeAgent& agent, const GKVMessage& request) {
        (void)agent.SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK, data));
    });
}

void GFakeAgent::ReplyWithCode(const std::string& action, TUInt32 code)
{
    SetHandler(action, [code](GFakeAgent& agent, const GKVMessage& request) {
        (void)agent.SendReply(GKVReplyMessage(request, code));
    });
}

void GFakeAgent::Hold(const std::string& action)
{
    // Sends nothing: the request waits in mHeld until a test takes it or a stopTask names its id.
    // Setting another handler later does not release requests already held.
    SetHandler(action, [](GFakeAgent& agent, const GKVMessage& request) {
        {
            std::lock_guard<std::mutex> guard(agent.mLock);
            agent.mHeld.push_back(request);
        }
        agent.mChanged.notify_all();
    });
}

void GFakeAgent::SetShutdownOrder(EShutdownOrder order)
{
    std::lock_guard<std::mutex> guard(mLock);
    mShutdownOrder = order;
}

// ---- Sending -----------------------------------------------------------------------

TUInt32 GFakeAgent::SendBytesToClient(const std::string& client, const std::string& bytes)
{
    // Held through connecting and sending, so messages from several threads go out whole and one
    // after another. A slow client therefore delays sends to the others too.
    std::lock_guard<std::mutex> guard(mSendLock);
    std::unique_ptr<GIPCSender>& sender = mSenders[client];
    if (!sender)
        sender.reset(new GIPCSender(client));
    // Connected first: a send on an unconnected sender is logged as a fault.
    if (!sender->OSIsConnected())
    {
        // A failed connect leaves the unconnected sender in the map, and the next send to this
        // client tries again.
        const TUInt32 connected = sender->OSConnect();
        if (connected != 0)
            return connected;
    }
    return sender->SendData(bytes);
}

TUInt32 GFakeAgent::SendToClient(const std::string& client, const GKVMessage& message)
{
    // As the agent does: a message that cannot be written whole is not sent.
    std::string text;
    const TUInt32 err = message.WriteToXMLText(text, true);
    return err != 0 ? err : SendBytesToClient(client, text);
}

TUInt32 GFakeAgent::SendReply(const GKVReplyMessage& reply)
{
    return SendToClient(reply.GetMessageRecipient(), reply);
}

size_t GFakeAgent::PostNotification(const std::string& name, const GKVTree* data)
{
    // Subscriptions are stored in lower case, so a post of "Task.Done" reaches those who
    // registered "task.done" or "TASK.DONE".
    const std::string lowerName = GStringUtils::OSToLowerCase(name);
    std::vector<std::string> clients;
    {
        // The recipients are copied out so that the sends run without mLock; a client that
        // unregisters after this point may still get this notification.
        std::lock_guard<std::mutex> guard(mLock);
        for (const auto& subscription : mSubscriptions)
            if (subscription.second.count(lowerName) != 0)
                clients.push_back(subscription.first);
    }
    GKVMessage notification;
    notification.SetMessageAction(lowerName);
    notification.SetMessageID(GUuid().GetString());
    if (data != nullptr)
        notification.SetMessageData(*data);
    // Counts the sends that returned 0. With three subscribers of which one cannot be reached, the
    // result is 2 and the other two still get the message.
    size_t sent = 0;
    for (const std::string& client : clients)
        sent += SendToClient(client, notification) == 0 ? 1 : 0;
    return sent;
}

size_t GFakeAgent::PostTaskProgress(const std::string& taskID, const std::string& type, const GKVTree* data)
{
    // Without data the item carries just its type; the data key is left out rather than set to an
    // empty tree.
    GKVTree item;
    item.SetValueForKey(GValue(type), GAgentConstants::kStrTaskProgress_typeKey);
    if (data != nullptr)
        item.SetValueForKey(GValue(*data), GAgentConstants::kStrTaskProgress_dataKey);
    return PostNotification(GAgentIFTaskProxy::GetNotificationNameForTaskID(taskID), &item);
}

// ---- Records -----------------------------------------------------------------------

std::vector<GFakeAgent::SReceived> GFakeAgent::GetReceived()
{
    std::lock_guard<std::mutex> guard(mLock);
    return std::vector<SReceived>(mReceived.begin(), mReceived.end());
}

std::vector<GKVMessage> GFakeAgent::GetReceivedWithAction(const std::string& action)
{
    std::vector<GKVMessage> messages;
    std::lock_guard<std::mutex> guard(mLock);
    for (const SReceived& received : mReceived)
        if (received.message.GetMessageAction() == action)
            messages.push_back(received.message);
    return messages;
}

bool GFakeAgent::WaitForAction(const std::string& action, size_t count, TUInt32 timeoutMS)
{
    // Messages that arrived before the call count too, back to Start or the last ClearReceived:
    // with one recorded already, a count of 2 waits for one more. True means the message was
    // recorded, not that it was answered, since Process records before it dispatches.
    std::unique_lock<std::mutex> guard(mLock);
    return mChanged.wait_for(guard, std::chrono::milliseconds(timeoutMS), [&] {
        size_t seen = 0;
        for (const SReceived& received : mReceived)
            seen += received.message.GetMessageAction() == action ? 1 : 0;
        return seen >= count;
    });
}

bool GFakeAgent::WaitForHeld(const std::string& action, size_t count, TUInt32 timeoutMS)
{
    // A request counts here once its handler has stored it, so a true answer means TakeHeld can
    // find it, unless a stopTask or another caller takes it first.
    std::unique_lock<std::mutex> guard(mLock);
    return mChanged.wait_for(guard, std::chrono::milliseconds(timeoutMS), [&] {
        size_t held = 0;
        for (const GKVMessage& request : mHeld)
            held += request.GetMessageAction() == action ? 1 : 0;
        return held >= count;
    });
}

bool GFakeAgent::TakeHeldWhere(const std::function<bool(const GKVMessage&)>& matches, GKVMessage& request)
{
    // The predicate runs under mLock and must not call an operation that locks it again. Searching
    // from the front gives the oldest match, and request is left untouched when there is none.
    std::lock_guard<std::mutex> guard(mLock);
    for (auto held = mHeld.begin(); held != mHeld.end(); ++held)
    {
        if (!matches(*held))
            continue;
        request = *held;
        mHeld.erase(held);
        return true;
    }
    return false;
}

bool GFakeAgent::TakeHeld(const std::string& action, GKVMessage& request)
{
    return TakeHeldWhere([&](const GKVMessage& held) { return held.GetMessageAction() == action; }, request);
}

std::set<std::string> GFakeAgent::GetSubscriptions(const std::string& client)
{
    // Looked up with find, because operator[] would add an empty entry for a client that was just
    // asked about.
    std::lock_guard<std::mutex> guard(mLock);
    const auto found = mSubscriptions.find(client);
    return found != mSubscriptions.end() ? found->second : std::set<std::string>();
}

void GFakeAgent::ClearReceived()
{
    // Held requests and subscriptions stay as they are.
    std::lock_guard<std::mutex> guard(mLock);
    mReceived.clear();
}

// ---- Receiving ---------------------------------------------------------------------

void GFakeAgent::SetAnswerOnReaderThread(bool onReaderThread)
{
    std::lock_guard<std::mutex> guard(mLock);
    mAnswerOnReaderThread = onReaderThread;
}

void GFakeAgent::HandleData(const void* pData, unsigned long nLength)
{
    bool inlineAnswer = false;
    {
        // The flag is copied out and the lock released, because Process takes mLock itself.
        std::lock_guard<std::mutex> guard(mLock);
        inlineAnswer = mAnswerOnReaderThread;
    }
    if (inlineAnswer)
    {
        Process(std::string(static_cast<const char*>(pData), nLength));
        return;
    }
    {
        // The bytes are copied with their length, so the queue owns its text and a zero byte does
        // not cut it short.
        std::lock_guard<std::mutex> guard(mLock);
        mIncoming.emplace_back(static_cast<const char*>(pData), nLength);
    }
    mChanged.notify_all();
}

void GFakeAgent::RunWorker()
{
    for (;;)
    {
        std::string xml;
        {
            std::unique_lock<std::mutex> guard(mLock);
            mChanged.wait(guard, [this] { return !mRunning || !mIncoming.empty(); });
            // Ending goes before queued work: with three messages waiting when mRunning turns
            // false, the worker returns without taking one.
            if (!mRunning)
                return;
            xml.swap(mIncoming.front());
            mIncoming.pop_front();
        }
        Process(xml);
    }
}

void GFakeAgent::Process(const std::string& xml)
{
    GKVMessage message;
    // Text that does not parse is still recorded, with its raw bytes beside a cleared message, so
    // a test can see what arrived.
    if (message.SetFromXMLBuffer(xml.data(), xml.size()) != 0)
        message.Clear();
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReceived.push_back(SReceived{xml, message});
    }
    mChanged.notify_all();
    Dispatch(message);
}

void GFakeAgent::Dispatch(const GKVMessage& request)
{
    const std::string action = request.GetMessageAction();
    FHandler handler;
    bool shuttingDown = false;
    {
        // Handler and flag are read in one locked step. The flag is read before the request is
        // handled, so the shutdown request itself still gets its normal answer and the ones after
        // it are refused, even those with a handler. A handler set for a built-in action replaces
        // it; one for the shutdown action thus leaves mShuttingDown unset.
        std::lock_guard<std::mutex> guard(mLock);
        const auto found = mHandlers.find(action);
        if (found != mHandlers.end())
            handler = found->second;
        shuttingDown = mShuttingDown;
    }
    if (shuttingDown)
        (void)SendReply(GKVReplyMessage_ShuttingDown(request));
    else if (handler)
        handler(*this, request);
    else if (!AnswerBuiltIn(action, request))
        (void)SendReply(GKVReplyMessage(request, kFaultUnknownMessage, std::string(kUnknownMessageText)));
}

bool GFakeAgent::AnswerBuiltIn(const std::string& action, const GKVMessage& request)
{
    // False means that the action is not a built-in one. A built-in request with bad data has had
    // its fault reply and counts as answered, or Dispatch would send a second reply.
    if (action == GAgentConstants::kStrMsgAction_handshake)
    {
        GKVTree data;
        data.SetValueForKey(GValue("Typewarden"), GAgentConstants::kStrMsgData_handshakeAppNameKey);
        data.SetValueForKey(GValue("0.0-fake"), GAgentConstants::kStrMsgData_handshakeAppVersionKey);
        (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK, data));
    }
    else if (action == GAgentConstants::kStrMsgAction_registerForNotifications)
        HandleSubscription(request, true);
    else if (action == GAgentConstants::kStrMsgAction_unregisterForNotifications)
        HandleSubscription(request, false);
    else if (action == GAgentConstants::kStrMsgAction_postNotification)
    {
        std::string name;
        GValue data;
        // Data is optional, but when present it must be a tree. The notification goes out before
        // the reply, so a poster subscribed to the name itself sees its notification first.
        const bool hasData = request.GetMessageDataValue(GAgentConstants::kStrMsgData_notificationDataKey, data) == 0;
        GValue::TreePtr tree;
        if (request.GetMessageDataValue(GAgentConstants::kStrMsgData_postNotificationNameKey, name) != 0 ||
            name.empty() || (hasData && data.GetKVTreeValuePtr(tree, 0) != 0))
        {
            (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_invalidData,
                                            std::string("PostNotification message data was not in expected format.")));
            return true;
        }
        (void)PostNotification(name, tree.get());
        (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
    }
    else if (action == GAgentConstants::kStrMsgAction_stopTask)
        HandleStopTask(request);
    else if (action == GAgentConstants::kStrMsgAction_shutdown)
        HandleShutdown(request);
    else
        return false;
    return true;
}

void GFakeAgent::HandleSubscription(const GKVMessage& request, bool subscribe)
{
    std::vector<std::string> names;
    if (!ReadNames(request, names))
    {
        (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_invalidData, std::string(kNoValidNamesText)));
        return;
    }
    std::vector<std::string> missing;
    {
        // Changes are kept even when some names fail: a client registered for "a" that unregisters
        // "A" and "B" loses "a" and gets the not-found fault listing "b". Registering never adds
        // to missing, so it ends in success, and a repeated name is stored once.
        std::lock_guard<std::mutex> guard(mLock);
        std::set<std::string>& subscribed = mSubscriptions[request.GetMessageSender()];
        for (const std::string& name : names)
        {
            const std::string lowerName = GStringUtils::OSToLowerCase(name);
            if (subscribe)
                subscribed.insert(lowerName);
            else if (subscribed.erase(lowerName) == 0)
                missing.push_back(lowerName);
        }
    }
    if (missing.empty())
    {
        (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
        return;
    }
    GKVTree data;
    data.SetValueForKey(GValue(missing), GAgentConstants::kStrMsgData_notificationNamesKey);
    (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_notificationsNotFound,
                                    std::string(kNotRegisteredText), data));
}

void GFakeAgent::HandleStopTask(const GKVMessage& request)
{
    std::string taskID;
    if (request.GetMessageDataValue(GAgentConstants::kStrMsgData_taskIdNameKey, taskID) != 0)
    {
        (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_invalidData, std::string("No task id given.")));
        return;
    }
    // The task id is the message id of the held request. Taking it out of mHeld ensures that a
    // test cannot answer it as well; one already taken by a test gives not found here. Otherwise
    // two replies follow: success for the stop request, then the stopped fault for the task.
    GKVMessage task;
    if (!TakeHeldWhere([&](const GKVMessage& held) { return held.GetMessageID() == taskID; }, task))
    {
        (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_notFound));
        return;
    }
    (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
    GKVTree data;
    data.SetValueForKey(GValue(static_cast<unsigned int>(CoreErrorCodes::kStopped)),
                        GAgentConstants::kStrMsgData_TModuleErrorCode);
    (void)SendReply(GKVReplyMessage(task, GAgentConstants::kStrFault_taskStopped, std::string(kTaskStoppedText), data));
}

void GFakeAgent::HandleShutdown(const GKVMessage& request)
{
    bool changingVault = false;
    // A request without this flag is refused before mShuttingDown is set, so the agent goes on
    // answering as before.
    if (request.GetMessageDataValue(GAgentConstants::kStrNotificationDataKey_ChangingVault, changingVault) != 0)
    {
        (void)SendReply(GKVReplyMessage(request, CoreErrorCodes::kNullPointer));
        return;
    }
    EShutdownOrder order;
    {
        // The flag is set before anything is sent, so a request dispatched after the client sees
        // the reply or the notification is refused. It stays set until the next Start. The sends
        // below are unaffected, as Dispatch alone checks it.
        std::lock_guard<std::mutex> guard(mLock);
        order = mShutdownOrder;
        mShuttingDown = true;
    }
    GKVTree data;
    data.SetValueForKey(GValue(changingVault), GAgentConstants::kStrNotificationDataKey_ChangingVault);
    if (order == kShutdown_NotifyThenReply)
        (void)PostNotification(GAgentConstants::kStrNotification_shutdown, &data);
    (void)SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
    if (order == kShutdown_ReplyThenNotify)
        (void)PostNotification(GAgentConstants::kStrNotification_shutdown, &data);
}
