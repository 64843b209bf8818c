// Smart sets ("FontSmartSet", with tombstones in "DeletedSmartSets") and
// smart lists ("FontSmartList"). Their XML is stored and handed back as
// given, except that a new smart set's row is written from its query
// (GSmartSetQuery, of the fontquery layer).

#include "GOrchidraSql.h"

#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "GSmartSetQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

using namespace OrchidraSql;

namespace
{
// The definitions supply the table and column names that are spliced into the SQL text, since
// SQLite cannot bind an identifier; names, XML and dates travel as bound parameters.
typedef GFontSmartSetTableDef TSmartSet;
typedef GFontSmartListTableDef TSmartList;

// A user id cell: NULL is nobody.
TUInt32 ReadOwner(const GSqliteResultset& rs, const std::string& column, unsigned int& userID)
{
    // The cell is read raw because NULL has to be told apart from a number before any conversion.
    // Only row 0 is looked at, so a caller first makes sure that its result has a row.
    char* raw = nullptr;
    CHK_SQL(rs.GetRawValue(0, column, raw));
    if (raw == nullptr)
    {
        userID = GServerUserTableDef::kNoUserId;
        return 0;
    }
    CHK_SQL(GSqliteResultset::RawValueToTUInt32(raw, userID));
    return 0;
}

// A change of one column under the date rule: it applies when its date is
// not earlier than the stored one (texts of one fixed form compare as
// times), and leaves the row to be uploaded again.
TUInt32 UpdateSmartSetColumn(GOrchidraSql::TDatabasePtr& db, unsigned int smartSetID,
                             const std::string& column, const std::string& value,
                             const GDateTime& dateUpdated, bool bUnlockedOnly)
{
    CHK_SQL_DB(db);
    // The same refusal serves names and query XML: neither may be emptied through an update.
    CHK_COND(kErr, kLogId, value.empty(), CoreErrorCodes::kInvalidParam);
    // The column is compared with the new date in the WHERE part and overwritten in the SET part.
    // SQLite evaluates both against the row as it was before the update, so the comparison sees
    // the old date.
    const std::string& date = TSmartSet::GetDateUpdatedColumnName();
    // ?2 is bound once and used twice, as the new date and as the limit for the stored one. With a
    // row dated noon, a change from 11:00 matches nothing, while one from exactly noon or later
    // applies. Since column goes into the text unbound, it has to be a name from the table
    // definition.
    std::string sql = "UPDATE " + TSmartSet::GetTableName() + " SET " + column + " = ?1, " +
                      TSmartSet::GetIsUploadedColumnName() + " = 0, " + date + " = ?2 WHERE " +
                      PK() + " = ?3 AND " + date + " <= ?2";
    // Testing the lock inside the same statement leaves no gap between the check and the change. A
    // locked row simply fails to match.
    if (bUnlockedOnly)
        sql += " AND " + TSmartSet::GetIsLockedColumnName() + " = 0";
    // An unknown id, an older date and a lock all end as an UPDATE that matches no row, which
    // SQLite does not treat as an error. A caller that has to know whether the change took effect
    // reads the row back.
    CHK_SQL(db->ExecNonQuery(sql + " ;", {value, DateText(dateUpdated), smartSetID}));
    return 0;
}

// The UUIDs that can name a server's object: the empty UUID names none,
// so a deletion by UUID never takes the rows the server does not know.
std::vector<GUuid> ServerUuidsOnly(const std::vector<GUuid>& uuids)
{
    // Order and repeats are kept; only empty entries go. From { empty, A, empty, B } the result is
    // { A, B }, and from { empty } it is an empty list, which callers have to expect.
    std::vector<GUuid> kept;
    for (const GUuid& uuid : uuids)
        if (!uuid.empty())
            kept.push_back(uuid);
    return kept;
}

// The owner's server UUIDs of a table's rows; kNotFound with nobody
// logged in.
TUInt32 GetUuidsOfLoggedInUser(GOrchidraSql::TDatabasePtr& db, const std::string& table,
                               const std::string& userColumn, std::set<GUuid>& uuids)
{
    // Cleared ahead of the checks, so that a failed call cannot leave an earlier result in the
    // set.
    uuids.clear();
    CHK_SQL_DB(db);
    unsigned int user = GServerUserTableDef::kNoUserId;
    CHK_SQL(GOrchidraSql::GetLoggedInUserID(db, user));
    GSqliteResultset rs;
    // Rows whose owner is NULL are not selected, because in SQL a comparison with NULL is not true
    // for any user id.
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + GOrchidraServerBaseTableDef::GetServerUuidColumnName() + " FROM " +
                              table + " WHERE " + userColumn + " = ?1 ;",
                          {user}));
    // A user who owns no rows is a normal case: the set stays empty and the call succeeds.
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsGUuidSet(0u, uuids));
    return 0;
}
}  // namespace

// ---- Smart sets ----

TUInt32 GOrchidraSql::InsertSmartSetRow(TDatabasePtr& db, const GSmartSetQuery& query,
                                        const std::string& strName, bool bIsLocked,
                                        unsigned int& smartSetID, const GUuid& serverAssignedUUID,
                                        unsigned int serverAssignedVersion,
                                        const GDateTime& dateUpdated)
{
    // The query is written out first and the text kept, so that the test below can refuse a query
    // that produced no XML at all and the INSERT stores exactly the text that was tested.
    std::ostringstream xml;
    query.WriteToXMLStream(xml, "", false, 0);
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, xml.str().empty(), CoreErrorCodes::kInvalidParam);
    // The owner is bound whatever its value, so a smart set can be created with nobody logged in.
    // InsertSmartList differs: it leaves the column out when there is no owner.
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, owner));
    // Eight columns take seven parameters, because the uploaded flag is the literal 0 between ?6
    // (server version) and ?7 (date). A new row therefore starts as not uploaded even when it
    // comes with a server UUID and version. A column added here needs its place in all three
    // lists: names, placeholders and bound values.
    CHK_SQL(db->ExecNonQuery(
        "INSERT INTO " + TSmartSet::GetTableName() + " ( " + TSmartSet::GetNameColumnName() + ", " +
            TSmartSet::GetQueryTermsColumnName() + ", " + TSmartSet::GetIsLockedColumnName() + ", " +
            TSmartSet::GetUserFKColumnName() + ", " + TSmartSet::GetServerUuidColumnName() + ", " +
            TSmartSet::GetServerVersionColumnName() + ", " + TSmartSet::GetIsUploadedColumnName() +
            ", " + TSmartSet::GetDateUpdatedColumnName() + " ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, 0, ?7 ) ;",
        {strName, xml.str(), bIsLocked, owner, serverAssignedUUID.GetString(), serverAssignedVersion,
         DateText(dateUpdated)}));
    // SQLite keeps the last row id per connection and the next insert replaces it, so nothing that
    // inserts may come between the INSERT and this line.
    smartSetID = static_cast<unsigned int>(db->GetLastInsertRowID());
    return 0;
}

// A rename reaches locked smart sets too, hence the final false: the lock guards the query and not
// the name. The date rule of UpdateSmartSetColumn still applies.
TUInt32 GOrchidraSql::RenameSmartSet(TDatabasePtr& db, unsigned int smartSetID,
                                     const std::string& strName, const GDateTime& dateUpdated)
{
    CHK_SQL(UpdateSmartSetColumn(db, smartSetID, TSmartSet::GetNameColumnName(), strName, dateUpdated,
                                 false));
    return 0;
}

// The final true restricts the change to unlocked smart sets. The XML is not parsed here; an empty
// text is the only one refused.
TUInt32 GOrchidraSql::SetSmartSetQuery(TDatabasePtr& db, unsigned int smartSetID,
                                       const std::string& strQueryXml, const GDateTime& dateUpdated)
{
    CHK_SQL(UpdateSmartSetColumn(db, smartSetID, TSmartSet::GetQueryTermsColumnName(), strQueryXml,
                                 dateUpdated, true));
    return 0;
}

TUInt32 GOrchidraSql::GetSmartSetQuery(TDatabasePtr& db, unsigned int smartSetID,
                                       std::string& strQueryXml)
{
    // The qualification is needed: inside this method the plain name finds the method itself,
    // whose parameters are the same, and the call would recurse without end.
    return OrchidraSql::GetSmartSetQuery(db, smartSetID, strQueryXml);
}

TUInt32 GOrchidraSql::GetSmartSetInfo(TDatabasePtr& db, unsigned int smartSetID,
                                      std::string& strName, std::string& strQueryXml,
                                      bool& bIsLocked, unsigned int& userID, bool& bIsUploaded,
                                      GDateTime& dateUpdated)
{
    GSqliteResultset rs;
    // The list of columns and the reads below belong together: a value can only be fetched by name
    // if its column was asked for here. The names come from GOrchidraColumnID, not from the table
    // definition that the hand-written statements use.
    CHK_SQL(ReadSmartSet(db, smartSetID,
                         {GOrchidraColumnID::GetSmartSetNameColumnName(),
                          GOrchidraColumnID::GetSmartSetIsLockedColumnName(),
                          GOrchidraColumnID::GetSmartSetQueryXmlColumnName(),
                          GOrchidraColumnID::GetSmartSetUserIdColumnName(),
                          GOrchidraColumnID::GetSmartSetIsUploadedColumnName(),
                          GOrchidraColumnID::GetSmartSetDateUpdatedColumnName()},
                         rs));
    // The outputs are filled one after the other, so a failure part way leaves the earlier ones
    // already set. They are meaningful only when the call succeeds.
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSmartSetNameColumnName(), strName));
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSmartSetIsLockedColumnName(), bIsLocked));
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSmartSetQueryXmlColumnName(), strQueryXml));
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSmartSetIsUploadedColumnName(), bIsUploaded));
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSmartSetDateUpdatedColumnName(), dateUpdated));
    // The owner goes through ReadOwner because its cell may be NULL, which is reported as
    // kNoUserId and not as a failure.
    CHK_SQL(ReadOwner(rs, GOrchidraColumnID::GetSmartSetUserIdColumnName(), userID));
    return 0;
}

TUInt32 GOrchidraSql::GetSmartSetUser(TDatabasePtr& db, unsigned int smartSetID,
                                      unsigned int& userID)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TSmartSet::GetUserFKColumnName() + " FROM " +
                              TSmartSet::GetTableName() + " WHERE " + PK() + " = ?1 ;",
                          {smartSetID}));
    // An id without a row is an error here, reported as kFatalError. Code that merely wonders
    // whether the smart set is there asks DoesSmartSetExist, which answers that without failing.
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    CHK_SQL(ReadOwner(rs, TSmartSet::GetUserFKColumnName(), userID));
    return 0;
}

TUInt32 GOrchidraSql::DoesSmartSetExist(TDatabasePtr& db, unsigned int smartSetID, bool& bExists)
{
    // Set before the checks, so after a failure the answer reads as false. The return code has to
    // be looked at first, since false alone does not prove that the row is absent.
    bExists = false;
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    // No column is fetched: the constant 1 comes back if a row matches, and the row count is the
    // whole answer.
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT 1 FROM " + TSmartSet::GetTableName() + " WHERE " + PK() +
                              " = ?1 LIMIT 1 ;",
                          {smartSetID}));
    bExists = rs.GetRowCount() > 0;
    return 0;
}

TUInt32 GOrchidraSql::GetLockedSmartSets(TDatabasePtr& db, TUInt32Vector& vSmartSetIDs)
{
    vSmartSetIDs.clear();
    CHK_SQL_DB(db);
    GSqliteQuery query(false);
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSmartSetIdColumnName()));
    // The condition compares the lock column with the number 1, the value that a true bIsLocked
    // has in SQLite, which has no separate boolean type.
    boost::shared_ptr<GSqliteSimpleOperator> spLocked(new GSqliteSimpleOperator());
    CHK_SQL(spLocked->Init(GSqliteSimpleOperator::kOperator_Equals, TSmartSet::GetTableName(),
                           TSmartSet::GetIsLockedColumnName(), 1u));
    CHK_SQL(query.SetRootOperator(spLocked));
    query.AddTableToFromClause(TSmartSet::GetTableName());
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    // Having no locked smart sets is a success with an empty list, not kNotFound.
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(0u, vSmartSetIDs));
    return 0;
}

// Covers the smart sets owned by the logged-in user. With nobody logged in the call fails with
// kNotFound, which is different from the success with an empty set for a user who owns none.
TUInt32 GOrchidraSql::GetWorkgroupSmartSetUuidsForCurrentUser(TDatabasePtr& db,
                                                              std::set<GUuid>& uuids)
{
    CHK_SQL(GetUuidsOfLoggedInUser(db, TSmartSet::GetTableName(), TSmartSet::GetUserFKColumnName(),
                                   uuids));
    return 0;
}

// The UUIDs are passed on as given, the empty one included. A caller that goes on to change or
// delete the rows sifts the list first, as the deletion by UUID does with ServerUuidsOnly.
TUInt32 GOrchidraSql::GetSmartSetIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                              TUInt32Vector& vSmartSetIDs)
{
    CHK_SQL(GetIDsForValues(db, TSmartSet::GetTableName(), TSmartSet::GetServerUuidColumnName(), PK(),
                            uuids, vSmartSetIDs));
    return 0;
}

TUInt32 GOrchidraSql::DeleteSmartSets(TDatabasePtr& db, const TUInt32Vector& vSmartSetIDs,
                                      bool bTombstone)
{
    CHK_SQL_DB(db);
    // Nothing to delete is a success, settled before a transaction is opened or an id list is
    // built.
    if (vSmartSetIDs.empty())
        return 0;
    // Tombstones and deletion belong in one transaction: a row deleted without its tombstone would
    // be a deletion the server is not told of, and a tombstone without the deletion would announce
    // one that did not happen.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // Both statements use this same list, so the rows that leave tombstones are among those
    // deleted.
    const std::string ids = IdInList(vSmartSetIDs);
    if (bTombstone)
    {
        // The server learns of the deletion from these; a smart set it never
        // had leaves none.
        const std::string& uuid = TSmartSet::GetServerUuidColumnName();
        // This has to run before the DELETE, because the UUIDs are selected from the rows about to
        // go. With ids 4 and 5, of which only 4 has a server UUID, one tombstone is written and
        // both rows are deleted. OR IGNORE lets a UUID that is already recorded pass without
        // failing the whole deletion.
        CHK_SQL(db->ExecNonQuery("INSERT OR IGNORE INTO " + GDeletedSmartSetTableDef::GetTableName() +
                                 " ( " + GDeletedSmartSetTableDef::GetUUIDColumnName() + " ) SELECT " +
                                 uuid + " FROM " + TSmartSet::GetTableName() + " WHERE " + PK() + ids +
                                 " AND " + uuid + " != '' ;"));
    }
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TSmartSet::GetTableName() + " WHERE " + PK() + ids +
                             ";"));
    CHK_SQL(transaction.Commit());
    return 0;
}

// Translates the UUIDs to row ids and hands them to the form above, with tombstones switched on.
// As tombstones are copied from existing rows, a UUID that has no row here leaves none.
TUInt32 GOrchidraSql::DeleteSmartSets(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    TUInt32Vector vSmartSetIDs;
    CHK_SQL(GetSmartSetIDsFromUuids(db, ServerUuidsOnly(uuids), vSmartSetIDs));
    CHK_SQL(DeleteSmartSets(db, vSmartSetIDs, true));
    return 0;
}

// Forgets the tombstone of one UUID. The smart set table is not touched, and a UUID without a
// tombstone is no error, since the DELETE then matches nothing.
TUInt32 GOrchidraSql::ClearDeletedSmartSet(TDatabasePtr& db, const GUuid& uuid)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + GDeletedSmartSetTableDef::GetTableName() + " WHERE " +
                                 GDeletedSmartSetTableDef::GetUUIDColumnName() + " = ?1 ;",
                             {uuid.GetString()}));
    return 0;
}

// ---- Smart lists ----

TUInt32 GOrchidraSql::InsertSmartList(TDatabasePtr& db, const std::string& strName,
                                      const std::string& strQueryXml, unsigned int& smartListID,
                                      const GUuid& serverUuid, unsigned int serverVersion)
{
    // The id stays 0 until the row has been written, so a failed call does not hand back an older
    // id.
    smartListID = 0;
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, strQueryXml.empty(), CoreErrorCodes::kInvalidParam);
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    // Only a client looks up the logged-in user. Elsewhere owner keeps the no-user id, and the
    // list is stored without an owner.
    if (bIsClient)
        CHK_SQL(GetLoggedInUserOrNoUser(db, owner));
    std::string columns = TSmartList::GetNameColumnName() + ", " +
                          TSmartList::GetQueryTermsColumnName() + ", " +
                          TSmartList::GetServerUuidColumnName() + ", " +
                          TSmartList::GetServerVersionColumnName();
    // These placeholders carry no numbers, so SQLite assigns them from left to right. The columns,
    // the placeholders and the bound values must grow together and in the same order: four of each
    // without an owner, five with one.
    std::string values = "?, ?, ?, ?";
    GSqliteBindValues params = {strName, strQueryXml, serverUuid.GetString(), serverVersion};
    // A list without owner keeps NULL there, never the no-user id.
    if (owner != GServerUserTableDef::kNoUserId)
    {
        columns += ", " + TSmartList::GetUserFKColumnName();
        values += ", ?";
        params.push_back(owner);
    }
    CHK_SQL(db->ExecNonQuery("INSERT INTO " + TSmartList::GetTableName() + " ( " + columns +
                                 " ) VALUES ( " + values + " ) ;",
                             params));
    smartListID = static_cast<unsigned int>(db->GetLastInsertRowID());
    return 0;
}

TUInt32 GOrchidraSql::GetSmartList(TDatabasePtr& db, unsigned int smartListID, std::string& strName,
                                   std::string& strQueryXml)
{
    // Both texts are emptied first, so a failed call does not leave the caller with those of
    // another list.
    strName.clear();
    strQueryXml.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TSmartList::GetNameColumnName() + ", " +
                              TSmartList::GetQueryTermsColumnName() + " FROM " +
                              TSmartList::GetTableName() + " WHERE " + PK() + " = ?1 ;",
                          {smartListID}));
    // An unknown id fails with kFatalError; it is not answered with empty texts.
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, TSmartList::GetNameColumnName(), strName));
    CHK_SQL(rs.GetValue(0, TSmartList::GetQueryTermsColumnName(), strQueryXml));
    return 0;
}

// Unlike a smart set's, this change has no date rule and marks nothing for upload: the latest call
// wins.
TUInt32 GOrchidraSql::RenameSmartList(TDatabasePtr& db, unsigned int smartListID,
                                      const std::string& strName)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSmartList::GetTableName() + " SET " +
                                 TSmartList::GetNameColumnName() + " = ?1 WHERE " + PK() + " = ?2 ;",
                             {strName, smartListID}));
    return 0;
}

// Replaces the stored XML as a whole, without a date or lock condition. An unknown id matches no
// row and passes as success.
TUInt32 GOrchidraSql::SetSmartListQuery(TDatabasePtr& db, unsigned int smartListID,
                                        const std::string& strQueryXml)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strQueryXml.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSmartList::GetTableName() + " SET " +
                                 TSmartList::GetQueryTermsColumnName() + " = ?1 WHERE " + PK() +
                                 " = ?2 ;",
                             {strQueryXml, smartListID}));
    return 0;
}

// A single statement does all the work, so no transaction is opened, and no tombstones are written
// as they are for smart sets.
TUInt32 GOrchidraSql::DeleteSmartLists(TDatabasePtr& db, const TUInt32Vector& vSmartListIDs)
{
    CHK_SQL_DB(db);
    if (vSmartListIDs.empty())
        return 0;
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TSmartList::GetTableName() + " WHERE " + PK() +
                             IdInList(vSmartListIDs) + ";"));
    return 0;
}

TUInt32 GOrchidraSql::DeleteSmartLists(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    CHK_SQL_DB(db);
    // Sifted before the statement is built, since lists the server does not know could otherwise
    // match the empty UUID. If nothing remains, as with { empty }, the call succeeds and deletes
    // nothing.
    const std::vector<GUuid> serverUuids = ServerUuidsOnly(uuids);
    if (serverUuids.empty())
        return 0;
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TSmartList::GetTableName() + " WHERE " +
                             TSmartList::GetServerUuidColumnName() + UuidInList(serverUuids) + ";"));
    return 0;
}

TUInt32 GOrchidraSql::DeleteSmartList(TDatabasePtr& db, unsigned int smartListID)
{
    // The parentheses matter: (1, id) is a vector of one element, whereas braces would make the
    // two elements 1 and id and delete list 1 as well.
    CHK_SQL(DeleteSmartLists(db, TUInt32Vector(1, smartListID)));
    return 0;
}

// An empty UUID is sifted out by the list form, so it deletes nothing and still succeeds.
TUInt32 GOrchidraSql::DeleteSmartList(TDatabasePtr& db, const GUuid& uuid)
{
    CHK_SQL(DeleteSmartLists(db, std::vector<GUuid>(1, uuid)));
    return 0;
}

// Lists stored without an owner are not among the results, because their NULL does not match the
// logged-in user.
TUInt32 GOrchidraSql::GetSmartListUuidsForCurrentUser(TDatabasePtr& db, std::set<GUuid>& uuids)
{
    CHK_SQL(GetUuidsOfLoggedInUser(db, TSmartList::GetTableName(), TSmartList::GetUserFKColumnName(),
                                   uuids));
    return 0;
}

TUInt32 GOrchidraSql::GetSmartListIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                               TUInt32Vector& vSmartListIDs)
{
    CHK_SQL(GetIDsForValues(db, TSmartList::GetTableName(), TSmartList::GetServerUuidColumnName(), PK(),
                            uuids, vSmartListIDs));
    return 0;
}
