#include "GFontFaceTableDef_107.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontFaceTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontFaceTableDef_107
#include "GHistoricTableClass.inc"

GFontFaceTableDef_107::GFontFaceTableDef_107() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_107::~GFontFaceTableDef_107() {}

TUInt32 GFontFaceTableDef_107::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_107::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_107::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_107::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_107::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
