#pragma once

// "Server" as at schema 1004: one row per font server. Layout: GTableLayouts_1004.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerTableDef_1004 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerTableDef_1004();
    ~GServerTableDef_1004() override;

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GServerTableDef_1004
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerTableDef_1004
#undef HISTORIC_DEF
};
