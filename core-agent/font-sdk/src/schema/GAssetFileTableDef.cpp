// "AssetFile" and "FamilyGroup".
#include "GAssetFileTableDef.h"

#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraCollationSequences.h"
#include "GOrchidraNameGetter.h"

namespace
{
const GSqliteColumnDef::ENullCriteria kNotNull = GSqliteColumnDef::eNotNull;
const GSqliteColumnDef::EUniqueCriteria kNotUnique = GSqliteColumnDef::eNotUnique;
}  // namespace

// ---- AssetFile ----
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetTableName, "AssetFile")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetFUIDColumnName, "fuid")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetFilePathColumnName, "local_path")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetDirColumnName, "local_dir")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetFileSizeColumnName, "file_size")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetIsDizovariFileColumnName, "isDizovariFile")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetIsReadyForUseColumnName, "isReady")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetDeletedColumnName, "deleted")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetMimeTypeColumnName, "mime_type")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetFontIdentifierColumnName, "font_identifier")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetComplianceStatusColumnName, "compliance_status")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetMimeTypeAppleSingle, "applesingle")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetMimeTypeBase64, "base64")
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetFuidColumnID,
                     GSqliteQuery::CreateColumnID(GetFUIDColumnName(), GetTableName()))
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetMimeTypeColumnID,
                     GSqliteQuery::CreateColumnID(GetMimeTypeColumnName(), GetTableName()))
ORCHIDRA_NAME_GETTER(GAssetFileTableDef, GetFontIdentifierColumnID,
                     GSqliteQuery::CreateColumnID(GetFontIdentifierColumnName(), GetTableName()))

GAssetFileTableDef::GAssetFileTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // The column is built apart from the others because its collation has to be set before it is
    // handed to AddColumnDef.
    boost::shared_ptr<GSqliteColumnDef> spPath(
        new GSqliteStringColumnDef(GetFilePathColumnName(), kNotNull, GSqliteColumnDef::eUnique));
    // A column's collation also decides which values its UNIQUE constraint takes as equal, so
    // changing this one changes which paths clash. SQLite can use the column only on connections
    // where the collation is registered.
    spPath->SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GLocalPathCollationSequence()));
    AddColumnDef(new GSqliteStringColumnDef(GetFUIDColumnName(), ""));
    AddColumnDef(spPath);
    AddColumnDef(new GSqliteStringColumnDef(GetDirColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetFileSizeColumnName(), kNotNull, kNotUnique));
    // Unlike the two flags below, this one is passed no default, so code that inserts a row has to
    // decide its value.
    AddColumnDef(new GSqliteBoolColumnDef(GetIsDizovariFileColumnName(), kNotNull));
    // A new row counts as not ready, and by the next column as not deleted, until a statement sets
    // the flags.
    AddColumnDef(new GSqliteBoolColumnDef(GetIsReadyForUseColumnName(), false, kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetDeletedColumnName(), false, kNotNull));
    AddColumnDef(new GSqliteStringColumnDef(GetMimeTypeColumnName(), ""));
    // May be NULL and may repeat, so a lookup by this column has to expect several rows, or files
    // that have no identifier at all.
    AddColumnDef(new GSqliteStringColumnDef(GetFontIdentifierColumnName(), GSqliteColumnDef::eNull,
                                            kNotUnique));
    // The list holds the accepted values, 0 to 2; a further status has to be added here before a
    // row can carry it.
    AddColumnDef(new GSqliteEnumColumnDef(GetComplianceStatusColumnName(),
                                          std::vector<TSInt32>{0, 1, 2}, kNotNull, kNotUnique, 0));
    // Many files share one directory, so the index must be non-unique; it lets queries by
    // directory avoid a scan of the whole table.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetDirColumnName(),
                                    GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));
    // FamilyGroup passes kIncludeServerFKColumn here; with false, asset files get the server
    // columns without the foreign key to a server.
    AddServerColumnDefs(*this, false);
    // Kept as the last step so that it covers the columns added above, those from
    // AddServerColumnDefs included. Changes to this table are not recorded.
    ClearAllRecordingTriggers();
}
GAssetFileTableDef::~GAssetFileTableDef() {}

// ---- FamilyGroup ----
ORCHIDRA_NAME_GETTER(GFamilyGroupTableDef, GetTableName, "FamilyGroup")
ORCHIDRA_NAME_GETTER(GFamilyGroupTableDef, GetFoundryFKColumnName, "foundry_id")
ORCHIDRA_NAME_GETTER(GFamilyGroupTableDef, GetFamilyFKColumnName, "family_id")
ORCHIDRA_NAME_GETTER(GFamilyGroupTableDef, GetScannedNameColumnName, "scanned_name")
ORCHIDRA_NAME_GETTER(GFamilyGroupTableDef, GetFontTypeColumnName, "font_type")

GFamilyGroupTableDef::GFamilyGroupTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // Foundry and family are both required, so their rows must exist before a group can refer to
    // them when foreign keys are enforced. Neither is unique alone, since one foundry or family
    // can appear in many groups.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetFoundryFKColumnName(), GetTableName(),
                                                GFontFoundryTableDef::GetTableName(), id, kNotNull,
                                                kNotUnique));
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetFamilyFKColumnName(), GetTableName(),
                                                GFontFamilyTableDef::GetTableName(), id, kNotNull,
                                                kNotUnique));
    // The scanned name is not part of the unique constraint below, so two rows that differ only in
    // this name still clash.
    AddColumnDef(new GSqliteStringColumnDef(GetScannedNameColumnName(), kNotNull, kNotUnique));
    std::vector<std::string> fontTypes;
    // The loop takes every value between the two bounds, so it needs the enum to stay contiguous,
    // and a type added after kFontType_TrueTypeCollection is left out until the upper bound moves.
    // Rows store the text and not the number, so changing a text in GetStringForFontType also
    // affects how existing rows are read.
    for (int t = kFontType_Unknown; t <= kFontType_TrueTypeCollection; ++t)
        fontTypes.push_back(GFontManagerConstants::GetStringForFontType(static_cast<EFontType>(t)));
    AddColumnDef(new GSqliteStringColumnDef(GetFontTypeColumnName(), fontTypes, kNotNull, kNotUnique));
    // Family 7 of foundry 3 on server 1 can have one row for each font type; a second row with the
    // same type is refused. The index behind the constraint starts with the font type, so it helps
    // queries that filter by type, or by type and family, but not those by foundry alone.
    AddClusteredUniqueConstraint(std::vector<std::string>{
        GetFontTypeColumnName(), GetFamilyFKColumnName(), GetFoundryFKColumnName(),
        GOrchidraServerBaseTableDef::GetServerFKColumnName()});
    // The constraint above already names the server foreign key column, and this call is what adds
    // it. With false here the constraint would name a column the table lacks, and creating the
    // table would fail.
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
}
GFamilyGroupTableDef::~GFamilyGroupTableDef() {}
