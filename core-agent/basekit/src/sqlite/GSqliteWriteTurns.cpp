/*
 * Keeps a count of waiting statements per database file and a counter of ended writes, both under
 * one mutex and one condition variable. A GWaiter registers its file for as long as it lives,
 * LetWaitersIn blocks until that file has no waiters, and OnWriteMayHaveEnded wakes the waiters to
 * try again.
 */
#include "GSqliteWriteTurns.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace
{
struct STurns
{
    std::mutex mutex;
    std::condition_variable changed;
    // Waiting statements per database file.
    std::map<std::string, unsigned int> waiters;
    unsigned long long writesEnded = 0;
};

STurns& Turns()
{
    static STurns* turns = new STurns;  // used until the last connection closes
    return *turns;
}

// Read without the lock, so that connections pay nothing while nobody waits.
std::atomic<unsigned int> sWaiterCount{0};

const char* FileOf(sqlite3* db)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? file : "";
}
}  // namespace

// The file name stays SQLite's own memory, so the waiter must be destroyed before its connection
// closes.
GSqliteWriteTurns::GWaiter::GWaiter(sqlite3* db) : mFile(FileOf(db))
{
    STurns& turns = Turns();
    std::lock_guard<std::mutex> lock(turns.mutex);
    ++turns.waiters[mFile];
    sWaiterCount.fetch_add(1);
}

GSqliteWriteTurns::GWaiter::~GWaiter()
{
    STurns& turns = Turns();
    {
        std::lock_guard<std::mutex> lock(turns.mutex);
        const auto it = turns.waiters.find(mFile);
        if (it != turns.waiters.end() && --it->second == 0)
            turns.waiters.erase(it);
        sWaiterCount.fetch_sub(1);
    }
    turns.changed.notify_all();
}

void GSqliteWriteTurns::GWaiter::WaitForAWriteToEnd(std::chrono::milliseconds maxWait)
{
    STurns& turns = Turns();
    std::unique_lock<std::mutex> lock(turns.mutex);
    // Any change of the counter ends the wait, whichever file was written, so the caller must be
    // ready to meet a busy lock again.
    const unsigned long long seen = turns.writesEnded;
    turns.changed.wait_for(lock, maxWait, [&]() { return turns.writesEnded != seen; });
}

// The caller must not hold a GWaiter for the same file, or it would wait for itself until maxWait.
void GSqliteWriteTurns::LetWaitersIn(sqlite3* db, std::chrono::milliseconds maxWait)
{
    if (sWaiterCount.load() == 0)
        return;
    STurns& turns = Turns();
    const std::string file = FileOf(db);
    std::unique_lock<std::mutex> lock(turns.mutex);
    turns.changed.wait_for(lock, maxWait, [&]() { return turns.waiters.find(file) == turns.waiters.end(); });
}

void GSqliteWriteTurns::OnWriteMayHaveEnded()
{
    if (sWaiterCount.load() == 0)
        return;
    STurns& turns = Turns();
    {
        std::lock_guard<std::mutex> lock(turns.mutex);
        ++turns.writesEnded;
    }
    // Both kinds of wait share this condition variable, so waking just one thread could pick the
    // wrong one.
    turns.changed.notify_all();
}
