#pragma once

// GAgentIF: one client's link to the agent. It owns an IPC client whose own
// receiver gets the agent's replies and notifications, a receive thread
// (GAgentIFMessageHandlerThread) and a shutdown signal. Over it a client
// sends agent messages synchronously (SendMessage, waiting for the reply),
// asynchronously with an optional reply handler (SendMessageAsync) or as a
// task followed by a task-proxy chain (SendTaskMessage); it registers
// notification handlers and asks the agent to shut down.
//
// Names: the link's receiver is "<client stem>.<uid>.<pid>.<thread id>.<n>"
// (n counts the links of the process from 0) and the agent's
// "<agent stem>.<uid>", so every client of a user meets that user's agent.
//
// Life: constructed (sends answer kUninitialized), Initialize pings the agent,
// starts the receive thread and subscribes to "notification.shutdown"; then
// running. Once the agent announced its shutdown or a ping found it gone (also
// when another agent has taken its name since: that one knows nothing of the
// link's requests and subscriptions) the link is shut down for good: every send and registration answers kShutdown;
// nothing leads back, the link does not reconnect. Destroying a running
// link unsubscribes its notifications, stops the receive thread (at once)
// and answers requests still waiting with a reply for kAgentIFDestroyed.
//
// A request is written as formatted XML, gets a new UUID as "msg.id" unless
// it has one, and the link's receiver name as "msg.sender". SendMessage
// counts every reply as success, fault replies included, except
// "fault.shutdown" (kShutdown); the caller reads the outcome from the reply.
// A reply that comes after its SendMessage gave up waiting is dropped; it
// never reaches the caller's objects.
//
// Threads: any number of threads may use one link; it has no lock of its own
// (the registries and the IPC client have theirs). Synchronous sends from the
// receive thread, that is from inside a reply or notification handler, are
// refused with CoreErrorCodes::kError. The last reference must be released
// on another thread than the receive thread. Debug dumps of messages hide
// the values of keys that name passwords, tokens or sessions. Log lines go
// to "AgentIF".

#include <atomic>
#include <memory>
#include <ostream>
#include <string>

#include <boost/shared_ptr.hpp>

#include "GAgentIFMessageHandlerThread.h"
#include "GCondition.h"
#include "GErrorCodeTable.h"
#include "GIPCClient.h"
#include "GKVMessage.h"
#include "GOrchidraAgentLink.h"
#include "GTaskProxy.h"
#include "GTypes.h"

class GAgentIFTaskProxy;

// The link's IPC client: its receiver has the client identifier, its sender
// sends to the agent identifier.
class GAgentIF_IPC_Impl : public GIPCClient
{
public:
    GAgentIF_IPC_Impl(const std::string& clientIdentifier, const std::string& agentIdentifier);
    ~GAgentIF_IPC_Impl() override;

    // "<stem>.<uid>.<pid>.<thread id>.<n>"; n advances with every call.
    static std::string SynthesizeClientIPCIdentifier(const std::string& clientStem);
    // "<stem>.<uid>".
    static std::string SynthesizeAgentIPCIdentifier(const std::string& agentStem);
};

class GAgentIF
{
public:
    static constexpr TUInt32 kUninitialized = FM_REGISTERED_ERROR_CODE(GAgentIF, kUninitialized);
    static constexpr TUInt32 kShutdown = FM_REGISTERED_ERROR_CODE(GAgentIF, kShutdown);
    static constexpr TUInt32 kAgentIFDestroyed = FM_REGISTERED_ERROR_CODE(GAgentIF, kAgentIFDestroyed);
    // The answer to requests that waited when the agent stopped answering a
    // ping (killed or crashed): the ping found its service gone, or another
    // agent in its place. A shutdown is announced instead, and answers
    // kShutdown.
    static constexpr TUInt32 kAgentLost = GIPCClient::kServiceUnavailable;

    // Ten minutes: the default wait for a reply and for the agent's shutdown.
    static constexpr TUInt32 kDefaultReplyTimeoutMS = 600000;

    typedef GAgentIFMessageHandlerThread::TReplyHandlerPtr TReplyHandlerPtr;
    typedef GAgentIFMessageHandlerThread::TNotificationHandlerPtr TNotificationHandlerPtr;

    GAgentIF();
    virtual ~GAgentIF();

    // Once per link: kAlreadyInitialized after a first call (also a failed
    // one that made the IPC client). The ping's code when the agent does not
    // answer within nPingTimeout ms (kInvalidParam for 500 ms or less); the
    // subscription's code when that fails (discard the link then).
    virtual TUInt32 Initialize(const std::string& clientStem, const std::string& agentStem, TUInt32 nPingTimeout);
    // For a process that never starts the agent itself (fontctl): Initialize
    // then fails with GIPCClient::kServiceUnavailable within about a second
    // when no agent will answer (nothing registered under its name, or the
    // pid file of a dead agent, and no live one), instead of waiting the
    // whole ping for one to register. Off by default: a caller that has
    // just launched the agent waits for it.
    // Set before the first link, from one thread.
    static void SetFailsAtOnceWithoutAgentProcess(bool failsAtOnce);

    // Sends and waits up to nTimeout ms for the reply, which replaces
    // outReply's content. GIPCClient::kReplyTimeout leaves outReply empty;
    // kShutdown when the reply is "fault.shutdown".
    TUInt32 SendMessage(GKVMessage& ioMessage, GKVMessage& outReply, TUInt32 nTimeout = kDefaultReplyTimeoutMS);
    // Registers the handler (may be empty) under the request's id, then
    // sends; the reply comes later on the receive thread.
    virtual TUInt32 SendMessageAsync(GKVMessage& ioMessage, const TReplyHandlerPtr& replyHandler);
    // The same, taking ownership of a handler given by plain pointer.
    TUInt32 SendMessageAsync(GKVMessage& ioMessage, GAgentIFMessageReplyHandler* replyHandler);
    // Sends the request as a task followed by the chain whose head is
    // taskProxy (may be empty: then sent without progress or reply
    // handling). kInvalidParam when taskProxy is not the head of its chain.
    virtual TUInt32 SendTaskMessage(GKVMessage& ioMessage, const GTaskProxy::TProxyPtr& taskProxy);
    // Sends the text unchanged and takes the next message the link's
    // receiver queues as the answer (within kDefaultReplyTimeoutMS).
    TUInt32 SendRawMessage(const std::string& strUnparsedXML, GKVMessage& outReply);
    // Asks the agent to shut down and waits up to nTimeout ms for its reply
    // and as long again for its shutdown notification. 0 once the agent shut
    // down, whichever of the two came first, also when the link found the
    // agent gone before either was read; kShutdown on a link already shut
    // down; GTimedWaitable::kWaitTimedOutErr when the notification never came.
    TUInt32 ShutdownAgent(bool changingVault, GKVMessage& reply, TUInt32 nTimeout = kDefaultReplyTimeoutMS);

    virtual TUInt32 RegisterNotificationHandler(const TNotificationHandlerPtr& handler);
    TUInt32 RegisterNotificationHandler(GAgentIFNotificationHandler* handler);
    virtual TUInt32 UnregisterNotificationHandler(const TNotificationHandlerPtr& handler);
    void UnregisterAllNotificationsWithAgent();

    virtual boost::shared_ptr<GAgentIFTaskProxy> CreateNewTaskProxy();

    // Copies every payload sent and received to the stream (not owned; it
    // must outlive the link). kNullPointer, or kNotInitialized before
    // Initialize.
    TUInt32 SetIPCLogStream(std::ostream* pLogStream);

    bool IsShutdown() const { return mShutdown.load(); }
    GAgentIF_IPC_Impl* GetIPCImpl() const { return m_pIPC.get(); }

    // A TOrchidraAgentLinkFactory for GOrchidraConfig::SetAgentLinkFactory:
    // a new link with the client stem "TWClient" to the user's agent.
    static TUInt32 CreateConfigAgentLink(TUInt32 pingTimeoutMS, std::shared_ptr<GOrchidraAgentLink>& link);

private:
    friend class GAgentIFMessageHandlerThread;

    GAgentIF(const GAgentIF&) = delete;
    GAgentIF& operator=(const GAgentIF&) = delete;

    // Called by the receive thread; never undone.
    void RaiseShutdownSignal();
    bool IsReceiveThreadRunning() const;

    std::unique_ptr<GAgentIF_IPC_Impl> m_pIPC;
    GAgentIFMessageHandlerThread mMessageHandlerThread;
    // The shutdown signal, raised for good. The flag answers IsShutdown,
    // which every send asks several times, without a system call; the
    // condition is what ShutdownAgent waits on.
    GCondition mShutdownCondition;
    std::atomic<bool> mShutdown;
};
