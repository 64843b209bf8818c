#pragma once

// "User" as at schema 80, which the step from 77 rebuilds; the columns of 74.
// Layout: GTableLayouts_80.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_80 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GServerUserTableDef_80();
    ~GServerUserTableDef_80() override;

#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GServerUserTableDef_80
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerUserTableDef_80
#undef HISTORIC_DEF
};
