#pragma once

// Pieces shared by the source files of GSqliteDatabase, one file per section
// of the class (opening, execution, attach and backup, transactions, change
// recording).

#include <sqlite3.h>

#include <initializer_list>
#include <string>

#include "GTypes.h"

#include "GSqliteWriteTurns.h"

using GSqliteWriteTurnsWaiter = GSqliteWriteTurns::GWaiter;

namespace GSqliteDatabaseInternal
{
inline constexpr const char* kLogId = "Database";

// The write-ahead log and shared-memory index of an existing database file
// the user may write, when they are the user's but not writable by the user
// (made with the mode of a database file that was read-only then), made
// writable again; their content stays as it is.
void OSTakeOverCompanionFiles(const std::string& databasePath);

// The first of the journal, write-ahead log and index names beside the
// database (beside the file a link leads to) where something other than a
// regular file stands, or "".
std::string FindOddCompanionFile(const std::string& databasePath);

// The flags every connection opens its database with: SQLite opens no
// link at the database's name (an attached database's neither, which
// takes the connection's flags), so that whoever may put one there cannot
// have the user's library or settings written elsewhere.
int OSOpenFlags();

// The name to give SQLite for a database file: with OSOpenFlags SQLite
// refuses a link anywhere in the name, and the folders above a database are
// the user's to arrange (with links, as a dotfile manager makes them), so
// the folder is resolved and only the file's own name must not be a link.
// The path as it is when its folder cannot be resolved.
std::string OSPathToOpen(const std::string& databasePath);

inline bool IsBusy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Sleeps a random 1..20 ms before a busy statement is tried again and adds the
// sleep to totalSleepMs; false (logged, nothing slept past the budget) once
// the sleeps reach GSqliteDatabase::kDatabaseLockTimeout. With a waiter the
// sleep ends early when a write of this process ends, and the time actually
// waited is what counts.
bool SleepBeforeRetry(TUInt32& totalSleepMs, GSqliteWriteTurnsWaiter* waiter = nullptr);

// Whether the statement text in [zSql, zEnd), past its blanks and comments,
// begins with one of the key words (any letter case, a whole word).
bool BeginsWithOneOf(const char* zSql, const char* zEnd, std::initializer_list<const char*> words);
}  // namespace GSqliteDatabaseInternal
