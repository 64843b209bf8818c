#pragma once

// "FontFaceLicense": the licences assigned to faces, a link table between
// "FontFace" and "FontLicense".

#include <string>

#include "GSqliteTableDef.h"

class GFontFaceLicenseTableDef : public GSqliteLookupTableDef
{
public:
    GFontFaceLicenseTableDef();
    ~GFontFaceLicenseTableDef() override;

    static const std::string& GetTableName();             // "FontFaceLicense"
    static const std::string& GetFontFaceFKColumnName();  // "FontFace_id"
    static const std::string& GetLicenseFKColumnName();   // "FontLicense_id"
};
