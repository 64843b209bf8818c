#pragma once

// "Favorite" as at schema 107, which the step from 98 adds: the favourite
// faces of each user. Layout: GTableLayouts_107.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFavoriteTableDef_107 : public GSqliteTableDef
{
public:
    GFavoriteTableDef_107();
    ~GFavoriteTableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFavoriteTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFavoriteTableDef_107
#undef HISTORIC_DEF
};
