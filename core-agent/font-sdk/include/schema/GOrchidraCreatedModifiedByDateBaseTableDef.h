#pragma once

// Threads: the column groups here keep no state. Their name getters make
// their texts once (thread-safe) and any thread may call them; the Add
// operations run on the thread that builds the table definition.

#include <string>

class GSqliteTableDef;

// Who created and last modified a row, and when.
class GOrchidraCreatedModifiedByDateBaseTableDef
{
public:
    static void AddCreatedModifiedByDateColumnDefs(GSqliteTableDef& tableDef);

    static const std::string& GetEmptyUserNameString();  // ""
    static const std::string& GetDashUserNameString();   // "--", rows no user created

    static std::string GetCreatedByColumnName();         // "createdBy"
    static std::string GetCreationDateColumnName();      // "creation_date"
    static std::string GetModifiedByColumnName();        // "modifiedBy"
    static std::string GetModificationDateColumnName();  // "modification_date"
};
