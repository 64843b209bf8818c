// The link tables that attach files, keywords, styles, libraries and an
// assigned foundry to a font face.
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontCountTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GKVTree.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraRecordedColumn.h"

namespace
{
const char* const kLogId = "Database";


// Key for the foundry id a row held before an update; the constructor hands it to RecordColumn and
// TransformSqliteChange reads it back. The text is built on the first call, so it does not depend
// on the order in which the statics of different sources are initialised, and C++ makes that first
// call thread-safe.
const std::string& GetOldFoundryIdKey()
{
    static const std::string sKey("old_" + GOrchidraColumnID::GetFoundryIdColumnName());
    return sKey;
}
}  // namespace

// ---- FontFaceFile ----
ORCHIDRA_NAME_GETTER(GFontFaceFileTableDef, GetTableName, "FontFaceFile")
ORCHIDRA_NAME_GETTER(GFontFaceFileTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceFileTableDef, GetAssetFileFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName("AssetFile"))

GFontFaceFileTableDef::GFontFaceFileTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), "AssetFile",
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // The base constructor has finished by now, so this takes away the recording set up there. The
    // keyword, style and workgroup tables use the same base and keep theirs.
    ClearAllRecordingTriggers();
}
GFontFaceFileTableDef::~GFontFaceFileTableDef() {}

// ---- FontFaceKeyword ----
ORCHIDRA_NAME_GETTER(GFontFaceKeywordTableDef, GetTableName, "FontFaceKeyword")
ORCHIDRA_NAME_GETTER(GFontFaceKeywordTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceKeywordTableDef, GetKeywordFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName("FontKeyword"))

GFontFaceKeywordTableDef::GFontFaceKeywordTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), "FontKeyword",
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // A static call that adds the shared columns to this definition. The style and foundry tables
    // make it with the same arguments, so a change to these arguments belongs in all three.
    GUploadedServerTableDef::AddColumnDefs(*this, false, "");
}
GFontFaceKeywordTableDef::~GFontFaceKeywordTableDef() {}

// ---- FontFaceStyle ----
ORCHIDRA_NAME_GETTER(GFontFaceStyleTableDef, GetTableName, "FontFaceStyle")
ORCHIDRA_NAME_GETTER(GFontFaceStyleTableDef, GetIsScannedColumnName, "IsScanned")
ORCHIDRA_NAME_GETTER(GFontFaceStyleTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceStyleTableDef, GetStyleFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName("FontStyle"))

GFontFaceStyleTableDef::GFontFaceStyleTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), "FontStyle",
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // A style may be linked twice: once as read from the file, once by the user.
    ClearClusteredUniqueConstraint();
    // Not null matters for the constraint below: SQLite treats NULLs as distinct in a unique
    // constraint, so a NULL flag would let the same face and style be linked any number of times.
    AddColumnDef(new GSqliteBoolColumnDef(GetIsScannedColumnName(), true, GSqliteColumnDef::eNotNull));
    // Must come after the clear above, which would otherwise remove it too. With face 7 and style
    // 3, the rows (7, 3, 1) and (7, 3, 0) can both exist, but a second (7, 3, 1) is refused. Under
    // a constraint on the pair alone, the user's link would clash with the scanned one.
    AddClusteredUniqueConstraint(std::vector<std::string>{
        GetFontFaceFKColumnName(), GetStyleFKColumnName(), GetIsScannedColumnName()});
    GUploadedServerTableDef::AddColumnDefs(*this, false, "");
}
GFontFaceStyleTableDef::~GFontFaceStyleTableDef() {}

// ---- FontFaceWorkgroup ----
ORCHIDRA_NAME_GETTER(GFontFaceWorkgroupTableDef, GetTableName, "FontFaceWorkgroup")
ORCHIDRA_NAME_GETTER(GFontFaceWorkgroupTableDef, GetWebFontUUIDColumnName, "webFontUUID")
ORCHIDRA_NAME_GETTER(GFontFaceWorkgroupTableDef, GetUploadedColumnName, "uploaded")
ORCHIDRA_NAME_GETTER(GFontFaceWorkgroupTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceWorkgroupTableDef, GetWorkgroupFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName("FontWorkgroup"))

GFontFaceWorkgroupTableDef::GFontFaceWorkgroupTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), "FontWorkgroup",
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    AddColumnDef(new GSqliteStringColumnDef(GetWebFontUUIDColumnName(), ""));
    // Stored on the link and not on the face, so one face can be marked as uploaded in one library
    // and not in another.
    AddColumnDef(new GSqliteBoolColumnDef(GetUploadedColumnName(), false, GSqliteColumnDef::eNotNull));
}
GFontFaceWorkgroupTableDef::~GFontFaceWorkgroupTableDef() {}

// Extends the base's triggers with the one that keeps the font count of "FontWorkgroup" rows,
// matched through this table's workgroup key.
std::string GFontFaceWorkgroupTableDef::GetCreateTriggerSql() const
{
    // The base text has to stay in front: this override replaces the base method, so without the
    // call its triggers would never be created. The space keeps the two pieces of SQL apart.
    return GSqliteLookupTableDef::GetCreateTriggerSql() + " " +
           GFontCountTableDef::GetTotalFontCountTriggerSql(
               "FontWorkgroup", GSqlitePrimaryKeyTableDef::GetPKColumnName(), GetTableName(),
               GetWorkgroupFKColumnName());
}

// ---- FontFaceFoundry ----
ORCHIDRA_NAME_GETTER(GFontFaceFoundryTableDef, GetTableName, "FontFaceFoundry")
ORCHIDRA_NAME_GETTER(GFontFaceFoundryTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceFoundryTableDef, GetFontFoundryFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName("FontFoundry"))

GFontFaceFoundryTableDef::GFontFaceFoundryTableDef() : GSqliteTableDef(GetTableName())
{
    // The columns are built by hand on the plain table base, because the rule here is one foundry
    // per face and not one row per pair of ids.
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // Unique on its own, so a face has at most one assigned foundry and a second insert for the
    // same face fails. The definition is held in a shared pointer because RecordColumn below needs
    // the same object.
    boost::shared_ptr<GSqliteColumnDef> spFace(new GSqliteForeignKeyColumnDef(
        GetFontFaceFKColumnName(), GetTableName(), GFontFaceTableDef::GetTableName(), id,
        GSqliteColumnDef::eNotNull, GSqliteColumnDef::eUnique));
    AddColumnDef(spFace);
    // Nullable and so unchecked: any foundry id is accepted.
    boost::shared_ptr<GSqliteColumnDef> spFoundry(new GSqliteForeignKeyColumnDef(
        GetFontFoundryFKColumnName(), GetTableName(), "FontFoundry", id, GSqliteColumnDef::eNull,
        GSqliteColumnDef::eNotUnique));
    AddColumnDef(spFoundry);
    GUploadedServerTableDef::AddColumnDefs(*this, false, "");

    // The face id identifies the change. An update records just its new value, so one key can
    // serve for both the new and the old side.
    RecordColumn(*this, spFace, kRecordOnInsert | kRecordNewOnUpdate | kRecordOnDelete,
                 GetSqliteChangePrimaryKey(),
                 GetSqliteChangePrimaryKey());
    // An update records both values and therefore needs two keys: going from foundry 5 to 9 puts 9
    // under the secondary key and 5 under the "old_" key. With a single key one value would hide
    // the other.
    RecordColumn(*this, spFoundry, kRecordOnInsert | kRecordNewOnUpdate | kRecordOldOnUpdate | kRecordOnDelete,
                 GetSqliteChangeSecondaryKey(),
                 GetOldFoundryIdKey());
}
GFontFaceFoundryTableDef::~GFontFaceFoundryTableDef() {}

// The base turns the raw change into the tree first; for an update the recorded foundry ids are
// then compared and the result completed.
TUInt32 GFontFaceFoundryTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                                        boost::shared_ptr<GKVTree>& outData) const
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteTableDef::TransformSqliteChange(rawChange, outData));
    // An insert or a delete has just one version of the row, so there is no old and new value to
    // compare.
    if (rawChange.type != kDatabaseChangeType_Update)
        return CoreErrorCodes::kSuccess;
    std::vector<std::string> changedKeys;
    // The two keys must be the ones given to RecordColumn for the foundry column, in the same
    // order; if one side is changed alone, the recorded values are no longer found.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ProcessChangedColumnValues(GetSqliteChangeSecondaryKey(), GetOldFoundryIdKey(), false,
                                       true, outData, changedKeys));
    // Comes last, because it takes the keys that the comparison has put in changedKeys.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CompleteTransformSqliteChange(changedKeys, outData));
    return CoreErrorCodes::kSuccess;
}
