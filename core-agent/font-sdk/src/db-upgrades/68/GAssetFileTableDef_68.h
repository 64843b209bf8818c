#pragma once

// "AssetFile" as at schema 68, which the step to 68 rebuilds: one row per
// font file of the library. Records no changes. Layout:
// GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GAssetFileTableDef_68 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GAssetFileTableDef_68();
    ~GAssetFileTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GAssetFileTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GAssetFileTableDef_68
#undef HISTORIC_DEF
};
