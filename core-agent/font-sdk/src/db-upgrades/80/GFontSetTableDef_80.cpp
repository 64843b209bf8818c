#include "GFontSetTableDef_80.h"

#include "80/GFontWorkgroupTableDef_80.h"
#include "80/GHistoricTables_80.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontSetTableDef_80
#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GFontSetTableDef_80
#include "GHistoricTableClass.inc"

GFontSetTableDef_80::GFontSetTableDef_80() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontSetTableDef_80::~GFontSetTableDef_80() {}

std::string GFontSetTableDef_80::SetTypeEnumToString(GOrchidraSdkTypes_80::ESetType eType)
{
    return HistoricWordForValue(HistoricClassRows(), "setType", eType);
}

GOrchidraSdkTypes_80::ESetType GFontSetTableDef_80::StringToSetTypeEnum(const std::string& strType)
{
    return static_cast<GOrchidraSdkTypes_80::ESetType>(HistoricValueForWord(HistoricClassRows(), "setType", strType));
}
