// The definitions of schemas 69 to 80 against their layout files.

#include "69/GHistoricTables_69.h"
#include "71/GHistoricTables_71.h"
#include "72/GHistoricTables_72.h"
#include "74/GHistoricTables_74.h"
#include "75/GHistoricTables_75.h"
#include "76/GHistoricTables_76.h"
#include "77/GHistoricTables_77.h"
#include "80/GHistoricTables_80.h"
#include "HistoricLayoutCases.h"

namespace {
using HistoricLayouts::Make;

// The constructor hands over the rows at static initialisation, as for 59 to 68. FontFace has rows
// for 71, 72, 75 and 80, with a class and a layout file for each, so one table is checked at four
// points of its history. Versions without a row, such as 73, 78 and 79, have no definition checked
// here. A new row needs the header of its version included above.
const HistoricLayouts::SRegistrar sCases69To80{
    {"layouts/69/AllowedSystemFonts.sql",
     Make<GAllowedSystemFontsTableDef_69>()},
    {"layouts/71/FontFace.sql", Make<GFontFaceTableDef_71>()},
    {"layouts/71/FontActivation.sql", Make<GFontActivationTableDef_71>()},
    {"layouts/71/FontFaceSet.sql", Make<GFontFaceSetTableDef_71>()},
    {"layouts/71/FontSet.sql", Make<GFontSetTableDef_71>()},
    {"layouts/72/FontFace.sql", Make<GFontFaceTableDef_72>()},
    {"layouts/74/User.sql", Make<GServerUserTableDef_74>()},
    {"layouts/75/FontFace.sql", Make<GFontFaceTableDef_75>()},
    {"layouts/75/Server.sql", Make<GServerTableDef_75>()},
    {"layouts/75/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_75>()},
    {"layouts/76/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_76>()},
    {"layouts/77/FontFaceWorkgroup.sql", Make<GFontFaceWorkgroupTableDef_77>()},
    {"layouts/80/FontFace.sql", Make<GFontFaceTableDef_80>()},
    {"layouts/80/FontSet.sql", Make<GFontSetTableDef_80>()},
    {"layouts/80/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_80>()},
    {"layouts/80/User.sql", Make<GServerUserTableDef_80>()},
};
} // namespace
