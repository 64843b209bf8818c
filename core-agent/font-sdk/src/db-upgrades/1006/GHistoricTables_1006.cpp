/*
 * Emits the definitions of the shell-only 1006 classes by a second pass over the shell list that
 * declared them.
 */
#include "1006/GHistoricTables_1006.h"

#include "1004/GHistoricTables_1004.h"
#include "1004/GOrchidraColumnID_1004.h"
#include "1005/GHistoricTables_1005.h"
#include "GFamilyGroupTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_SHELL_DEFINE
// The header undefined this name after its own pass, so it is set again.
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#include "1006/GHistoricShells_1006.inc"
