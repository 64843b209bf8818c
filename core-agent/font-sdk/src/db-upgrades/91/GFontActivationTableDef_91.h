#pragma once

// "FontActivation" as at schema 91: the activation mode of a face for a
// user, as text, with the thirteen triggers that keep the sets' active-font
// counters. Layout: GTableLayouts_91.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationTableDef_91 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef_91();
    ~GFontActivationTableDef_91() override;

    // The thirteen counter triggers, as written at this version.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontActivationTableDef_91
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontActivationTableDef_91
#undef HISTORIC_DEF
};
