/*
 * Builds the 1008 library table from its layout rows and draws its trigger text from the same
 * rows.
 */
#include "GFontWorkgroupTableDef_1008.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_1008
#define HISTORIC_DEF "1008/GTableLayouts_1008.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_1008
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_1008::GFontWorkgroupTableDef_1008()
    : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_1008::~GFontWorkgroupTableDef_1008() {}

std::string GFontWorkgroupTableDef_1008::GetCreateTriggerSql() const
{
    // Only the SQL text is returned here; running it is left to the caller.
    return HistoricTriggerSql(HistoricClassRows());
}
