/*
 * Turns the schema 91 shell list into class definitions, the counterpart of the declaring pass
 * made in its header.
 */
#include "91/GHistoricTables_91.h"

#include "GFamilyGroupTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraServerBaseTableDef.h"

#define HISTORIC_SHELL_DEFINE
// Needed again because the header undefines it at its end.
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#include "91/GHistoricShells_91.inc"
