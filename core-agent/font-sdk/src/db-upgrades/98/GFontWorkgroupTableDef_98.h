#pragma once

// "FontWorkgroup" as at schema 98: the libraries, at most one of type 4
// (the system fonts). Layout: GTableLayouts_98.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_98 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_98();
    ~GFontWorkgroupTableDef_98() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "98/GTableLayouts_98.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_98
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_98
#undef HISTORIC_DEF
};
