/*
 * Counts requests and their bytes, per client and in total, under one mutex, and refuses a request
 * that would pass a bound. Take hands out a hold whose deleter calls Give with the same client and
 * size, so the room comes back on whichever thread drops the last copy.
 */
#include "GKVRequestBudget.h"

#include "GLogger.h"
#include "GSingleton.h"

namespace
{
const char* const kLogId = "KVMessageDataHandler";
}

GKVRequestBudget& GKVRequestBudget::GetSharedInstance()
{
    return GSingleton<GKVRequestBudget>::GetSharedInstance();
}

GKVRequestBudget::THold GKVRequestBudget::Take(const std::string& client, size_t bytes)
{
    std::lock_guard<std::mutex> guard(mLock);
    // The lookup makes a 0/0 entry for a client that holds nothing. A refusal erases it again,
    // after the log line has read it, so refused names do not pile up in the map.
    std::pair<size_t, size_t>& held = mClients[client];
    // The 256th request of a client still fits, the 257th does not; bytes may reach their bound
    // exactly.
    if (held.first >= kMaxRequestsPerClient || held.second + bytes > kMaxBytesPerClient || mRequests >= kMaxRequests ||
        mBytes + bytes > kMaxBytes)
    {
        GLogger::GetSharedInstance().LogWarning(
            kLogId, "Refusing a request of %zu bytes: its client has %zu requests (%zu bytes) waiting, %zu in all",
            bytes, held.first, held.second, mRequests);
        if (held.first == 0)
            mClients.erase(client);
        return THold();
    }
    ++held.first;
    held.second += bytes;
    ++mRequests;
    mBytes += bytes;
    // The instance lives as long as the process: the hold points at it.
    return THold(this, [client, bytes](void* budget) { static_cast<GKVRequestBudget*>(budget)->Give(client, bytes); });
}

void GKVRequestBudget::Give(const std::string& client, size_t bytes)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto held = mClients.find(client);
    if (held != mClients.end())
    {
        --held->second.first;
        held->second.second -= bytes;
        if (held->second.first == 0)
            mClients.erase(held);
    }
    --mRequests;
    mBytes -= bytes;
}

size_t GKVRequestBudget::GetCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRequests;
}
