// The six shared column groups of the font database.
#include "GDeletedAttributeBaseTableDef.h"
#include "GDeletedRelationshipBaseTableDef.h"
#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GUploadedServerTableDef.h"

#include "GSqliteTableDef.h"

namespace
{
// Builds an ascending, non-unique index under the default name. The callers pass the new object
// straight to AddIndexDef. The table name is read from the definition, so the table's base class
// must already be constructed with it.
GSqliteIndexDef* NewDefaultIndex(const GSqliteTableDef& tableDef, const std::string& column)
{
    return new GSqliteIndexDef(tableDef.GetName(), column, GSqliteIndexDef::eSortAscending,
                               GSqliteIndexDef::eNonUniqueIndex,
                               GSqliteIndexDef::kUseDefaultIndexName);
}
}  // namespace

// ---- server columns ----
ORCHIDRA_NAME_GETTER(GOrchidraServerBaseTableDef, GetServerUuidColumnName, "serverAssignedUuid")
ORCHIDRA_NAME_GETTER(GOrchidraServerBaseTableDef, GetServerVersionColumnName, "serverAssignedVersion")
ORCHIDRA_NAME_GETTER(GOrchidraServerBaseTableDef, GetServerFKColumnName, "server_id")

void GOrchidraServerBaseTableDef::AddServerColumnDefs(GSqliteTableDef& tableDef,
                                                      bool bIncludeServerFK)
{
    // The table does not force server uuids to be unique; the index added for this column at the
    // end is non-unique as well.
    tableDef.AddColumnDef(new GSqliteStringColumnDef(GetServerUuidColumnName(), ""));
    tableDef.AddColumnDef(new GSqliteIntColumnDef(GetServerVersionColumnName(),
                                                  kDefaultServerVersion,
                                                  GSqliteColumnDef::eNotNull,
                                                  GSqliteColumnDef::eNotUnique));
    // A caller whose unique constraint names "server_id" has to pass true, since this branch is
    // what creates the column. With false, neither the column nor its index exists.
    if (bIncludeServerFK)
    {
        // A plain integer: rows of standalone data carry 0, which names no row.
        tableDef.AddColumnDef(new GSqliteIntColumnDef(GetServerFKColumnName(),
                                                      kStandaloneServerFKValue,
                                                      GSqliteColumnDef::eNotNull,
                                                      GSqliteColumnDef::eNotUnique));
        tableDef.AddIndexDef(NewDefaultIndex(tableDef, GetServerFKColumnName()));
    }
    tableDef.AddIndexDef(NewDefaultIndex(tableDef, GetServerUuidColumnName()));
}

// ---- creator and modifier columns ----
ORCHIDRA_NAME_GETTER(GOrchidraCreatedModifiedByDateBaseTableDef, GetEmptyUserNameString, "")
ORCHIDRA_NAME_GETTER(GOrchidraCreatedModifiedByDateBaseTableDef, GetDashUserNameString, "--")

std::string GOrchidraCreatedModifiedByDateBaseTableDef::GetCreatedByColumnName()
{
    // Unlike the name getters that return a reference to a text made once, this getter and the
    // next three build a new string on each call. A pointer taken with c_str() from the temporary
    // is dead after the statement.
    return "createdBy";
}
std::string GOrchidraCreatedModifiedByDateBaseTableDef::GetCreationDateColumnName()
{
    return "creation_date";
}
std::string GOrchidraCreatedModifiedByDateBaseTableDef::GetModifiedByColumnName()
{
    return "modifiedBy";
}
std::string GOrchidraCreatedModifiedByDateBaseTableDef::GetModificationDateColumnName()
{
    return "modification_date";
}

// Adds two pairs of user and date columns, creation first and modification second. No index is
// added for any of the four, and nothing here keeps them up to date: the writer sets them.
void GOrchidraCreatedModifiedByDateBaseTableDef::AddCreatedModifiedByDateColumnDefs(
    GSqliteTableDef& tableDef)
{
    tableDef.AddColumnDef(new GSqliteStringColumnDef(GetCreatedByColumnName(), ""));
    tableDef.AddColumnDef(new GSqliteDateTimeColumnDef(GetCreationDateColumnName(),
                                                       GSqliteColumnDef::eNotNull, ""));
    tableDef.AddColumnDef(new GSqliteStringColumnDef(GetModifiedByColumnName(), ""));
    tableDef.AddColumnDef(new GSqliteDateTimeColumnDef(GetModificationDateColumnName(),
                                                       GSqliteColumnDef::eNotNull, ""));
}

// ---- font counters ----
ORCHIDRA_NAME_GETTER(GFontCountTableDef, GetFontCountColumnName, "fontCount")
ORCHIDRA_NAME_GETTER(GFontCountTableDef, GetPermActiveFontCountColumnName, "permActiveFontCount")
ORCHIDRA_NAME_GETTER(GFontCountTableDef, GetTempActiveFontCountColumnName, "tempActiveFontCount")
ORCHIDRA_NAME_GETTER(GFontCountTableDef, GetConnectionSetupSql, "PRAGMA recursive_triggers = ON ; ")

void GFontCountTableDef::AddColumnDefs(GSqliteTableDef& tableDef, bool bActiveCounts,
                                       bool bTotalCount)
{
    // The two flags are independent, and with both false the table is left unchanged. A table
    // named as countedTable in GetTotalFontCountTriggerSql needs this column, because the triggers
    // update it.
    if (bTotalCount)
        tableDef.AddColumnDef(new GSqliteIntColumnDef(GetFontCountColumnName(), 0,
                                                      GSqliteColumnDef::eNotNull,
                                                      GSqliteColumnDef::eNotUnique));
    // The triggers built below maintain fontCount alone. The permanent and temporary counts start
    // at 0 and have to be updated by other means.
    if (bActiveCounts)
    {
        tableDef.AddColumnDef(new GSqliteIntColumnDef(GetPermActiveFontCountColumnName(), 0,
                                                      GSqliteColumnDef::eNotNull,
                                                      GSqliteColumnDef::eNotUnique));
        tableDef.AddColumnDef(new GSqliteIntColumnDef(GetTempActiveFontCountColumnName(), 0,
                                                      GSqliteColumnDef::eNotNull,
                                                      GSqliteColumnDef::eNotUnique));
    }
}

// Returns SQL that keeps fontCount in step with the rows of linkTable. The trigger names are built
// from countedTable alone, so a second set for the same table, say over another link table, would
// clash with the first. The names are pasted in unquoted and must be plain identifiers. Links that
// exist before the triggers are created are not counted.
std::string GFontCountTableDef::GetTotalFontCountTriggerSql(const std::string& countedTable,
                                                            const std::string& keyColumn,
                                                            const std::string& linkTable,
                                                            const std::string& linkColumn)
{
    const std::string& count = GetFontCountColumnName();
    std::string strSql;
    // For a table Lib with key id and a link column lib_id, inserting a link with lib_id 7 runs
    // UPDATE Lib SET fontCount = fontCount + 1 WHERE Lib.id = 7. If no row has that key, the
    // update touches nothing and raises no error.
    strSql += "CREATE TRIGGER " + countedTable + "_fontCountIncrement_trigger " +
              "AFTER INSERT ON " + linkTable + " FOR EACH ROW " + " BEGIN " + " UPDATE " +
              countedTable + " SET " + count + " = " + count + " + 1 " + " WHERE " +
              countedTable + "." + keyColumn + " = NEW." + linkColumn + "; " + "END ; ";
    // SQLite fires delete triggers for rows removed by REPLACE conflict handling only while
    // recursive_triggers is on. GetConnectionSetupSql switches it on, and the setting belongs to a
    // connection, so each connection that writes links needs it. Without it a replaced link would
    // be counted again but not taken off.
    strSql += "CREATE TRIGGER " + countedTable + "_fontCountDecrement_trigger " +
              "AFTER DELETE ON " + linkTable + " FOR EACH ROW " + " BEGIN " + " UPDATE " +
              countedTable + " SET " + count + " = " + count + " - 1 " + " WHERE " +
              countedTable + "." + keyColumn + " = OLD." + linkColumn + "; " + "END ; ";
    // A link re-pointed by an update moves its count along.
    strSql += "CREATE TRIGGER " + countedTable + "_fontCountMove_trigger " + "AFTER UPDATE OF " +
              linkColumn + " ON " + linkTable + " FOR EACH ROW WHEN OLD." + linkColumn + " IS NOT NEW." +
              linkColumn + " BEGIN " + " UPDATE " + countedTable + " SET " + count + " = " + count +
              " - 1 " + " WHERE " + countedTable + "." + keyColumn + " = OLD." + linkColumn + "; " +
              " UPDATE " + countedTable + " SET " + count + " = " + count + " + 1 " + " WHERE " +
              countedTable + "." + keyColumn + " = NEW." + linkColumn + "; " + "END ; ";
    // The result holds three complete statements, so it has to be run by something that executes a
    // whole script. In the move trigger, changing a link from 7 to 9 takes one from 7 and adds one
    // to 9. IS NOT also handles NULL: from NULL to 9 nothing is decremented and 9 gains one,
    // whereas a plain <> would yield NULL and skip the change.
    return strSql;
}

// ---- upload columns ----
ORCHIDRA_NAME_GETTER(GUploadedServerTableDef, GetIsLockedColumnName, "isLocked")
ORCHIDRA_NAME_GETTER(GUploadedServerTableDef, GetUploadedColumnName, "uploaded")
ORCHIDRA_NAME_GETTER(GUploadedServerTableDef, GetDateUpdatedColumnName, "date_updated")

void GUploadedServerTableDef::AddColumnDefs(GSqliteTableDef& tableDef, bool bIncludeLock,
                                            const std::string& strLockKey)
{
    // The key is used inside this branch alone, so a caller that passes false may hand over any
    // text for it.
    if (bIncludeLock)
    {
        // Rows are locked by default. The definition is shared because the same object serves as
        // the column and, when a key is given, as the column of the insert trigger and of its key
        // mapping.
        boost::shared_ptr<GSqliteColumnDef> spLocked(
            new GSqliteBoolColumnDef(GetIsLockedColumnName(), true, GSqliteColumnDef::eNotNull));
        tableDef.AddColumnDef(spLocked);
        if (!strLockKey.empty())
        {
            // Failures are not reported by this group.
            tableDef.AddInsertRecordingTriggerColumn(spLocked);
            // Maps the NEW value, the one just inserted, to the caller's key. This group registers
            // the column for inserts only, so a later lock change is not recorded through it.
            tableDef.AddRecordingTriggerColumnNameMapping(spLocked, kSqliteColumnTriggerRef_New,
                                                          strLockKey);
        }
    }
    // A new row counts as not uploaded until the flag is set. The index below serves look-ups by
    // that flag.
    tableDef.AddColumnDef(
        new GSqliteBoolColumnDef(GetUploadedColumnName(), false, GSqliteColumnDef::eNotNull));
    tableDef.AddIndexDef(NewDefaultIndex(tableDef, GetUploadedColumnName()));
    tableDef.AddColumnDef(new GSqliteDateTimeColumnDef(GetDateUpdatedColumnName(),
                                                       GSqliteColumnDef::eNotNull, ""));
}

// ---- attribute tombstones ----
ORCHIDRA_NAME_GETTER(GDeletedAttributeBaseTableDef, GetUUIDColumnName, "uuid")
ORCHIDRA_NAME_GETTER(GDeletedAttributeBaseTableDef, GetDateUpdatedColumnName, "date_updated")

void GDeletedAttributeBaseTableDef::AddColumnDefs(GSqliteTableDef& tableDef)
{
    // Unique but nullable. SQLite treats NULLs as distinct in a unique column, so a second
    // tombstone with the same uuid is refused while several rows without a uuid can coexist.
    tableDef.AddColumnDef(new GSqliteStringColumnDef(GetUUIDColumnName(), GSqliteColumnDef::eNull,
                                                     GSqliteColumnDef::eUnique));
    // No default text is passed here, unlike the date_updated column of the upload group, so the
    // code that writes a tombstone should supply the date itself.
    tableDef.AddColumnDef(
        new GSqliteDateTimeColumnDef(GetDateUpdatedColumnName(), GSqliteColumnDef::eNotNull));
    tableDef.AddIndexDef(NewDefaultIndex(tableDef, GetUUIDColumnName()));
}

// ---- relation tombstones ----
ORCHIDRA_NAME_GETTER(GDeletedRelationshipBaseTableDef, GetFontIdentifierColumnName, "font_identifier")
ORCHIDRA_NAME_GETTER(GDeletedRelationshipBaseTableDef, GetUUIDColumnName, "uuid")
ORCHIDRA_NAME_GETTER(GDeletedRelationshipBaseTableDef, GetDateUpdatedColumnName, "date_updated")

void GDeletedRelationshipBaseTableDef::AddColumnDefs(GSqliteTableDef& tableDef)
{
    // A tombstone stands for a removed link between a font and the item named by the uuid, so
    // either value may repeat. Removing one item from two fonts gives two rows with the same uuid.
    tableDef.AddColumnDef(new GSqliteStringColumnDef(GetFontIdentifierColumnName(),
                                                     GSqliteColumnDef::eNotNull,
                                                     GSqliteColumnDef::eNotUnique));
    // Required and not unique, in contrast to the attribute tombstones. No constraint covers the
    // pair either, so removing the same link twice can leave two rows unless the writer checks
    // first.
    tableDef.AddColumnDef(new GSqliteStringColumnDef(GetUUIDColumnName(), GSqliteColumnDef::eNotNull,
                                                     GSqliteColumnDef::eNotUnique));
    tableDef.AddColumnDef(
        new GSqliteDateTimeColumnDef(GetDateUpdatedColumnName(), GSqliteColumnDef::eNotNull));
    // Each half of the pair has its own index, so tombstones can be found from the font's side or
    // from the uuid's side.
    tableDef.AddIndexDef(NewDefaultIndex(tableDef, GetFontIdentifierColumnName()));
    tableDef.AddIndexDef(NewDefaultIndex(tableDef, GetUUIDColumnName()));
}
