// Reading sets with computed columns, which sets a user may see, and the
// kinds of sets: type and owner of a tree, server-permanent-active sets,
// application sets, the start-up-sets setting and the system-font sets.

#include "GOrchidraSql.h"

#include "GFontManagerConstants.h"
#include "GFontSetTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSqlInternal.h"
#include "GScopedSqliteTempTable.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
typedef GFontSetTableDef TSet;
typedef GFontFaceSetTableDef TFaceSet;
typedef GFontWorkgroupUserTableDef TMembers;

const char* const kDataFacadeLogId = "DataFacade";
// Names the parent id column inside the child-count subquery, so that the ON clause outside it can
// refer to that column without clashing with the outer FontSet table.
const char* const kParentSetJoinAlias = "parentSetJoinAlias";

// The table name is needed wherever FontSet is joined with another table: the workgroup table, for
// one, has a primary key column of the same name, and a bare name would be ambiguous.
std::string SetColumn(const std::string& column)
{
    return Qualified(TSet::GetTableName(), column);
}

// The value is unsigned, so the result can go straight into the SQL text. That leaves the ?1, ?2
// numbering to the statement around it.
std::string Number(unsigned int value)
{
    return GStringUtils::AsciiStringFromUnsignedNumber(value);
}

// "FontSet.lineage LIKE '%/' || <id SQL> || '/%'": the descendants of a set.
std::string DescendantOf(const std::string& idSql)
{
    // idSql is SQL text, so it may be a literal or a column expression. The separators on both
    // sides keep ids whole: with "/" as separator, id 4 matches a lineage holding "/4/" but not
    // one holding "/14/". In SQLite || binds tighter than LIKE, so the three pieces are joined
    // into one pattern before the comparison.
    const std::string& sep = TSet::GetLineageSeparator();
    return SetColumn(TSet::GetLineageColumnName()) + " LIKE '%" + sep + "' || " + idSql + " || '" +
           sep + "%'";
}

// "WHERE id = <id> OR id IN (descendants)": a set and its whole subtree.
std::string SubtreeCondition(unsigned int setID)
{
    // The set's own id is tested apart because the LIKE finds the sets below it. The OR stands
    // without brackets, so a caller may end the statement after this text but must not append an
    // AND: it would bind to the second half alone.
    return " WHERE " + PK() + " = " + Number(setID) + " OR " + PK() + " IN ( SELECT " + PK() +
           " FROM " + TSet::GetTableName() + " WHERE " + DescendantOf(Number(setID)) + " )";
}

// Takes a vector or a set of ids. The text starts with the IN keyword, which lets GetSPASedFonts
// put " NOT" in front of it to get the opposite test.
template <typename TContainer>
std::string InListOf(const TContainer& ids)
{
    return SequenceToInOperatorSql(ids.begin(), ids.end(), false);
}

}  // namespace

// ---- Set data ----

TUInt32 GOrchidraSql::GetSetDataByIDs(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                      const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs,
                                      GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    // Emptied before the early return below, so a call without ids hands back no rows instead of
    // those of an earlier query.
    rs.Release();
    if (vSetIDs.empty())
        return 0;
    GSqliteQuery query(false);
    // The id column comes first whatever columns are asked for, so a caller can match each row to
    // its set. The row order need not follow vSetIDs.
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSetIdColumnName()));
    boost::shared_ptr<GSqliteSimpleOperator> spIds(new GSqliteSimpleOperator());
    CHK_SQL(spIds->Init(GSqliteSimpleOperator::kOperator_In, TSet::GetTableName(), PK(), vSetIDs));
    CHK_SQL(query.SetRootOperator(spIds));
    query.AddTableToFromClause(TSet::GetTableName());
    // Dropped when this call returns, after the rows have been read.
    boost::shared_ptr<GScopedSqliteTempTable> spActivationStates;
    // Two column ids are computed and bring their own join; the rest must be real FontSet columns.
    // One query collects them all and runs once after the loop, so a refused column means that
    // nothing is read.
    for (const GSqliteQuery::SDataColumnSpec& spec : vColumnSpecs)
    {
        if (spec.strColumnId == GOrchidraColumnID::GetSetImmediateChildSetCountColumnName())
        {
            // Sorting by the child count is refused with an error, not silently ignored.
            CHK_COND(kErr, kDataFacadeLogId, spec.eSort != GSqliteQuery::eNoSorting,
                     CoreErrorCodes::kNotSupported);
            // The join below leaves NULL for a set without children, and COALESCE turns that into
            // 0. Column and join belong together: the alias selected here exists only through the
            // subquery that the join adds.
            query.AddCoalesceColumn(GOrchidraColumnID::GetChildSetCountColumnAlias(), "0",
                                    GOrchidraColumnID::GetSetImmediateChildSetCountColumnName());
            CHK_SQL(AddImmediateChildSetCountJoinToQuery(query, vSetIDs));
        }
        else if (spec.strColumnId == GOrchidraColumnID::GetSetActivationStateColumnName())
        {
            query.AddRawSqlColumn(GSetActivationStateTempTableDef::GetActivationStateColumnName(),
                                  GOrchidraColumnID::GetSetActivationStateColumnName(), spec.eSort);
            // The call fills a temporary table which the main query reads later. Its holder is
            // declared outside the loop because the table must still exist when ExecQuery runs
            // below.
            CHK_SQL(AddRecursiveSetActivationStateJoinToQuery(query, vSetIDs, db,
                                                              spActivationStates));
        }
        else
        {
            // Only "FontSet" is in the statement: any other name, or one the
            // schema lacks, is refused before it reaches the text.
            std::string table, column;
            CHK_SQL(GSqliteQuery::SplitColumnID(spec.strColumnId, table, column));
            CHK_COND(kErr, kLogId, table != TSet::GetTableName(), CoreErrorCodes::kInvalidParam);
            CHK_SQL(CheckSchemaNames(table, {column}));
            CHK_SQL(query.AddColumn(spec.strColumnId, spec.eSort));
        }
    }
    CHK_SQL(db->ExecQuery(query, rs));
    return 0;
}

// Counts direct children by grouping FontSet rows on their parent id. The outer join keeps sets
// that have none: for ids 4 and 9, where 4 has three children and 9 has none, the subquery yields
// the single row (3, 4), and set 9 stays in the result with a NULL count. GetSetDataByIDs turns
// that NULL into 0.
TUInt32 GOrchidraSql::AddImmediateChildSetCountJoinToQuery(GSqliteQuery& query,
                                                           const TUInt32Vector& vSetIDs)
{
    const std::string parent = SetColumn(TSet::GetParentSetFKColumnName());
    query.AddJoinClause(" LEFT OUTER JOIN ( SELECT COUNT(*) AS " +
                        GOrchidraColumnID::GetChildSetCountColumnAlias() + ", " + parent + " AS " +
                        kParentSetJoinAlias + " FROM " + TSet::GetTableName() + " WHERE " + parent +
                        IdInList(vSetIDs) + " GROUP BY " + parent + " ) ON " + kParentSetJoinAlias +
                        " = " + SetColumn(PK()) + " ");
    return 0;
}

// Works out the states in SQL, stores them in a temporary table with one row per set and joins
// that table to the query. The caller owns the table through the last parameter and must hold it
// until the query has run. With no ids, neither table nor join is added, so the state column must
// not be selected then.
TUInt32 GOrchidraSql::AddRecursiveSetActivationStateJoinToQuery(
    GSqliteQuery& query, const TUInt32Vector& vSetIDs, TDatabasePtr& db,
    boost::shared_ptr<GScopedSqliteTempTable>& activationStateTempTable)
{
    CHK_SQL_DB(db);
    if (vSetIDs.empty())
        return 0;
    boost::shared_ptr<GSqliteTableDef> spTableDef(new GSetActivationStateTempTableDef());
    activationStateTempTable.reset(new GScopedSqliteTempTable(spTableDef, db));
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // Over the set and its descendants (the sets whose lineage holds
    // "/<set>/"): nothing active, all permanently, all temporarily, else
    // mixed. A tree lies in one library, so each existing set gets one row.
    // One statement for all sets: every lineage is split once into the
    // ancestor ids it lists, instead of one LIKE scan of the table per set.
    const std::string& sep = TSet::GetLineageSeparator();
    // The separator is needed in two forms: escaped as an SQL text literal for instr, and as a
    // plain length for the substr offsets.
    const std::string sepText = GSqliteDatabase::EscapeString(sep);
    const std::string ids = IdInList(vSetIDs);
    const std::string& lineage = TSet::GetLineageColumnName();
    // The sums run over the set and its descendants, so the three counts describe the whole tree
    // and not just the fonts lying directly in the root.
    const std::string perm = "SUM(" + SetColumn(TSet::GetPermActiveFontCountColumnName()) + ")";
    const std::string temp = "SUM(" + SetColumn(TSet::GetTempActiveFontCountColumnName()) + ")";
    const std::string all = "SUM(" + SetColumn(TSet::GetFontCountColumnName()) + ")";
    // With lineage "/4/9/", the first SELECT cuts the leading separator and leaves "4/9/". Each
    // recursive step moves one id from rest to ancestor: 4 with "9/" left, then 9 with nothing
    // left, where instr gives 0 and the recursion ends. The starting rows carry a NULL ancestor,
    // which the IN test drops. "trees" adds each root as its own member. The order of the CASE
    // matters: a tree without fonts has all sums 0 and would otherwise count as all permanently
    // active. Of 5 fonts, 3 permanent and 2 temporary give mixed.
    const std::string sql =
        "WITH RECURSIVE ancestors ( member, rest, ancestor ) AS ( SELECT " + PK() + ", substr( " +
        lineage + ", " + std::to_string(sep.size() + 1) + " ), NULL FROM " + TSet::GetTableName() +
        " UNION ALL SELECT member, substr( rest, instr( rest, " + sepText + " ) + " +
        std::to_string(sep.size()) + " ), CAST( substr( rest, 1, instr( rest, " + sepText +
        " ) - 1 ) AS INTEGER ) FROM ancestors WHERE instr( rest, " + sepText +
        " ) > 0 ), trees ( root, member ) AS ( SELECT " + PK() + ", " + PK() + " FROM " +
        TSet::GetTableName() + " WHERE " + PK() + ids + " UNION ALL SELECT ancestor, member FROM "
        "ancestors WHERE ancestor" + ids + ") INSERT INTO " +
        GSetActivationStateTempTableDef::GetTableName() + " ( " +
        GSetActivationStateTempTableDef::GetSetFKColumnName() + ", " +
        GSetActivationStateTempTableDef::GetActivationStateColumnName() +
        " ) SELECT trees.root, CASE WHEN " + perm + " + " + temp + " = 0 THEN " +
        std::to_string(kActivationState_NoneActive) + " WHEN " + all + " = " + perm + " THEN " +
        std::to_string(kActivationState_AllPermActive) + " WHEN " + all + " = " + temp + " THEN " +
        std::to_string(kActivationState_AllTempActive) + " ELSE " +
        std::to_string(kActivationState_MixedActive) + " END FROM trees JOIN " +
        TSet::GetTableName() + " ON " + SetColumn(PK()) + " = trees.member GROUP BY trees.root, " +
        SetColumn(TSet::GetWorkgroupFKColumnName()) + " ;";
    CHK_SQL(db->ExecNonQuery(sql));
    CHK_SQL(transaction.Commit());
    // An inner join is enough here, as each requested set that exists has a row in the temporary
    // table through its own entry in "trees".
    query.AddJoinClause(" JOIN " + GSetActivationStateTempTableDef::GetTableName() + " ON " +
                        GSetActivationStateTempTableDef::GetSetFKColumnName() + " = " +
                        SetColumn(PK()) + " ");
    return 0;
}

// ---- Visibility ----

TUInt32 GOrchidraSql::GetWorkgroupSetIDs(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                         bool appSets, bool topLevelOnly, TUInt32Vector& vSetIDs)
{
    // Cleared before anything can fail, so an error never leaves ids of an earlier call in the
    // output.
    vSetIDs.clear();
    CHK_SQL_DB(db);
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    TUInt32 user = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, user));
    std::string sql = "SELECT " + SetColumn(PK()) + " AS " + GOrchidraColumnID::GetSetIdColumnName() +
                      " FROM " + TSet::GetTableName() + " WHERE " +
                      SetColumn(TSet::GetWorkgroupFKColumnName()) + IdInList(vWorkgroupIDs);
    // With appSets true and topLevelOnly false no condition is added, and sets at every depth are
    // taken whatever their identifier. The other three combinations keep to sets without a parent,
    // and appSets then picks those with an application identifier or those whose identifier is
    // empty.
    if (!(appSets && !topLevelOnly))
        sql += " AND " + SetColumn(TSet::GetParentSetFKColumnName()) + " IS NULL AND " +
               SetColumn(TSet::GetAppIdentifierColumnName()) + (appSets ? " != ''" : " = ''");
    GSqliteBindValues params;
    // Without a logged-in user there is no owner to compare with, so the visibility filter is left
    // out and the sets of all users are returned.
    if (user != GServerUserTableDef::kNoUserId)
    {
        // Another user's private set is hidden, except in standalone mode in
        // the local personal and the Google libraries.
        const std::string& workgroup = GFontWorkgroupTableDef::GetTableName();
        const std::string type = SetColumn(TSet::GetTypeColumnName());
        // The filter is a subquery so that its OR terms stay enclosed. Added directly to the outer
        // WHERE, they would let in sets of other workgroups.
        sql += " AND " + SetColumn(PK()) + " IN ( SELECT " + SetColumn(PK()) + " FROM " +
               TSet::GetTableName();
        // The workgroup table is joined only outside client mode, since only the matching
        // condition further down reads the library type. Both tests of bIsClient must stay in
        // step, or the statement names a table it does not have.
        if (!bIsClient)
            sql += " JOIN " + workgroup + " ON " + SetColumn(TSet::GetWorkgroupFKColumnName()) +
                   " = " + Qualified(workgroup, PK());
        sql += " WHERE ( " + type + " = " + std::to_string(kSetType_Private) + " AND " +
               SetColumn(TSet::GetUserFKColumnName()) + " = ?1 ) OR " + type + " IN ( 1, 2, 3, 4, 5, 6 )";
        if (!bIsClient)
            sql += " OR " + Qualified(workgroup, GFontWorkgroupTableDef::GetTypeColumnName()) +
                   " IN ( '" + EnumText(kWorkgroupType_LocalPersonal) + "', '" +
                   EnumText(kWorkgroupType_MasterGoogle) + "' )";
        sql += " )";
        params = {user};
    }
    CHK_SQL(QueryIds(db, sql + " ;", params, vSetIDs));
    return 0;
}

// Answers by row count: the set is looked up by id, and for a logged-in user further conditions
// narrow the match. With nobody logged in, the result merely says whether the set exists, in any
// product mode.
TUInt32 GOrchidraSql::IsCurrentClientUserSet(TDatabasePtr& db, unsigned int setID, bool& bResult)
{
    bResult = false;
    CHK_SQL_DB(db);
    GOrchidraConfig::EProductMode eMode = GOrchidraConfig::eUnknown;
    CHK_SQL(GOrchidraConfig::GetProductMode(eMode));
    TUInt32 user = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, user));
    std::string sql = "SELECT " + SetColumn(PK()) + " FROM " + TSet::GetTableName() + " WHERE " +
                      SetColumn(PK()) + " = ?1";
    GSqliteBindValues params = {setID};
    if (user != GServerUserTableDef::kNoUserId)
    {
        // Only the two client modes know what a logged-in user may see.
        const bool bThinClient = eMode == GOrchidraConfig::eThinClient;
        CHK_TRUE(kErr, kLogId, bThinClient || eMode == GOrchidraConfig::eClientServer,
                 CoreErrorCodes::kError);
        // For a logged-in user the set's library must be one the user is a member of. On top of
        // that, a thin client asks for the server-permanent flag, while client-server mode asks
        // for a shared set or one the user owns.
        sql += " AND " + SetColumn(TSet::GetWorkgroupFKColumnName()) + " IN ( SELECT " +
               Qualified(TMembers::GetTableName(), TMembers::GetWorkgroupFKColumnName()) + " FROM " +
               TMembers::GetTableName() + " WHERE " +
               Qualified(TMembers::GetTableName(), TMembers::GetUserFKColumnName()) + " = ?2 )";
        if (bThinClient)
            sql += " AND ( " + SetColumn(TSet::GetIsServerPermActiveColumnName()) + " = 1 )";
        else
            sql += " AND ( " + SetColumn(TSet::GetTypeColumnName()) + " = " +
                   std::to_string(kSetType_Shared) + " OR " + SetColumn(TSet::GetUserFKColumnName()) +
                   " = ?2 )";
        // Must come second: ?1 is the set id and ?2 the user, and both modes use ?2 at least in
        // the membership test.
        params.push_back(user);
    }
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql + " ;", params));
    bResult = rs.GetRowCount() > 0;
    return 0;
}

// Without the filter, the UUIDs of all sets in the workgroup are returned. With it, only shared
// sets and the user's own private sets count, so sets of any other type drop out. Equal UUIDs
// collapse, as the output is a set.
TUInt32 GOrchidraSql::GetWorkgroupSetUuidsFilterByUser(TDatabasePtr& db, unsigned int workgroupID,
                                                       bool filterByUser, std::set<GUuid>& uuids)
{
    uuids.clear();
    CHK_SQL_DB(db);
    std::string sql = "SELECT " + TSet::GetServerUuidColumnName() + " FROM " + TSet::GetTableName() +
                      " WHERE " + TSet::GetWorkgroupFKColumnName() + " = ?1";
    GSqliteBindValues params = {workgroupID};
    if (filterByUser)
    {
        // Filtering needs a logged-in user: nobody is an error here.
        unsigned int user = GServerUserTableDef::kNoUserId;
        CHK_SQL(GetLoggedInUserID(db, user));
        // The outer brackets keep the OR inside the workgroup condition; without them, private
        // sets of the user from other workgroups would match too.
        sql += " AND ( " + TSet::GetTypeColumnName() + " = " + std::to_string(kSetType_Shared) +
               " OR ( " + TSet::GetTypeColumnName() + " = " + std::to_string(kSetType_Private) +
               " AND " + TSet::GetUserFKColumnName() + " = ?2 ) )";
        params.push_back(user);
    }
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql + " ;", params));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsGUuidSet(0u, uuids));
    return 0;
}

// ---- Type, owner and the server-permanent flag of a tree ----

TUInt32 GOrchidraSql::SetTopLevelSetType(TDatabasePtr& db, unsigned int setID, ESetType eType)
{
    // Type and owner are written to the whole tree because the visibility queries here test each
    // set's own row and do not look up its parent. A subset left with the old type would stay
    // visible or hidden against its root. The owner is overwritten with the current user, or with
    // kNoUserId if nobody is logged in.
    CHK_SQL_DB(db);
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, owner));
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSet::GetTableName() + " SET " + TSet::GetTypeColumnName() +
                                 " = ?1, " + TSet::GetUserFKColumnName() + " = ?2" +
                                 SubtreeCondition(setID) + " ;",
                             {static_cast<int>(eType), owner}));
    return 0;
}

// The flag goes to every set of the tree, since the queries that read it look at single rows.
// Clearing it therefore also clears subsets that were flagged on their own before.
TUInt32 GOrchidraSql::SetIsServerPermActiveSet(TDatabasePtr& db, unsigned int setID,
                                               bool bIsServerPermActive)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSet::GetTableName() + " SET " +
                                 TSet::GetIsServerPermActiveColumnName() + " = ?1" +
                                 SubtreeCondition(setID) + " ;",
                             {bIsServerPermActive}));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::GetFontIdsFromServerPermActiveSets(TDatabasePtr& db, TUInt32Vector& vFontIds)
{
    vFontIds.clear();
    CHK_SQL_DB(db);
    unsigned int user = GServerUserTableDef::kNoUserId;
    // Having nobody logged in is an expected case, so kNotFound is logged at debug level and other
    // failures as errors. The output is already empty by then.
    const TUInt32 err = GetLoggedInUserID(db, user);
    CHK_ERR(err == CoreErrorCodes::kNotFound ? kDebug : kErr, kLogId, err);
    const std::string& link = TFaceSet::GetTableName();
    const std::string type = SetColumn(TSet::GetTypeColumnName());
    // Flagged sets the user sees: of a library the user belongs to, shared
    // or private and own; system-font sets never count.
    const std::string sql =
        "SELECT DISTINCT " + Qualified(link, TFaceSet::GetFontFaceFKColumnName()) + " FROM " + link +
        " JOIN " + TSet::GetTableName() + " ON " + SetColumn(PK()) + " = " +
        Qualified(link, TFaceSet::GetSetFKColumnName()) + " JOIN " + TMembers::GetTableName() +
        " ON " + Qualified(TMembers::GetTableName(), TMembers::GetWorkgroupFKColumnName()) + " = " +
        SetColumn(TSet::GetWorkgroupFKColumnName()) + " WHERE " +
        Qualified(TMembers::GetTableName(), TMembers::GetUserFKColumnName()) + " = ?1 AND " +
        SetColumn(TSet::GetIsServerPermActiveColumnName()) + " = 1 AND ( ( " + type + " = " +
        std::to_string(kSetType_Private) + " AND " + SetColumn(TSet::GetUserFKColumnName()) +
        " = ?1 ) OR " + type + " = " + std::to_string(kSetType_Shared) + " ) ;";
    CHK_SQL(QueryIds(db, sql, {user}, vFontIds));
    return 0;
}

TUInt32 GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(TDatabasePtr& db,
                                                             const TUInt32Vector& vSetIDs,
                                                             bool& bContains)
{
    bContains = false;
    CHK_SQL_DB(db);
    if (vSetIDs.empty())
        return 0;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT 1 FROM " + TSet::GetTableName() + " WHERE " +
                                   TSet::GetIsServerPermActiveColumnName() + " = 1 AND " + PK() +
                                   IdInList(vSetIDs) + " LIMIT 1 ;"));
    // LIMIT 1 allows at most one row, so a larger count means the result itself is broken.
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    bContains = rs.GetRowCount() == 1;
    return 0;
}

// Narrows the given ids to those carrying the flag. The order of the input is not kept, repeated
// ids come back once, and neither the user nor the library is considered.
TUInt32 GOrchidraSql::GetSPASFromSets(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                      TUInt32Vector& vServerPermActiveSetIDs)
{
    vServerPermActiveSetIDs.clear();
    CHK_SQL_DB(db);
    if (vSetIDs.empty())
        return 0;
    CHK_SQL(QueryIds(db,
                         "SELECT " + PK() + " FROM " + TSet::GetTableName() + " WHERE " +
                             TSet::GetIsServerPermActiveColumnName() + " = 1 AND " + PK() +
                             IdInList(vSetIDs) + ";",
                         {}, vServerPermActiveSetIDs));
    return 0;
}

// Finds which of the given fonts lie in at least one flagged set, for any user and library. An
// excluded set merely stops counting: if font 7 is in flagged sets 3 and 5, excluding 3 still
// returns it through 5, and excluding both does not. The output is cleared first, so it must not
// be the same object as either input.
TUInt32 GOrchidraSql::GetSPASedFonts(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                     const TUInt32Set& excludedSetIDs, TUInt32Set& spasedFontIDs)
{
    spasedFontIDs.clear();
    CHK_SQL_DB(db);
    std::string sql = "SELECT DISTINCT " + TFaceSet::GetFontFaceFKColumnName() + " FROM " +
                      TFaceSet::GetTableName() + " JOIN " + TSet::GetTableName() + " ON " +
                      TFaceSet::GetSetFKColumnName() + " = " + SetColumn(PK()) + " AND " +
                      SetColumn(TSet::GetIsServerPermActiveColumnName()) + " = 1 WHERE " +
                      TFaceSet::GetFontFaceFKColumnName() + InListOf(fontIDs);
    // Left out when nothing is excluded, so that no NOT IN with an empty list is built.
    if (!excludedSetIDs.empty())
        sql += " AND " + SetColumn(PK()) + " NOT" + InListOf(excludedSetIDs);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql + ";"));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Set(TFaceSet::GetFontFaceFKColumnName(), spasedFontIDs));
    return 0;
}

TUInt32 GOrchidraSql::GetNonSPASedFonts(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                        TUInt32Set& nonSpasedFontIDs)
{
    // The caller may pass one set as input and output.
    const TUInt32Set candidates(fontIDs);
    nonSpasedFontIDs.clear();
    TUInt32Set spased;
    CHK_SQL(GetSPASedFonts(db, candidates, TUInt32Set(), spased));
    // What GetSPASedFonts did not return is the answer. A font that lies in no set at all, or an
    // id that does not exist, therefore counts as not held by a flagged set.
    for (TUInt32 fontID : candidates)
        if (spased.count(fontID) == 0)
            nonSpasedFontIDs.insert(fontID);
    return 0;
}

// An empty list is an error here, whereas ContainsAtLeastOneServerPermActiveSets answers it with
// false. bAny is written only after the query has succeeded, so a caller must not read it after an
// error.
TUInt32 GOrchidraSql::AreAnySetsInWorkgroup(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                            const unsigned int& workgroupID, bool& bAny)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT 1 FROM " + TSet::GetTableName() + " WHERE " + PK() +
                              IdInList(vSetIDs) + " AND " + TSet::GetWorkgroupFKColumnName() +
                              " = ?1 LIMIT 1 ;",
                          {workgroupID}));
    bAny = rs.GetRowCount() > 0;
    return 0;
}

// ---- Application sets ----

TUInt32 GOrchidraSql::SetAppSetIdentifier(TDatabasePtr& db, unsigned int setID,
                                          const std::string& appIdentifier)
{
    // Stored in upper case because GetFontIdsFromAppIdentifier converts its argument the same way
    // and compares for equality; a change to one needs the same change to the other. Only this one
    // row is updated, so subsets keep their own identifier. An empty string turns the set back
    // into an ordinary one.
    const std::string upper = GStringUtils::OSToUpperCase(appIdentifier);
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSet::GetTableName() + " SET " +
                                 TSet::GetAppIdentifierColumnName() + " = ?1 WHERE " + PK() +
                                 " = ?2 ;",
                             {upper, setID}));
    return 0;
}

// Reads the set's own identifier through GetSetDataByIDs, where an empty one means an ordinary
// set. Parents are not consulted, so a subset of an application set is judged by its own row. An
// id that does not exist gives no row and ends in kFatalError instead of false.
TUInt32 GOrchidraSql::GetIsAppSet(TDatabasePtr& db, unsigned int setID, bool& bIsAppSet)
{
    CHK_SQL_DB(db);
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = GOrchidraColumnID::GetAppIdentifierColumnName();
    GSqliteResultset rs;
    CHK_SQL(GetSetDataByIDs(db, TUInt32Vector(1, setID),
                            std::vector<GSqliteQuery::SDataColumnSpec>(1, spec), rs));
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    std::string identifier;
    CHK_SQL(rs.GetValue(0, GOrchidraColumnID::GetAppIdentifierColumnName(), identifier));
    bIsAppSet = !identifier.empty();
    return 0;
}

// Works in three steps: find the sets with this identifier, add their descendants, then read the
// faces linked to any of them. The descendants must be fetched because SetAppSetIdentifier marks a
// single row and not the tree below it.
TUInt32 GOrchidraSql::GetFontIdsFromAppIdentifier(TDatabasePtr& db, const std::string& appIdentifier,
                                                  TUInt32Vector& vFontIds)
{
    vFontIds.clear();
    const std::string upper = GStringUtils::OSToUpperCase(appIdentifier);
    CHK_SQL_DB(db);
    // Ordinary sets hold an empty identifier, so searching for an empty one would match all of
    // them and return their fonts.
    if (upper.empty())
        return 0;
    TUInt32Vector vAppSets;
    CHK_SQL(QueryIds(db,
                         "SELECT " + PK() + " FROM " + TSet::GetTableName() + " WHERE " +
                             TSet::GetAppIdentifierColumnName() + " = ?1 ;",
                         {upper}, vAppSets));
    if (vAppSets.empty())
        return 0;
    TUInt32Vector vSets;
    for (unsigned int setID : vAppSets)
    {
        TUInt32Vector vDescendants;
        CHK_SQL(GetChildSetIDs(db, setID, true, vDescendants));
        // The set itself goes in next to its descendants, as fonts can be linked directly to it.
        // If one matching set lies below another, its id enters the list twice; the IN test and
        // DISTINCT make that harmless.
        vSets.push_back(setID);
        vSets.insert(vSets.end(), vDescendants.begin(), vDescendants.end());
    }
    // The faces of those sets, whoever is logged in and in every library.
    CHK_SQL(QueryIds(db,
                         "SELECT DISTINCT " + TFaceSet::GetFontFaceFKColumnName() + " FROM " +
                             TFaceSet::GetTableName() + " WHERE " + TFaceSet::GetSetFKColumnName() +
                             IdInList(vSets) + ";",
                         {}, vFontIds));
    return 0;
}

// ---- The start-up-sets setting ----

TUInt32 GOrchidraSql::SetDisableStartupSetsSetting(TDatabasePtr& db, unsigned int userID,
                                                   bool bDisable)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + GServerUserTableDef::GetTableName() + " SET " +
                                 GServerUserTableDef::GetDisableStartupSetsColumnName() +
                                 " = ?1 WHERE " + PK() + " = ?2 ;",
                             {bDisable, userID}));
    return 0;
}

TUInt32 GOrchidraSql::GetDisableStartupSetsSetting(TDatabasePtr& db, unsigned int userID,
                                                   bool& bDisable)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + GServerUserTableDef::GetDisableStartupSetsColumnName() +
                              " FROM " + GServerUserTableDef::GetTableName() + " WHERE " + PK() +
                              " = ?1 ;",
                          {userID}));
    // A user id without a row is an error, not a default of false, and bDisable stays as the
    // caller set it.
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, bDisable));
    return 0;
}

// ---- System-font sets ----

TUInt32 GOrchidraSql::GetSystemFontsSetIDByLocation(TDatabasePtr& db, EFontLocationType eLocation,
                                                    unsigned int& setID)
{
    // System-font sets are found by the fixed name of their location inside the system-fonts
    // workgroup, so a set of the same name in another library does not match.
    const std::string name = GFontManagerConstants::GetStringSetNameForFontLocation(eLocation);
    CHK_SQL_DB(db);
    unsigned int workgroupID = 0;
    CHK_SQL(GetSystemFontsWorkgroupId(db, workgroupID));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + PK() + " FROM " + TSet::GetTableName() + " WHERE " +
                              TSet::GetWorkgroupFKColumnName() + " = ?1 AND " +
                              TSet::GetNameColumnName() + " = ?2 ;",
                          {workgroupID, name}));
    // Missing or duplicated system-font sets are repaired by the caller.
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    // Kept apart from kNotFound because InsertSystemFontsSet creates a set only when none exists;
    // with duplicates it must stop and not add one more.
    CHK_COND(kInfo, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, setID));
    return 0;
}

// Can be called repeatedly: if the set for this location exists, its id is returned and nothing is
// inserted. The lookup and the insert share one transaction, so the decision to insert and the new
// row belong together.
TUInt32 GOrchidraSql::InsertSystemFontsSet(TDatabasePtr& db, EFontLocationType eLocation,
                                           unsigned int& setID)
{
    const std::string name = GFontManagerConstants::GetStringSetNameForFontLocation(eLocation);
    const ESetType eType = GFontManagerConstants::GetSetTypeForFontLocation(eLocation);
    std::string createdBy = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
    const GDateTime created = GDateTime::OSGetCurrentDateTime();
    CHK_SQL_DB(db);
    // A location without a system set yields the invalid name, which must be refused before a set
    // of that name could be created.
    CHK_COND(kErr, kLogId, name == GFontManagerConstants::GetSystemSetNameString_Invalid(),
             CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    unsigned int workgroupID = 0;
    CHK_SQL(GetSystemFontsWorkgroupId(db, workgroupID));
    const TUInt32 err = GetSystemFontsSetIDByLocation(db, eLocation, setID);
    if (err == CoreErrorCodes::kNotFound)
    {
        // A client names the logged-in user as creator; standalone uses "--".
        bool bIsClient = false;
        GOrchidraConfig::GetIsClient(bIsClient);
        unsigned int user = GServerUserTableDef::kNoUserId;
        // If the user id cannot be read, for example because nobody is logged in, the default name
        // stays and the insert goes on. Once a user is known, however, a failure to read the name
        // ends the call.
        if (bIsClient && GetLoggedInUserID(db, user) == 0)
            CHK_SQL(GetUserName(db, user, createdBy));
        CHK_SQL(InsertTopLevelSetRow(db, workgroupID, name, eType, false, createdBy, created, setID,
                                     std::string(), GUuid::kEmptyUuid,
                                     GOrchidraServerBaseTableDef::kDefaultServerVersion));
    }
    else
    {
        // Passes on a successful lookup, with setID already filled in, and returns other errors
        // such as kFatalError for duplicates before the commit.
        CHK_SQL(err);
    }
    CHK_SQL(transaction.Commit());
    return 0;
}
