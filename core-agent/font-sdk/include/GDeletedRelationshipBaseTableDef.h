#pragma once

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
