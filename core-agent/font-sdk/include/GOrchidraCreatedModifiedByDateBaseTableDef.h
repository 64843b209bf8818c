#pragma once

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
