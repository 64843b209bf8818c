#pragma once

// The table classes of schema 76 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_76.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "76/GTableLayouts_76.def"
#include "76/GHistoricShells_76.inc"
#undef HISTORIC_DEF
