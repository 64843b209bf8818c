#pragma once

// "FontLicenseTermsOfUse" as at schema 107, which the step from 98 adds:
// which terms of use a licence carries. Layout: GTableLayouts_107.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontLicenseTermsOfUseTableDef_107 : public GSqliteLookupTableDef
{
public:
    GFontLicenseTermsOfUseTableDef_107();
    ~GFontLicenseTermsOfUseTableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontLicenseTermsOfUseTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontLicenseTermsOfUseTableDef_107
#undef HISTORIC_DEF
};
