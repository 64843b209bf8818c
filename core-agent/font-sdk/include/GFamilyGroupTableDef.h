#pragma once

// "FamilyGroup": the unit by which faces of one family, foundry and format
// are gathered, per server.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFamilyGroupTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFamilyGroupTableDef();
    ~GFamilyGroupTableDef() override;

    static const std::string& GetTableName();              // "FamilyGroup"
    static const std::string& GetFoundryFKColumnName();    // "foundry_id"
    static const std::string& GetFamilyFKColumnName();     // "family_id"
    static const std::string& GetScannedNameColumnName();  // "scanned_name"
    static const std::string& GetFontTypeColumnName();     // "font_type"
};
