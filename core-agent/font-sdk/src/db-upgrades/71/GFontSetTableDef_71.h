#pragma once

// "FontSet" as at schema 71: the sets with their hierarchy, library, user and
// counters. No step builds it; the steps to 71 and to 80 take its names.
// Layout: GTableLayouts_71.def.

#include <string>

#include "71/GFontCountTableDef_71.h"
#include "GFontSetTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontSetTableDef_71 : public GSqlitePrimaryKeyTableDef,
                            public GOrchidraServerBaseTableDef,
                            public GOrchidraCreatedModifiedByDateBaseTableDef,
                            public GFontCountTableDef_71
{
public:
    GFontSetTableDef_71();
    ~GFontSetTableDef_71() override;

    // "Private" or "Shared"; "Private", logged, for any other type.
    static std::string SetTypeEnumToString(ESetType eType);
    // Case-insensitive; kSetType_Private, logged, for any other text.
    static ESetType StringToSetTypeEnum(const std::string& strType);

#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontSetTableDef_71
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSetTableDef_71
#undef HISTORIC_DEF
};
