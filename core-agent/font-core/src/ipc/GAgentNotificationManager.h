#pragma once

// GAgentNotificationManager: the clients' subscriptions to notifications by
// name, and the posting of a notification to every client registered for
// its name. Names are kept in lower case (a name registered in any case is
// posted in any case); a client is the IPC receiver name it sends from
// ("msg.sender"), compared exactly; a (name, client) pair is kept once,
// with the connection its registration came in on: the notification goes
// out in that connection's lane of the outbox, behind what that connection
// was answered before. A pair registered from a second connection is
// neither's: its notifications go in the client's own lane, which no
// connection's replies share, so that another connection naming the
// client, registering it before or after the client itself, can neither
// fill nor hold up the lane its notifications wait in.
//
// A notification is a GKVMessage whose action is the lower-cased name, with
// a new UUID as "msg.id" for each recipient and the posted data, if any, as
// "msg.data"; clients do not answer it. Notifications are queued to each
// client's outbox and posted from there without waiting for each
// acknowledgement (GAgentIPCManager::PostMessageToRecipient), so a task's
// progress items go to a client back to back, and a post returns without
// waiting for any client: one that has stopped reading holds up neither the
// poster (an activation, a task) nor the other clients. A client whose
// delivery fails (it has gone, or took nothing within the outbox's bound)
// counts as dead and loses every registration, under every name, as soon
// as that delivery has failed.
//
// What is kept of what clients name is bounded: a name is at most
// kMaxNameBytes long (refused where a request is read), one client (a
// receiver name, itself at most GIPCReceiver::kMaxReceiverNameBytes) keeps
// at most kMaxSubscriptionsPerClient pairs, the clients of one process
// (GAgentIPCManager::GetClientProcess) kMaxSubscriptionsPerProcess, and all
// clients together kMaxSubscriptions. A registration past a bound registers
// none of its names.
//
// One recursive mutex serialises posting, registering and unregistering; a
// post holds it only while it queues the notification to its recipients
// (which never waits), so posts reach every client in the order they were
// made. Nothing is built or sent when no client is registered for a name.
// One instance per process; any thread. Log lines go to
// "AgentNotifications".

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "CoreErrorCodes.h"
#include "GKVMessage.h"
#include "GKVTree.h"
#include "GMutex.h"
#include "GTaskManager.h"
#include "GTypes.h"

class GAgentNotificationManager : private boost::noncopyable
{
public:
    // The longest notification name: the agent's own are a few dozen bytes.
    static constexpr size_t kMaxNameBytes = 256;
    // A client subscribes to each notification it handles, a few dozen.
    static constexpr size_t kMaxSubscriptionsPerClient = 128;
    static constexpr size_t kMaxSubscriptionsPerProcess = 1024;
    static constexpr size_t kMaxSubscriptions = 16384;
    // A registration past a bound.
    static constexpr TUInt32 kTooManySubscriptions = CoreErrorCodes::kIndexOutOfRange;

    static GAgentNotificationManager& GetSharedInstance();

    GAgentNotificationManager();
    virtual ~GAgentNotificationManager();

    // Sends to every registered client; data may be null. 0, or
    // GScopedLock::kFailedToAcquireLock; unreachable clients are not an error.
    // A notification that a client's request posts gives that request's
    // connection (GKVMessage::GetConnectionID): it waits in that connection's
    // lanes, so that a client that posts faster than the others read fills
    // no lane but its own.
    TUInt32 PostNotification(const std::string& name, const GKVTree* data, TUInt64 posterConnectionID = 0);
    // The same, each client's acknowledgement awaited (and those of what was
    // posted to it before), after the lock is given back: for the last
    // notification before the agent's connections close, which an unread
    // acknowledgement would reset.
    TUInt32 SendNotification(const std::string& name, const GKVTree* data);
    // connectionID: the registering request's (GKVMessage::GetConnectionID).
    TUInt32 RegisterClientForNotification(const std::string& client, const std::string& name, TUInt64 connectionID = 0);
    // Every name, or none and kTooManySubscriptions (kInvalidParam for a
    // name past kMaxNameBytes) when one would pass a bound.
    TUInt32 RegisterClientForNotifications(const std::string& client, const std::vector<std::string>& names,
                                           TUInt64 connectionID = 0);
    // CoreErrorCodes::kNotFound when the pair is not registered.
    TUInt32 UnregisterClientForNotification(const std::string& client, const std::string& name);
    // On a lock failure hasReceiver stays true.
    TUInt32 HasReceiverForNotificationName(const std::string& name, bool& hasReceiver);
    void DebugDumpNotificationReceivers();

    // Makes this manager the way the task manager's threads reach the
    // clients with task notifications. Before the task manager starts.
    void InstallAsTaskNotificationPoster(GTaskManager& taskManager);

protected:
    struct SSubscriber
    {
        std::string client;
        TUInt64 connectionID = 0;
        // The process its route counted under when it registered (0: none).
        TUInt32 process = 0;
    };
    typedef std::multimap<std::string, SSubscriber> TReceiverMap;

    // Queues the notification to the subscriber, in the lane of the
    // notification's connection, or of the subscription's when it has none;
    // whenDelivered, when given, is called with the delivery's code (also
    // when it could not be queued).
    virtual TUInt32 PostNotificationToClient(const GKVMessage& notification, const SSubscriber& subscriber,
                                             bool bWaitForAck, const std::function<void(TUInt32)>& whenDelivered);
    virtual void RemoveDeadClientNotifications(const std::vector<std::string>& deadClients);
    // The entry of a lower-cased name and a client, or end.
    TReceiverMap::iterator FindNotificationClientPair(const std::string& name, const std::string& client);

private:
    TUInt32 DeliverNotification(const std::string& name, const GKVTree* data, bool bWaitForAck,
                                TUInt64 posterConnectionID);

    // Under mLock: the pair kept once, its client's count updated.
    void AddPairLocked(const std::string& lowerName, const SSubscriber& subscriber);
    void ErasePairLocked(TReceiverMap::iterator pair);

    GRecursiveMutex mLock;
    TReceiverMap mNotificationReceivers;
    // Client -> how many pairs it keeps, for the clients keeping any.
    std::map<std::string, size_t> mClientCounts;
    // Process -> how many pairs its clients keep, for the processes keeping any.
    std::map<TUInt32, size_t> mProcessCounts;
};
