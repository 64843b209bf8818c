#include "GFontFaceTableDef_1004.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GFontFaceTableDef_1004
#include "GHistoricTableClass.inc"

GFontFaceTableDef_1004::GFontFaceTableDef_1004() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_1004::~GFontFaceTableDef_1004() {}

TUInt32 GFontFaceTableDef_1004::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_1004::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_1004::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_1004::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_1004::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
