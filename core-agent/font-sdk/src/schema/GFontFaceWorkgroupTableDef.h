#pragma once

// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GSqliteTableDef.h"

// "FontFaceWorkgroup": the libraries that hold a face; keeps the libraries'
// "fontCount" by trigger.
class GFontFaceWorkgroupTableDef : public GSqliteLookupTableDef
{
public:
    GFontFaceWorkgroupTableDef();
    ~GFontFaceWorkgroupTableDef() override;

    std::string GetCreateTriggerSql() const override;

    static const std::string& GetTableName();               // "FontFaceWorkgroup"
    static const std::string& GetWebFontUUIDColumnName();   // "webFontUUID"
    static const std::string& GetUploadedColumnName();      // "uploaded"
    static const std::string& GetFontFaceFKColumnName();    // "FontFace_id"
    static const std::string& GetWorkgroupFKColumnName();   // "FontWorkgroup_id"
};
