#pragma once

// Tombstones: what replication needs to delete the server's copy of an
// attribute, a face-attribute relation or a smart set deleted here.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GDeletedAttributeBaseTableDef.h"
#include "GDeletedRelationshipBaseTableDef.h"
#include "GSqliteTableDef.h"

#define ORCHIDRA_ATTRIBUTE_TOMBSTONE(Class)                                \
    class Class : public GSqliteTableDef, public GDeletedAttributeBaseTableDef \
    {                                                                      \
    public:                                                                \
        Class();                                                           \
        ~Class() override;                                                 \
        static const std::string& GetTableName();                          \
    };

#define ORCHIDRA_RELATION_TOMBSTONE(Class)                                         \
    class Class : public GSqlitePrimaryKeyTableDef, public GDeletedRelationshipBaseTableDef \
    {                                                                              \
    public:                                                                        \
        Class();                                                                   \
        ~Class() override;                                                         \
        static const std::string& GetTableName();                                  \
    };

ORCHIDRA_ATTRIBUTE_TOMBSTONE(GDeletedStyleTableDef)           // "DeletedFontStyle"
ORCHIDRA_ATTRIBUTE_TOMBSTONE(GDeletedClassificationTableDef)  // "DeletedFontClassification"
ORCHIDRA_ATTRIBUTE_TOMBSTONE(GDeletedFoundryTableDef)         // "DeletedFontFoundry"

ORCHIDRA_RELATION_TOMBSTONE(GDeletedFontFaceFoundryTableDef)         // "DeletedFontFaceFoundry"
ORCHIDRA_RELATION_TOMBSTONE(GDeletedFontFaceStyleTableDef)           // "DeletedFontFaceStyle"
ORCHIDRA_RELATION_TOMBSTONE(GDeletedFontFaceTagTableDef)             // "DeletedFontFaceTag"
ORCHIDRA_RELATION_TOMBSTONE(GDeletedFontFaceClassificationTableDef)  // "DeletedFontFaceClassification"

#undef ORCHIDRA_ATTRIBUTE_TOMBSTONE
#undef ORCHIDRA_RELATION_TOMBSTONE

// "DeletedSmartSets": server UUIDs of deleted smart sets.
class GDeletedSmartSetTableDef : public GSqliteTableDef
{
public:
    GDeletedSmartSetTableDef();
    ~GDeletedSmartSetTableDef() override;

    static const std::string& GetTableName();       // "DeletedSmartSets"
    static const std::string& GetUUIDColumnName();  // "uuid"
};
