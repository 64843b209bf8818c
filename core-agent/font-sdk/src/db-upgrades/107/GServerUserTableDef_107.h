#pragma once

// "User" as at schema 107: one account per server with its rights and
// replication settings. Layout: GTableLayouts_107.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_107 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerUserTableDef_107();
    ~GServerUserTableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GServerUserTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerUserTableDef_107
#undef HISTORIC_DEF
};
