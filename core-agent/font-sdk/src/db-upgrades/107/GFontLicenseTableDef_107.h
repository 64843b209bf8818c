#pragma once

// "FontLicense" as at schema 107: one licence per name and server, with its
// enforcement mode. Layout: GTableLayouts_107.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontLicenseTableDef_107 : public GSqlitePrimaryKeyTableDef,
                                 public GOrchidraServerBaseTableDef
{
public:
    GFontLicenseTableDef_107();
    ~GFontLicenseTableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontLicenseTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontLicenseTableDef_107
#undef HISTORIC_DEF
};
