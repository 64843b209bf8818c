#include "GFontFaceTableDef_63.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_63
#define HISTORIC_DEF "63/GTableLayouts_63.def"
#define HISTORIC_WANT_GFontFaceTableDef_63
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GFontFaceTableDef_63::GFontFaceTableDef_63() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_63::~GFontFaceTableDef_63() {}

std::string GFontFaceTableDef_63::GetCreateTriggerSql() const
{
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " ";
}

std::string GFontFaceTableDef_63::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_63::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_63::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_63::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
