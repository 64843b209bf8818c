#pragma once

// "FamilyGroup": the unit by which faces of one family, foundry and format
// are gathered, per server.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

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
