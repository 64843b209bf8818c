#include "GFontFaceTableDef_80.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_80
#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GFontFaceTableDef_80
#include "GHistoricTableClass.inc"

GFontFaceTableDef_80::GFontFaceTableDef_80() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_80::~GFontFaceTableDef_80() {}

TUInt32 GFontFaceTableDef_80::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_80::FontLocationTypeEnumToString(GOrchidraSdkTypes_80::EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

GOrchidraSdkTypes_80::EFontLocationType GFontFaceTableDef_80::StringToFontLocationTypeEnum(
    const std::string& strLocation)
{
    return static_cast<GOrchidraSdkTypes_80::EFontLocationType>(
        HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_80::PlatformTypeEnumToString(GOrchidraSdkTypes_80::EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

GOrchidraSdkTypes_80::EPlatformType GFontFaceTableDef_80::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<GOrchidraSdkTypes_80::EPlatformType>(
        HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
