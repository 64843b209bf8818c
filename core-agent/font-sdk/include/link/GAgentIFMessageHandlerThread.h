#pragma once

// GAgentIFMessageHandlerThread: the receive thread of one agent link
// (GAgentIF), "Agent IF Message Handler". It takes every message that the
// agent sends to the link's own IPC receiver, in arrival order: a message
// whose "msg.id" names a waiting request is a reply and goes to the reply
// handler that the request registered (exactly once); every other message is
// a notification and goes to the handlers registered under its action.
//
// The thread also watches the agent. An idle link waits for data in slices
// of 5000 ms and pings the agent after 20 s without a message. While requests
// wait for replies, and for a slice's length after the last message, it
// waits in slices of kWatchSliceMS and looks at the agent's connection after
// each; a connection that the agent has closed, or a send that failed on it,
// makes it ping at once. Only a ping that finds the agent gone (its service missing or
// unanswered with no socket listening on its port any more, not reachable
// on a fresh connection, or answered by another agent that has taken the
// name since) shuts the link down:
// the link's shutdown signal is raised for good, every waiting request is
// answered with a synthesised "fault.shutdown" reply and the thread ends. The
// agent's "notification.shutdown" has the same effect except that the thread
// goes on. When the link is torn down, requests still waiting get a reply for
// GAgentIF::kAgentIFDestroyed.
//
// Threads and locks: every reply and notification handler of a link runs on
// this thread, one message at a time; only a reply for a handler that may run
// on the IPC reader's thread, arriving while this thread waits idle on an
// empty queue, is handed over there directly (still in arrival order: the
// queue holds later messages until it is done), which spares the waiting
// request a thread hop. A real reply is handed over outside
// both registry locks; a synthesised one under the reply-registry lock
// (GMutex, so a handler that then touches the reply registry is refused with
// GScopedLock::kFailedToAcquireLock). Notification handlers run under the
// notification-registry lock, which is recursive, so they may register and
// unregister handlers; the dispatch walks a copy of the handler list and
// skips a handler that an earlier one of the same dispatch unregistered. The
// link refuses synchronous requests made on this thread. Log lines go to
// "AgentIF".

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GKVMessage.h"
#include "GMutex.h"
#include "GThread.h"
#include "GTypes.h"

class GAgentIF;
class GAgentIF_IPC_Impl;

// Receives the one reply to a request, on the receive thread.
class GAgentIFMessageReplyHandler
{
public:
    virtual ~GAgentIFMessageReplyHandler() {}
    virtual void HandleReplyMessage(const GKVMessage& reply) = 0;
    // True for a handler that never blocks and touches nothing of the link:
    // its reply may be handed over on the IPC reader's thread.
    virtual bool MayRunOnReaderThread() const { return false; }
};

// Receives the notifications of one name, matched lower-cased.
class GAgentIFNotificationHandler
{
public:
    // Keeps the name lower-cased.
    explicit GAgentIFNotificationHandler(const std::string& notificationName);
    virtual ~GAgentIFNotificationHandler();

    // True stops the handlers registered after this one from seeing the
    // notification, and the link's own shutdown handling.
    virtual bool HandleNotification(const GKVMessage& notification) = 0;

    const std::string& GetNotificationName() const { return mNotificationName; }

protected:
    const std::string mNotificationName;
};

class GAgentIFMessageHandlerThread : public GThread
{
public:
    enum ESynthesizedMessageType
    {
        kSynthesizedMessageType_ShuttingDown = 0,
        kSynthesizedMessageType_AgentIFDestroyed = 1,
        kSynthesizedMessageType_AgentLost = 2 // the agent no longer answers a ping
    };

    typedef boost::shared_ptr<GAgentIFMessageReplyHandler> TReplyHandlerPtr;
    typedef boost::shared_ptr<GAgentIFNotificationHandler> TNotificationHandlerPtr;

    // How long the loop waits for data while nothing is outstanding; after
    // kEmptyWaitsBeforePing such waits in a row it pings the agent.
    static constexpr TUInt32 kWaitSliceMS = 5000;
    static constexpr TUInt32 kEmptyWaitsBeforePing = 4;
    // The ping's time-out.
    static constexpr TUInt32 kPingTimeoutMS = 5000;
    // While requests wait, the agent's connection is looked at this often,
    // so that waiters learn of a dead agent in seconds, not minutes.
    static constexpr TUInt32 kWatchSliceMS = 200;

    // Named, not started; the thread never outlives agentIF.
    explicit GAgentIFMessageHandlerThread(GAgentIF& agentIF);
    ~GAgentIFMessageHandlerThread() override;

    // Subscribes this client to the name at the agent, synchronously with
    // GAgentIF::kDefaultReplyTimeoutMS; the reply's content is not examined.
    virtual TUInt32 RegisterNotificationWithAgent(const std::string& name);
    // Unsubscribes asynchronously, without a reply handler.
    virtual TUInt32 UnregisterNotificationWithAgent(const std::string& name);
    // Unsubscribes every registered name, once each, in name order; the
    // local handlers stay. Stops at a send that cannot be written.
    virtual void UnregisterAllNotificationsWithAgent();

    static unsigned int AgentIFMessageHandlerThreadFunc(GThread* thread);
    unsigned int RunMessageHandlerThread();

    // True when a registered reply handler took the message.
    bool HandleReplyMessage(const GKVMessage& message);
    void HandleNotificationMessage(const GKVMessage& message);
    // Raises the link's shutdown signal and answers every waiting request.
    void InternalHandleShutdownNotification();
    // Answers every waiting request with the synthesised reply, in message
    // id order, and empties the reply registry.
    void SynthesizeMessageToAllReplyHandlers(ESynthesizedMessageType type);

    // Files handler under the id, replacing one filed there before; an empty
    // handler files nothing and succeeds. GAgentIF::kShutdown once the link
    // is shut down.
    TUInt32 RegisterReplyHandler(const std::string& messageID, const TReplyHandlerPtr& handler);
    void UnregisterReplyHandler(const std::string& messageID);
    // Files the handler under its name (once per object) and subscribes the
    // name at the agent; a failed subscription is returned and the local
    // registration stays. kShutdown, or kInvalidParam for an empty handler.
    TUInt32 RegisterNotificationHandler(const TNotificationHandlerPtr& handler);
    // Removes the handler; the agent is told only when it was the last one
    // of its name. kNotFound for a handler that is not registered. On a
    // shut-down link the handler is removed all the same, the agent is not
    // told and kShutdown is returned.
    TUInt32 UnregisterNotificationHandler(const TNotificationHandlerPtr& handler);
    // Subscribes the link to "notification.shutdown".
    TUInt32 RegisterInternalShutdownNotificationHandler();

    // Makes the loop ping the agent at its next turn (a send on the agent's
    // connection failed).
    void RequestAgentCheck();
    // The link's teardown: unsubscribes every name when asked to, then asks
    // the loop to end, wakes it and waits until it has ended. Not on the
    // thread itself.
    void Teardown(bool unsubscribe);

private:
    typedef std::multimap<std::string, TNotificationHandlerPtr> TNotificationHandlers;

    TNotificationHandlers::iterator FindNotificationHandler(const TNotificationHandlerPtr& handler);
    bool HasReplyHandlers();
    void ProcessReceivedData(const std::vector<char>& data);
    // On the IPC reader's thread: true when the message was the reply of a
    // handler that may run there, and it ran.
    bool HandOverReplyOnReaderThread(const char* data, unsigned long length);
    // Files or drops a reply handler; under mReplyHandlersMutex.
    void FileReplyHandler(const std::string& messageID, const TReplyHandlerPtr& handler);
    void DropReplyHandler(std::map<std::string, TReplyHandlerPtr>::iterator entry);
    // False when the agent is gone: no answer, or the answer of another
    // agent than the one at agentPort (the port Initialize's ping reached).
    bool PingAgent(GAgentIF_IPC_Impl& ipc, TUInt16 agentPort);
    static bool IsAnotherAgent(const GAgentIF_IPC_Impl& ipc, TUInt16 agentPort);
    void WakeUp();
    // Whether the agent has closed the link's connection to it.
    static bool OSIsAgentConnectionClosed(const GAgentIF_IPC_Impl& ipc);

    GAgentIF& mAgentIF;
    GMutex mReplyHandlersMutex;
    GRecursiveMutex mNotificationHandlersMutex;
    std::map<std::string, TReplyHandlerPtr> mReplyHandlers;
    // How many of them may run on the reader's thread: with none, the reader
    // does not parse a message only to queue it.
    std::atomic<size_t> mReaderThreadReplyHandlers{0};
    TNotificationHandlers mNotificationHandlers;
    std::atomic<bool> mAgentCheckRequested;
    // The loop waits in a long slice.
    std::atomic<bool> mSleepingLong;
    // From the start of the teardown on, failed sends (the unsubscriptions
    // to a gone agent) start no ping that the teardown would wait for.
    std::atomic<bool> mTearingDown;
};
