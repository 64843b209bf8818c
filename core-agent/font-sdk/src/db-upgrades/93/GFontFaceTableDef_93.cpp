/*
 * Builds the schema 93 face table from its layout rows, which also steer how its changes are
 * transformed and how locations and platforms turn into text and back. The conversions are static
 * and need no table object.
 */
#include "GFontFaceTableDef_93.h"

#include "93/GOrchidraColumnID_93.h"
#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontFaceTableDef_93
#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontFaceTableDef_93
#include "GHistoricTableClass.inc"

GFontFaceTableDef_93::GFontFaceTableDef_93() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_93::~GFontFaceTableDef_93() {}

TUInt32 GFontFaceTableDef_93::TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_93::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    // Not every number survives a round trip: 11 becomes "Invalid", and reading that back gives
    // kLocationType_Invalid.
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_93::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_93::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    // An unlisted platform such as 7 becomes "none", which reads back as kPlatform_None, so stored
    // text cannot show that the value was unknown.
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_93::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
