#pragma once

// The table classes of schema 1006 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_1006.def, where each says what it is for.

#include <string>

#include "GDeletedAttributeBaseTableDef.h"
#include "GDeletedRelationshipBaseTableDef.h"
#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#include "1006/GHistoricShells_1006.inc"
#undef HISTORIC_DEF
