/*
 * Defines the schema 68 tables that need no hand-written constructor or methods, by expanding
 * their shell rows in defining mode.
 */
#include "68/GHistoricTables_68.h"

#include "GAssetFileTableDef.h"
#include "GFamilyGroupTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_SHELL_DEFINE
// The header undefines this name after its own use, so it is set again here.
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#include "68/GHistoricShells_68.inc"
