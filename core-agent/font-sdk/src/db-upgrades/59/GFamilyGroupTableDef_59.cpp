#include "GFamilyGroupTableDef_59.h"

#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFamilyGroupTableDef_59
#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GFamilyGroupTableDef_59::GFamilyGroupTableDef_59() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFamilyGroupTableDef_59::~GFamilyGroupTableDef_59() {}

std::string GFamilyGroupTableDef_59::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
