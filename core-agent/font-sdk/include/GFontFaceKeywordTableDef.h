/*
 * Defines the link table that pairs a face id with a keyword id; unlike the plain lookup tables
 * for a face's files and licences, it also derives from GUploadedServerTableDef.
 */
#pragma once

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
