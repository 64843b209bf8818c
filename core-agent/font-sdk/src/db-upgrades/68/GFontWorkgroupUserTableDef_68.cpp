/*
 * Links libraries to server users, with the layout rows supplying both the remaining definition
 * and the triggers that limit personal libraries.
 */
#include "GFontWorkgroupUserTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GFontWorkgroupUserTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontWorkgroupUserTableDef_68
#include "GHistoricTableClass.inc"

GFontWorkgroupUserTableDef_68::GFontWorkgroupUserTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontWorkgroupTableDef::GetTableName(), GServerUserTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupUserTableDef_68::~GFontWorkgroupUserTableDef_68() {}

// The single-user rule reaches the database through this text, so a table created without these
// triggers would not enforce it.
std::string GFontWorkgroupUserTableDef_68::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
