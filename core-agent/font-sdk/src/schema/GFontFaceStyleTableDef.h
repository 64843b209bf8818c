#pragma once

// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

// "FontFaceStyle": the styles of a face, read from the file ("IsScanned" 1)
// or assigned by the user (0); a face may carry a style once of each kind.
class GFontFaceStyleTableDef : public GSqliteLookupTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceStyleTableDef();
    ~GFontFaceStyleTableDef() override;

    static const std::string& GetTableName();             // "FontFaceStyle"
    static const std::string& GetIsScannedColumnName();   // "IsScanned"
    static const std::string& GetFontFaceFKColumnName();  // "FontFace_id"
    static const std::string& GetStyleFKColumnName();     // "FontStyle_id"
};
