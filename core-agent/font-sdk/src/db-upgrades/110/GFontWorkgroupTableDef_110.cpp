#include "GFontWorkgroupTableDef_110.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_110
#define HISTORIC_DEF "110/GTableLayouts_110.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_110
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_110::GFontWorkgroupTableDef_110() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_110::~GFontWorkgroupTableDef_110() {}

std::string GFontWorkgroupTableDef_110::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
