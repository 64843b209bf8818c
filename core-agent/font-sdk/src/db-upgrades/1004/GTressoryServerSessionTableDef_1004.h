#pragma once

// "TressoryServerSession" as at schema 1004, which the step from 112 adds:
// the stored login session, one text. Layout: GTableLayouts_1004.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GTressoryServerSessionTableDef_1004 : public GSqliteTableDef
{
public:
    GTressoryServerSessionTableDef_1004();
    ~GTressoryServerSessionTableDef_1004() override;

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GTressoryServerSessionTableDef_1004
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GTressoryServerSessionTableDef_1004
#undef HISTORIC_DEF
};
