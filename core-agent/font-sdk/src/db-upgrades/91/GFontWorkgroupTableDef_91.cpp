/*
 * Serves the schema 91 library table from one set of layout rows: columns at construction, then
 * the insert trigger and the two level lookups.
 */
#include "GFontWorkgroupTableDef_91.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_91
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_91::GFontWorkgroupTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_91::~GFontWorkgroupTableDef_91() {}

std::string GFontWorkgroupTableDef_91::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}

TSInt32 GFontWorkgroupTableDef_91::StringToWebFontPricingLevelEnum(const std::string& strLevel)
{
    // The number is returned without an enum cast. Unknown text gives 0, which a caller cannot
    // tell from a real "NotSet".
    return HistoricValueForWord(HistoricClassRows(), "pricing", strLevel);
}

TSInt32 GFontWorkgroupTableDef_91::StringToQuillchestUsageLevelEnum(const std::string& strLevel)
{
    return HistoricValueForWord(HistoricClassRows(), "usage", strLevel);
}
