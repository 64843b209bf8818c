#pragma once

// GSqliteNoBusyWait: while one lives, a statement of this thread that finds
// the database locked by another connection is retried only for the
// guard's budget of sleep (none by default), then fails with
// GSqliteDatabase::kDatabaseLocked. For a thread that would rather not
// write now than wait on a writer it does not know: another process may
// hold a write for as long as it likes. Nests (the inner budget counts);
// belongs to the thread that made it.

#include "GTypes.h"

#include <optional>

class GSqliteNoBusyWait
{
public:
    explicit GSqliteNoBusyWait(TUInt32 budgetMs = 0);
    ~GSqliteNoBusyWait();
    GSqliteNoBusyWait(const GSqliteNoBusyWait&) = delete;
    GSqliteNoBusyWait& operator=(const GSqliteNoBusyWait&) = delete;

    // The budget of the innermost one living on this thread; empty when
    // none lives, so that statements wait for the usual lock limit.
    static std::optional<TUInt32> BudgetMs();

private:
    const std::optional<TUInt32> mOuterBudget;
};
