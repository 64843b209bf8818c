#pragma once

// "User" as at schema 1004: one account per server with its rights and
// replication settings. Layout: GTableLayouts_1004.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_1004 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerUserTableDef_1004();
    ~GServerUserTableDef_1004() override;

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GServerUserTableDef_1004
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerUserTableDef_1004
#undef HISTORIC_DEF
};
