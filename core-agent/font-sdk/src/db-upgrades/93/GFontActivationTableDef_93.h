#pragma once

// "FontActivation" as at schema 93: the activation modes with the three
// design modes, counted in the thirteen set-counter triggers. Layout:
// GTableLayouts_93.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationTableDef_93 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef_93();
    ~GFontActivationTableDef_93() override;

    // The thirteen counter triggers, as written at this version.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontActivationTableDef_93
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontActivationTableDef_93
#undef HISTORIC_DEF
};
