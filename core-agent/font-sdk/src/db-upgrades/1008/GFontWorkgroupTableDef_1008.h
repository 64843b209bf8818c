#pragma once

// "FontWorkgroup" as at schema 1008: the libraries, at most one of type 4
// (the system fonts). Layout: GTableLayouts_1008.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_1008 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_1008();
    ~GFontWorkgroupTableDef_1008() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "1008/GTableLayouts_1008.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_1008
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_1008
#undef HISTORIC_DEF
};
