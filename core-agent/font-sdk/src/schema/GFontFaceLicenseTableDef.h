#pragma once

// "FontFaceLicense": the licences assigned to faces, a link table between
// "FontFace" and "FontLicense".
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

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
