/*
 * Keeps the schema 93 library table, its insert trigger and its level words on one set of layout
 * rows, read at construction and again by the later calls.
 */
#include "GFontWorkgroupTableDef_93.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_93
#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_93
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_93::GFontWorkgroupTableDef_93() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_93::~GFontWorkgroupTableDef_93() {}

std::string GFontWorkgroupTableDef_93::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}

TSInt32 GFontWorkgroupTableDef_93::StringToWebFontPricingLevelEnum(const std::string& strLevel)
{
    return HistoricValueForWord(HistoricClassRows(), "pricing", strLevel);
}

TSInt32 GFontWorkgroupTableDef_93::StringToQuillchestUsageLevelEnum(const std::string& strLevel)
{
    // "usage" selects a different word list from "pricing", so a word known to one may come back
    // as 0 from the other.
    return HistoricValueForWord(HistoricClassRows(), "usage", strLevel);
}
