#pragma once

// Per-face attributes whose changes clients learn of: favourites per user
// ("Favorite") and the classification assigned to a face
// ("FontFaceClassification").
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFavoriteTableDef : public GSqliteTableDef
{
public:
    GFavoriteTableDef();
    ~GFavoriteTableDef() override;

    static const std::string& GetTableName();              // "Favorite"
    static const std::string& GetFontFaceFKColumnName();   // "FontFace_id"
    static const std::string& GetUserIdFKColumnName();     // "User_id"
    static const std::string& GetIsFavoriteColumnName();   // "is_favorite"
    static const std::string& GetUploadedColumnName();     // "uploaded"
    static const std::string& GetDateUpdatedColumnName();  // "date_updated"
};

class GFontFaceClassificationTableDef : public GSqliteTableDef, public GUploadedServerTableDef
{
public:
    GFontFaceClassificationTableDef();
    ~GFontFaceClassificationTableDef() override;

    // An update is reported only when the classification changed.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();                       // "FontFaceClassification"
    static const std::string& GetFontFaceFKColumnName();            // "FontFace_id"
    static const std::string& GetFontClassificationFKColumnName();  // "FontClassification_id"
};
