#pragma once

// "DeletedFontFaceTag" as at schema 1006, which the step from 1005 adds:
// tombstones of removed face links, for replication. Layout:
// GTableLayouts_1006.def.

#include <string>

#include "GDeletedRelationshipBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GDeletedFontFaceTagTableDef_1006 : public GSqlitePrimaryKeyTableDef,
                                         public GDeletedRelationshipBaseTableDef
{
public:
    GDeletedFontFaceTagTableDef_1006();
    ~GDeletedFontFaceTagTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GDeletedFontFaceTagTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GDeletedFontFaceTagTableDef_1006
#undef HISTORIC_DEF
};
