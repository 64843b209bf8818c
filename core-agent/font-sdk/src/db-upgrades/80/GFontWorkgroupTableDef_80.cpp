/*
 * Builds the schema 80 library table from one set of layout rows, then takes its insert trigger
 * and its level words from those same rows, so an edit to the rows reaches all three.
 */
#include "GFontWorkgroupTableDef_80.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_80
#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_80
#include "GHistoricTableClass.inc"

// GetTableName() runs before the base is constructed, so it must not depend on the object's state.
GFontWorkgroupTableDef_80::GFontWorkgroupTableDef_80() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_80::~GFontWorkgroupTableDef_80() {}

std::string GFontWorkgroupTableDef_80::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}

GOrchidraSdkTypes_80::EWebFontPricingLevel GFontWorkgroupTableDef_80::StringToWebFontPricingLevelEnum(
    const std::string& strLevel)
{
    // The cast checks nothing, so the "pricing" rows must hold the enum's own numbers, such as 2
    // for Budget.
    return static_cast<GOrchidraSdkTypes_80::EWebFontPricingLevel>(
        HistoricValueForWord(HistoricClassRows(), "pricing", strLevel));
}

GOrchidraSdkTypes_80::EQuillchestUsageLevel GFontWorkgroupTableDef_80::StringToQuillchestUsageLevelEnum(
    const std::string& strLevel)
{
    return static_cast<GOrchidraSdkTypes_80::EQuillchestUsageLevel>(
        HistoricValueForWord(HistoricClassRows(), "usage", strLevel));
}
