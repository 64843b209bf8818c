/*
 * Builds the FontWorkgroup definition of schema 98 from its rows; the trigger text is fetched
 * separately from them, because BuildHistoricTable passes over trigger rows.
 */
#include "GFontWorkgroupTableDef_98.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_98
#define HISTORIC_DEF "98/GTableLayouts_98.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_98
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_98::GFontWorkgroupTableDef_98() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_98::~GFontWorkgroupTableDef_98() {}

std::string GFontWorkgroupTableDef_98::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
