#pragma once

// GSqliteNoBusyWait: while one lives, a statement of this thread that finds
// the database locked by another connection is not retried: it fails at
// once with GSqliteDatabase::kDatabaseLocked, without sleeping. For a
// thread that would rather not write now than wait on a writer it does not
// know (another process may hold a write for as long as it likes). Nests;
// belongs to the thread that made it.

class GSqliteNoBusyWait
{
public:
    GSqliteNoBusyWait();
    ~GSqliteNoBusyWait();
    GSqliteNoBusyWait(const GSqliteNoBusyWait&) = delete;
    GSqliteNoBusyWait& operator=(const GSqliteNoBusyWait&) = delete;

    // Whether one lives on this thread.
    static bool IsActive();

private:
    const bool mOuter;
};
