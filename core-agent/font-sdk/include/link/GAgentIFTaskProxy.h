#pragma once

// The agent link's side of a task. GAgentIF::SendTaskMessage puts a
// GAgentIFTaskProxy at the head of the client's task-proxy chain, subscribes
// to the task's progress notifications ("notification.progress." and the task
// id, the name the agent posts under), registers a GAgentIFTaskReplyHandler
// and sends the request with the task id as its "msg.id". The agent's
// progress items ("started", "progress", "error") then become calls along the
// chain, its final reply becomes the task-finished call (the reply's action
// as "errorCode", its fault text as "errorString", its data as "data"), and a
// stop request that travels back along the chain reaches this proxy, which
// sends "stopTask".
//
// Ownership while a task runs: the reply handler and the progress handler
// hold the proxy; the proxy holds the client's proxies (its next proxy) and
// only a plain pointer to the link and a weak one to the progress handler.
// Once the reply has been handled the proxy is detached (no link, no
// progress handler) and goes away with the reply handler.
//
// Threads: progress and the finished call arrive on the link's receive
// thread; StopTask may come from any thread. A proxy's own lock is taken
// before the link's registry locks, except when a synthesised reply is
// delivered under the reply-registry lock. Log lines go to "AgentIF".

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "GAgentIFMessageHandlerThread.h"
#include "GKVMessage.h"
#include "GMutex.h"
#include "GTaskProxy.h"
#include "GTypes.h"

class GAgentIF;

class GAgentIFTaskProxy : public GTaskProxy
{
public:
    GAgentIFTaskProxy();
    ~GAgentIFTaskProxy() override;

    // "notification.progress." followed by the task id, unchanged.
    static std::string GetNotificationNameForTaskID(const std::string& taskID);

    bool IsInitialized();

    // Sends "stopTask" for this task through the link; kNotInitialized
    // before Initialize, kNullPointer once the task has finished.
    TUInt32 StopTask() override;

    // With a link: registers progressHandler (exactly a
    // GAgentIFTaskProgressNotificationHandler) with it. Without a link and
    // without a handler the proxy is detached at once. kAlreadyInitialized,
    // kInvalidParam, or the registration's code (the proxy then stays new).
    virtual TUInt32 Initialize(GAgentIF* agentIF, const boost::shared_ptr<GAgentIFNotificationHandler>& progressHandler);
    // Unregisters the progress handler and forgets the link; a second call
    // returns 0. kNotInitialized before Initialize.
    virtual TUInt32 Cleanup();

private:
    bool mInitialized;
    GAgentIF* mAgentIF;
    boost::weak_ptr<GAgentIFNotificationHandler> mProgressHandler;
    GRecursiveMutex mMutex;
};

// Turns the task's progress items into calls on its proxy; never stops the
// handlers after it.
class GAgentIFTaskProgressNotificationHandler : public GAgentIFNotificationHandler
{
public:
    GAgentIFTaskProgressNotificationHandler(const boost::shared_ptr<GAgentIFTaskProxy>& taskProxy,
                                            const std::string& taskID);
    ~GAgentIFTaskProgressNotificationHandler() override;

    bool HandleNotification(const GKVMessage& notification) override;

private:
    boost::shared_ptr<GAgentIFTaskProxy> mTaskProxy;
};

// Finishes the task's chain with its reply, after the progress handler has
// been unregistered.
class GAgentIFTaskReplyHandler : public GAgentIFMessageReplyHandler
{
public:
    explicit GAgentIFTaskReplyHandler(const boost::shared_ptr<GAgentIFTaskProxy>& taskProxy);
    // Cleans the proxy up when the reply never came.
    ~GAgentIFTaskReplyHandler() override;

    void HandleReplyMessage(const GKVMessage& reply) override;

private:
    boost::shared_ptr<GAgentIFTaskProxy> mTaskProxy;
};
