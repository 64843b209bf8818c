// "FontSet", "FontSmartSet" and "FontFaceSet".
#include "GFontSetTableDef.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraRecordedColumn.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Database";

// Returns a raw new definition, which the callers hand straight to AddIndexDef. The index is
// non-unique because many rows share one parent set, one workgroup or one upload state.
GSqliteIndexDef* NewIndex(const std::string& table, const std::string& column)
{
    return new GSqliteIndexDef(table, column, GSqliteIndexDef::eSortAscending,
                               GSqliteIndexDef::eNonUniqueIndex,
                               GSqliteIndexDef::kUseDefaultIndexName);
}
}  // namespace

// ---- FontSet ----
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetTableName, "FontSet")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetNameColumnName, "name")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetParentSetFKColumnName, "parentSet_id")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetWorkgroupFKColumnName, "workgroup_id")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetUserFKColumnName, "user_id")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetTypeColumnName, "type")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetLineageColumnName, "lineage")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetIsServerPermActiveColumnName, "isServerPermActive")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetAppIdentifierColumnName, "appIdentifier")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetPrivateSetTypeString, "Private")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetSharedSetTypeString, "Shared")
ORCHIDRA_NAME_GETTER(GFontSetTableDef, GetLineageSeparator, "/")

GFontSetTableDef::GFontSetTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    const std::string& T = GetTableName();
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // A parent set is a row of this same table, so the table name is passed both as the owner and
    // as the target of the key. Null is allowed and marks a set without a parent. The definition
    // sits in a shared pointer because RecordColumn needs the same object again further down.
    boost::shared_ptr<GSqliteColumnDef> parentSetCol(new GSqliteForeignKeyColumnDef(
        GetParentSetFKColumnName(), T, T, id, GSqliteColumnDef::eNull, GSqliteColumnDef::eNotUnique));
    AddColumnDef(parentSetCol);
    // Unlike the parent and the user, the workgroup may not be null: a set can't be stored without
    // one.
    boost::shared_ptr<GSqliteColumnDef> workgroupCol(new GSqliteForeignKeyColumnDef(
        GetWorkgroupFKColumnName(), T, "FontWorkgroup", id, GSqliteColumnDef::eNotNull,
        GSqliteColumnDef::eNotUnique));
    AddColumnDef(workgroupCol);
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserFKColumnName(), T, "User", id,
                                                GSqliteColumnDef::eNull,
                                                GSqliteColumnDef::eNotUnique));
    // Names may repeat, so a set has to be identified by its primary key and not by its name.
    AddColumnDef(new GSqliteStringColumnDef(GetNameColumnName(), GSqliteColumnDef::eNotNull,
                                            GSqliteColumnDef::eNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetLineageColumnName(), GSqliteColumnDef::eNotNull,
                                            GSqliteColumnDef::eNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetAppIdentifierColumnName(), ""));
    // The type is stored as one of these numbers; the Private and Shared texts are used only by
    // the two conversion methods below.
    AddColumnDef(new GSqliteEnumColumnDef(GetTypeColumnName(),
                                          std::vector<TSInt32>{0, 1, 2, 3, 4, 5, 6},
                                          GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
    AddColumnDef(new GSqliteBoolColumnDef(GetIsServerPermActiveColumnName(), false,
                                          GSqliteColumnDef::eNotNull));
    // Brings in the font count columns. The triggers built for FontFaceSet at the end of this file
    // update the active counters in this table by name, so they depend on this call.
    GFontCountTableDef::AddColumnDefs(*this, true, true);
    AddCreatedModifiedByDateColumnDefs(*this);
    // SQLite makes no index for a foreign key by itself. Without these two, finding the children
    // of a set or the sets of a workgroup would scan the whole table.
    AddIndexDef(NewIndex(T, GetParentSetFKColumnName()));
    AddIndexDef(NewIndex(T, GetWorkgroupFKColumnName()));
    AddServerColumnDefs(*this, false);

    // Inserts, updates and deletes are all recorded, an update with its new value. The workgroup
    // id goes in as the secondary key of the change, while the parent set id below is recorded
    // under a column id of its own.
    RecordColumn(*this, workgroupCol, kRecordOnInsert | kRecordNewOnUpdate | kRecordOnDelete,
                 GetSqliteChangeSecondaryKey(),
                 GetSqliteChangeSecondaryKey());
    RecordColumn(*this, parentSetCol, kRecordOnInsert | kRecordNewOnUpdate | kRecordOnDelete,
                 GOrchidraColumnID::GetSetParentSetIdColumnName(),
                 GOrchidraColumnID::GetSetParentSetIdColumnName());
}
GFontSetTableDef::~GFontSetTableDef() {}

// Any value other than shared gives the private text, so only private and shared come back
// unchanged after a trip through StringToSetTypeEnum.
std::string GFontSetTableDef::SetTypeEnumToString(ESetType eType)
{
    return eType == kSetType_Shared ? GetSharedSetTypeString() : GetPrivateSetTypeString();
}

// Case is ignored, so "shared" and "SHARED" both give the shared type. An empty text matches
// neither name and ends in the fallback.
ESetType GFontSetTableDef::StringToSetTypeEnum(const std::string& strType)
{
    if (GStringUtils::CompareStringsNoCase(strType, GetPrivateSetTypeString()) == 0)
        return kSetType_Private;
    if (GStringUtils::CompareStringsNoCase(strType, GetSharedSetTypeString()) == 0)
        return kSetType_Shared;
    // No third result exists: an unknown text is logged and read as private.
    CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    return kSetType_Private;
}

// ---- FontSmartSet ----
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetTableName, "FontSmartSet")
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetNameColumnName, "name")
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetQueryTermsColumnName, "query_terms")
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetUserFKColumnName, "user_id")
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetIsLockedColumnName, "isLocked")
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetIsUploadedColumnName, "is_uploaded")
ORCHIDRA_NAME_GETTER(GFontSmartSetTableDef, GetDateUpdatedColumnName, "date_updated")

GFontSmartSetTableDef::GFontSmartSetTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // A smart set stores its query terms as text. It gets no parent, workgroup or count columns
    // here, so the FontFaceSet triggers have nothing to keep up to date in this table.
    AddColumnDef(new GSqliteStringColumnDef(GetNameColumnName(), GSqliteColumnDef::eNotNull,
                                            GSqliteColumnDef::eNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetQueryTermsColumnName(), GSqliteColumnDef::eNotNull,
                                            GSqliteColumnDef::eNotUnique));
    AddColumnDef(new GSqliteBoolColumnDef(GetIsLockedColumnName(), false, GSqliteColumnDef::eNotNull));
    AddColumnDef(
        new GSqliteBoolColumnDef(GetIsUploadedColumnName(), false, GSqliteColumnDef::eNotNull));
    AddColumnDef(new GSqliteDateTimeColumnDef(GetDateUpdatedColumnName(), GSqliteColumnDef::eNotNull,
                                              ""));
    // The user may be null, so a smart set can exist without an owner row in the user table.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserFKColumnName(), GetTableName(), "User",
                                                GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                GSqliteColumnDef::eNull,
                                                GSqliteColumnDef::eNotUnique));
    AddServerColumnDefs(*this, false);
    // Lets rows be looked up by their upload state without reading the whole table.
    AddIndexDef(NewIndex(GetTableName(), GetIsUploadedColumnName()));
}
GFontSmartSetTableDef::~GFontSmartSetTableDef() {}

// ---- FontFaceSet ----
ORCHIDRA_NAME_GETTER(GFontFaceSetTableDef, GetTableName, "FontFaceSet")
ORCHIDRA_NAME_GETTER(GFontFaceSetTableDef, GetUploadedColumnName, "uploaded")
ORCHIDRA_NAME_GETTER(GFontFaceSetTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceSetTableDef, GetSetFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontSetTableDef::GetTableName()))

GFontFaceSetTableDef::GFontFaceSetTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(),
                            GFontSetTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // The base class is given the face and set tables with their primary keys and handles the link
    // itself. Only this flag is added, and it starts as false for a new link.
    AddColumnDef(new GSqliteBoolColumnDef(GetUploadedColumnName(), false, GSqliteColumnDef::eNotNull));
}
GFontFaceSetTableDef::~GFontFaceSetTableDef() {}

namespace
{
// A face joining or leaving a set brings or takes all the active rows of
// the face (every user's), counted with the same rule as the activation
// triggers.
std::string ActiveCountTrigger(const std::string& name, bool bInsert, bool bTemp)
{
    // SQLite offers only NEW in an insert trigger and only OLD in a delete trigger, so this one
    // word lets the same text serve both.
    const std::string row = bInsert ? "NEW" : "OLD";
    const std::string& activation = GFontActivationTableDef::GetTableName();
    const std::string condition =
        bTemp ? GFontActivationTableDef::GetTempActiveConditionSql(activation)
              : GFontActivationTableDef::GetPermActiveConditionSql(activation);
    // This tail is used twice, in the EXISTS test and in the COUNT, so the trigger fires exactly
    // when the count is above zero. The spaces at both ends keep it apart from the SQL around it.
    const std::string rowsOfFace = " FROM " + activation + " WHERE " +
                                   GFontActivationTableDef::GetFaceIdFKColumnName() + " = " + row +
                                   "." + GFontFaceSetTableDef::GetFontFaceFKColumnName() +
                                   " AND " + condition + " ";
    const std::string& counter = bTemp ? GFontCountTableDef::GetTempActiveFontCountColumnName()
                                       : GFontCountTableDef::GetPermActiveFontCountColumnName();
    // The whole count is applied in one step to the set the link points at. If a face with 3
    // matching activation rows joins a set whose counter is 2, the counter becomes 5; when the
    // link is deleted, it goes back to 2. A face without matching rows leaves the set row
    // untouched.
    return " CREATE TRIGGER " + name + "  " + (bInsert ? "AFTER INSERT ON " : "AFTER DELETE ON ") +
           GFontFaceSetTableDef::GetTableName() + " FOR EACH ROW WHEN EXISTS ( SELECT 1" +
           rowsOfFace + ")  BEGIN  UPDATE " + GFontSetTableDef::GetTableName() + " SET " + counter +
           " = " + counter + (bInsert ? " + " : " - ") + "( SELECT COUNT(*)" + rowsOfFace + ") " +
           " WHERE " + GFontSetTableDef::GetTableName() + "." +
           GSqlitePrimaryKeyTableDef::GetPKColumnName() + " = " + row + "." +
           GFontFaceSetTableDef::GetSetFKColumnName() + (bInsert ? ";  END ; " : "; END ; ");
}

// A link re-pointed to another face or set takes the old face's active rows
// off the old set and brings the new face's to the new set.
std::string ActiveCountMoveTrigger(const std::string& name, bool bTemp)
{
    const std::string& activation = GFontActivationTableDef::GetTableName();
    const std::string& face = GFontFaceSetTableDef::GetFontFaceFKColumnName();
    const std::string& set = GFontFaceSetTableDef::GetSetFKColumnName();
    const std::string condition =
        bTemp ? GFontActivationTableDef::GetTempActiveConditionSql(activation)
              : GFontActivationTableDef::GetPermActiveConditionSql(activation);
    const std::string& counter = bTemp ? GFontCountTableDef::GetTempActiveFontCountColumnName()
                                       : GFontCountTableDef::GetPermActiveFontCountColumnName();
    // Counts the matching activation rows of the face in OLD or NEW. Changing a link doesn't
    // change the activation table, so both counts are still right after the update. There is no
    // EXISTS test here; a count of zero just leaves the counter as it is.
    auto countOf = [&](const std::string& row) {
        return "( SELECT COUNT(*) FROM " + activation + " WHERE " +
               GFontActivationTableDef::GetFaceIdFKColumnName() + " = " + row + "." + face + " AND " +
               condition + " )";
    };
    // Each statement finds its set through its own row, OLD or NEW. If only the face changes, both
    // hit the same set: with a counter of 5, an old face with 3 active rows and a new one with 1,
    // the result is 5 - 3 + 1 = 3.
    auto adjust = [&](const std::string& row, const char* sign) {
        return " UPDATE " + GFontSetTableDef::GetTableName() + " SET " + counter + " = " + counter + sign +
               countOf(row) + " WHERE " + GFontSetTableDef::GetTableName() + "." +
               GSqlitePrimaryKeyTableDef::GetPKColumnName() + " = " + row + "." + set + ";";
    };
    // UPDATE OF fires as soon as a statement names one of the columns, even if the value stays the
    // same; the WHEN test filters out those cases. IS NOT is used instead of <> because a
    // comparison with null by <> is never true and would miss a change from or to null.
    return " CREATE TRIGGER " + name + "  AFTER UPDATE OF " + face + ", " + set + " ON " +
           GFontFaceSetTableDef::GetTableName() + " FOR EACH ROW WHEN OLD." + face + " IS NOT NEW." + face +
           " OR OLD." + set + " IS NOT NEW." + set + "  BEGIN " + adjust("OLD", " - ") + adjust("NEW", " + ") +
           "  END ; ";
}
}  // namespace

// Joins the triggers into one SQL text in which each active count trigger ends with its own
// semicolon. Trigger names share one namespace per database, so a new one needs a name not used
// for another table either.
std::string GFontFaceSetTableDef::GetCreateTriggerSql() const
{
    // The base class triggers come first, then the total count, then six for the active counts:
    // insert, delete and move, each once for temporary and once for permanent. In
    // ActiveCountTrigger the first flag means insert and the second temporary, so true, false is
    // the permanent counter on insert. Swapping the flags would still give valid SQL, but the
    // wrong counter or event.
    return GSqliteLookupTableDef::GetCreateTriggerSql() + " " +
           GFontCountTableDef::GetTotalFontCountTriggerSql(
               GFontSetTableDef::GetTableName(), GSqlitePrimaryKeyTableDef::GetPKColumnName(),
               GetTableName(), GetSetFKColumnName()) +
           ActiveCountTrigger("setInsertTempActiveFontCount_trigger", true, true) +
           ActiveCountTrigger("setInsertPermActiveFontCount_trigger", true, false) +
           ActiveCountTrigger("setDeletePermActiveCountDecrement_trigger", false, false) +
           ActiveCountTrigger("setDeleteTempActiveCountDecrement_trigger", false, true) +
           ActiveCountMoveTrigger("setMoveTempActiveFontCount_trigger", true) +
           ActiveCountMoveTrigger("setMovePermActiveFontCount_trigger", false);
}
