#pragma once

// "FontFaceKeyword" as at schema 68, which the step to 68 rebuilds: the
// keywords of each face. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceKeywordTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontFaceKeywordTableDef_68();
    ~GFontFaceKeywordTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceKeywordTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceKeywordTableDef_68
#undef HISTORIC_DEF
};
