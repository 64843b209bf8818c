#pragma once

// "FontPreviewActivationFile" as at schema 68, which the step to 68
// rebuilds: the files of each preview activation. Records no changes.
// Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontPreviewActivationFileTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontPreviewActivationFileTableDef_68();
    ~GFontPreviewActivationFileTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontPreviewActivationFileTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontPreviewActivationFileTableDef_68
#undef HISTORIC_DEF
};
