/*
 * Defines the schema 93 classes by running the shell list its header used for declarations, this
 * time in defining mode.
 */
#include "93/GHistoricTables_93.h"

#include "93/GOrchidraColumnID_93.h"
#include "GFamilyGroupTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "93/GTableLayouts_93.def"
#include "93/GHistoricShells_93.inc"
