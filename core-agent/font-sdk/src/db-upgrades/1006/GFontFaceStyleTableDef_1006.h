#pragma once

// "FontFaceStyle" as at schema 1006: any number of styles per face, each scanned
// from the font or not.
// Layout: GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFontFaceStyleTableDef_1006 : public GSqliteLookupTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceStyleTableDef_1006();
    ~GFontFaceStyleTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceStyleTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceStyleTableDef_1006
#undef HISTORIC_DEF
};
