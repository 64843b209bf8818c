#pragma once

// "FontActivation" as at schema 63, whose triggers the step from 59 makes
// anew: the active counts of the sets alone. Layout: GTableLayouts_63.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationTableDef_63 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef_63();
    ~GFontActivationTableDef_63() override;

    // The base's blank, then the insert, update and delete triggers below.
    std::string GetCreateTriggerSql() const override;
    // The counter triggers of one event each, one after the other.
    std::string GetInsertTriggerSql() const;
    std::string GetUpdateTriggerSql() const;
    std::string GetDeleteTriggerSql() const;

#define HISTORIC_DEF "63/GTableLayouts_63.def"
#define HISTORIC_WANT_GFontActivationTableDef_63
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GFontActivationTableDef_63
#undef HISTORIC_DEF
};
