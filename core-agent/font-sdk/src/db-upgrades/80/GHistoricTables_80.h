#pragma once

// The table classes of schema 80 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_80.def, where each says what it is for.

#include <string>

#include "71/GFontCountTableDef_71.h"
#include "80/GOrchidraSdkTypes_80.h"
#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "80/GTableLayouts_80.def"
#include "80/GHistoricShells_80.inc"
#undef HISTORIC_DEF
