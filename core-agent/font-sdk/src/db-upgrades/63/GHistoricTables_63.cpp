/*
 * Defines the schema 63 tables by expanding the shell list the header uses, with
 * HISTORIC_SHELL_DEFINE set.
 */
#include "63/GHistoricTables_63.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "63/GTableLayouts_63.def"
#include "63/GHistoricShells_63.inc"
