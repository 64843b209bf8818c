#pragma once

// The table classes of schema 94 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_94.def, where each says what it is for.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "94/GTableLayouts_94.def"
#include "94/GHistoricShells_94.inc"
#undef HISTORIC_DEF
