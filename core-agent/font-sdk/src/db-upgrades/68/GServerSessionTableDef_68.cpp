/*
 * Builds the session table from its rows, which also carry the trigger that holds it to one
 * session.
 */
#include "GServerSessionTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GServerSessionTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GServerSessionTableDef_68
#include "GHistoricTableClass.inc"

GServerSessionTableDef_68::GServerSessionTableDef_68() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerSessionTableDef_68::~GServerSessionTableDef_68() {}

std::string GServerSessionTableDef_68::GetCreateTriggerSql() const
{
    // Only the rows' trigger text is returned; the base's version is not added.
    return HistoricTriggerSql(HistoricClassRows());
}
