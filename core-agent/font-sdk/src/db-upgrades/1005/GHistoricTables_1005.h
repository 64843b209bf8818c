#pragma once

// The table classes of schema 1005 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_1005.def, where each says what it is for.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#include "1005/GHistoricShells_1005.inc"
#undef HISTORIC_DEF
