#pragma once

// "FontSet" as at schema 80, which the step from 77 rebuilds: the sets, now
// with the application an application set belongs to. Layout:
// GTableLayouts_80.def.

#include <string>

#include "71/GFontCountTableDef_71.h"
#include "80/GOrchidraSdkTypes_80.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontSetTableDef_80 : public GSqlitePrimaryKeyTableDef,
                            public GOrchidraServerBaseTableDef,
                            public GOrchidraCreatedModifiedByDateBaseTableDef,
                            public GFontCountTableDef_71
{
public:
    GFontSetTableDef_80();
    ~GFontSetTableDef_80() override;

    // "Private" or "Shared"; "Private", logged, for any other type.
    static std::string SetTypeEnumToString(GOrchidraSdkTypes_80::ESetType eType);
    // Case-insensitive; the private type, logged, for any other text.
    static GOrchidraSdkTypes_80::ESetType StringToSetTypeEnum(const std::string& strType);

#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GFontSetTableDef_80
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSetTableDef_80
#undef HISTORIC_DEF
};
