// The attribute tables and the keyword tombstones.
#include "GOrchidraAttributeTableDefs.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraRecordedColumn.h"

namespace
{
// Log category handed to CHK_ERR by the transform steps below.
const char* const kLogId = "Database";
// Links the two halves of rename reporting: RecordName stores the previous name under this key and
// TransformRename looks for it there. Both must use the same constant, or the old and new names
// can no longer be paired.
const char* const kOldNameKey = "old_name";

// The name column, with the unique constraint over it and "server_id".
boost::shared_ptr<GSqliteColumnDef> AddNameColumn(GSqliteTableDef& table, const std::string& name)
{
    // Held by shared pointer because the same definition object is needed twice: once as a column
    // of the table and later in RecordName, which ties the recording to it. A second object with
    // the same name would not be the table's column.
    boost::shared_ptr<GSqliteColumnDef> spName(
        new GSqliteStringColumnDef(name, GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
    table.AddColumnDef(spName);
    return spName;
}

// Names are unique per server, not globally: "Bold" may exist for server 1 and server 2, but a
// second "Bold" for server 1 is refused. The constraint refers to "server_id" by name, so each
// caller must also add the server columns with kIncludeServerFKColumn.
void AddUniqueNamePerServer(GSqliteTableDef& table, const std::string& name)
{
    table.AddClusteredUniqueConstraint(
        std::vector<std::string>{name, GOrchidraServerBaseTableDef::GetServerFKColumnName()});
}

void RecordName(GSqliteTableDef& table, const boost::shared_ptr<GSqliteColumnDef>& spName,
                const std::string& newKey)
{
    // An insert records the new name under newKey. An update records both values, the new one
    // under newKey and the previous one under kOldNameKey. No delete flag is passed, so this call
    // asks for nothing on deletion.
    RecordColumn(table, spName, kRecordOnInsert | kRecordNewOnUpdate | kRecordOldOnUpdate, newKey, kOldNameKey);
}

// Updates are reported only as renames.
TUInt32 TransformRename(const GSqliteTableDef& table, const SqliteChange& rawChange,
                        boost::shared_ptr<GKVTree>& outData, const std::string& newKey)
{
    // The qualified call is essential. The overrides below forward to this function, so an
    // unqualified table.TransformSqliteChange would dispatch back to the override and recurse
    // without end.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            table.GSqliteTableDef::TransformSqliteChange(rawChange, outData));
    // Inserts and deletes keep the result of the base class as it is; they have no pair of old and
    // new names to compare.
    if (rawChange.type != kDatabaseChangeType_Update)
        return CoreErrorCodes::kSuccess;
    std::vector<std::string> changedKeys;
    // Works on the values the base call has just put into outData, and fills changedKeys for the
    // completing call below. The three steps therefore have to stay in this order.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteTableDef::ProcessChangedColumnValues(newKey, kOldNameKey, true, true, outData,
                                                        changedKeys));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteTableDef::CompleteTransformSqliteChange(changedKeys, outData));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- FontFoundry ----
ORCHIDRA_NAME_GETTER(GFontFoundryTableDef, GetTableName, "FontFoundry")
ORCHIDRA_NAME_GETTER(GFontFoundryTableDef, GetValueColumnName, "value")

GFontFoundryTableDef::GFontFoundryTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // The returned definition is kept for RecordName at the end of the constructor, which needs
    // the column to be part of the table already.
    boost::shared_ptr<GSqliteColumnDef> spName = AddNameColumn(*this, GetValueColumnName());
    // The non-empty lock key makes the upload group record the inserted isLocked value under that
    // key, besides adding the column.
    GUploadedServerTableDef::AddColumnDefs(*this, true,
                                           GOrchidraColumnID::GetFoundryIsLockedColumnName());
    AddUniqueNamePerServer(*this, GetValueColumnName());
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
    // The key given here must equal the one passed in TransformSqliteChange below. If they differ,
    // a rename is recorded under one key and searched for under another.
    RecordName(*this, spName, GOrchidraColumnID::GetFoundryColumnName());
}
GFontFoundryTableDef::~GFontFoundryTableDef() {}
TUInt32 GFontFoundryTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                                    boost::shared_ptr<GKVTree>& outData) const
{
    return TransformRename(*this, rawChange, outData, GOrchidraColumnID::GetFoundryColumnName());
}

// ---- FontClassification ----
ORCHIDRA_NAME_GETTER(GFontClassificationTableDef, GetTableName, "FontClassification")
ORCHIDRA_NAME_GETTER(GFontClassificationTableDef, GetValueColumnName, "value")

GFontClassificationTableDef::GFontClassificationTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    boost::shared_ptr<GSqliteColumnDef> spName = AddNameColumn(*this, GetValueColumnName());
    // As for the foundry, the lock state of a new row is recorded, here under the classification's
    // own key, so a consumer can tell the two tables' locks apart.
    GUploadedServerTableDef::AddColumnDefs(*this, true,
                                           GOrchidraColumnID::GetClassificationIsLockedColumnName());
    AddUniqueNamePerServer(*this, GetValueColumnName());
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
    RecordName(*this, spName, GOrchidraColumnID::GetClassificationColumnName());
}
GFontClassificationTableDef::~GFontClassificationTableDef() {}
TUInt32 GFontClassificationTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                                           boost::shared_ptr<GKVTree>& outData) const
{
    return TransformRename(*this, rawChange, outData,
                           GOrchidraColumnID::GetClassificationColumnName());
}

// ---- FontFamily ----
ORCHIDRA_NAME_GETTER(GFontFamilyTableDef, GetTableName, "FontFamily")
ORCHIDRA_NAME_GETTER(GFontFamilyTableDef, GetValueColumnName, "value")

GFontFamilyTableDef::GFontFamilyTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    boost::shared_ptr<GSqliteColumnDef> spName = AddNameColumn(*this, GetValueColumnName());
    // This constraint compares bytes, while the index below ignores case. "Arial" and "ARIAL" can
    // therefore both exist for one server, and a look-up without case may return more than one
    // row.
    AddUniqueNamePerServer(*this, GetValueColumnName());
    // Family names are looked up without case: the look-up's equality under
    // NOCASE finds its rows through this one.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetValueColumnName(), GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex, "FontFamily_value_nocase_idx", "NOCASE"));
    // Families take the server columns but not the upload group, so this table has no isLocked,
    // uploaded or date_updated column.
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
    RecordName(*this, spName, GOrchidraColumnID::GetFamilyColumnName());
}
GFontFamilyTableDef::~GFontFamilyTableDef() {}
TUInt32 GFontFamilyTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                                   boost::shared_ptr<GKVTree>& outData) const
{
    return TransformRename(*this, rawChange, outData, GOrchidraColumnID::GetFamilyColumnName());
}

// ---- FontStyle ----
ORCHIDRA_NAME_GETTER(GFontStyleTableDef, GetTableName, "FontStyle")
ORCHIDRA_NAME_GETTER(GFontStyleTableDef, GetStyleColumnName, "style")

GFontStyleTableDef::GFontStyleTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    boost::shared_ptr<GSqliteColumnDef> spName = AddNameColumn(*this, GetStyleColumnName());
    // The empty key keeps the isLocked column but leaves its value out of the recorded insert,
    // unlike foundries and classifications.
    GUploadedServerTableDef::AddColumnDefs(*this, true, "");
    AddUniqueNamePerServer(*this, GetStyleColumnName());
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
    RecordName(*this, spName, GOrchidraColumnID::GetFontStyleColumnName());
}
GFontStyleTableDef::~GFontStyleTableDef() {}
TUInt32 GFontStyleTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                                  boost::shared_ptr<GKVTree>& outData) const
{
    return TransformRename(*this, rawChange, outData, GOrchidraColumnID::GetFontStyleColumnName());
}

// ---- FontKeyword ----
ORCHIDRA_NAME_GETTER(GFontKeywordTableDef, GetTableName, "FontKeyword")
ORCHIDRA_NAME_GETTER(GFontKeywordTableDef, GetKeywordColumnName, "keyword")

GFontKeywordTableDef::GFontKeywordTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // The returned column is dropped because keywords do not go through RecordName. The class
    // accordingly has no rename transform here.
    AddNameColumn(*this, GetKeywordColumnName());
    AddUniqueNamePerServer(*this, GetKeywordColumnName());
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
    // With false there is no isLocked column, and the key argument is then not looked at. The
    // uploaded and date_updated columns are still added.
    GUploadedServerTableDef::AddColumnDefs(*this, false, "");
}
GFontKeywordTableDef::~GFontKeywordTableDef() {}

// ---- DeletedFontKeyword ----
ORCHIDRA_NAME_GETTER(GDeletedKeywordTableDef, GetTableName, "DeletedFontKeyword")

GDeletedKeywordTableDef::GDeletedKeywordTableDef() : GSqliteTableDef(GetTableName())
{
    // The tombstone keeps a uuid and a date, not the keyword's text or its server, so a deleted
    // keyword can be matched by uuid alone.
    GDeletedAttributeBaseTableDef::AddColumnDefs(*this);
}
GDeletedKeywordTableDef::~GDeletedKeywordTableDef() {}
