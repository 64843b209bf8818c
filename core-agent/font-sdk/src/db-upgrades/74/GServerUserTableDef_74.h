#pragma once

// "User" as at schema 74, which the step from 72 rebuilds: one account per
// server with its rights and replication settings, now with the date of the
// last replication and the start-up sets switch. Layout: GTableLayouts_74.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_74 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GServerUserTableDef_74();
    ~GServerUserTableDef_74() override;

#define HISTORIC_DEF "74/GTableLayouts_74.def"
#define HISTORIC_WANT_GServerUserTableDef_74
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerUserTableDef_74
#undef HISTORIC_DEF
};
