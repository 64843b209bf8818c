/*
 * Builds the schema 97 face table from its layout rows, then uses the same rows to transform its
 * changes and to convert locations and platforms both ways.
 */
#include "GFontFaceTableDef_97.h"

#include "97/GOrchidraColumnID_97.h"
#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontFaceTableDef_97
#define HISTORIC_DEF "97/GTableLayouts_97.def"
#define HISTORIC_WANT_GFontFaceTableDef_97
#include "GHistoricTableClass.inc"

// The name is fetched before the base exists, so GetTableName() cannot rely on any member.
GFontFaceTableDef_97::GFontFaceTableDef_97() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_97::~GFontFaceTableDef_97() {}

TUInt32 GFontFaceTableDef_97::TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const
{
    // Nothing is filtered here; which keys an update keeps is settled by the helper from these
    // rows.
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_97::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_97::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    // Misspelt text and a real "Invalid" both give kLocationType_Invalid, so a caller that must
    // tell them apart has to check the text first.
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_97::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_97::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
