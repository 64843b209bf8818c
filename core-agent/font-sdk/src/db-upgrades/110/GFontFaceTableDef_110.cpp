#include "GFontFaceTableDef_110.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontFaceTableDef_110
#define HISTORIC_DEF "110/GTableLayouts_110.def"
#define HISTORIC_WANT_GFontFaceTableDef_110
#include "GHistoricTableClass.inc"

GFontFaceTableDef_110::GFontFaceTableDef_110() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_110::~GFontFaceTableDef_110() {}

TUInt32 GFontFaceTableDef_110::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_110::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_110::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_110::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_110::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
