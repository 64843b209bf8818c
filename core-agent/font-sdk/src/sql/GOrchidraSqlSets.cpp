// The set tree ("FontSet" with its lineages) and the fonts of sets
// ("FontFaceSet").

#include "GOrchidraSql.h"

#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
// Keeps the tree of font sets and the links between sets and faces. A set row stores its parent's
// id and also a lineage, a text of ancestor ids between separators, so whole subtrees are found by
// matching that text while the walk upwards follows the parent links. New child sets copy library,
// type and flag from the parent row, which ties a subtree to one library. Adding fonts to sets
// depends on that library: a face has to belong to it before the link is written. Methods return 0
// or an error code and hand results back through reference parameters.
typedef GFontSetTableDef TSet;
typedef GFontFaceSetTableDef TFaceSet;

// A query on "FontSet" with the given columns and "FontSet.id = <id>".
TUInt32 MakeSetByIdQuery(unsigned int nSetId, const std::vector<std::string>& vColumnIds,
                         GSqliteQuery& query)
{
    // The columns keep the order of vColumnIds, which matters to callers that read a value by
    // index 0 instead of by name.
    for (const std::string& columnId : vColumnIds)
        CHK_SQL(query.AddColumn(columnId));
    query.AddTableToFromClause(TSet::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> spId(new GSqliteSimpleOperator());
    CHK_SQL(spId->Init(GSqliteSimpleOperator::kOperator_Equals, TSet::GetTableName(), PK(), nSetId));
    CHK_SQL(query.SetRootOperator(spId));
    return 0;
}

// Runs the query of one set's row under the one-row rule.
TUInt32 ReadOneSetRow(GOrchidraSql::TDatabasePtr& db, unsigned int nSetId,
                      const std::vector<std::string>& vColumnIds, GSqliteResultset& rs)
{
    GSqliteQuery query(false);
    CHK_SQL(MakeSetByIdQuery(nSetId, vColumnIds, query));
    CHK_SQL(db->ExecQuery(query, rs));
    // A missing set ends here with an error instead of an empty result, so callers can read row 0
    // without testing the row count.
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    return 0;
}

// Writes one set row (one plain INSERT) owned by the logged-in user, or by
// nobody (0) when nobody is logged in.
TUInt32 InsertSetRow(GOrchidraSql::TDatabasePtr& db, std::string strName, unsigned int workgroupID,
                     unsigned int nParentSetId, ESetType eType, bool bIsServerPermActive,
                     const std::string& lineage, const std::string& strCreatedBy,
                     const GDateTime& creationDate, const std::string& appIdentifier,
                     const GUuid& serverAssignedUUID, unsigned int serverAssignedVersion,
                     unsigned int& nSetID)
{
    // The identifier is stored in upper case whatever the caller passed, so a comparison with the
    // stored value has to use upper case too.
    const std::string upperAppIdentifier = GStringUtils::OSToUpperCase(appIdentifier);
    CHK_SQL_DB(db);
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, owner));
    const std::string sql =
        "INSERT INTO " + TSet::GetTableName() + " ( " + TSet::GetNameColumnName() + ", " +
        TSet::GetWorkgroupFKColumnName() + ", " + TSet::GetUserFKColumnName() + ", " +
        TSet::GetParentSetFKColumnName() + ", " + TSet::GetTypeColumnName() + ", " +
        TSet::GetLineageColumnName() + ", " + TSet::GetIsServerPermActiveColumnName() + ", " +
        TSet::GetCreatedByColumnName() + ", " + TSet::GetCreationDateColumnName() + ", " +
        TSet::GetAppIdentifierColumnName() + ", " + TSet::GetServerUuidColumnName() + ", " +
        TSet::GetServerVersionColumnName() +
        " ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? ) ;";
    // The placeholders are bound by position, so the twelve values must stay in the order of the
    // column list above. A parent id of 0 means no parent and is written as NULL, which is what
    // IsTopLevelSet looks for.
    CHK_SQL(db->ExecNonQuery(
        sql, {strName, workgroupID, owner,
              nParentSetId == 0 ? GSqliteBindValue::Null() : GSqliteBindValue(nParentSetId),
              static_cast<int>(eType), lineage, bIsServerPermActive, strCreatedBy,
              DateText(creationDate), upperAppIdentifier, serverAssignedUUID.GetString(),
              serverAssignedVersion}));
    // SQLite keeps this id per connection and replaces it at the next insert, so it has to be read
    // before anything else is written.
    nSetID = static_cast<unsigned int>(db->GetLastInsertRowID());
    return 0;
}

// Inserts every (set, face) pair that is not there yet, in the given order.
TUInt32 InsertSetMemberships(GOrchidraSql::TDatabasePtr& db, const TUInt32Vector& vSetIds,
                             const std::vector<TUInt32>& vFontIds)
{
    // Builds the full cross product, grouped by set: sets {5, 6} and faces {1, 2, 3} give six
    // rows, the three for set 5 first. If either list is empty there are no rows.
    std::vector<GSqliteBindValues> rows;
    rows.reserve(vSetIds.size() * vFontIds.size());
    for (unsigned int setID : vSetIds)
        for (TUInt32 fontID : vFontIds)
            rows.push_back({setID, fontID});
    // OR IGNORE passes over a pair that is already stored, so adding a face to a set again leaves
    // the existing link as it is and does not fail the batch.
    CHK_SQL(InsertRows(db,
                       "INSERT OR IGNORE INTO " + TFaceSet::GetTableName() + " ( " +
                           TFaceSet::GetSetFKColumnName() + ", " + TFaceSet::GetFontFaceFKColumnName() +
                           " ) VALUES",
                       rows));
    return 0;
}

}  // namespace

// ---- Creating and renaming ----

TUInt32 GOrchidraSql::InsertTopLevelSetRow(TDatabasePtr& db, unsigned int workgroupID,
                                           const std::string& strName, ESetType eType,
                                           bool bIsServerPermActive,
                                           const std::string& strCreatedBy,
                                           const GDateTime& creationDate, unsigned int& nSetID,
                                           const std::string& appIdentifier,
                                           const GUuid& serverAssignedUUID,
                                           unsigned int serverAssignedVersion)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, workgroupID == 0, CoreErrorCodes::kInvalidParam);
    // A top-level set has parent 0 and a lineage of just the separator. InsertChildSetRow extends
    // that text, so the leading separator must be there from the start.
    CHK_SQL(InsertSetRow(db, strName, workgroupID, 0, eType, bIsServerPermActive,
                         TSet::GetLineageSeparator(), strCreatedBy, creationDate, appIdentifier,
                         serverAssignedUUID, serverAssignedVersion, nSetID));
    return 0;
}

// Adds a set below an existing one. The caller chooses name, creator, date and server identity,
// while library, type, lineage and the server-permanent flag come from the parent's row, so a
// child cannot start out in another library than its parent.
TUInt32 GOrchidraSql::InsertChildSetRow(TDatabasePtr& db, unsigned int nParentSetId,
                                        const std::string& strName,
                                        const std::string& strCreatedBy,
                                        const GDateTime& creationDate, unsigned int& nSetID,
                                        const GUuid& serverAssignedUUID,
                                        unsigned int serverAssignedVersion)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    // An unknown parent id fails here, before anything is written.
    CHK_SQL(ReadOneSetRow(db, nParentSetId,
                          {GOrchidraColumnID::GetSetWorkgroupIdColumnName(),
                           GOrchidraColumnID::GetSetTypeColumnName(),
                           GOrchidraColumnID::GetSetLineageColumnName(),
                           GOrchidraColumnID::GetSetIsServerPermActiveColumnName()},
                          rs));
    unsigned int workgroupID = 0;
    ESetType eType = kSetType_Private;
    std::string parentLineage;
    bool bIsServerPermActive = false;
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSetWorkgroupIdColumnName(), workgroupID));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, GOrchidraColumnID::GetSetTypeColumnName(), eType));
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSetLineageColumnName(), parentLineage));
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetSetIsServerPermActiveColumnName(),
                        bIsServerPermActive));
    // The lineage names the ancestors but not the set itself. Below a top-level set 12 with
    // lineage "/" the child gets "/12/", and if that child is 40, its own children get "/12/40/".
    // The separator on both sides of each id is what lets a search for "/12/" pass over 112.
    const std::string lineage = parentLineage +
                                GStringUtils::AsciiStringFromUnsignedNumber(nParentSetId) +
                                TSet::GetLineageSeparator();
    // Child sets are written with an empty application identifier; it is not taken from the
    // parent.
    CHK_SQL(InsertSetRow(db, strName, workgroupID, nParentSetId, eType, bIsServerPermActive, lineage,
                         strCreatedBy, creationDate, std::string(), serverAssignedUUID,
                         serverAssignedVersion, nSetID));
    return 0;
}

// Changes the name column alone. Lineages are built from ids, so a rename needs no update of
// descendants. An unknown id matches no row and changes nothing.
TUInt32 GOrchidraSql::RenameSet(TDatabasePtr& db, unsigned int nSetID, const std::string& strName)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSet::GetTableName() + " SET " + TSet::GetNameColumnName() +
                                 " = ?1 WHERE " + PK() + " = ?2 ; ",
                             {strName, nSetID}));
    return 0;
}

// ---- Navigating the tree ----

boost::shared_ptr<GSqliteSimpleOperator> GOrchidraSql::GetLineageLikeOperator(unsigned int nSetId)
{
    // The qualifier is needed: without it the name would resolve to this function itself and
    // recurse without end.
    return OrchidraSql::GetLineageLikeOperator(nSetId);
}

// Prepares table and condition but no columns; the caller adds those afterwards, as MoveSetToSet
// does with id and lineage. The set itself is not matched, because its lineage does not hold its
// own id.
TUInt32 GOrchidraSql::GetQueryForDescendantSets(unsigned int nSetId, GSqliteQuery& query)
{
    // Drops whatever the query held before, so columns added ahead of this call would be lost.
    query.Clear();
    query.AddTableToFromClause(TSet::GetTableName());
    CHK_SQL(query.SetRootOperator(GetLineageLikeOperator(nSetId)));
    return 0;
}

// Tests for a set at any depth below nParentSetId, not just a direct child, by asking for the one
// row that has the id and also a lineage through the parent. Passing the same id twice is an
// error, not a false result, so callers have to deal with that case first.
TUInt32 GOrchidraSql::IsDescendantSet(TDatabasePtr& db, unsigned int nParentSetId,
                                      unsigned int nSetId, bool& result)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, nParentSetId == nSetId, CoreErrorCodes::kInvalidParam);
    GSqliteQuery query(false);
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSetIdColumnName()));
    query.AddTableToFromClause(TSet::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> spId(new GSqliteSimpleOperator());
    CHK_SQL(spId->Init(GSqliteSimpleOperator::kOperator_Equals, TSet::GetTableName(), PK(), nSetId));
    boost::shared_ptr<GSqliteCompoundOperator> spAnd(
        new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_And));
    CHK_SQL(spAnd->Add(spId));
    CHK_SQL(spAnd->Add(GetLineageLikeOperator(nParentSetId)));
    CHK_SQL(query.SetRootOperator(spAnd));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    // No row means either that the set lies elsewhere or that it does not exist; both give false.
    result = rs.GetRowCount() == 1;
    return 0;
}

TUInt32 GOrchidraSql::IsTopLevelSet(TDatabasePtr& db, unsigned int nSetId, bool& result)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(ReadOneSetRow(db, nSetId, {GOrchidraColumnID::GetSetParentSetIdColumnName()}, rs));
    char* raw = nullptr;
    // The raw value is read because a null pointer marks SQL NULL, which a numeric read into an id
    // could not tell apart from a number.
    CHK_SQL(rs.GetRawValue(0, 0u, raw));
    result = raw == nullptr;
    return 0;
}

TUInt32 GOrchidraSql::GetChildSetIDs(TDatabasePtr& db, unsigned int nSetId, bool bRecursive,
                                     TUInt32Vector& childSetIDs)
{
    // The qualifier picks the shared helper over this function of the same name. With bRecursive
    // false MoveSetToWorkgroup gets the direct children, with true DeleteSets gets the whole
    // subtree. The set's own id is not part of the result, so DeleteSets appends it.
    return OrchidraSql::GetChildSetIDs(db, nSetId, bRecursive, childSetIDs);
}

TUInt32 GOrchidraSql::GetUniqueParentSetIDs(TDatabasePtr& db, const TUInt32Vector& vChildSets,
                                            TUInt32Vector& vParentSetIDs)
{
    CHK_SQL_DB(db);
    const std::string& parent = TSet::GetParentSetFKColumnName();
    // Siblings yield their common parent once, and top-level sets yield nothing because their NULL
    // parent is filtered out. An empty result is therefore normal and not an error.
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + parent + " FROM " + TSet::GetTableName() + " WHERE " +
                         PK() + IdInList(vChildSets) + " AND " + parent + " IS NOT NULL ;",
                     {}, vParentSetIDs));
    return 0;
}

// Collects the ancestors of the given sets level by level over the parent links, without using the
// lineages. For set 77 below 40 below 12 the rounds find 40, then 12, then nothing, and the result
// is {12, 40}. A starting set appears in the result only if it is itself an ancestor of a starting
// set.
TUInt32 GOrchidraSql::GetUniqueParentSetIDsRecursively(TDatabasePtr& db,
                                                       const TUInt32Vector& vChildSets,
                                                       TUInt32Set& vUniqueParentSetIDs)
{
    CHK_SQL_DB(db);
    // A copy, since the list is replaced by the next level in each round.
    TUInt32Vector working(vChildSets);
    vUniqueParentSetIDs.clear();
    while (true)
    {
        TUInt32Vector parents;
        CHK_SQL(GetUniqueParentSetIDs(db, working, parents));
        // Only parents not met before are walked on, so even a damaged tree
        // with a cycle in its parent links ends.
        working.clear();
        // The second member of insert's result is true only for an id that was not in the set yet,
        // so a parent reached over several branches is followed once.
        for (unsigned int parent : parents)
            if (vUniqueParentSetIDs.insert(parent).second)
                working.push_back(parent);
        if (working.empty())
            return 0;
    }
}

// Reports a missing set as false with a return of 0, whereas the reads built on ReadOneSetRow
// treat it as an error. RequireSet turns the false into kNotFound for the tree operations.
TUInt32 GOrchidraSql::DoesSetExist(TDatabasePtr& db, unsigned int nSetId, bool& result)
{
    CHK_SQL_DB(db);
    result = false;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + PK() + " FROM " + TSet::GetTableName() + " WHERE " + PK() +
                                   " = ?1 ;",
                          {nSetId}));
    result = rs.GetRowCount() == 1;
    return 0;
}

// ---- Library and type of a set ----

TUInt32 GOrchidraSql::GetSetType(TDatabasePtr& db, unsigned int nSetId, ESetType& eType)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(ReadOneSetRow(db, nSetId, {GOrchidraColumnID::GetSetTypeColumnName()}, rs));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, 0u, eType));
    return 0;
}

TUInt32 GOrchidraSql::GetSetWorkgroupType(TDatabasePtr& db, unsigned int nSetId,
                                          EWorkgroupType& eType)
{
    CHK_SQL_DB(db);
    const std::string& workgroup = GFontWorkgroupTableDef::GetTableName();
    GSqliteResultset rs;
    // Goes from the set to its library in one join. The column names are qualified because both
    // tables have the id column. A set id that leads to no library row fails the one-row check
    // below.
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + Qualified(workgroup, GFontWorkgroupTableDef::GetTypeColumnName()) +
                              " FROM " + workgroup + " JOIN " + TSet::GetTableName() + " ON " +
                              Qualified(workgroup, PK()) + " = " +
                              Qualified(TSet::GetTableName(), TSet::GetWorkgroupFKColumnName()) +
                              " WHERE " + Qualified(TSet::GetTableName(), PK()) + " = ?1 ;",
                          {nSetId}));
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, 0u, eType));
    return 0;
}

TUInt32 GOrchidraSql::GetWorkgroupIDsForSets(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                             TUInt32Vector& vWorkgroupIDs)
{
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + TSet::GetWorkgroupFKColumnName() + " FROM " +
                         TSet::GetTableName() + " WHERE " + PK() + IdInList(vSetIDs) + ";",
                     {}, vWorkgroupIDs));
    // Only a completely empty result is kNotFound. Unknown ids mixed with known ones are passed
    // over silently, so success does not prove that each set exists. The low log level leaves it
    // to the caller how serious this is.
    CHK_COND(kDebug, kLogId, vWorkgroupIDs.empty(), CoreErrorCodes::kNotFound);
    return 0;
}

TUInt32 GOrchidraSql::GetWorkgroupIDFromSetID(TDatabasePtr& db, unsigned int nSetId,
                                              unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    TUInt32Vector vWorkgroupIDs;
    // TUInt32Vector(1, nSetId) is a list with one element, count first and value second.
    CHK_SQL(GetWorkgroupIDsForSets(db, TUInt32Vector(1, nSetId), vWorkgroupIDs));
    // front() is valid here because an empty list has already returned kNotFound above.
    workgroupID = vWorkgroupIDs.front();
    return 0;
}

// ---- Finding sets ----

TUInt32 GOrchidraSql::GetSetIdsByWorkgroupIds(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                              TUInt32Vector& vSetIds)
{
    // Cleared ahead of the connection check, so the caller does not keep old ids even when that
    // check fails.
    vSetIds.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT " + Qualified(TSet::GetTableName(), PK()) + " AS " +
                         GOrchidraColumnID::GetSetIdColumnName() + " FROM " + TSet::GetTableName() +
                         " WHERE " + Qualified(TSet::GetTableName(), TSet::GetWorkgroupFKColumnName()) +
                         IdInList(vWorkgroupIDs) + ";",
                     {}, vSetIds));
    return 0;
}

TUInt32 GOrchidraSql::GetSetIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                         TUInt32Vector& vSetIds)
{
    // Translates the server's uuids into the local row ids that the other methods here work with.
    CHK_SQL(GetIDsForValues(db, TSet::GetTableName(), TSet::GetServerUuidColumnName(), PK(), uuids,
                            vSetIds));
    return 0;
}

TUInt32 GOrchidraSql::GetSetIDsFromUuids(TDatabasePtr& db, const std::set<GUuid>& uuids,
                                         TUInt32Vector& vSetIds)
{
    // The same lookup for callers that hold their uuids in a std::set, where duplicates are
    // already gone.
    CHK_SQL(GetIDsForValues(db, TSet::GetTableName(), TSet::GetServerUuidColumnName(), PK(), uuids,
                            vSetIds));
    return 0;
}

// ---- Fonts in sets ----

TUInt32 GOrchidraSql::AddFontToSet(TDatabasePtr& db, unsigned int fontID, unsigned int setID)
{
    // Requires the face to be in the set's library already and refuses it otherwise, while
    // AddFontsToSets puts missing faces into the library itself.
    CHK_SQL_DB(db);
    TUInt32Vector vWorkgroupIDs;
    CHK_SQL(GetWorkgroupIDsForSets(db, TUInt32Vector(1, setID), vWorkgroupIDs));
    // An unknown set has already returned kNotFound from the call above, so this guards the
    // assumption of exactly one library that the next check rests on.
    CHK_COND(kErr, kLogId, vWorkgroupIDs.size() != 1, CoreErrorCodes::kError);
    bool bInLibrary = false;
    CHK_SQL(IsFontInWorkgroups(db, fontID, vWorkgroupIDs, bInLibrary));
    CHK_TRUE(kErr, kLogId, bInLibrary, CoreErrorCodes::kInvalidParam);
    CHK_SQL(InsertSetMemberships(db, TUInt32Vector(1, setID), std::vector<TUInt32>(1, fontID)));
    return 0;
}

// Adds each face to each set, and to the library of those sets first. Both writes share one
// transaction, so a failure at the set links also takes back the additions to the library.
TUInt32 GOrchidraSql::AddFontsToSets(TDatabasePtr& db, const std::vector<SFontAddedInfo>& vFonts,
                                     const TUInt32Vector& vSetIds)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // With either list empty there is no link to write, so the library is left alone and the call
    // ends without error.
    if (!vSetIds.empty() && !vFonts.empty())
    {
        TUInt32Vector vWorkgroupIDs;
        const TUInt32 err = GetWorkgroupIDsForSets(db, vSetIds, vWorkgroupIDs);
        // Passes the error on unchanged; a missing set is merely logged at a lower level than a
        // real database failure.
        CHK_ERR(err == CoreErrorCodes::kNotFound ? kDebug : kErr, kLogId, err);
        // Membership of a set presupposes membership of its one library.
        CHK_COND(kErr, kLogId, vWorkgroupIDs.size() > 1, CoreErrorCodes::kNotSupported);
        // The list has exactly one entry at this point. If sets 5 and 6 are both in library 2, it
        // is {2}; if 6 were in library 3, it would be {2, 3} and the check above would have
        // refused the call.
        CHK_SQL(AddFontsToWorkgroup(db, vFonts, vWorkgroupIDs.front()));
    }
    std::vector<TUInt32> vFontIds;
    for (const SFontAddedInfo& font : vFonts)
        vFontIds.push_back(font.nFontID);
    CHK_SQL(InsertSetMemberships(db, vSetIds, vFontIds));
    CHK_SQL(transaction.Commit());
    return 0;
}

// Deletes the links for any combination of the two lists, and pairs that are not stored are passed
// over. The faces stay in the library, and sets below the listed ones keep their links.
TUInt32 GOrchidraSql::RemoveFontsFromSets(TDatabasePtr& db, const TUInt32Vector& vFontIds,
                                          const TUInt32Vector& vSetIds)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vSetIds.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TFaceSet::GetTableName() + " WHERE " +
                             TFaceSet::GetSetFKColumnName() + IdInList(vSetIds) + " AND " +
                             TFaceSet::GetFontFaceFKColumnName() + IdInList(vFontIds) + ";"));
    return 0;
}

TUInt32 GOrchidraSql::RemoveFontsFromSetsInWorkgroups(TDatabasePtr& db,
                                                      const TUInt32Vector& vFontIds,
                                                      const TUInt32Vector& vWorkgroupIds)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vWorkgroupIds.empty(), CoreErrorCodes::kInvalidParam);
    TUInt32Vector vSetIds;
    CHK_SQL(GetSetIdsByWorkgroupIds(db, vWorkgroupIds, vSetIds));
    // Libraries without sets are a normal case with nothing to remove. Without this return
    // RemoveFontsFromSets would refuse the empty list with kInvalidParam.
    if (vSetIds.empty())
        return 0;
    CHK_SQL(RemoveFontsFromSets(db, vFontIds, vSetIds));
    return 0;
}

TUInt32 GOrchidraSql::GetFontSetMembership(TDatabasePtr& db, unsigned int fontID,
                                           unsigned int workgroupID, TUInt32Vector& vSetIDs)
{
    CHK_SQL_DB(db);
    const std::string& link = TFaceSet::GetTableName();
    // The link table knows no library, so the join to the set table supplies it. DISTINCT is not
    // needed because a pair of set and face is stored once. Only sets that hold the face directly
    // are found, not their parents.
    CHK_SQL(QueryIds(db,
                     "SELECT " + Qualified(link, TFaceSet::GetSetFKColumnName()) + " FROM " + link +
                         " JOIN " + TSet::GetTableName() + " ON " +
                         Qualified(TSet::GetTableName(), PK()) + " = " +
                         Qualified(link, TFaceSet::GetSetFKColumnName()) + " WHERE " +
                         Qualified(link, TFaceSet::GetFontFaceFKColumnName()) + " = ?1 AND " +
                         Qualified(TSet::GetTableName(), TSet::GetWorkgroupFKColumnName()) +
                         " = ?2 ;",
                     {fontID, workgroupID}, vSetIDs));
    return 0;
}

TUInt32 GOrchidraSql::IsFontInAnySets(TDatabasePtr& db, unsigned int fontID, bool& inAnySet)
{
    CHK_SQL_DB(db);
    inAnySet = false;
    GSqliteResultset rs;
    // Only the existence of a link matters, so the search stops at the first one.
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT 1 FROM " + TFaceSet::GetTableName() + " WHERE " +
                              TFaceSet::GetFontFaceFKColumnName() + " = ?1 LIMIT 1 ;",
                          {fontID}));
    inAnySet = rs.GetRowCount() > 0;
    return 0;
}

// Tells whether the face is linked directly to at least one of the listed sets. A link to a set
// below a listed one does not count.
TUInt32 GOrchidraSql::IsFontInSets(TDatabasePtr& db, unsigned int fontID,
                                   const TUInt32Vector& setIDs, bool& inSets)
{
    CHK_SQL_DB(db);
    inSets = false;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TFaceSet::GetSetFKColumnName() + " FROM " +
                              TFaceSet::GetTableName() + " WHERE " +
                              TFaceSet::GetFontFaceFKColumnName() + " = ?1 AND " +
                              TFaceSet::GetSetFKColumnName() + IdInList(setIDs) + " LIMIT 1 ;",
                          {fontID}));
    inSets = rs.GetRowCount() > 0;
    return 0;
}

// Compares the number of stored links with the number of ids asked for. Faces {1, 2, 3} with links
// for 1 and 3 give two rows against three ids, so false. An empty list also gives false, since the
// result stays at its starting value when there are no rows.
TUInt32 GOrchidraSql::AreAllFontsInSet(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                       unsigned int setID, bool& allInSet)
{
    CHK_SQL_DB(db);
    allInSet = false;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TFaceSet::GetSetFKColumnName() + " FROM " +
                              TFaceSet::GetTableName() + " WHERE " +
                              TFaceSet::GetFontFaceFKColumnName() + IdInList(fontIDs) + " AND " +
                              TFaceSet::GetSetFKColumnName() + " = ?1 ;",
                          {setID}));
    // Each pair is stored once, so a face listed twice leaves a row short.
    if (rs.GetRowCount() > 0)
        allInSet = rs.GetRowCount() == fontIDs.size();
    return 0;
}

TUInt32 GOrchidraSql::GetStaticSetIdsContainingFonts(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                                     TUInt32Vector& vStaticSetIDs)
{
    CHK_SQL_DB(db);
    TUInt32Vector found;
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + TFaceSet::GetSetFKColumnName() + " FROM " +
                         TFaceSet::GetTableName() + " WHERE " + TFaceSet::GetFontFaceFKColumnName() +
                         IdInList(fontIDs) + ";",
                     {}, found));
    // The query fills a local list that is swapped in at the end, so the caller's list keeps its
    // old content if the query fails.
    vStaticSetIDs.swap(found);
    return 0;
}

// Finds which sets, among the given roots and everything below them, directly hold at least one of
// the faces.
TUInt32 GOrchidraSql::GetSetsForFontsInSetAncestry(TDatabasePtr& db, const TUInt32Vector& vFontIds,
                                                   const TUInt32Vector& vRootSetIds,
                                                   TUInt32Vector& vSetIds)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vRootSetIds.empty(), CoreErrorCodes::kInvalidParam);
    vSetIds.clear();
    // The roots and every set whose lineage holds "/<root>/". The roots are
    // joined rather than chained as one OR term each, which SQLite's limit
    // on expression depth would refuse for long root lists.
    const std::string& set = TSet::GetTableName();
    const std::string& sep = TSet::GetLineageSeparator();
    const std::string roots = IdInList(vRootSetIds);
    // The first SELECT gives the roots themselves, which their own lineages do not name, and the
    // second gives the sets below them. For root 12 the pattern is '%/12/%', which matches "/12/"
    // and "/12/40/" but not "/112/". UNION drops duplicates, as when one root lies below another.
    const std::string candidates =
        "SELECT " + PK() + " FROM " + set + " WHERE " + PK() + roots + " UNION SELECT below." +
        PK() + " FROM " + set + " AS below JOIN " + set + " AS root ON below." +
        TSet::GetLineageColumnName() + " LIKE '%" + sep + "' || root." + PK() + " || '" + sep +
        "%' WHERE root." + PK() + roots;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TFaceSet::GetSetFKColumnName() + " FROM " +
                                   TFaceSet::GetTableName() + " WHERE " +
                                   TFaceSet::GetSetFKColumnName() + " IN ( " + candidates +
                                   " ) AND " + TFaceSet::GetFontFaceFKColumnName() +
                                   IdInList(vFontIds) + ";"));
    if (rs.GetRowCount() == 0)
        return 0;
    // A set that holds several of the faces comes back once per face, so the ids go through a set
    // to be reported once.
    TUInt32Set unique;
    CHK_SQL(rs.GetColumnAsTUInt32Set(TFaceSet::GetSetFKColumnName(), unique));
    vSetIds.assign(unique.begin(), unique.end());
    return 0;
}

// Links the faces of one set to another in a single statement, without removing links the
// destination already has. Child sets are not visited, so CreateChildSetsRecursively calls this
// once for each copied child. Library membership is not checked here; CopySetToSet adds the faces
// to the destination library beforehand when the libraries differ.
TUInt32 GOrchidraSql::CopyFontsFromSetToSet(TDatabasePtr& db, unsigned int nSrcSetId,
                                            unsigned int nDestSetId)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, nSrcSetId == nDestSetId, CoreErrorCodes::kInvalidParam);
    const std::string& setColumn = TFaceSet::GetSetFKColumnName();
    CHK_SQL(db->ExecNonQuery("INSERT INTO " + TFaceSet::GetTableName() + " ( " + setColumn + ", " +
                                 TFaceSet::GetFontFaceFKColumnName() + " ) SELECT ?1 AS " +
                                 setColumn + ", " + TFaceSet::GetFontFaceFKColumnName() + " FROM " +
                                 TFaceSet::GetTableName() + " WHERE " + setColumn + " = ?2 ;",
                             {nDestSetId, nSrcSetId}));
    return 0;
}
