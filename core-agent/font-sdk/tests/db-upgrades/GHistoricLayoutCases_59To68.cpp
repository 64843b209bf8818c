// The frozen definitions of schemas 59 to 68 and the layout files each must
// yield (walked by GHistoricTableDefsTest.cpp).

#include "HistoricLayoutCases.h"

#include "59/GHistoricTables_59.h"
#include "63/GHistoricTables_63.h"
#include "63/GFontFaceTableDef_63.h"
#include "68/GHistoricTables_68.h"

namespace
{
using HistoricLayouts::Make;

// Built during static initialisation, before the tests run. Nothing refers to it by name, so the
// object file must be linked in directly, as a linker may leave an unused one out of a static
// library. A row pairs a layout file with the definition that must yield it, and the folder number
// has to match the class suffix. The file is named after the table, not the class:
// GServerUserTableDef_68 goes with User.sql. A definition without a row is not handed to the walk
// from here. A table has rows for just some versions, as FontFaceSet has for 59 and 68.
const HistoricLayouts::SRegistrar sCases59To68{
    {"layouts/59/FamilyGroup.sql", Make<GFamilyGroupTableDef_59>()},
    {"layouts/59/FontActivation.sql", Make<GFontActivationTableDef_59>()},
    {"layouts/59/FontFaceSet.sql", Make<GFontFaceSetTableDef_59>()},
    {"layouts/59/User.sql", Make<GServerUserTableDef_59>()},
    {"layouts/63/FontFace.sql", Make<GFontFaceTableDef_63>()},
    {"layouts/63/FamilyGroup.sql", Make<GFamilyGroupTableDef_63>()},
    {"layouts/63/FontActivation.sql", Make<GFontActivationTableDef_63>()},
    {"layouts/68/FontFace.sql", Make<GFontFaceTableDef_68>()},
    {"layouts/68/FontActivation.sql", Make<GFontActivationTableDef_68>()},
    {"layouts/68/FontActivationFile.sql", Make<GFontActivationFileTableDef_68>()},
    {"layouts/68/FontFaceFile.sql", Make<GFontFaceFileTableDef_68>()},
    {"layouts/68/FontPreviewActivationFile.sql", Make<GFontPreviewActivationFileTableDef_68>()},
    {"layouts/68/FontFaceSet.sql", Make<GFontFaceSetTableDef_68>()},
    {"layouts/68/FontFaceWorkgroup.sql", Make<GFontFaceWorkgroupTableDef_68>()},
    {"layouts/68/FontFaceKeyword.sql", Make<GFontFaceKeywordTableDef_68>()},
    {"layouts/68/FontFaceLicense.sql", Make<GFontFaceLicenseTableDef_68>()},
    {"layouts/68/FontFaceStyle.sql", Make<GFontFaceStyleTableDef_68>()},
    {"layouts/68/User.sql", Make<GServerUserTableDef_68>()},
    {"layouts/68/ServerSession.sql", Make<GServerSessionTableDef_68>()},
    {"layouts/68/UserSettings.sql", Make<GUserSettingsTableDef_68>()},
    {"layouts/68/FontWorkgroupUser.sql", Make<GFontWorkgroupUserTableDef_68>()},
    {"layouts/68/FontWorkgroupUserPermissions.sql", Make<GFontWorkgroupUserPermissionsTableDef_68>()},
    {"layouts/68/AssetFile.sql", Make<GAssetFileTableDef_68>()},
    {"layouts/68/AllowedSystemFonts.sql", Make<GAllowedSystemFontsTableDef_68>()},
};
}  // namespace
