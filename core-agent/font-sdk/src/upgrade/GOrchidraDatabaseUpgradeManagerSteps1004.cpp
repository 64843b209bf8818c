// The chain's steps from 1004 to 1006: the date a face was added moves from
// its library memberships to the face, the assigned family group goes; then
// the replication bookkeeping of attribute data, favourites and smart sets,
// the face's foundry and classification as link rows, and the tombstones.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "1005/GHistoricTables_1005.h"
#include "1006/GHistoricTables_1006.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GSqliteColumnDef.h"
#include "GSqliteResultset.h"
#include "GUpgradeInternal.h"
#include "GUploadedServerTableDef.h"

using GUpgradeInternal::kLogId;

namespace
{
// Column name to the value that ReplaceTable writes into every copied row. A column left out is
// read from the old table's column of the same name, so each column that is new in a step has to
// be listed.
typedef std::map<std::string, std::string> TDefaults;

// The date a face joined a library: a column of "FontFaceWorkgroup" until
// 1005, of the face from then on.
const char* const kMembershipDateAddedColumnName = "date_added";

// The highest number a guard trigger of the file carries ("fkc_..._N").
TUInt32 GetHighestGuardTriggerNumber(GSqliteDatabase& db, TUInt32& highest)
{
    // Zero stands for a file without numbered guard triggers; the caller then only makes sure that
    // its counter is at least 1.
    highest = 0;
    GSqliteResultset rs;
    // In LIKE a bare "_" matches any character, so it is escaped here to find only names that
    // really begin with "fkc_".
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'fkc\\_%' ESCAPE '\\';"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string name;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 0u, name));
        // Only a run of digits after the last underscore counts as a number: "fkc_FontFace_x_12"
        // gives 12, while "fkc_x_" and "fkc_x_b2" are passed over instead of being read as 0.
        const std::string::size_type underscore = name.rfind('_');
        if (underscore == std::string::npos || underscore + 1 == name.size() ||
            name.find_first_not_of("0123456789", underscore + 1) != std::string::npos)
            continue;
        // Compared as numbers, because in text order "9" would come after "10" and the wrong one
        // would win.
        highest = std::max(highest, static_cast<TUInt32>(std::strtoul(name.c_str() + underscore + 1, nullptr, 10)));
    }
    return CoreErrorCodes::kSuccess;
}

// "INSERT INTO link ( FontFace_id, attribute, uploaded, date_updated )
// SELECT id, attributeColumn, 0, time FROM FontFace;": one link per face.
GPendingTableRebuilds::SInsert FaceLinkFill(const std::string& linkTable, const std::string& linkFaceColumn,
                                            const std::string& linkAttributeColumn,
                                            const std::string& faceAttributeColumn, const std::string& stepTime)
{
    // The flag closing each column entry is true where the value is a column of the face table,
    // read row by row, and false where it is an SQL value that is the same for every link. Face 12
    // with attribute 5 thus becomes the link (12, 5, 0, step time).
    return {linkTable,
            GFontFaceTableDef_1005::GetTableName(),
            {{linkFaceColumn, GSqlitePrimaryKeyTableDef::GetPKColumnName(), true},
             {linkAttributeColumn, faceAttributeColumn, true},
             {GUploadedServerTableDef::GetUploadedColumnName(), GOrchidraSql::BoolToSqlString(false), false},
             {GUploadedServerTableDef::GetDateUpdatedColumnName(), GSqliteDatabase::EscapeString(stepTime), false}}};
}
}  // namespace

// The dates take a detour through a helper table, because the membership table loses its date
// column in its own rebuild. The order is therefore fixed: give the face its date column, save the
// earliest date per face, rebuild the memberships, then write the saved dates into the faces.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade1004To1005(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    // The definitions are those of schema 1005, not of the current build: the next step still
    // reads face columns, such as the assigned classification, that later definitions no longer
    // have.
    GFontFaceTableDef_1005 fontFaceTable;
    GFamilyGroupTableDef_1005 familyGroupTable;
    GFontFaceSetTableDef_1005 fontFaceSetTable;
    GFontFaceWorkgroupTableDef_1005 fontFaceWorkgroupTable;
    const std::string tempTableName = "TempDatesAdded";
    const std::string& faceTable = GFontFaceTableDef_1005::GetTableName();
    const std::string& dateAdded = GFontFaceTableDef_1005::GetDateAddedColumnName();
    const std::string& memberTable = GFontFaceWorkgroupTableDef_1005::GetTableName();
    const std::string& memberFace = GFontFaceWorkgroupTableDef_1005::GetFontFaceFKColumnName();

    // The 1004 face has neither column, so both start as empty text. For the date this is also the
    // value a face keeps when no membership supplies one.
    TDefaults newColumnDefaults = {{dateAdded, ""}, {GFontFaceTableDef_1005::GetAddedByColumnName(), ""}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, faceTable, fontFaceTable, newColumnDefaults));
    // Has to run before the membership table is rebuilt below. A face in three libraries with the
    // dates 2012, 2015 and NULL gets one row with 2012, since MIN skips NULL; the result is NULL
    // only if all its dates are. Grouping by face also ensures that the later lookup finds at most
    // one row.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery("CREATE TABLE " + tempTableName + " AS SELECT " + memberFace + ", MIN(" +
                             kMembershipDateAddedColumnName + ") AS " + dateAdded + " FROM " + memberTable +
                             " GROUP BY " + memberFace + ";"));
    // The update below looks up this table once per face; the index spares it a scan of all the
    // saved dates each time.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery("create index idx_temp_fontface ON " + tempTableName + " (" + memberFace + ");"));
    // With no defaults given, every column of the new definition must already exist in the old
    // table.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFamilyGroupTableDef_1005::GetTableName(), familyGroupTable, {}));
    newColumnDefaults = {{GFontFaceSetTableDef_1005::GetUploadedColumnName(), GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceSetTableDef_1005::GetTableName(), fontFaceSetTable, newColumnDefaults));
    newColumnDefaults = {
        {GFontFaceWorkgroupTableDef_1005::GetUploadedColumnName(), GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, memberTable, fontFaceWorkgroupTable, newColumnDefaults));
    {
        // Searching the trigger texts would otherwise make the waiting row copies run. The braces
        // end this exemption right after the two drops.
        GPendingTableRebuilds::GScopedTriggerTextReads triggerReads(m_rebuilds);
        // ReplaceTable restores a table's guard triggers with their old text, so triggers naming
        // the removed family group column outlive the face's rebuild and would fail when fired.
        // That is why they are dropped after the rebuilds. The "_" in the patterns matches any
        // single character, so the match is slightly wider than the literal name.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                DropAllTriggersByPartialSqlMatch(db, "%assigned_family_group_id FROM FontFace%"));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                DropAllTriggersByPartialSqlMatch(db, "%fkc_FontFace_assigned_family_group_id%"));
    }
    // A face in no library, or in none with a date, keeps the empty date:
    // the column takes no NULL.
    const std::string pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // The date column has the same name in both tables: inside the subquery it means the saved
    // date, as the last COALESCE argument the face's own value. The empty fourth field sets no
    // condition, so all faces are updated.
    CHK_ERR(
        GLogger::kLoggingLevel_Error, kLogId,
        m_rebuilds.Update(*db, {faceTable,
                                dateAdded,
                                "COALESCE((SELECT " + dateAdded + " FROM " + tempTableName + " WHERE " + tempTableName +
                                    "." + memberFace + " = " + faceTable + "." + pk + "), " + dateAdded + ")",
                                "",
                                {}}));
    // This is an ordinary table, not a TEMP one, so without the drop it would stay in the upgraded
    // file. Its index goes with it.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery("DROP TABLE " + tempTableName + ";"));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1005));
    return CoreErrorCodes::kSuccess;
}

// The face's classification and foundry columns become rows of two link tables. Those tables must
// be created and filled while the face still has its 1005 columns, so the face's rebuild comes
// only after both fills. The attribute tables are rebuilt before that, and the tables recording
// deletions are added last.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade1005To1006(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    // The new tables' guard triggers are numbered on from the process-wide
    // counter; a file made by another process may hold any number already.
    TUInt32 highestGuard = 0;
    {
        GPendingTableRebuilds::GScopedTriggerTextReads triggerReads(m_rebuilds);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetHighestGuardTriggerNumber(*db, highestGuard));
    }
    // With 240 as the highest number in the file, a counter at 15 or at 240 moves to 241, while
    // one at 300 stays. This is done before the table definitions below are constructed, so that
    // any number they draw lies above those in the file.
    if (GSqliteForeignKeyColumnDef::sSequenceNum.load() <= highestGuard)
        GSqliteForeignKeyColumnDef::sSequenceNum.store(highestGuard + 1);

    GReplicationETagsTableDef_1006 replicationETagsTable;
    GFavoriteTableDef_1006 favoriteTable;
    GDeletedSmartSetTableDef_1006 deletedSmartSetTable;
    GFontSmartSetTableDef_1006 smartSetTable;
    GFontFaceTableDef_1006 newFontFaceTable;
    GFontClassificationTableDef_1006 fontClassificationTable;
    GFontFoundryTableDef_1006 fontFoundryTable;
    GFontStyleTableDef_1006 fontStyleTable;
    GFontKeywordTableDef_1006 fontKeywordTable;
    GDeletedClassificationTableDef_1006 deletedClassificationTable;
    GDeletedFoundryTableDef_1006 deletedFoundryTable;
    GDeletedStyleTableDef_1006 deletedStyleTable;
    GDeletedKeywordTableDef_1006 deletedKeywordTable;
    GFontFaceClassificationTableDef_1006 fontFaceClassificationTable;
    GFontFaceFoundryTableDef_1006 fontFaceFoundryTable;
    GFontFaceStyleTableDef_1006 fontFaceStyleTable;
    GFontFaceKeywordTableDef_1006 fontFaceKeywordTableDef;
    GDeletedFontFaceClassificationTableDef_1006 deletedFontFaceClassificationTable;
    GDeletedFontFaceFoundryTableDef_1006 deletedFontFaceFoundryTable;
    GDeletedFontFaceStyleTableDef_1006 deletedFontFaceStyleTable;
    GDeletedFontFaceTagTableDef_1006 deletedFontFaceTagTable;

    // Taken once, so that the rebuilt attribute tables and the new links carry one identical
    // update time, however long the step runs.
    const std::string stepTime = GDateTime().GetAsISO8601String(true);
    // The start of 1970 serves as a date older than any real change; it is given to scanned styles
    // further down.
    GDateTime oldTime(GDateTime::kEmptyDateTime);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, oldTime.SetFromSecondsSince1970(0));
    const std::string& uploaded = GUploadedServerTableDef::GetUploadedColumnName();
    const std::string& dateUpdated = GUploadedServerTableDef::GetDateUpdatedColumnName();
    const std::string notUploaded = GOrchidraSql::BoolToSqlString(false);
    // Shared by the rebuilds whose tables use these two column names. Existing rows start as not
    // uploaded and as changed at the time of this step.
    const TDefaults uploadDefaults = {{uploaded, notUploaded}, {dateUpdated, stepTime}};

    {
        // These triggers name face columns that disappear in this step. Dropped before the
        // rebuilds, they are not among the guard triggers that ReplaceTable puts back with their
        // old text.
        GPendingTableRebuilds::GScopedTriggerTextReads triggerReads(m_rebuilds);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                DropAllTriggersByPartialSqlMatch(db, "%assigned_classification_id%"));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, DropAllTriggersByPartialSqlMatch(db, "%assigned_foundry_id%"));
    }
    // Left untested on purpose: a file that has the table already goes on
    // (AddTable logs the failure).
    (void)AddTable(db, replicationETagsTable);
    // Every row already in the table stays a favourite, now stated by a column of its own. The
    // time is read afresh here, so it can differ slightly from the step time.
    const TDefaults favoriteDefaults = {{GFavoriteTableDef_1006::GetIsFavoriteColumnName(),
                                         GOrchidraSql::BoolToSqlString(true)},
                                        {uploaded, notUploaded},
                                        {dateUpdated, GDateTime().GetAsISO8601String(true)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFavoriteTableDef_1006::GetTableName(), favoriteTable, favoriteDefaults));
    (void)AddTable(db, deletedSmartSetTable);
    // Smart sets name their upload and date columns through their own definition, so the shared
    // defaults are not used here.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontSmartSetTableDef_1006::GetTableName(), smartSetTable,
                         {{GFontSmartSetTableDef_1006::GetIsUploadedColumnName(), notUploaded},
                          {GFontSmartSetTableDef_1006::GetDateUpdatedColumnName(), stepTime}}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontClassificationTableDef_1006::GetTableName(), fontClassificationTable,
                         uploadDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFoundryTableDef_1006::GetTableName(), fontFoundryTable, uploadDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontStyleTableDef_1006::GetTableName(), fontStyleTable, uploadDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontKeywordTableDef_1006::GetTableName(), fontKeywordTable, uploadDefaults));
    // Unlike the two untested additions above, a failure here ends the step: the fills below count
    // on new, empty tables.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, fontFaceClassificationTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, fontFaceFoundryTable));
    // Both read the face's 1005 columns, NOT NULL there: one link each.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_rebuilds.Insert(*db, FaceLinkFill(GFontFaceClassificationTableDef_1006::GetTableName(),
                                                GFontFaceClassificationTableDef_1006::GetFontFaceFKColumnName(),
                                                GFontFaceClassificationTableDef_1006::GetFontClassificationFKColumnName(),
                                                GFontFaceTableDef_1005::GetAssignedClassificationFKColumnName(),
                                                stepTime)));
    // Same fill for the foundry: a face 12 assigned to foundry 5 gets the link 12 to 5, not
    // uploaded, with the step time.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_rebuilds.Insert(*db, FaceLinkFill(GFontFaceFoundryTableDef_1006::GetTableName(),
                                                GFontFaceFoundryTableDef_1006::GetFontFaceFKColumnName(),
                                                GFontFaceFoundryTableDef_1006::GetFontFoundryFKColumnName(),
                                                GFontFaceTableDef_1005::GetAssignedFoundryFKColumnName(), stepTime)));
    // From here on the face has no assigned classification or foundry column; run before the two
    // fills, this rebuild would leave them nothing to read. The empty defaults mean that no column
    // is new to the face.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef_1006::GetTableName(), newFontFaceTable, {}));
    // All style links first get the step time. The update that follows resets only the scanned
    // ones, so a link with the scanned flag 1 ends at 1970 and one with 0 keeps the step time.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceStyleTableDef_1006::GetTableName(), fontFaceStyleTable, uploadDefaults));
    // Styles read from the font file count as never changed by a user.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_rebuilds.Update(*db, {GFontFaceStyleTableDef_1006::GetTableName(),
                                    dateUpdated,
                                    "?1",
                                    GFontFaceStyleTableDef_1006::GetIsScannedColumnName() + " = 1",
                                    {oldTime.GetAsISO8601String(true)}}));
    // Keyword links have no such correction: all of them keep the step time as their update date.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceKeywordTableDef_1006::GetTableName(), fontFaceKeywordTableDef, uploadDefaults));
    // The tables for deletions start empty, so nothing deleted before this step is recorded in
    // them.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedClassificationTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedFoundryTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedStyleTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedKeywordTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedFontFaceClassificationTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedFontFaceFoundryTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedFontFaceStyleTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, deletedFontFaceTagTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1006));
    return CoreErrorCodes::kSuccess;
}
