#pragma once

// "FontActivation" as at schema 59, which the step from 57 rebuilds: one
// row per face and user, with the triggers that keep the active counts of
// the sets and family groups. Layout: GTableLayouts_59.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationTableDef_59 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef_59();
    ~GFontActivationTableDef_59() override;

    // The base's blank, then the insert, update and delete triggers below.
    std::string GetCreateTriggerSql() const override;
    // The counter triggers of one event each, one after the other.
    std::string GetInsertTriggerSql() const;
    std::string GetUpdateTriggerSql() const;
    std::string GetDeleteTriggerSql() const;

#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GFontActivationTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GFontActivationTableDef_59
#undef HISTORIC_DEF
};
