#pragma once

// GAgentNotificationManager: the clients' subscriptions to notifications by
// name, and the posting of a notification to every client registered for
// its name. Names are kept in lower case (a name registered in any case is
// posted in any case); a client is the IPC receiver name it sends from
// ("msg.sender"), compared exactly; a (name, client) pair is kept once.
//
// A notification is a GKVMessage whose action is the lower-cased name, with
// a new UUID as "msg.id" for each recipient and the posted data, if any, as
// "msg.data"; clients do not answer it. Notifications are posted without
// waiting for each client's acknowledgement
// (GAgentIPCManager::PostMessageToRecipient), so a task's progress items go
// to a client back to back. A client that cannot be reached while a
// notification is posted (or has gone with posted ones unacknowledged)
// counts as dead and loses every registration, under every name, in the
// same post.
//
// One recursive mutex serialises posting, registering and unregistering; it
// is held while a post goes to all its recipients, so posts reach every
// client in the order they were made. Nothing is built or sent when no
// client is registered for a name. One instance per process; any thread.
// Log lines go to "AgentNotifications".

#include <map>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GKVMessage.h"
#include "GKVTree.h"
#include "GMutex.h"
#include "GTaskManager.h"
#include "GTypes.h"

class GAgentNotificationManager : private boost::noncopyable
{
public:
    static GAgentNotificationManager& GetSharedInstance();

    GAgentNotificationManager();
    virtual ~GAgentNotificationManager();

    // Sends to every registered client; data may be null. 0, or
    // GScopedLock::kFailedToAcquireLock; unreachable clients are not an error.
    TUInt32 PostNotification(const std::string& name, const GKVTree* data);
    // The same, each client's acknowledgement awaited (and those of what was
    // posted to it before): for the last notification before the agent's
    // connections close, which an unread acknowledgement would reset.
    TUInt32 SendNotification(const std::string& name, const GKVTree* data);
    TUInt32 RegisterClientForNotification(const std::string& client, const std::string& name);
    // CoreErrorCodes::kNotFound when the pair is not registered.
    TUInt32 UnregisterClientForNotification(const std::string& client, const std::string& name);
    // On a lock failure hasReceiver stays true.
    TUInt32 HasReceiverForNotificationName(const std::string& name, bool& hasReceiver);
    void DebugDumpNotificationReceivers();

    // Makes this manager the way the task manager's threads reach the
    // clients with task notifications. Before the task manager starts.
    void InstallAsTaskNotificationPoster(GTaskManager& taskManager);

protected:
    typedef std::multimap<std::string, std::string> TReceiverMap;

    virtual TUInt32 PostNotificationToClient(const GKVMessage& notification, const std::string& client,
                                             bool bWaitForAck);
    virtual void RemoveDeadClientNotifications(const std::vector<std::string>& deadClients);
    // The entry of a lower-cased name and a client, or end.
    TReceiverMap::iterator FindNotificationClientPair(const std::string& name, const std::string& client);

private:
    TUInt32 DeliverNotification(const std::string& name, const GKVTree* data, bool bWaitForAck);

    GRecursiveMutex mLock;
    TReceiverMap mNotificationReceivers;
};
