/*
 * Pairs a recency list that owns the statements with an index whose keys are views into the list
 * entries' own text. Acquire marks an entry in use and moves it to the front, Release clears the
 * mark or adds a new entry, and Evict trims from the back. Entries in use survive Evict and Clear,
 * so the size can stay above the capacity for a while.
 */
#include "GSqliteStatementCache.h"

GSqliteStatementCache::GSqliteStatementCache(size_t nCapacity) : mCapacity(nCapacity)
{
}

GSqliteStatementCache::~GSqliteStatementCache()
{
    for (SEntry& entry : mEntries)
        sqlite3_finalize(entry.stmt);
}

sqlite3_stmt* GSqliteStatementCache::Acquire(const std::string& sql)
{
    const auto found = mIndex.find(std::string_view(sql));
    if (found == mIndex.end() || found->second->bInUse)
        return nullptr;
    found->second->bInUse = true;
    mEntries.splice(mEntries.begin(), mEntries, found->second);
    return found->second->stmt;
}

void GSqliteStatementCache::Release(const std::string& sql, sqlite3_stmt* stmt, bool bKeep)
{
    if (stmt == nullptr)
        return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const auto found = mIndex.find(std::string_view(sql));
    if (found != mIndex.end() && found->second->stmt == stmt)
    {
        found->second->bInUse = false;
        if (!bKeep)
        {
            mEntries.erase(found->second);
            mIndex.erase(found);
            sqlite3_finalize(stmt);
        }
        return;
    }
    // A nested run of a text that is already kept ends here: its own statement is not the kept
    // one, so it is finalized and the index stays at one entry per text.
    if (!bKeep || found != mIndex.end() || mCapacity == 0 ||
        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_MEMUSED, 0) > kMaxKeptStatementBytes)
    {
        sqlite3_finalize(stmt);
        return;
    }
    mEntries.push_front(SEntry{sql, stmt, false});
    // The key must view the entry's own string, because the caller's sql may be gone after this
    // call.
    mIndex.emplace(std::string_view(mEntries.front().sql), mEntries.begin());
    Evict();
}

void GSqliteStatementCache::Evict()
{
    for (auto it = mEntries.end(); mEntries.size() > mCapacity && it != mEntries.begin();)
    {
        --it;
        if (it->bInUse)
            continue;
        mIndex.erase(std::string_view(it->sql));
        sqlite3_finalize(it->stmt);
        it = mEntries.erase(it);
    }
}

void GSqliteStatementCache::Clear()
{
    for (auto it = mEntries.begin(); it != mEntries.end();)
    {
        if (it->bInUse)
        {
            ++it;
            continue;
        }
        mIndex.erase(std::string_view(it->sql));
        sqlite3_finalize(it->stmt);
        it = mEntries.erase(it);
    }
}
