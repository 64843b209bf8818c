/*
 * Defines the 1005 face table and translates its row changes and coded columns. Construction,
 * change handling and both pairs of word conversions consult the same rows, so a change to the
 * layout section reaches all of them at once.
 */
#include "GFontFaceTableDef_1005.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_1005
#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFontFaceTableDef_1005
#include "GHistoricTableClass.inc"

GFontFaceTableDef_1005::GFontFaceTableDef_1005() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_1005::~GFontFaceTableDef_1005() {}

TUInt32 GFontFaceTableDef_1005::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

// Location 11 still has a word in this schema, while 12 gives "Invalid"; the 1006 class knows 12
// as well.
std::string GFontFaceTableDef_1005::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_1005::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    // The lookup serves both coded columns and so yields a plain value, which needs the cast to
    // this enum.
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_1005::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_1005::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
