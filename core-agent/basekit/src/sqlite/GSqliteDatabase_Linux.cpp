#include "GSqliteDatabase.h"

#include "CoreErrorCodes.h"

// The Debian SQLite build needs no per-connection pragmas beyond the
// portable ones.
TUInt32 GSqliteDatabase::OSApplyPragmas()
{
    return CoreErrorCodes::kSuccess;
}
