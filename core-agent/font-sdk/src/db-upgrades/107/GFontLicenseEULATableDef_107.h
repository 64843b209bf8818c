#pragma once

// "FontLicenseEULA" as at schema 107, which the step from 98 adds: the
// licence agreements of a licence. Layout: GTableLayouts_107.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontLicenseEULATableDef_107 : public GSqlitePrimaryKeyTableDef,
                                     public GOrchidraServerBaseTableDef
{
public:
    GFontLicenseEULATableDef_107();
    ~GFontLicenseEULATableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontLicenseEULATableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontLicenseEULATableDef_107
#undef HISTORIC_DEF
};
