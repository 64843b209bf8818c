#include "GFontWorkgroupTableDef_75.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_75
#define HISTORIC_DEF "75/GTableLayouts_75.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_75
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_75::GFontWorkgroupTableDef_75() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_75::~GFontWorkgroupTableDef_75() {}

std::string GFontWorkgroupTableDef_75::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
