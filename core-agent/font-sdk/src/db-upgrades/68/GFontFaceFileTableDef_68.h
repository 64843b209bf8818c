#pragma once

// "FontFaceFile" as at schema 68, which the step to 68 rebuilds: the files
// of each face. Records no changes. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceFileTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontFaceFileTableDef_68();
    ~GFontFaceFileTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceFileTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceFileTableDef_68
#undef HISTORIC_DEF
};
