#pragma once

// "FontFace": one row per font face the library knows, wherever its files
// live. The definition hands out the column names every statement uses and
// owns the location and platform enumerations with their text forms. Its
// change transformation reports an update only when the family group, the
// local-file flag or the display name changed.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

// Where a face's files live; 4 to 8 are system-font locations.
enum EFontLocationType
{
    kLocationType_Invalid = 0,
    kLocationType_Vault = 1,
    kLocationType_LeftInPlace = 2,
    kLocationType_LeftInPlaceTemporary = 3,
    kLocationType_SystemUnknown = 4,
    kLocationType_SystemUser = 5,
    kLocationType_SystemLocal = 6,
    kLocationType_SystemNetwork = 7,
    kLocationType_System = 8,
    kLocationType_Cloud = 9,
    kLocationType_Google = 10,
    kLocationType_Typekit = 11,
    kLocationType_LeftInPlaceCorrupt = 12
};

// The platform a face was made for.
enum EPlatformType
{
    kPlatform_None = -1,
    kPlatform_Mac = 0,
    kPlatform_Win = 1,
    kPlatform_CrossPlatform = 2
};

// The column also admits 2, for which no kind is defined.
enum ESystemFontKind
{
    kSystemFontKind_None = 0,
    kSystemFontKind_Required = 1,
    kSystemFontKind_Optional = 3
};

class GFontFaceTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFaceTableDef();
    ~GFontFaceTableDef() override;

    // Updates keep "primary" and "secondary" (the family group now), and only
    // the keys whose values changed; an update that changed none of them is
    // emptied (and so not reported).
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();                          // "FontFace"
    static const std::string& GetScannedFoundryFKColumnName();         // "scanned_foundry_id"
    static const std::string& GetScannedClassificationFKColumnName();  // "scanned_classification_id"
    static const std::string& GetFamilyFKColumnName();                 // "family_id"
    static const std::string& GetServerFKColumnName();                 // "server_id"
    static const std::string& GetScannedFamilyGroupFKColumnName();     // "scanned_family_group_id"
    static const std::string& GetPostscriptNameColumnName();           // "postscript_name"
    static const std::string& GetDisplayNameColumnName();              // "display_name"
    static const std::string& GetFullNameColumnName();                 // "full_name"
    static const std::string& GetWindowsFullNameColumnName();          // "win_full_name"
    static const std::string& GetFontVersionColumnName();              // "font_version"
    static const std::string& GetGoogleWebFontIdentifierColumnName();  // "gwf"
    static const std::string& GetTypeColumnName();                     // "type"
    static const std::string& GetKerningChecksumColumnName();          // "kerning_chk"
    static const std::string& GetGlyphSealChecksumColumnName();        // "glyphseal_chk"
    static const std::string& GetLegacyGlyphSealChecksumColumnName();  // "legacyGlyphSeal_chk"
    static const std::string& GetFontLocationColumnName();             // "fontLocation"
    static const std::string& GetPlatformTypeColumnName();             // "platform"
    static const std::string& GetSystemFontKindColumnName();           // "system_font_kind"
    static const std::string& GetFontIsLocalColumnName();              // "fontIsLocal"
    static const std::string& GetDateAddedColumnName();                // "date_added"
    static const std::string& GetAddedByColumnName();                  // "addedBy"

    // True for the system font-folder locations, 4 to 8.
    static bool IsSystemFontLocation(EFontLocationType eLocation);
    // Values outside 1..12 give "Invalid".
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; kLocationType_Invalid for a text that names no location.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; kPlatform_None for a text that names no platform.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);
};
