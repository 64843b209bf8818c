/*
 * Defines the 1006 style table from layout rows, which are used once to build it and again for
 * each change to be transformed.
 */
#include "GFontStyleTableDef_1006.h"

#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontStyleTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontStyleTableDef_1006
#include "GHistoricTableClass.inc"

GFontStyleTableDef_1006::GFontStyleTableDef_1006() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontStyleTableDef_1006::~GFontStyleTableDef_1006() {}

// The change comes in as rawChange and is not altered; the filtered form goes out through outData.
TUInt32 GFontStyleTableDef_1006::TransformSqliteChange(const SqliteChange& rawChange,
                                          boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}
