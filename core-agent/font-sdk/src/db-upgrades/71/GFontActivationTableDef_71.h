#pragma once

// "FontActivation" as at schema 71: one activation state per face and user,
// recording no changes, with the triggers that keep the active counters of
// the sets that hold the face. No step builds it; the step to 71 takes its
// names to recount the sets. Layout: GTableLayouts_71.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontActivationTableDef_71 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef_71();
    ~GFontActivationTableDef_71() override;

    // The base text, then the insert, update and delete triggers.
    std::string GetCreateTriggerSql() const override;
    // The counter triggers of one event each.
    std::string GetInsertTriggerSql() const;
    std::string GetUpdateTriggerSql() const;
    std::string GetDeleteTriggerSql() const;

#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontActivationTableDef_71
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontActivationTableDef_71
#undef HISTORIC_DEF
};
