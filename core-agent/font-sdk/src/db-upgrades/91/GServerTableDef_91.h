#pragma once

// "Server" as at schema 91: the font servers, now with their licensing
// switch. Layout: GTableLayouts_91.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerTableDef_91 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerTableDef_91();
    ~GServerTableDef_91() override;

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GServerTableDef_91
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerTableDef_91
#undef HISTORIC_DEF
};
