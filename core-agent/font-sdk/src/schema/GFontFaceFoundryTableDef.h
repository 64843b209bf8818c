#pragma once

// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

// "FontFaceFoundry": the foundry assigned to a face, at most one row per face.
class GFontFaceFoundryTableDef : public GSqliteTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceFoundryTableDef();
    ~GFontFaceFoundryTableDef() override;

    // An update is reported only when the foundry changed.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();                // "FontFaceFoundry"
    static const std::string& GetFontFaceFKColumnName();     // "FontFace_id"
    static const std::string& GetFontFoundryFKColumnName();  // "FontFoundry_id"
};
