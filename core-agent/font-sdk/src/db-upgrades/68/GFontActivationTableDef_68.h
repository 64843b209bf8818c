#pragma once

// "FontActivation" as at schema 68, which the step to 68 rebuilds: unique
// per face and user, no index, system fonts counted as permanently active.
// Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationTableDef_68 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef_68();
    ~GFontActivationTableDef_68() override;

    // The base's blank, then the insert, update and delete triggers below.
    std::string GetCreateTriggerSql() const override;
    // The counter triggers of one event each, one after the other.
    std::string GetInsertTriggerSql() const;
    std::string GetUpdateTriggerSql() const;
    std::string GetDeleteTriggerSql() const;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontActivationTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontActivationTableDef_68
#undef HISTORIC_DEF
};
