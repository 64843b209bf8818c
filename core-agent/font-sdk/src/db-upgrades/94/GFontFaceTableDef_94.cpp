/*
 * Builds the schema 94 face table from its layout rows and answers from them for change records
 * and for location and platform words. The class holds no tables of its own, so a new word or
 * column belongs in the layout.
 */
#include "GFontFaceTableDef_94.h"

#include "94/GOrchidraColumnID_94.h"
#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

// These names must be set before the include, which is expanded for the class and layout they
// give.
#define HISTORIC_CLASS GFontFaceTableDef_94
#define HISTORIC_DEF "94/GTableLayouts_94.def"
#define HISTORIC_WANT_GFontFaceTableDef_94
#include "GHistoricTableClass.inc"

GFontFaceTableDef_94::GFontFaceTableDef_94() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_94::~GFontFaceTableDef_94() {}

TUInt32 GFontFaceTableDef_94::TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const
{
    // Both the object and its rows are passed, as the helper is shared by the face tables of
    // several schemas.
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_94::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_94::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_94::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_94::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    // The cast does no range check, so the "platform" rows must hold values of EPlatformType.
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
