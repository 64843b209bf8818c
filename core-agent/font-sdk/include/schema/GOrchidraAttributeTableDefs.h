#pragma once

// The attribute tables: one row per distinct name of a family, foundry,
// classification, style or keyword, per server; and the keyword tombstones.
// Family, foundry, classification and style report a rename in their change
// records ("keys_changed" holds the name key); other updates are dropped.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GDeletedAttributeBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFontFoundryTableDef : public GSqlitePrimaryKeyTableDef,
                             public GOrchidraServerBaseTableDef,
                             public GUploadedServerTableDef
{
public:
    GFontFoundryTableDef();
    ~GFontFoundryTableDef() override;
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();        // "FontFoundry"
    static const std::string& GetValueColumnName();  // "value"
};

class GFontClassificationTableDef : public GSqlitePrimaryKeyTableDef,
                                    public GOrchidraServerBaseTableDef,
                                    public GUploadedServerTableDef
{
public:
    GFontClassificationTableDef();
    ~GFontClassificationTableDef() override;
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();        // "FontClassification"
    static const std::string& GetValueColumnName();  // "value"
};

class GFontFamilyTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFamilyTableDef();
    ~GFontFamilyTableDef() override;
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();        // "FontFamily"
    static const std::string& GetValueColumnName();  // "value"
};

class GFontStyleTableDef : public GSqlitePrimaryKeyTableDef,
                           public GOrchidraServerBaseTableDef,
                           public GUploadedServerTableDef
{
public:
    GFontStyleTableDef();
    ~GFontStyleTableDef() override;
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    static const std::string& GetTableName();        // "FontStyle"
    static const std::string& GetStyleColumnName();  // "style"
};

class GFontKeywordTableDef : public GSqlitePrimaryKeyTableDef,
                             public GOrchidraServerBaseTableDef,
                             public GUploadedServerTableDef
{
public:
    GFontKeywordTableDef();
    ~GFontKeywordTableDef() override;

    static const std::string& GetTableName();          // "FontKeyword"
    static const std::string& GetKeywordColumnName();  // "keyword"
};

class GDeletedKeywordTableDef : public GSqliteTableDef, public GDeletedAttributeBaseTableDef
{
public:
    GDeletedKeywordTableDef();
    ~GDeletedKeywordTableDef() override;

    static const std::string& GetTableName();  // "DeletedFontKeyword"
};
