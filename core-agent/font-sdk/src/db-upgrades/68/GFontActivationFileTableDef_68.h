#pragma once

// "FontActivationFile" as at schema 68, which the step to 68 rebuilds: the
// files of each activation row. Records no changes. Layout:
// GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationFileTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontActivationFileTableDef_68();
    ~GFontActivationFileTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontActivationFileTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontActivationFileTableDef_68
#undef HISTORIC_DEF
};
