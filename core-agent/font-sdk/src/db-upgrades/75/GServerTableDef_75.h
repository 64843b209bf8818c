#pragma once

// "Server" as at schema 75, which the step from 74 rebuilds: the font
// servers. Layout: GTableLayouts_75.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerTableDef_75 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerTableDef_75();
    ~GServerTableDef_75() override;

#define HISTORIC_DEF "75/GTableLayouts_75.def"
#define HISTORIC_WANT_GServerTableDef_75
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerTableDef_75
#undef HISTORIC_DEF
};
