#pragma once

// "User" as at schema 91: one account per server with its rights and
// replication settings. Layout: GTableLayouts_91.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_91 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerUserTableDef_91();
    ~GServerUserTableDef_91() override;

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GServerUserTableDef_91
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerUserTableDef_91
#undef HISTORIC_DEF
};
