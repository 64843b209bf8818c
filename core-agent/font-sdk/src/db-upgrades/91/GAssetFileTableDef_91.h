#pragma once

// "AssetFile" as at schema 91, which the step from 80 rebuilds: one row per
// font file, recording no changes. Layout: GTableLayouts_91.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GAssetFileTableDef_91 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GAssetFileTableDef_91();
    ~GAssetFileTableDef_91() override;

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GAssetFileTableDef_91
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GAssetFileTableDef_91
#undef HISTORIC_DEF
};
