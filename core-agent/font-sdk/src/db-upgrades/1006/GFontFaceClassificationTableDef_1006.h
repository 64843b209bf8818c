#pragma once

// "FontFaceClassification" as at schema 1006: at most one row per face, naming its
// classification or none.
// Layout: GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFontFaceClassificationTableDef_1006 : public GSqliteTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceClassificationTableDef_1006();
    ~GFontFaceClassificationTableDef_1006() override;

    // An update keeps "secondary" only when the link changed; one that
    // changed nothing is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceClassificationTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceClassificationTableDef_1006
#undef HISTORIC_DEF
};
