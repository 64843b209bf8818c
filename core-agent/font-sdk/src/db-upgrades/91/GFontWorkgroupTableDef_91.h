#pragma once

// "FontWorkgroup" as at schema 91: the libraries with their pricing and
// usage levels, at most one of type 4 (the system fonts). Layout:
// GTableLayouts_91.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_91 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_91();
    ~GFontWorkgroupTableDef_91() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

    // Case-insensitive; "NotSet" (0), logged, for any other text.
    static TSInt32 StringToWebFontPricingLevelEnum(const std::string& strLevel);
    static TSInt32 StringToQuillchestUsageLevelEnum(const std::string& strLevel);

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_91
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_91
#undef HISTORIC_DEF
};
