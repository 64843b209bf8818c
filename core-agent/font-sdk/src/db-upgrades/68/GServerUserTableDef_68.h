#pragma once

// "User" as at schema 68, which the step to 68 rebuilds: the accounts of
// the font servers, without the system-font file names and interval of 59.
// Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_68 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GServerUserTableDef_68();
    ~GServerUserTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GServerUserTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerUserTableDef_68
#undef HISTORIC_DEF
};
