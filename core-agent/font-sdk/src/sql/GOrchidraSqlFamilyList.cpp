// The SQL behind the family list: one row per family group with values
// that sum up its faces, and the lookups between faces and family groups.

#include "GOrchidraSqlInternal.h"

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "GAssetFileTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceLicenseTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GFontQuery.h"
#include "GOrchidraConfig.h"
#include "GSqliteColumnDef.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

using namespace OrchidraSql;

const char* const GOrchidraSql::kBlankValueString = "--";

namespace
{
typedef GFontFaceTableDef FF;
typedef GFamilyGroupTableDef FG;

const char* const kDataFacadeLogId = "DataFacade";


// The id a spec's SQL is built from: its alias when it has one.
const std::string& EffectiveColumnId(const GSqliteQuery::SDataColumnSpec& spec)
{
    return spec.strAlias.empty() ? spec.strColumnId : spec.strAlias;
}

// Splits a column id that comes from a caller; it reaches the statement as
// names, so only ids of the schema or our own computed ones are accepted.
TUInt32 SplitAcceptedColumnId(const std::string& strColumnId, std::string& strTable,
                              std::string& strColumn)
{
    std::string table;
    std::string column;
    CHK_SQL(GSqliteQuery::SplitColumnID(strColumnId, table, column));
    CHK_TRUE(kErr, kLogId, IsAcceptedColumnId(strColumnId), CoreErrorCodes::kInvalidParam);
    strTable = table;
    strColumn = column;
    return CoreErrorCodes::kSuccess;
}

// " COUNT(CASE WHEN FontActivation.status<test> THEN 1 ELSE NULL END) ".
std::string CountActivationRows(const std::string& strTest)
{
    return " COUNT(CASE WHEN " +
           Qualified(GFontActivationTableDef::GetTableName(),
                     GFontActivationTableDef::GetStatusColumnName()) +
           strTest + " THEN 1 ELSE NULL END) ";
}

std::string ModeInList(std::initializer_list<EActivationMode> modes)
{
    return IntInList(std::vector<int>(modes.begin(), modes.end()));
}

// Whether the product runs as a client of a server, where per-user joins are
// limited to the logged-in user.
TUInt32 IsClientMode(bool& bClient)
{
    CHK_SQL(GOrchidraConfig::GetIsClient(bClient));
    return CoreErrorCodes::kSuccess;
}

}  // namespace

std::string GOrchidraSql::GetFamilyGroupActivationStateCaseSql(bool bAppendName)
{
    const std::string permanent = CountActivationRows(
        ModeInList({kActivationMode_userPermanent, kActivationMode_serverPermanent,
                    kActivationMode_system, kActivationMode_designUserPermanent}));
    const std::string temporary = CountActivationRows(ModeInList(
        {kActivationMode_pluginAuto, kActivationMode_globalAuto, kActivationMode_userTemporary,
         kActivationMode_designPluginAuto, kActivationMode_designUserTemporary}));
    const std::string missing =
        CountActivationRows(" = " + std::to_string(kActivationMode_missing));
    const std::string faceRows = "COUNT( " + Qualified(FF::GetTableName(), PK()) + ")";

    std::string sql = "CASE WHEN 0 = ( " + permanent + " + " + temporary + " + " + missing +
                      " ) THEN " + std::to_string(kActivationState_NoneActive);
    const std::pair<const std::string*, EActivationState> branches[] = {
        {&permanent, kActivationState_AllPermActive},
        {&temporary, kActivationState_AllTempActive},
        {&missing, kActivationState_AllMissing},
    };
    for (const auto& branch : branches)
        sql += " WHEN (" + faceRows + " = " + *branch.first + ") THEN " +
               std::to_string(branch.second);
    sql += " ELSE " + std::to_string(kActivationState_MixedActive) + " END ";
    if (bAppendName)
        sql += " AS " + GOrchidraColumnID::GetFamilyGroupActivationStateColumnName();
    return sql;
}

TUInt32 GOrchidraSql::CreateNullCaseColumn(const std::string& tableName,
                                           const std::string& columnName, std::stringstream& ss)
{
    CHK_COND(kErr, kLogId, tableName.empty() || columnName.empty(), CoreErrorCodes::kInvalidParam);
    ss << " (CASE WHEN " << Qualified(tableName, columnName) << " IS NULL "
       << " THEN " << BoolToSqlString(false) << " ELSE " << BoolToSqlString(true) << " END) ";
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::CreateCoalesceColumn(const std::string& tableName,
                                           const std::string& columnName,
                                           const std::string& defaultValue, std::stringstream& ss)
{
    CHK_COND(kErr, kLogId, tableName.empty() || columnName.empty(), CoreErrorCodes::kInvalidParam);
    ss << " ( COALESCE(" << Qualified(tableName, columnName) << " , "
       << GSqliteDatabase::EscapeString(defaultValue) << " ) "
       << " ) ";
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::CreateFamilyGroupCount(const GSqliteQuery::SDataColumnSpec& spec,
                                             std::string& strCountSql, bool bAppendName)
{
    const std::string& columnId = EffectiveColumnId(spec);
    std::string table;
    std::string column;
    CHK_SQL(SplitAcceptedColumnId(columnId, table, column));

    std::string counted;
    std::string value = Qualified(table, column);
    if (table == GFontClassificationTableDef::GetTableName())
    {
        counted = Qualified(GFontFaceClassificationTableDef::GetTableName(),
                            GFontFaceClassificationTableDef::GetFontClassificationFKColumnName());
    }
    else if (table == GFontFamilyTableDef::GetTableName())
    {
        counted = Qualified(FF::GetTableName(), FF::GetFamilyFKColumnName());
    }
    else if (table == GFontFoundryTableDef::GetTableName())
    {
        counted = Qualified(GFontFaceFoundryTableDef::GetTableName(),
                            GFontFaceFoundryTableDef::GetFontFoundryFKColumnName());
    }
    else if (table == GFontFaceLicenseTableDef::GetTableName())
    {
        std::stringstream ss;
        CHK_SQL(CreateNullCaseColumn(GFontFaceLicenseTableDef::GetTableName(),
                                     GFontFaceLicenseTableDef::GetFontFaceFKColumnName(), ss));
        counted = value = ss.str();
    }
    else if (table == GFavoriteTableDef::GetTableName())
    {
        std::stringstream ss;
        CHK_SQL(CreateCoalesceColumn(GFavoriteTableDef::GetTableName(),
                                     GFavoriteTableDef::GetIsFavoriteColumnName(),
                                     BoolToSqlString(false), ss));
        counted = value = ss.str();
    }
    else if (table == GAssetFileTableDef::GetTableName())
    {
        // Whatever file column is asked for, a family shows the vault marker
        // where all its faces are in the vault, their one path where they
        // share it, and the blank value otherwise.
        counted = value = " (CASE WHEN " +
                          Qualified(FF::GetTableName(), FF::GetFontLocationColumnName()) + " = " +
                          std::to_string(kLocationType_Vault) + " THEN " +
                          GSqliteDatabase::EscapeString(GFontQuery::GetVaultLocationString()) + " ELSE " +
                          Qualified(GAssetFileTableDef::GetTableName(),
                                    GAssetFileTableDef::GetFilePathColumnName()) +
                          " END) ";
    }
    else if (table == FF::GetTableName() && column == PK())
    {
        counted.clear();
    }
    else
    {
        counted = value;
    }

    if (counted.empty())
    {
        strCountSql.clear();
        return CoreErrorCodes::kSuccess;
    }
    strCountSql = " CASE COUNT (DISTINCT " + counted + ")" + " WHEN 1 THEN " + value + " ELSE '" +
                  kBlankValueString + "' END ";
    if (bAppendName)
        strCountSql += columnId;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::CreateUserLimitedJoinClause(
    const std::string& tableName, const std::string& tableJoinColumn,
    const std::string& tableUserColumn, const std::string& rightTableName,
    const std::string& rightTableColumn, bool limitToLoggedInUser, std::string& strJoinClause)
{
    return OrchidraSql::CreateUserLimitedJoinClause(tableName, tableJoinColumn, tableUserColumn,
                                                    rightTableName, rightTableColumn,
                                                    limitToLoggedInUser, strJoinClause);
}

TUInt32 GOrchidraSql::CreateFamilyGroupJoin(const GSqliteQuery::SDataColumnSpec& spec,
                                            std::vector<std::string>& vJoinSql)
{
    vJoinSql.clear();
    std::string table;
    std::string column;
    CHK_SQL(SplitAcceptedColumnId(EffectiveColumnId(spec), table, column));

    const std::string& face = FF::GetTableName();
    std::vector<std::string> joins;
    if (table == GFontClassificationTableDef::GetTableName())
    {
        const std::string& link = GFontFaceClassificationTableDef::GetTableName();
        joins.push_back(GSqliteQuery::CreateJoinClause(
            face, PK(), link, GFontFaceClassificationTableDef::GetFontFaceFKColumnName(),
            GSqliteQuery::eLeftOuterJoin));
        joins.push_back(GSqliteQuery::CreateJoinClause(
            link, GFontFaceClassificationTableDef::GetFontClassificationFKColumnName(), table, PK(),
            GSqliteQuery::eLeftOuterJoin));
    }
    else if (table == GFontFamilyTableDef::GetTableName())
    {
        std::string join;
        CHK_SQL(CreateFaceForeignKeyJoin(FF::GetFamilyFKColumnName(), GSqliteQuery::eInnerJoin, join));
        joins.push_back(join);
    }
    else if (table == GFontFoundryTableDef::GetTableName())
    {
        const std::string& link = GFontFaceFoundryTableDef::GetTableName();
        joins.push_back(GSqliteQuery::CreateJoinClause(
            face, PK(), link, GFontFaceFoundryTableDef::GetFontFaceFKColumnName(),
            GSqliteQuery::eLeftOuterJoin));
        joins.push_back(GSqliteQuery::CreateJoinClause(
            link, GFontFaceFoundryTableDef::GetFontFoundryFKColumnName(), table, PK(),
            GSqliteQuery::eLeftOuterJoin));
    }
    else if (table == GFavoriteTableDef::GetTableName() ||
             (table == FG::GetTableName() &&
              column == GOrchidraColumnID::GetFamilyGroupActivationStateVirtualColumnName()))
    {
        bool bClient = false;
        CHK_SQL(IsClientMode(bClient));
        const bool bFavorite = table == GFavoriteTableDef::GetTableName();
        std::string clause;
        CHK_SQL(CreateUserLimitedJoinClause(
            bFavorite ? GFavoriteTableDef::GetTableName() : GFontActivationTableDef::GetTableName(),
            bFavorite ? GFavoriteTableDef::GetFontFaceFKColumnName()
                      : GFontActivationTableDef::GetFaceIdFKColumnName(),
            bFavorite ? GFavoriteTableDef::GetUserIdFKColumnName()
                      : GFontActivationTableDef::GetUserIdFKColumnName(),
            face, PK(), bClient, clause));
        joins.push_back(clause);
    }
    else if (table == FG::GetTableName())
    {
        joins.push_back(GSqliteQuery::CreateJoinClause(face,
                                                       FF::GetScannedFamilyGroupFKColumnName(),
                                                       table, PK(), GSqliteQuery::eLeftOuterJoin));
    }
    else if (table == GAssetFileTableDef::GetTableName())
    {
        joins = FaceFileTableDef().CreateJoinClauses(GSqliteQuery::eInnerJoin);
    }
    else if (table == GFontWorkgroupTableDef::GetTableName() ||
             table == GFontFaceWorkgroupTableDef::GetTableName())
    {
        joins = FaceWorkgroupTableDef().CreateJoinClauses(GSqliteQuery::eLeftOuterJoin);
    }
    else if (table == GFontFaceLicenseTableDef::GetTableName())
    {
        joins.push_back(GSqliteQuery::CreateJoinClause(
            face, PK(), table, GFontFaceLicenseTableDef::GetFontFaceFKColumnName(),
            GSqliteQuery::eLeftOuterJoin));
    }
    vJoinSql.swap(joins);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFamilyGroupDataByIDs(
    TDatabasePtr& db, const std::vector<TUInt32>& vFamilyGroupIDs,
    const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs, GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    // Every id reaches the statement as a name, also through the ordering.
    for (const GSqliteQuery::SDataColumnSpec& spec : vColumnSpecs)
    {
        std::string table;
        std::string column;
        CHK_SQL(SplitAcceptedColumnId(spec.strColumnId, table, column));
        if (!spec.strAlias.empty())
            CHK_SQL(SplitAcceptedColumnId(spec.strAlias, table, column));
    }
    std::string orderBy;
    CHK_SQL(GSqliteQuery::GetOrderByClause(vColumnSpecs, orderBy));

    const std::string& activationStateId =
        GOrchidraColumnID::GetFamilyGroupActivationStateColumnName();
    std::string sql = "SELECT DISTINCT ";
    bool bFirstColumn = true;
    auto appendColumn = [&](const std::string& text)
    {
        if (!bFirstColumn)
            sql += ", ";
        sql += text;
        bFirstColumn = false;
    };
    for (const GSqliteQuery::SDataColumnSpec& spec : vColumnSpecs)
    {
        if (spec.strColumnId == activationStateId)
        {
            appendColumn(" " + GetFamilyGroupActivationStateCaseSql(true));
            continue;
        }
        if (spec.strAlias.empty())
        {
            std::string table;
            std::string column;
            CHK_SQL(SplitAcceptedColumnId(spec.strColumnId, table, column));
            if (table == GFontWorkgroupTableDef::GetTableName() || table == FG::GetTableName())
            {
                appendColumn(Qualified(table, column) + " AS " + spec.strColumnId);
                continue;
            }
        }
        std::string count;
        CHK_SQL(CreateFamilyGroupCount(spec, count, true));
        if (!count.empty())
            appendColumn(count);
    }

    sql += " FROM " + FF::GetTableName();
    for (const GSqliteQuery::SDataColumnSpec& spec : vColumnSpecs)
    {
        std::vector<std::string> joins;
        CHK_SQL(CreateFamilyGroupJoin(spec, joins));
        // A join that several columns need is written once.
        for (const std::string& join : joins)
        {
            if (sql.find(join) == std::string::npos)
                sql += join;
        }
    }
    const std::string groupId = Qualified(FG::GetTableName(), PK());
    sql += " WHERE " + groupId + IdInList(vFamilyGroupIDs) + " GROUP BY " + groupId + " " +
           orderBy + " ; ";
    CHK_SQL(db->ExecQuery(&rs, sql));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFamilyGroupIDsContainingFonts(TDatabasePtr& db,
                                                       const std::vector<TUInt32>& vFontIDs,
                                                       std::vector<TUInt32>& vFamilyGroupIDs)
{
    CHK_SQL_DB(db);
    vFamilyGroupIDs.clear();
    const std::string& groupColumn = FF::GetScannedFamilyGroupFKColumnName();
    const std::string sql = "SELECT DISTINCT " + groupColumn + " FROM " + FF::GetTableName() +
                            " WHERE " + PK() + IdInList(vFontIDs) + ";";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(groupColumn, vFamilyGroupIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFamilyGroupIDsFromFontQuery(TDatabasePtr& db, GFontQuery& query,
                                                     std::vector<TUInt32>& vFamilyGroupIDs)
{
    CHK_SQL_DB(db);
    // The query's own clauses, never a cut of its statement text: a search
    // text may hold any word.
    std::string statement;
    CHK_SQL(query.GetSqlString(statement, false));
    std::string from;
    std::string joins;
    std::string where;
    GSqliteBindValues vParams;
    CHK_SQL(query.GetFromClause(from));
    CHK_SQL(query.GetJoinClauses(joins));
    CHK_SQL(query.GetWhereClause(where, vParams));
    const std::string& faceId = GOrchidraColumnID::GetFontFaceIdColumnName();
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          std::string(query.IsDistinct() ? "SELECT DISTINCT " : "SELECT ") +
                              Qualified(FF::GetTableName(), PK()) + " AS " + faceId + " " + from + joins + where +
                              " ; ",
                          vParams));
    std::vector<TUInt32> vFontIDs;
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(faceId, vFontIDs));
    CHK_SQL(GetFamilyGroupIDsContainingFonts(db, vFontIDs, vFamilyGroupIDs));
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The one column of the one row the statement gives for the id; kNotFound
// and kFatalError (logged at Info) otherwise, the output left as it was.
template <typename T>
TUInt32 ReadOneValueForId(GOrchidraSql::TDatabasePtr& db, const std::string& sql, TUInt32 id,
                          T& value)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {id}));
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kInfo, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    T read = T();
    CHK_SQL(rs.GetValue(0, 0u, read));
    value = read;
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSql::GetScannedFamilyGroup(TDatabasePtr& db, TUInt32 nFontID,
                                            TUInt32& nFamilyGroupID)
{
    CHK_SQL(ReadOneValueForId(db,
                              "SELECT " + FF::GetScannedFamilyGroupFKColumnName() + " FROM " +
                                  FF::GetTableName() + " WHERE " + PK() + " = ?1 ; ",
                              nFontID, nFamilyGroupID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFamilyGroupScannedName(TDatabasePtr& db, TUInt32 nFamilyGroupID,
                                                std::string& strFamilyGroupName)
{
    CHK_SQL(ReadOneValueForId(db,
                              "SELECT " + FG::GetScannedNameColumnName() + " FROM " +
                                  FG::GetTableName() + " WHERE " + PK() + " = ?1 ; ",
                              nFamilyGroupID, strFamilyGroupName));
    return CoreErrorCodes::kSuccess;
}
