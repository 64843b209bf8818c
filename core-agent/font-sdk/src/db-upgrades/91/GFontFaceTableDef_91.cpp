/*
 * Builds the schema 91 face table from its layout rows and lets the same rows drive the change
 * transform and the text conversions. Number-to-word and word-to-number share one word list per
 * kind, so the two directions cannot drift apart.
 */
#include "GFontFaceTableDef_91.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontFaceTableDef_91
#include "GHistoricTableClass.inc"

GFontFaceTableDef_91::GFontFaceTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_91::~GFontFaceTableDef_91() {}

TUInt32 GFontFaceTableDef_91::TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const
{
    // outData is the caller's own pointer, taken by reference, so the helper can replace the tree
    // it points to; its result code goes back unchanged.
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_91::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_91::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    // The group name must match the one used for the opposite direction, and the cast accepts
    // whatever number the rows give.
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_91::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_91::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
