#pragma once

#include <string>

#include "GSqliteTableDef.h"

// "FontFaceFile": the asset files of a face. Changes are not recorded.
class GFontFaceFileTableDef : public GSqliteLookupTableDef
{
public:
    GFontFaceFileTableDef();
    ~GFontFaceFileTableDef() override;

    static const std::string& GetTableName();              // "FontFaceFile"
    static const std::string& GetFontFaceFKColumnName();   // "FontFace_id"
    static const std::string& GetAssetFileFKColumnName();  // "AssetFile_id"
};
