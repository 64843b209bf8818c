#pragma once

// "AssetFile": one row per font file. "FamilyGroup" has its own header,
// included here for the sources that take both from this one.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GFamilyGroupTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GAssetFileTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GAssetFileTableDef();
    ~GAssetFileTableDef() override;

    static const std::string& GetTableName();                  // "AssetFile"
    static const std::string& GetFUIDColumnName();             // "fuid"
    static const std::string& GetFilePathColumnName();         // "local_path"
    static const std::string& GetDirColumnName();              // "local_dir"
    static const std::string& GetFileSizeColumnName();         // "file_size"
    static const std::string& GetIsDizovariFileColumnName();   // "isDizovariFile"
    static const std::string& GetIsReadyForUseColumnName();    // "isReady"
    static const std::string& GetDeletedColumnName();          // "deleted"
    static const std::string& GetMimeTypeColumnName();         // "mime_type"
    static const std::string& GetFontIdentifierColumnName();   // "font_identifier"
    static const std::string& GetComplianceStatusColumnName(); // "compliance_status"
    static const std::string& GetMimeTypeAppleSingle();        // "applesingle"
    static const std::string& GetMimeTypeBase64();             // "base64"
    static const std::string& GetFuidColumnID();               // "AssetFile__fuid"
    static const std::string& GetMimeTypeColumnID();           // "AssetFile__mime_type"
    static const std::string& GetFontIdentifierColumnID();     // "AssetFile__font_identifier"
};
