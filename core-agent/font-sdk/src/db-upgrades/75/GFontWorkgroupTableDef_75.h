#pragma once

// "FontWorkgroup" as at schema 75, which the step from 74 rebuilds: the
// libraries, now with their sites, at most one of type 4 (the system fonts).
// Layout: GTableLayouts_75.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_75 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_75();
    ~GFontWorkgroupTableDef_75() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "75/GTableLayouts_75.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_75
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_75
#undef HISTORIC_DEF
};
