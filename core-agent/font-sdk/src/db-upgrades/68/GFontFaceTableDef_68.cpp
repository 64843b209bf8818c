/*
 * Builds the face table from its layout rows and uses those rows again at run time, both to reduce
 * recorded changes and to translate enum values to and from their stored words. Editing a row can
 * therefore affect more than the table's creation.
 */
#include "GFontFaceTableDef_68.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceTableDef_68
#include "GHistoricTableClass.inc"

GFontFaceTableDef_68::GFontFaceTableDef_68() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceTableDef_68::~GFontFaceTableDef_68() {}

// The helper receives outData by reference, so it can replace the caller's pointer as well as
// alter the tree; its result code is returned unchanged.
TUInt32 GFontFaceTableDef_68::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}

std::string GFontFaceTableDef_68::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    // The column name selects the word list. An unlisted value such as 9 becomes "Invalid", so
    // converting back does not restore 9.
    return HistoricWordForValue(HistoricClassRows(), "location", eLocation);
}

EFontLocationType GFontFaceTableDef_68::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    return static_cast<EFontLocationType>(HistoricValueForWord(HistoricClassRows(), "location", strLocation));
}

std::string GFontFaceTableDef_68::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    return HistoricWordForValue(HistoricClassRows(), "platform", ePlatform);
}

EPlatformType GFontFaceTableDef_68::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    // The cast checks no range; it relies on the lookup returning a platform value.
    return static_cast<EPlatformType>(HistoricValueForWord(HistoricClassRows(), "platform", strPlatform));
}
