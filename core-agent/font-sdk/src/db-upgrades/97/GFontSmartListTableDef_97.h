#pragma once

// "FontSmartList" as at schema 97, which the step from 94 adds: a name and
// the query as XML, of no user or library. Layout: GTableLayouts_97.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontSmartListTableDef_97 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontSmartListTableDef_97();
    ~GFontSmartListTableDef_97() override;

#define HISTORIC_DEF "97/GTableLayouts_97.def"
#define HISTORIC_WANT_GFontSmartListTableDef_97
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSmartListTableDef_97
#undef HISTORIC_DEF
};
