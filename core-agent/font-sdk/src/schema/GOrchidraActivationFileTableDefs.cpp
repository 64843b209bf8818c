// Preview activations, activation files, set activation states and allowed
// system fonts.
#include "GOrchidraActivationFileTableDefs.h"

#include "GAssetFileTableDef.h"
#include "GFontActivationTableDef.h"
#include "GOrchidraNameGetter.h"

namespace
{
// Shorthands for the column definitions below. Columns that may hold NULL spell out
// GSqliteColumnDef::eNull in place, so kNotNull marks a value that a write may not leave null.
const GSqliteColumnDef::ENullCriteria kNotNull = GSqliteColumnDef::eNotNull;
const GSqliteColumnDef::EUniqueCriteria kNotUnique = GSqliteColumnDef::eNotUnique;

}  // namespace

// ---- FontPreviewActivation ----
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetTableName, "FontPreviewActivation")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetFontFaceIDColumnName, "fontface_id")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetProcessIDColumnName, "processId")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetActivationTokenColumnName, "activation_token")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetActivationSubTokenColumnName, "sub_token")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetPendingColumnName, "pending")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationTableDef, GetRefCountColumnName, "ref_count")

GFontPreviewActivationTableDef::GFontPreviewActivationTableDef()
    : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // Not unique, because several processes or tokens can preview the same face at once. The index
    // added further down is non-unique for the same reason.
    AddColumnDef(new GSqliteIntColumnDef(GetFontFaceIDColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetProcessIDColumnName(), kNotNull, kNotUnique));
    // No constraint spans face, process and token together, so the table accepts a second row with
    // the same three values. Keeping one row per activation is up to the code that writes here.
    AddColumnDef(new GSqliteIntColumnDef(GetActivationTokenColumnName(), kNotNull, kNotUnique));
    // The 0 is the default for a row written without a sub token. An explicit NULL is legal too,
    // so a reader has to cope with both.
    AddColumnDef(new GSqliteIntColumnDef(GetActivationSubTokenColumnName(), 0,
                                         GSqliteColumnDef::eNull, kNotUnique));
    // A row starts out pending unless the insert says otherwise, so the writer has to clear the
    // flag once the preview is no longer pending.
    AddColumnDef(new GSqliteBoolColumnDef(GetPendingColumnName(), true, kNotNull));
    // Defaults to 0 but may be NULL. In SQL, NULL + 1 is still NULL, so counting up a row whose
    // counter was written as NULL has no effect.
    AddColumnDef(new GSqliteIntColumnDef(GetRefCountColumnName(), 0, GSqliteColumnDef::eNull,
                                         kNotUnique));
    // Activation reads join every listed face to its previews.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetFontFaceIDColumnName(),
                                    GSqliteIndexDef::eSortAscending, GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));
    // Comes last, so that whatever recording the base class or the columns above have set up is
    // gone when the constructor ends.
    ClearAllRecordingTriggers();
}
GFontPreviewActivationTableDef::~GFontPreviewActivationTableDef() {}

// ---- FontPreviewActivationFile ----
ORCHIDRA_NAME_GETTER(GFontPreviewActivationFileTableDef, GetTableName, "FontPreviewActivationFile")
ORCHIDRA_NAME_GETTER(GFontPreviewActivationFileTableDef, GetFontPreviewActivationFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontPreviewActivationTableDef::GetTableName()))
ORCHIDRA_NAME_GETTER(GFontPreviewActivationFileTableDef, GetAssetFileFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GAssetFileTableDef::GetTableName()))

GFontPreviewActivationFileTableDef::GFontPreviewActivationFileTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontPreviewActivationTableDef::GetTableName(),
                            GAssetFileTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // The base constructor receives the two joined tables and their key columns, so no column is
    // added here. The foreign key getters above derive their names from the same table names:
    // renaming a parent table renames "FontPreviewActivation_id" or "AssetFile_id" with it.
    ClearAllRecordingTriggers();
}
GFontPreviewActivationFileTableDef::~GFontPreviewActivationFileTableDef() {}

// ---- FontActivationFile ----
ORCHIDRA_NAME_GETTER(GFontActivationFileTableDef, GetTableName, "FontActivationFile")
ORCHIDRA_NAME_GETTER(GFontActivationFileTableDef, GetFontActivationFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontActivationTableDef::GetTableName()))
ORCHIDRA_NAME_GETTER(GFontActivationFileTableDef, GetAssetFileFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GAssetFileTableDef::GetTableName()))

GFontActivationFileTableDef::GFontActivationFileTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontActivationTableDef::GetTableName(),
                            GAssetFileTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // Same build as the preview lookup table, with FontActivation as the first parent. The order
    // of the two tables in the base call matters: activation first, asset file second.
    ClearAllRecordingTriggers();
}
GFontActivationFileTableDef::~GFontActivationFileTableDef() {}

// ---- FontSetActivationState ----
ORCHIDRA_NAME_GETTER(GSetActivationStateTempTableDef, GetTableName, "FontSetActivationState")
ORCHIDRA_NAME_GETTER(GSetActivationStateTempTableDef, GetSetFKColumnName, "set_id")
ORCHIDRA_NAME_GETTER(GSetActivationStateTempTableDef, GetActivationStateColumnName, "activationState")

GSetActivationStateTempTableDef::GSetActivationStateTempTableDef() : GSqliteTableDef(GetTableName())
{
    // The table does not enforce one row per set; the code that fills it has to aggregate before
    // it inserts.
    AddColumnDef(new GSqliteIntColumnDef(GetSetFKColumnName(), kNotNull, kNotUnique));
    // The column is declared for the values 0, 2, 3 and 4. The value 1 is not among them, so
    // whatever computes the aggregated state has to end on one of these four.
    AddColumnDef(new GSqliteEnumColumnDef(GetActivationStateColumnName(),
                                          std::vector<TSInt32>{0, 2, 3, 4}, kNotNull, kNotUnique));
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetSetFKColumnName(),
                                    GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));
}
GSetActivationStateTempTableDef::~GSetActivationStateTempTableDef() {}

// ---- AllowedSystemFonts ----
ORCHIDRA_NAME_GETTER(GAllowedSystemFontsTableDef, GetTableName, "AllowedSystemFonts")
ORCHIDRA_NAME_GETTER(GAllowedSystemFontsTableDef, GetFileNameColumnName, "fileName")

GAllowedSystemFontsTableDef::GAllowedSystemFontsTableDef() : GSqliteTableDef(GetTableName())
{
    // Not unique by itself, since two servers may allow a file of the same name; the constraint
    // below covers the pair.
    AddColumnDef(new GSqliteStringColumnDef(GetFileNameColumnName(), kNotNull, kNotUnique));
    // "Arial.ttf" may appear once for server 1 and once for server 2, but not twice for server 1.
    // No collation is given, so "arial.ttf" counts as another name.
    AddClusteredUniqueConstraint(
        std::vector<std::string>{GetFileNameColumnName(), GetServerFKColumnName()});
    // Supplies the "server_id" column that the constraint above refers to by name. Without
    // kIncludeServerFKColumn the constraint would name a column the table lacks.
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
}
GAllowedSystemFontsTableDef::~GAllowedSystemFontsTableDef() {}
