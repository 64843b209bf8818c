#pragma once

// "FontFaceKeyword" as at schema 1006: any number of keywords per face.
// Layout: GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFontFaceKeywordTableDef_1006 : public GSqliteLookupTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceKeywordTableDef_1006();
    ~GFontFaceKeywordTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceKeywordTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceKeywordTableDef_1006
#undef HISTORIC_DEF
};
