#pragma once

// The table classes of schema 110 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_110.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "110/GTableLayouts_110.def"
#include "110/GHistoricShells_110.inc"
#undef HISTORIC_DEF
