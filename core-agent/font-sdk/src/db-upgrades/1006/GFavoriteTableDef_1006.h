#pragma once

// "Favorite" as at schema 1006, which the step from 1005 rebuilds: the
// favourite faces of each user, with their upload state. Layout:
// GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFavoriteTableDef_1006 : public GSqliteTableDef
{
public:
    GFavoriteTableDef_1006();
    ~GFavoriteTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFavoriteTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFavoriteTableDef_1006
#undef HISTORIC_DEF
};
