// "Favorite" and "FontFaceClassification".
#include "GFavoriteTableDef.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GKVTree.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraRecordedColumn.h"

namespace
{
const char* const kLogId = "Database";

// Names the entry that holds the previous classification in a change. The constructor records
// under this key and TransformSqliteChange reads it back, so both must go through this function.
const std::string& GetOldAssignedClassificationColKey()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different source files are initialised; the language makes that first call thread-safe.
    static const std::string sKey("old_" + GOrchidraColumnID::GetClassificationIdColumnName());
    return sKey;
}
}  // namespace

// ---- Favorite ----
ORCHIDRA_NAME_GETTER(GFavoriteTableDef, GetTableName, "Favorite")
ORCHIDRA_NAME_GETTER(GFavoriteTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFavoriteTableDef, GetUserIdFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GServerUserTableDef::GetTableName()))
ORCHIDRA_NAME_GETTER(GFavoriteTableDef, GetIsFavoriteColumnName, "is_favorite")
ORCHIDRA_NAME_GETTER(GFavoriteTableDef, GetUploadedColumnName, "uploaded")
ORCHIDRA_NAME_GETTER(GFavoriteTableDef, GetDateUpdatedColumnName, "date_updated")

GFavoriteTableDef::GFavoriteTableDef() : GSqliteTableDef(GetTableName())
{
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // Held in a shared pointer because the same definition is needed twice: by AddColumnDef here
    // and by RecordColumn at the end.
    boost::shared_ptr<GSqliteColumnDef> faceIdCol(new GSqliteForeignKeyColumnDef(
        GetFontFaceFKColumnName(), GetTableName(), GFontFaceTableDef::GetTableName(), id,
        GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
    AddColumnDef(faceIdCol);
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserIdFKColumnName(), GetTableName(),
                                                GServerUserTableDef::GetTableName(), id,
                                                GSqliteColumnDef::eNull,
                                                GSqliteColumnDef::eNotUnique));
    // One row for each pair of face and user: (5, 2) can be stored once, while (5, 3) is a
    // separate favourite. The user may be NULL, and SQLite treats NULLs in a unique constraint as
    // distinct, so rows without a user are not limited by it.
    AddClusteredUniqueConstraint(
        std::vector<std::string>{GetFontFaceFKColumnName(), GetUserIdFKColumnName()});
    boost::shared_ptr<GSqliteColumnDef> isFavoriteCol(
        new GSqliteBoolColumnDef(GetIsFavoriteColumnName(), false, GSqliteColumnDef::eNotNull));
    AddColumnDef(isFavoriteCol);
    // New rows start as not uploaded, so a row that has just been inserted is found by a search
    // for pending ones.
    AddColumnDef(new GSqliteBoolColumnDef(GetUploadedColumnName(), false, GSqliteColumnDef::eNotNull));
    // The flag has just two values, so many rows share each of them and the index cannot be
    // unique.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetUploadedColumnName(),
                                    GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));
    AddColumnDef(new GSqliteDateTimeColumnDef(GetDateUpdatedColumnName(), GSqliteColumnDef::eNotNull,
                                              ""));

    // The face identifies the change, so it is recorded for all three operations, and on an update
    // even if it stayed the same. Old and new value go under the same key, as no one needs to
    // compare them.
    RecordColumn(*this, faceIdCol, kRecordOnInsert | kRecordNewOnUpdate | kRecordOnDelete,
                 GetSqliteChangePrimaryKey(),
                 GetSqliteChangePrimaryKey());
    // Not recorded on delete: such a change carries the face but no favourite state.
    RecordColumn(*this, isFavoriteCol, kRecordOnInsert | kRecordNewOnUpdate,
                 GOrchidraColumnID::GetFontIsFavoriteColumnName());
}
GFavoriteTableDef::~GFavoriteTableDef() {}

// ---- FontFaceClassification ----
ORCHIDRA_NAME_GETTER(GFontFaceClassificationTableDef, GetTableName, "FontFaceClassification")
ORCHIDRA_NAME_GETTER(GFontFaceClassificationTableDef, GetFontFaceFKColumnName,
                     GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceClassificationTableDef, GetFontClassificationFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontClassificationTableDef::GetTableName()))

GFontFaceClassificationTableDef::GFontFaceClassificationTableDef() : GSqliteTableDef(GetTableName())
{
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // Unique, so a face has at most one classification row; assigning another classification means
    // updating or replacing that row.
    boost::shared_ptr<GSqliteColumnDef> faceIDCol(new GSqliteForeignKeyColumnDef(
        GetFontFaceFKColumnName(), GetTableName(), GFontFaceTableDef::GetTableName(), id,
        GSqliteColumnDef::eNotNull, GSqliteColumnDef::eUnique));
    // NULL is allowed, so a row can exist for a face with no classification assigned, and many
    // faces may share one classification.
    boost::shared_ptr<GSqliteColumnDef> classificationCol(new GSqliteForeignKeyColumnDef(
        GetFontClassificationFKColumnName(), GetTableName(),
        GFontClassificationTableDef::GetTableName(), id, GSqliteColumnDef::eNull,
        GSqliteColumnDef::eNotUnique));
    AddColumnDef(faceIDCol);
    AddColumnDef(classificationCol);
    GUploadedServerTableDef::AddColumnDefs(*this, false, "");

    RecordColumn(*this, faceIDCol, kRecordOnInsert | kRecordNewOnUpdate | kRecordOnDelete,
                 GetSqliteChangePrimaryKey(),
                 GetSqliteChangePrimaryKey());
    // An update records both the old and the new value, under different keys so that one does not
    // overwrite the other. Without kRecordOldOnUpdate, TransformSqliteChange would have nothing to
    // compare the new value with.
    RecordColumn(*this, classificationCol, kRecordOnInsert | kRecordNewOnUpdate | kRecordOldOnUpdate | kRecordOnDelete,
                 GetSqliteChangeSecondaryKey(),
                 GetOldAssignedClassificationColKey());
}
GFontFaceClassificationTableDef::~GFontFaceClassificationTableDef() {}

// The base class turns the raw change into outData, and inserts and deletes are passed on in that
// form. Updates take two further steps, which compare the classification before and after and then
// finish the data. A failure in any step ends the method with its error, and outData may then be
// partly processed.
TUInt32 GFontFaceClassificationTableDef::TransformSqliteChange(
    const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData) const
{
    // Has to come first, because the steps below work on the entries it puts into outData.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteTableDef::TransformSqliteChange(rawChange, outData));
    // Only an update has both an old and a new classification to compare.
    if (rawChange.type != kDatabaseChangeType_Update)
        return CoreErrorCodes::kSuccess;
    std::vector<std::string> changedKeys;
    // The two keys must be the ones the constructor gave to RecordColumn for this column. An
    // update from classification 4 to 9 is a change to report; one that leaves 4 in place, such as
    // a write to another column, is not.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ProcessChangedColumnValues(GetSqliteChangeSecondaryKey(),
                                       GetOldAssignedClassificationColKey(), false, true, outData,
                                       changedKeys));
    // Runs even if changedKeys is empty, since that list is what tells this step whether the
    // update changed anything worth reporting.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CompleteTransformSqliteChange(changedKeys, outData));
    return CoreErrorCodes::kSuccess;
}
