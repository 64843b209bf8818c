#pragma once

// "FontWorkgroup" as at schema 80, which the step from 77 rebuilds: the
// libraries, now with their web-font price, usage, subsetting and switch.
// Layout: GTableLayouts_80.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "80/GOrchidraSdkTypes_80.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_80 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_80();
    ~GFontWorkgroupTableDef_80() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

    // Case-insensitive, in the order of the level getters; the unset level,
    // logged, for any other text.
    static GOrchidraSdkTypes_80::EWebFontPricingLevel StringToWebFontPricingLevelEnum(const std::string& strLevel);
    static GOrchidraSdkTypes_80::EQuillchestUsageLevel StringToQuillchestUsageLevelEnum(const std::string& strLevel);

#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_80
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_80
#undef HISTORIC_DEF
};
