/*
 * Holds two maps keyed by action, one of handler prototypes and one of request id fields, both
 * guarded by the same mutex. Registration fills the first and SetRequestIDFields the second,
 * independently of each other. Message tasks then read both: they fetch the id fields to check a
 * request and run a clone of the prototype, so a prototype itself handles no message. When the
 * lock cannot be taken, lookups fall back to the answer for an unknown action.
 */
#include "GKVMessageHandlerFactory.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GSingleton.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
}

GKVMessageHandlerFactory& GKVMessageHandlerFactory::GetSharedInstance()
{
    return GSingleton<GKVMessageHandlerFactory>::GetSharedInstance();
}

GKVMessageHandlerFactory::GKVMessageHandlerFactory() = default;

GKVMessageHandlerFactory::~GKVMessageHandlerFactory()
{
    UnregisterAll();
}

bool GKVMessageHandlerFactory::RegisterMessageHandler(const std::string& action, GKVMessageHandler* prototype)
{
    // Owned before any check, so that each early return below destroys the prototype instead of
    // leaking it.
    std::unique_ptr<GKVMessageHandler> owned(prototype);
    if (action.empty() || !owned)
        return false;
    // Declared ahead of the lock because locals are destroyed in reverse order: the mutex is
    // released first, and the old prototype's destructor then runs without it.
    std::unique_ptr<GKVMessageHandler> replaced;
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return false;
    // A new action gets an empty slot here, which leaves replaced null; a known one yields its
    // earlier prototype.
    std::unique_ptr<GKVMessageHandler>& slot = mPrototypes[action];
    replaced = std::move(slot);
    slot = std::move(owned);
    return true;
}

bool GKVMessageHandlerFactory::IsMessageHandlerRegistered(const std::string& action)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() && mPrototypes.count(action) != 0;
}

void GKVMessageHandlerFactory::UnregisterMessageHandler(const std::string& action)
{
    std::unique_ptr<GKVMessageHandler> removed;
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    auto it = mPrototypes.find(action);
    if (!lock.IsLocked() || it == mPrototypes.end())
        return;
    removed = std::move(it->second);
    mPrototypes.erase(it);
}

GKVMessageHandler* GKVMessageHandlerFactory::CloneMessageHandler(const std::string& action)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return nullptr;
    // Cloning happens under the lock, so no other thread can replace or remove the prototype
    // halfway through. The copy no longer depends on the map once it is returned.
    auto it = mPrototypes.find(action);
    return it == mPrototypes.end() ? nullptr : it->second->Clone();
}

bool GKVMessageHandlerFactory::DoesActionReply(const std::string& action)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return true;
    auto it = mPrototypes.find(action);
    return it == mPrototypes.end() || it->second->SendsReply();
}

std::vector<std::string> GKVMessageHandlerFactory::GetAllMessageHandlerIdentifiers()
{
    std::vector<std::string> actions;
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return actions;
    for (const auto& entry : mPrototypes)
        actions.push_back(entry.first);
    return actions;
}

void GKVMessageHandlerFactory::SetRequestIDFields(const std::string& action, std::vector<SRequestIDField> fields)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    // No handler needs to be registered for the action. UnregisterMessageHandler leaves these
    // fields in place; UnregisterAll clears them.
    if (lock.IsLocked())
        mIDFields[action] = std::move(fields);
}

std::vector<SRequestIDField> GKVMessageHandlerFactory::GetRequestIDFields(const std::string& action)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return {};
    auto it = mIDFields.find(action);
    return it == mIDFields.end() ? std::vector<SRequestIDField>() : it->second;
}

void GKVMessageHandlerFactory::UnregisterAll()
{
    // Destroyed after the lock is released, the last registered first.
    std::vector<std::unique_ptr<GKVMessageHandler>> removed;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked())
            return;
        for (auto& entry : mPrototypes)
            removed.push_back(std::move(entry.second));
        mPrototypes.clear();
        mIDFields.clear();
    }
    // The vector was filled in map order, so with actions "a", "b" and "c" the prototype of "c" is
    // destroyed first and that of "a" last.
    while (!removed.empty())
        removed.pop_back();
}
