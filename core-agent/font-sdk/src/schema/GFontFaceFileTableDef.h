#pragma once

// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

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
