/*
 * Builds the FontFace definition of schema 98, and takes its change transformation and its
 * location and platform words from the same rows. The four converters are thin wrappers that
 * differ in direction and in the enumeration name they pass, so "location" and "platform" must
 * match the names that the word rows carry.
 */
#include "GFontFaceTableDef_98.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontFaceTableDef_98
#define HISTORIC_DEF "98/GTableLayouts_98.def"
#define HISTORIC_WANT_GFontFaceTableDef_98
#include "GHistoricTableClass.inc"

GFontFaceTableDef_98::GFontFaceTableDef_98() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_98::~GFontFaceTableDef_98() {}

TUInt32 GFontFaceTableDef_98::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_98::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_98::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    // The lookup returns a plain TSInt32, so the cast gives a meaningful location only while the
    // rows hold EFontLocationType values.
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_98::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_98::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
