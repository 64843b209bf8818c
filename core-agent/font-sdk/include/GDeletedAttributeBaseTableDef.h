#pragma once

#include <string>

class GSqliteTableDef;

// Tombstone of a deleted attribute: its server UUID and the deletion date.
class GDeletedAttributeBaseTableDef
{
public:
    static void AddColumnDefs(GSqliteTableDef& tableDef);

    static const std::string& GetUUIDColumnName();         // "uuid"
    static const std::string& GetDateUpdatedColumnName();  // "date_updated"
};
