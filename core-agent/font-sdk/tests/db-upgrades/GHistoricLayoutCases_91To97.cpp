// The definitions of schemas 91 to 97 against their layout files.

#include "91/GHistoricTables_91.h"
#include "93/GHistoricTables_93.h"
#include "94/GHistoricTables_94.h"
#include "97/GHistoricTables_97.h"
#include "HistoricLayoutCases.h"

namespace {
using HistoricLayouts::Make;

// The other case files define such objects too, and the language does not fix the order in which
// objects of different files are constructed, so nothing may rely on the rows arriving by version.
// FontFace appears four times, at 91, 93, 94 and 97. Swapping two of these classes would still
// compile and show up just when the layouts are compared.
const HistoricLayouts::SRegistrar sCases91To97{
    {"layouts/91/AssetFile.sql", Make<GAssetFileTableDef_91>()},
    {"layouts/91/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_91>()},
    {"layouts/91/FontWorkgroupUserPermissions.sql",
     Make<GFontWorkgroupUserPermissionsTableDef_91>()},
    {"layouts/91/Server.sql", Make<GServerTableDef_91>()},
    {"layouts/91/User.sql", Make<GServerUserTableDef_91>()},
    {"layouts/91/FontActivation.sql", Make<GFontActivationTableDef_91>()},
    {"layouts/91/FontFace.sql", Make<GFontFaceTableDef_91>()},
    {"layouts/93/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_93>()},
    {"layouts/93/FontActivation.sql", Make<GFontActivationTableDef_93>()},
    {"layouts/93/FontSmartSet.sql", Make<GFontSmartSetTableDef_93>()},
    {"layouts/93/FontFace.sql", Make<GFontFaceTableDef_93>()},
    {"layouts/94/FontFace.sql", Make<GFontFaceTableDef_94>()},
    {"layouts/97/FontFace.sql", Make<GFontFaceTableDef_97>()},
    {"layouts/97/FontSmartList.sql", Make<GFontSmartListTableDef_97>()},
};
} // namespace
