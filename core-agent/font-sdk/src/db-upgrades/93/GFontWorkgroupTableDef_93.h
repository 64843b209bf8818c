#pragma once

// "FontWorkgroup" as at schema 93: the libraries, now also of type 8 (the
// Google fonts master), at most one of type 4 (the system fonts). Layout:
// GTableLayouts_93.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_93 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_93();
    ~GFontWorkgroupTableDef_93() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

    // Case-insensitive; "NotSet" (0), logged, for any other text.
    static TSInt32 StringToWebFontPricingLevelEnum(const std::string& strLevel);
    static TSInt32 StringToQuillchestUsageLevelEnum(const std::string& strLevel);

#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_93
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_93
#undef HISTORIC_DEF
};
