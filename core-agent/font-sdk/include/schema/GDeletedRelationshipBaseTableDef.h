#pragma once

// Threads: the column groups here keep no state. Their name getters make
// their texts once (thread-safe) and any thread may call them; the Add
// operations run on the thread that builds the table definition.

#include <string>

class GSqliteTableDef;

// Tombstone of a deleted face-attribute relation.
class GDeletedRelationshipBaseTableDef
{
public:
    static void AddColumnDefs(GSqliteTableDef& tableDef);

    static const std::string& GetFontIdentifierColumnName();  // "font_identifier"
    static const std::string& GetUUIDColumnName();            // "uuid"
    static const std::string& GetDateUpdatedColumnName();     // "date_updated"
};
