#pragma once

// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

class GSqliteTableDef;

// Upload state of a row that replicates to a font server.
class GUploadedServerTableDef
{
public:
    // With bIncludeLock "isLocked" first (recorded on insert under
    // strLockKey when that is not empty); then "uploaded" with its index and
    // "date_updated".
    static void AddColumnDefs(GSqliteTableDef& tableDef, bool bIncludeLock,
                              const std::string& strLockKey);

    static const std::string& GetIsLockedColumnName();     // "isLocked"
    static const std::string& GetUploadedColumnName();     // "uploaded"
    static const std::string& GetDateUpdatedColumnName();  // "date_updated"
};
