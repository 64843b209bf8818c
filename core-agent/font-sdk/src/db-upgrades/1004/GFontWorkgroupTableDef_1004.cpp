#include "GFontWorkgroupTableDef_1004.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_1004
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_1004::GFontWorkgroupTableDef_1004()
    : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_1004::~GFontWorkgroupTableDef_1004() {}

std::string GFontWorkgroupTableDef_1004::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
