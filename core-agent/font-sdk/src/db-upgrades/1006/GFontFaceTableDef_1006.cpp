/*
 * Defines the 1006 face table along with its change filter and the text forms of location and
 * platform. Each of these reads the rows of the 1006 layout, so results can differ from the 1005
 * class: location 12 has a word here and none there.
 */
#include "GFontFaceTableDef_1006.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceTableDef_1006
#include "GHistoricTableClass.inc"

GFontFaceTableDef_1006::GFontFaceTableDef_1006() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_1006::~GFontFaceTableDef_1006() {}

TUInt32 GFontFaceTableDef_1006::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_1006::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_1006::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_1006::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

// Text is matched without regard to case but written in one form: "WIN" is read as the platform
// whose word is then given back as "win".
EPlatformType GFontFaceTableDef_1006::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
