#pragma once

// Column groups shared by the tables of the font database. Each group is a
// stateless class: static name getters (texts made once per process) and one
// static operation that appends the group's columns, and for some groups its
// indexes, to a table definition. Table classes list the groups they use
// among their bases so the getters can be named through the table class.
//
// Threads: the column groups here keep no state. Their name getters make
// their texts once (thread-safe) and any thread may call them; the Add
// operations run on the thread that builds the table definition.

#include <string>

#include "GTypes.h"

class GSqliteTableDef;

// The identity of a row that mirrors an object of a font server.
class GOrchidraServerBaseTableDef
{
public:
    static const TSInt32 kDefaultServerVersion = 0;
    static const bool kIncludeServerFKColumn = true;
    // "server_id" of rows that belong to no server.
    static const TSInt32 kStandaloneServerFKValue = 0;

    // "serverAssignedUuid", "serverAssignedVersion", with bIncludeServerFK
    // "server_id" and its index, then the index on "serverAssignedUuid".
    static void AddServerColumnDefs(GSqliteTableDef& tableDef, bool bIncludeServerFK);

    static const std::string& GetServerUuidColumnName();     // "serverAssignedUuid"
    static const std::string& GetServerVersionColumnName();  // "serverAssignedVersion"
    static const std::string& GetServerFKColumnName();       // "server_id"
};
