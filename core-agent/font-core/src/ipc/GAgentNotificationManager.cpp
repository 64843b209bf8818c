/*
 * Keeps a map from lower-cased notification names to subscribed clients and fans each notification
 * out through the IPC manager's outbox. Registration and removal keep two tallies beside the map,
 * per client and per process, which bound what a subscriber may hold. Posting returns once the
 * messages are handed over, while sending also waits for each outcome. A failed delivery comes
 * back through a completion that drops the client's registrations, so the map is changed by
 * deliveries as well as by requests. One lock, mLock, guards the map and both tallies, and is
 * taken again by helpers while their callers hold it.
 */
#include "GAgentNotificationManager.h"

#include <future>
#include <memory>
#include <set>

#include "CoreErrorCodes.h"
#include "GAgentIPCManager.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GStringUtils.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "AgentNotifications";
}

GAgentNotificationManager& GAgentNotificationManager::GetSharedInstance()
{
    return GSingleton<GAgentNotificationManager>::GetSharedInstance();
}

GAgentNotificationManager::GAgentNotificationManager() = default;

GAgentNotificationManager::~GAgentNotificationManager() = default;

// The caller holds mLock and passes a name already in lower case, because the iterator points into
// the shared map and the keys are stored that way. AddPairLocked adds a pair only when this finds
// none, so the first match is the only one.
GAgentNotificationManager::TReceiverMap::iterator GAgentNotificationManager::FindNotificationClientPair(
    const std::string& name, const std::string& client)
{
    auto range = mNotificationReceivers.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second.client == client)
            return it;
    }
    return mNotificationReceivers.end();
}

TUInt32 GAgentNotificationManager::PostNotification(const std::string& name, const GKVTree* data,
                                                    TUInt64 posterConnectionID)
{
    return DeliverNotification(name, data, false, posterConnectionID);
}

// Blocks until each subscriber's delivery has ended, so it may not be called from an outbox
// completion. Passing 0 as the poster's connection makes each copy take its subscriber's own
// connection.
TUInt32 GAgentNotificationManager::SendNotification(const std::string& name, const GKVTree* data)
{
    return DeliverNotification(name, data, true, 0);
}

TUInt32 GAgentNotificationManager::DeliverNotification(const std::string& name, const GKVTree* data, bool bWaitForAck,
                                                       TUInt64 posterConnectionID)
{
    const std::string lowerName = GStringUtils::OSToLowerCase(name);
    // Lives outside the locked block because a failed delivery's completion takes mLock to remove
    // the client: waiting for these futures with the lock held would block that completion for
    // good.
    std::vector<std::future<TUInt32>> outcomes;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        GLogger::GetSharedInstance().LogDebug(kLogId, "Posting notification '%s'", lowerName.c_str());
        DebugDumpNotificationReceivers();
        auto range = mNotificationReceivers.equal_range(lowerName);
        // Having no subscriber is a success, and no message is built for it.
        if (range.first == range.second)
            return CoreErrorCodes::kSuccess;

        GKVMessage notification;
        notification.SetMessageAction(lowerName);
        notification.SetConnectionID(posterConnectionID);
        if (data != nullptr)
            notification.SetMessageData(*data);
        // Copied first: a dead client is removed while the walk may go on.
        std::vector<SSubscriber> subscribers;
        for (auto it = range.first; it != range.second; ++it)
            subscribers.push_back(it->second);
        for (const SSubscriber& subscriber : subscribers)
        {
            std::function<void(TUInt32)> whenDelivered;
            if (bWaitForAck)
            {
                // The promise is shared because the completion may run after this iteration has
                // ended. It stays unset in the posting case, where whenDelivered is empty and
                // nobody waits.
                auto delivered = std::make_shared<std::promise<TUInt32>>();
                outcomes.push_back(delivered->get_future());
                whenDelivered = [delivered](TUInt32 err) { delivered->set_value(err); };
            }
            (void)PostNotificationToClient(notification, subscriber, bWaitForAck, whenDelivered);
        }
    }
    // Each delivery is bounded by the outbox; the lock is free meanwhile.
    for (std::future<TUInt32>& outcome : outcomes)
        (void)outcome.get();
    // Success means that the notification was handed out, not that it arrived: refusals and
    // delivery errors are logged in PostNotificationToClient and do not reach the caller.
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentNotificationManager::PostNotificationToClient(const GKVMessage& notification,
                                                            const SSubscriber& subscriber, bool bWaitForAck,
                                                            const std::function<void(TUInt32)>& whenDelivered)
{
    const std::string& client = subscriber.client;
    // Each subscriber gets its own copy, since the message ID and perhaps the connection differ.
    // Writing the connection into the shared message would make the first subscriber's connection
    // stick for all the later ones.
    GKVMessage copy(notification);
    copy.SetMessageID(GUuid().GetString());
    // The connection picks the outbox lane. Posted from connection 7, the message to client c goes
    // in lane "connection 7 to c"; with 0 it takes the connection c subscribed on, and if that is
    // 0 too, the lane "recipient c".
    if (copy.GetConnectionID() == 0)
        copy.SetConnectionID(subscriber.connectionID);
    GLogger::GetSharedInstance().LogDebug(kLogId, "Posting notification '%s' to client '%s'",
                                          copy.GetMessageAction().c_str(), client.c_str());
    GAgentIPCManager& ipc = GAgentIPCManager::GetSharedInstance();
    // Runs when the delivery ends, possibly after this call has returned, so client and
    // whenDelivered are captured by value. The captured this must still be valid then.
    const auto delivered = [this, client, whenDelivered](TUInt32 err)
    {
        if (err != CoreErrorCodes::kSuccess)
        {
            // A client ending as fontctl does closes before its
            // unregistration is taken: a notification on its way then finds
            // it gone, no fault.
            // One that took nothing in time is the client's fault, told as
            // a warning.
            const GLogger::LoggingLevel level =
                GAgentIPCManager::IsClientGone(err) ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Warning;
            CHK_ERR_LOG(level, kLogId, err);
            // One failed delivery costs the client its registrations under every name, not just
            // this one. It is done before whenDelivered, so a waiting sender finds them already
            // gone.
            RemoveDeadClientNotifications({client});
        }
        if (whenDelivered)
            whenDelivered(err);
    };
    const TUInt32 err = ipc.QueueMessageToRecipient(copy, client, bWaitForAck, delivered);
    if (err != CoreErrorCodes::kSuccess)
    {
        // Not queued: a client whose name is registered nowhere has gone,
        // and loses its registrations; one whose queue is full keeps them
        // (its delivery fails soon enough).
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
        // This can run while DeliverNotification holds mLock on the same thread, so the removal
        // relies on the lock being re-entrant.
        if (err == GIPCSender::kReceiverNotAvailable)
            RemoveDeadClientNotifications({client});
        // A refused message has no delivery to report, so the code is passed on here; otherwise a
        // sender waiting on the future would never wake.
        if (whenDelivered)
            whenDelivered(err);
    }
    return err;
}

void GAgentNotificationManager::RemoveDeadClientNotifications(const std::vector<std::string>& deadClients)
{
    if (deadClients.empty())
        return;
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    // The macro above only logs, so a failed lock has to be caught here before the map is touched.
    if (!lock.IsLocked())
        return;
    for (auto it = mNotificationReceivers.begin(); it != mNotificationReceivers.end();)
    {
        bool dead = false;
        for (const std::string& client : deadClients)
            dead = dead || it->second.client == client;
        if (!dead)
        {
            ++it;
            continue;
        }
        GLogger::GetSharedInstance().LogDebug(kLogId, "Removing notification '%s' for dead client '%s'",
                                              it->first.c_str(), it->second.client.c_str());
        // The iterator moves on before the erase, which invalidates the one passed in.
        ErasePairLocked(it++);
    }
    DebugDumpNotificationReceivers();
}

TUInt32 GAgentNotificationManager::RegisterClientForNotification(const std::string& client, const std::string& name,
                                                                 TUInt64 connectionID)
{
    return RegisterClientForNotifications(client, {name}, connectionID);
}

TUInt32 GAgentNotificationManager::RegisterClientForNotifications(const std::string& client,
                                                                  const std::vector<std::string>& names,
                                                                  TUInt64 connectionID)
{
    // Names differing only in case fold into one entry: "Ready", "READY" and "Done" make two. The
    // quota check below therefore counts no name twice.
    std::set<std::string> lowerNames;
    for (const std::string& name : names)
    {
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, name.size() > kMaxNameBytes, CoreErrorCodes::kInvalidParam);
        lowerNames.insert(GStringUtils::OSToLowerCase(name));
    }
    // Asked before mLock is taken, so the lock is not held during the call into the routes. The
    // result is 0 when no route is known, and such clients share one tally.
    const TUInt32 process = GAgentIPCManager::GetSharedInstance().GetClientProcess(client);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // Checked whole first: a registration is kept whole or not at all.
    size_t added = 0;
    // Counts only pairs not yet kept. A client asking for three names, one of them already
    // registered, adds 2.
    for (const std::string& lowerName : lowerNames)
        added += FindNotificationClientPair(lowerName, client) == mNotificationReceivers.end() ? 1 : 0;
    auto counted = mClientCounts.find(client);
    const size_t kept = counted == mClientCounts.end() ? 0 : counted->second;
    auto byProcess = mProcessCounts.find(process);
    const size_t keptByProcess = byProcess == mProcessCounts.end() ? 0 : byProcess->second;
    // With added at 0 the limits are skipped, so repeating a registration succeeds even for a
    // client at its limit. Otherwise the client's, the process's and the overall total must each
    // hold the whole batch. The lock stays held until the pairs are added, so the totals cannot
    // change in between.
    if (added != 0 && (kept + added > kMaxSubscriptionsPerClient || keptByProcess + added > kMaxSubscriptionsPerProcess ||
                       mNotificationReceivers.size() + added > kMaxSubscriptions))
    {
        GLogger::GetSharedInstance().LogWarning(
            kLogId, "Not registering %zu more notifications for a client keeping %zu (%zu kept in all)", added, kept,
            mNotificationReceivers.size());
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, kTooManySubscriptions);
    }
    for (const std::string& lowerName : lowerNames)
        AddPairLocked(lowerName, SSubscriber{client, connectionID, process});
    DebugDumpNotificationReceivers();
    return CoreErrorCodes::kSuccess;
}

void GAgentNotificationManager::AddPairLocked(const std::string& lowerName, const SSubscriber& subscriber)
{
    const std::string& client = subscriber.client;
    const TUInt64 connectionID = subscriber.connectionID;
    GLogger& logger = GLogger::GetSharedInstance();
    auto registered = FindNotificationClientPair(lowerName, client);
    if (registered != mNotificationReceivers.end())
    {
        logger.LogDebug(kLogId, "Notification '%s' for client '%s' is already registered", lowerName.c_str(),
                        client.c_str());
        // Which of the two connections is the client's own cannot be told:
        // its notifications leave both their lanes for the client's own.
        if (registered->second.connectionID != connectionID)
            registered->second.connectionID = 0;
    }
    else
    {
        logger.LogDebug(kLogId, "Registering notification '%s' for client '%s'", lowerName.c_str(), client.c_str());
        mNotificationReceivers.emplace(lowerName, subscriber);
        ++mClientCounts[client];
        ++mProcessCounts[subscriber.process];
    }
}

// The caller holds mLock and passes a valid iterator. The tallies go down before the erase,
// because the client and process are read from the pair itself. The process is the one stored at
// registration, so the tally that was raised is the one lowered, even if the client's route has
// changed since.
void GAgentNotificationManager::ErasePairLocked(TReceiverMap::iterator pair)
{
    auto counted = mClientCounts.find(pair->second.client);
    // A tally that reaches 0 is removed, so clients that come and go leave no empty entries
    // behind.
    if (counted != mClientCounts.end() && --counted->second == 0)
        mClientCounts.erase(counted);
    auto byProcess = mProcessCounts.find(pair->second.process);
    if (byProcess != mProcessCounts.end() && --byProcess->second == 0)
        mProcessCounts.erase(byProcess);
    mNotificationReceivers.erase(pair);
}

TUInt32 GAgentNotificationManager::UnregisterClientForNotification(const std::string& client, const std::string& name)
{
    const std::string lowerName = GStringUtils::OSToLowerCase(name);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    auto it = FindNotificationClientPair(lowerName, client);
    // A client already dropped after a failed delivery also ends here, with kNotFound.
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, it == mNotificationReceivers.end(), CoreErrorCodes::kNotFound);
    GLogger::GetSharedInstance().LogDebug(kLogId, "Removing notification '%s' for client '%s'", lowerName.c_str(),
                                          client.c_str());
    ErasePairLocked(it);
    DebugDumpNotificationReceivers();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentNotificationManager::HasReceiverForNotificationName(const std::string& name, bool& hasReceiver)
{
    // Set before the lock is tried: if locking fails, the caller is left with true and does not
    // take the name for one nobody listens to.
    hasReceiver = true;
    const std::string lowerName = GStringUtils::OSToLowerCase(name);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    hasReceiver = mNotificationReceivers.count(lowerName) != 0;
    return CoreErrorCodes::kSuccess;
}

void GAgentNotificationManager::DebugDumpNotificationReceivers()
{
    GLogger& logger = GLogger::GetSharedInstance();
    if (!logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        return;
    // Callers in this class already hold mLock, so this is a nested lock on the same thread. The
    // level check above comes first and spares the lock and the walk when debug logging is off.
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return;
    if (mNotificationReceivers.empty())
    {
        logger.LogDebug(kLogId, "Notification receiver map is empty.");
        return;
    }
    logger.LogDebug(kLogId, "Notification receiver map contains:");
    for (const auto& entry : mNotificationReceivers)
        logger.LogDebug(kLogId, "  %s\t%s", entry.first.c_str(), entry.second.client.c_str());
}

// The task manager keeps a callback holding this, so the manager must outlive its use. It posts
// rather than sends, so a task does not wait for clients to take the notification.
void GAgentNotificationManager::InstallAsTaskNotificationPoster(GTaskManager& taskManager)
{
    taskManager.SetNotificationPoster([this](const std::string& name, const GKVTree& data)
                                      { return PostNotification(name, &data); });
}
