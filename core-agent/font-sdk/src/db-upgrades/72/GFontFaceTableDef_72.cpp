#include "GFontFaceTableDef_72.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_72
#define HISTORIC_DEF "72/GTableLayouts_72.def"
#define HISTORIC_WANT_GFontFaceTableDef_72
#include "GHistoricTableClass.inc"

GFontFaceTableDef_72::GFontFaceTableDef_72() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_72::~GFontFaceTableDef_72() {}

TUInt32 GFontFaceTableDef_72::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_72::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_72::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_72::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_72::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
