#pragma once

// The table classes of schema 1004 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_1004.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#include "1004/GHistoricShells_1004.inc"
#undef HISTORIC_DEF
