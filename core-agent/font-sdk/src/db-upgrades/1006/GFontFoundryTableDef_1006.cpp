/*
 * Defines the 1006 foundry table, whose layout rows supply the columns at construction and the
 * rules for reshaping a reported change.
 */
#include "GFontFoundryTableDef_1006.h"

#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFoundryTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFoundryTableDef_1006
#include "GHistoricTableClass.inc"

GFontFoundryTableDef_1006::GFontFoundryTableDef_1006() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFoundryTableDef_1006::~GFontFoundryTableDef_1006() {}

// Being const, it leaves the definition as built and hands the result over in outData.
TUInt32 GFontFoundryTableDef_1006::TransformSqliteChange(const SqliteChange& rawChange,
                                          boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}
