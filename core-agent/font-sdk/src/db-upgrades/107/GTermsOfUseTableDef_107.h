#pragma once

// "TermsOfUse" as at schema 107, which the step from 98 adds: one row per
// terms-of-use text and server. Layout: GTableLayouts_107.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GTermsOfUseTableDef_107 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GTermsOfUseTableDef_107();
    ~GTermsOfUseTableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GTermsOfUseTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GTermsOfUseTableDef_107
#undef HISTORIC_DEF
};
