#pragma once

// "ReplicationETags" as at schema 1006, which the step from 1005 adds: one
// entity tag per replication resource. Layout: GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GReplicationETagsTableDef_1006 : public GSqliteTableDef
{
public:
    GReplicationETagsTableDef_1006();
    ~GReplicationETagsTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GReplicationETagsTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GReplicationETagsTableDef_1006
#undef HISTORIC_DEF
};
