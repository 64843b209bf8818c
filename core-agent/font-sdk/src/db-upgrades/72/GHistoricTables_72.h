#pragma once

// The table classes of schema 72 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_72.def, where each says what it is for.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "72/GTableLayouts_72.def"
#include "72/GHistoricShells_72.inc"
#undef HISTORIC_DEF
