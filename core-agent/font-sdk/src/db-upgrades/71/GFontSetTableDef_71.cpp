#include "GFontSetTableDef_71.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontSetTableDef_71
#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontSetTableDef_71
#include "GHistoricTableClass.inc"

GFontSetTableDef_71::GFontSetTableDef_71() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontSetTableDef_71::~GFontSetTableDef_71() {}

std::string GFontSetTableDef_71::SetTypeEnumToString(ESetType eType)
{
    return HistoricWordForValue(HistoricClassRows(), "setType", eType);
}

ESetType GFontSetTableDef_71::StringToSetTypeEnum(const std::string& strType)
{
    return static_cast<ESetType>(HistoricValueForWord(HistoricClassRows(), "setType", strType));
}
