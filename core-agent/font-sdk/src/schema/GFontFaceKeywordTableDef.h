#pragma once

// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

// "FontFaceKeyword": the keywords of a face.
class GFontFaceKeywordTableDef : public GSqliteLookupTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceKeywordTableDef();
    ~GFontFaceKeywordTableDef() override;

    static const std::string& GetTableName();             // "FontFaceKeyword"
    static const std::string& GetFontFaceFKColumnName();  // "FontFace_id"
    static const std::string& GetKeywordFKColumnName();   // "FontKeyword_id"
};
