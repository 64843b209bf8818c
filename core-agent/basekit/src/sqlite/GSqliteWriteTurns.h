#pragma once

#include <sqlite3.h>

#include <chrono>

// Turns between this process's connections to one database file that want
// its write lock. A connection that met a busy lock waits to be woken when a
// write here ends, instead of sleeping blindly, and a connection about to
// open a write transaction first lets such a waiter in: a thread that runs
// write transactions back to back can no longer starve a single write that
// waits between them. Writers in other processes are still met by the timed
// retry.
class GSqliteWriteTurns
{
public:
    // Held by a statement from the first busy answer it meets until it ends.
    class GWaiter
    {
    public:
        explicit GWaiter(sqlite3* db);
        ~GWaiter();
        GWaiter(const GWaiter&) = delete;
        GWaiter& operator=(const GWaiter&) = delete;

        // Returns when a write of this process ended or at most after maxWait.
        void WaitForAWriteToEnd(std::chrono::milliseconds maxWait);

    private:
        const char* mFile;
    };

    // Before a write transaction begins on db: returns once no other
    // connection of this process waits for the same file's write lock, or
    // after maxWait (the waiter may be waiting on another process).
    static void LetWaitersIn(sqlite3* db, std::chrono::milliseconds maxWait);

    // After a statement on db has left it with no transaction open.
    static void OnWriteMayHaveEnded();
};
