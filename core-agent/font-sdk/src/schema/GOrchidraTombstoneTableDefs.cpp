/*
 * Defines the tables named for deleted attributes, deleted font face relations and deleted smart
 * sets. Two macros write out the classes of the first two groups, which differ only in class and
 * table name and get their columns from a shared helper. The smart set table is written by hand,
 * with a uuid column of its own. GOrchidraSchemaDef's constructor adds them to the schema.
 */
#include "GOrchidraTombstoneTableDefs.h"

#include "GOrchidraNameGetter.h"

// The helper receives the table by reference, so a change in its AddColumnDefs reaches each table
// made with this macro.
#define ORCHIDRA_ATTRIBUTE_TOMBSTONE_IMPL(Class, Name)                  \
    ORCHIDRA_NAME_GETTER(Class, GetTableName, Name)                     \
    Class::Class() : GSqliteTableDef(GetTableName())                    \
    {                                                                   \
        GDeletedAttributeBaseTableDef::AddColumnDefs(*this);            \
    }                                                                   \
    Class::~Class() {}

// The base class in the initialiser has to be the one the class is declared with, so the two
// macros can't be swapped for a given class.
#define ORCHIDRA_RELATION_TOMBSTONE_IMPL(Class, Name)                   \
    ORCHIDRA_NAME_GETTER(Class, GetTableName, Name)                     \
    Class::Class() : GSqlitePrimaryKeyTableDef(GetTableName())          \
    {                                                                   \
        GDeletedRelationshipBaseTableDef::AddColumnDefs(*this);         \
    }                                                                   \
    Class::~Class() {}

ORCHIDRA_ATTRIBUTE_TOMBSTONE_IMPL(GDeletedStyleTableDef, "DeletedFontStyle")
ORCHIDRA_ATTRIBUTE_TOMBSTONE_IMPL(GDeletedClassificationTableDef, "DeletedFontClassification")
ORCHIDRA_ATTRIBUTE_TOMBSTONE_IMPL(GDeletedFoundryTableDef, "DeletedFontFoundry")
ORCHIDRA_RELATION_TOMBSTONE_IMPL(GDeletedFontFaceFoundryTableDef, "DeletedFontFaceFoundry")
ORCHIDRA_RELATION_TOMBSTONE_IMPL(GDeletedFontFaceStyleTableDef, "DeletedFontFaceStyle")
ORCHIDRA_RELATION_TOMBSTONE_IMPL(GDeletedFontFaceTagTableDef, "DeletedFontFaceTag")
ORCHIDRA_RELATION_TOMBSTONE_IMPL(GDeletedFontFaceClassificationTableDef, "DeletedFontFaceClassification")

ORCHIDRA_NAME_GETTER(GDeletedSmartSetTableDef, GetTableName, "DeletedSmartSets")
ORCHIDRA_NAME_GETTER(GDeletedSmartSetTableDef, GetUUIDColumnName, "uuid")

GDeletedSmartSetTableDef::GDeletedSmartSetTableDef() : GSqliteTableDef(GetTableName())
{
    // Recording the same uuid twice is a conflict that the insert has to handle; null is accepted,
    // even in several rows.
    AddColumnDef(new GSqliteStringColumnDef(GetUUIDColumnName(), GSqliteColumnDef::eNull,
                                            GSqliteColumnDef::eUnique));
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetUUIDColumnName(),
                                    GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));
}
GDeletedSmartSetTableDef::~GDeletedSmartSetTableDef() {}
