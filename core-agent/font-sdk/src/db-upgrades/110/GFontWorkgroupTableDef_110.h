#pragma once

// "FontWorkgroup" as at schema 110: the libraries, at most one of type 4
// (the system fonts). Layout: GTableLayouts_110.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_110 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_110();
    ~GFontWorkgroupTableDef_110() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "110/GTableLayouts_110.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_110
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_110
#undef HISTORIC_DEF
};
