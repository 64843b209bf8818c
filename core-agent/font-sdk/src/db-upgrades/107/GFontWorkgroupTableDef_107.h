#pragma once

// "FontWorkgroup" as at schema 107: the libraries, at most one of type 4
// (the system fonts). Layout: GTableLayouts_107.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupTableDef_107 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef,
                                  public GOrchidraCreatedModifiedByDateBaseTableDef,
                                  public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef_107();
    ~GFontWorkgroupTableDef_107() override;

    // The insert trigger that refuses a second library of type 4.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupTableDef_107
#undef HISTORIC_DEF
};
