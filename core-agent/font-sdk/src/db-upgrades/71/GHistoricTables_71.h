#pragma once

// The table classes of schema 71 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_71.def, where each says what it is for.

#include <string>

#include "71/GFontCountTableDef_71.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "71/GTableLayouts_71.def"
#include "71/GHistoricShells_71.inc"
#undef HISTORIC_DEF
