#pragma once

// GFakeAgent: a scriptable stand-in for the agent, for tests and benchmarks
// of clients of the agent link. It opens an IPC receiver under the agent's
// name (by default that of this user's agent, "corvanta.agent.<uid>"),
// answers pings, records every message it receives, and answers requests
// by action, each on its worker thread in arrival order:
//
// - a handler set with SetHandler (or ReplyWithData, ReplyWithCode, Hold);
// - otherwise the built-in control actions, as the agent answers them:
//   "handshake", "registerForNotifications" and "unregisterForNotifications"
//   (subscriptions kept per client, names lower-cased), "postNotification",
//   "stopTask" (ends a held request of that id with "fault.taskStopped"),
//   "shutdown" (answer and "notification.shutdown" in the order chosen with
//   SetShutdownOrder; later requests get "fault.shutdown");
// - any other action gets "fault.unknownMessage".
//
// Replies go to the request's "msg.sender" over one connection per client,
// so a client receives its replies and notifications in the order sent.
// Start begins with nothing recorded. Stop ends the agent cleanly (its name leaves the name server); Crash ends
// it as a killed process would: every connection closes at once and the
// name-server row stays behind.
//
// Threads: handlers run on the agent's worker thread and may call every
// operation but Start, Stop and Crash; the test's thread may call all of
// them. Used by one test at a time.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GKVMessage.h"
#include "GKVReplyMessage.h"
#include "GTypes.h"

class GFakeAgent : private GIPCDataHandler
{
public:
    // One message as it arrived.
    struct SReceived
    {
        std::string xml;
        GKVMessage message;
    };

    // Answers one request; runs on the worker thread.
    typedef std::function<void(GFakeAgent& agent, const GKVMessage& request)> FHandler;

    enum EShutdownOrder
    {
        kShutdown_ReplyThenNotify,
        kShutdown_NotifyThenReply,
        kShutdown_ReplyOnly
    };

    // The agent of this user.
    GFakeAgent();
    explicit GFakeAgent(const std::string& receiverName);
    ~GFakeAgent() override;

    // Opens the receiver and starts answering; 0 or the receiver's code.
    TUInt32 Start();
    void Stop();
    void Crash();

    const std::string& GetReceiverName() const { return mReceiverName; }

    // ---- Scripting ----
    void SetHandler(const std::string& action, FHandler handler);
    // "success.ok" with the data.
    void ReplyWithData(const std::string& action, const GKVTree& data);
    // The error-code reply for code.
    void ReplyWithCode(const std::string& action, TUInt32 code);
    // Keeps the requests unanswered; TakeHeld hands them out.
    void Hold(const std::string& action);
    void SetShutdownOrder(EShutdownOrder order);
    // Answers on the IPC reader thread of the client's connection instead of
    // the worker thread, as an echoing receiver does; for benchmarks (a
    // handler that waits then holds up that client's next sends). Call
    // before Start.
    void SetAnswerOnReaderThread(bool onReaderThread);

    // ---- Sending (any thread) ----
    TUInt32 SendReply(const GKVReplyMessage& reply);
    TUInt32 SendToClient(const std::string& client, const GKVMessage& message);
    TUInt32 SendBytesToClient(const std::string& client, const std::string& bytes);
    // To every client subscribed to the lower-cased name, with a new id;
    // returns how many got it.
    size_t PostNotification(const std::string& name, const GKVTree* data);
    // A task progress item for the task's subscribers; data is the
    // "progress" or "error" tree (may be null).
    size_t PostTaskProgress(const std::string& taskID, const std::string& type, const GKVTree* data);

    // ---- Records ----
    std::vector<SReceived> GetReceived();
    std::vector<GKVMessage> GetReceivedWithAction(const std::string& action);
    // True once count messages of the action have arrived.
    bool WaitForAction(const std::string& action, size_t count, TUInt32 timeoutMS);
    // True once count requests of the action are held (and not yet taken).
    bool WaitForHeld(const std::string& action, size_t count, TUInt32 timeoutMS);
    // The oldest held request of the action; false when there is none.
    bool TakeHeld(const std::string& action, GKVMessage& request);
    // The names the client is subscribed to.
    std::set<std::string> GetSubscriptions(const std::string& client);
    void ClearReceived();

private:
    GFakeAgent(const GFakeAgent&) = delete;
    GFakeAgent& operator=(const GFakeAgent&) = delete;

    void HandleData(const void* pData, unsigned long nLength) override;
    void RunWorker();
    void Process(const std::string& xml);
    void Dispatch(const GKVMessage& request);
    bool AnswerBuiltIn(const std::string& action, const GKVMessage& request);
    void HandleSubscription(const GKVMessage& request, bool subscribe);
    void HandleStopTask(const GKVMessage& request);
    void HandleShutdown(const GKVMessage& request);
    bool TakeHeldWhere(const std::function<bool(const GKVMessage&)>& matches, GKVMessage& request);
    void EndThreads();

    const std::string mReceiverName;
    std::unique_ptr<GIPCReceiver> mReceiver;
    std::thread mReceiveThread;
    std::thread mWorkerThread;

    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<std::string> mIncoming;
    bool mRunning = false;
    // A deque: records are never copied as it grows.
    std::deque<SReceived> mReceived;
    std::map<std::string, FHandler> mHandlers;
    std::map<std::string, std::set<std::string>> mSubscriptions;
    std::vector<GKVMessage> mHeld;
    std::set<std::string> mHeldActions;
    EShutdownOrder mShutdownOrder = kShutdown_ReplyThenNotify;
    bool mShuttingDown = false;
    bool mAnswerOnReaderThread = false;

    std::mutex mSendLock;
    std::map<std::string, std::unique_ptr<GIPCSender>> mSenders;
};
