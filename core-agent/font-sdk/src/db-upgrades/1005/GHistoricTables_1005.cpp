/*
 * Emits the member definitions of the shell-only 1005 classes: the header's shell list is included
 * again, this time with HISTORIC_SHELL_DEFINE set.
 */
#include "1005/GHistoricTables_1005.h"

#include "GFamilyGroupTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#include "1005/GHistoricShells_1005.inc"
