// The font query's result columns: the joins that reach a column's table
// from FontFace, and the columns it computes.

#include "GFontQuery.h"

#include "GAssetFileTableDef.h"
#include "GFamilyGroupTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GQueryInternal.h"
#include "GSqliteSimpleOperator.h"

using namespace OrchidraQuery;

namespace
{
typedef GFontFaceTableDef FF;

const SCaseColumnTexts& ActivationStateTexts()
{
    static const SCaseColumnTexts texts = {
        Qualified(GFontActivationTableDef::GetTableName(), GFontActivationTableDef::GetStatusColumnName()) +
            " IS NULL ",
        GSqliteDatabase::EscapeString(std::to_string(kActivationMode_inactive)),
        Qualified(GFontActivationTableDef::GetTableName(), GFontActivationTableDef::GetStatusColumnName())};
    return texts;
}

const SCaseColumnTexts& WorkgroupNameTexts()
{
    static const SCaseColumnTexts texts = {
        "COUNT(" +
            Qualified(GFontWorkgroupTableDef::GetTableName(), GFontWorkgroupTableDef::GetNameColumnName()) +
            ")" + " = 1 ",
        Qualified(GFontWorkgroupTableDef::GetTableName(), GFontWorkgroupTableDef::GetNameColumnName()),
        GSqliteDatabase::EscapeString(GFontQuery::GetMultipleWorkgroupsName())};
    return texts;
}

const std::string& FaceIdGroupBy()
{
    static const std::string sText = Qualified(FF::GetTableName(), PK());
    return sText;
}

// The path shown for a face: the markers for faces kept in the vault or on
// the web, the file path otherwise.
std::string LocalPathSubbingVaultSql()
{
    const std::string location = Qualified(FF::GetTableName(), FF::GetFontLocationColumnName());
    return " CASE WHEN " + location + "    = " + std::to_string(kLocationType_Vault) + " THEN " +
           GSqliteDatabase::EscapeString(GFontQuery::GetVaultLocationString()) + "      WHEN " +
           location + "    = " + std::to_string(kLocationType_Google) + " THEN " +
           GSqliteDatabase::EscapeString(GFontQuery::GetGoogledLocationString()) + "      WHEN " +
           location + "    = " + std::to_string(kLocationType_Typekit) + " THEN " +
           GSqliteDatabase::EscapeString(GFontQuery::GetTypekitLocationString()) + "      ELSE " +
           Qualified(GAssetFileTableDef::GetTableName(), GAssetFileTableDef::GetFilePathColumnName()) +
           " END ";
}

// FontFace to its licenses, through the face-license link table.
TUInt32 AddLicenseJoins(GFontQuery& query, const std::string&, std::string&)
{
    query.AddJoinClauses(FaceLicenseTableDef().CreateJoinClauses(GSqliteQuery::eLeftOuterJoin));
    return 0;
}

}  // namespace

TUInt32 GFontQuery::AddColumn(const std::string& strColumnID, ESortOption eSort, bool bGroupBy,
                              bool bIgnoreCollation)
{
    std::string columnId = strColumnID;
    std::string table;
    std::string column;
    CHK_SQL(SplitColumnID(columnId, table, column));
    // The id reaches the statement as names: only the schema's columns and
    // the ones computed here are taken.
    CHK_TRUE(kErr, kLogId, IsAcceptedColumnId(columnId), CoreErrorCodes::kInvalidParam);

    // Each joining routine logs its own failure; here its code only passes on.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, AddJoinsToTable(table, column, columnId));

    if (columnId == GOrchidraColumnID::GetIsLicensedColumnName())
    {
        CHK_SQL(AddNullCaseColumn(GFontFaceLicenseTableDef::GetTableName(),
                                  GFontFaceLicenseTableDef::GetFontFaceFKColumnName(), columnId,
                                  eSort, bIgnoreCollation));
    }
    else if (columnId == GOrchidraColumnID::GetFontIsFavoriteColumnName())
    {
        AddCoalesceColumn(
            Qualified(GFavoriteTableDef::GetTableName(), GFavoriteTableDef::GetIsFavoriteColumnName()),
            OrchidraSql::BoolToSqlString(false), columnId, eSort, bIgnoreCollation);
    }
    else if (columnId == GOrchidraColumnID::GetActivationStateColumnName())
    {
        const SCaseColumnTexts& texts = ActivationStateTexts();
        CHK_SQL(AddCaseColumn(texts.kWhenCondition, texts.kWhenOutcome, texts.kElseOutcome, columnId,
                              eSort, bIgnoreCollation));
    }
    else if (columnId == GOrchidraColumnID::GetWorkgroupNameColumnName())
    {
        const SCaseColumnTexts& texts = WorkgroupNameTexts();
        CHK_SQL(AddCaseColumn(texts.kWhenCondition, texts.kWhenOutcome, texts.kElseOutcome, columnId,
                              eSort, bIgnoreCollation));
        CHK_SQL(AddGroupByColumn(FaceIdGroupBy()));
    }
    else if (columnId == GOrchidraColumnID::GetLocalPathSubbingVaultColumnName())
    {
        mHasLocalPathColumn = true;
        AddRawSqlColumn(LocalPathSubbingVaultSql(), GOrchidraColumnID::GetLocalPathColumnName(), eSort,
                        bIgnoreCollation);
    }
    else
    {
        if (columnId == GOrchidraColumnID::GetLocalPathColumnName())
            mHasLocalPathColumn = true;
        CHK_SQL(GSqliteQuery::AddColumn(columnId, eSort, bGroupBy, bIgnoreCollation));
    }
    return 0;
}

TUInt32 GFontQuery::AddJoinsToTable(const std::string& table, const std::string& column, std::string& columnId)
{
    typedef const std::string& (*TNameGetter)();
    struct STableJoin
    {
        TNameGetter table;
        TNameGetter column;  // nullptr: any column of the table
        TUInt32 (*addJoins)(GFontQuery& query, const std::string& table, std::string& columnId);
    };
    // One row per table reached through joins; a table without a row is
    // added to FROM. Written here so that the rows may use the query's own
    // joining routines.
    static const STableJoin kTableJoins[] = {
        {&GFontFamilyTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             std::string join;
             CHK_SQL(CreateFaceForeignKeyJoin(FF::GetFamilyFKColumnName(), eInnerJoin, join));
             query.AddJoinClause(join);
             return 0;
         }},
        {&FF::GetTableName, &FF::GetScannedFoundryFKColumnName,
         [](GFontQuery& query, const std::string&, std::string& columnId) -> TUInt32 {
             std::string join;
             CHK_SQL(CreateFaceForeignKeyJoin(FF::GetScannedFoundryFKColumnName(), eInnerJoin, join));
             query.AddJoinClause(join);
             columnId = GOrchidraColumnID::GetFoundryColumnName();
             return 0;
         }},
        {&GFontClassificationTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.AddJoinClauses(ClassificationJoinClauses());
             return 0;
         }},
        {&GFontFoundryTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.AddJoinClauses(FoundryJoinClauses());
             return 0;
         }},
        {&GFamilyGroupTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             std::string join;
             CHK_SQL(CreateFaceForeignKeyJoin(FF::GetScannedFamilyGroupFKColumnName(), eInnerJoin, join));
             query.AddJoinClause(join);
             return 0;
         }},
        {&GAssetFileTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.AddJoinClauses(FaceFileTableDef().CreateJoinClauses(eLeftOuterJoin));
             return 0;
         }},
        {&GFavoriteTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string& table, std::string&) -> TUInt32 {
             CHK_SQL(query.AddUserLimitedJoinClause(
                 table, GFavoriteTableDef::GetFontFaceFKColumnName(),
                 GFavoriteTableDef::GetUserIdFKColumnName(), FF::GetTableName(), PK()));
             return 0;
         }},
        {&GFontActivationTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string& table, std::string&) -> TUInt32 {
             CHK_SQL(query.AddUserLimitedJoinClause(
                 table, GFontActivationTableDef::GetFaceIdFKColumnName(),
                 GFontActivationTableDef::GetUserIdFKColumnName(), FF::GetTableName(), PK()));
             return 0;
         }},
        {&GFontKeywordTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.AddJoinClauses(FaceKeywordTableDef().CreateJoinClauses(eLeftOuterJoin));
             return 0;
         }},
        {&GFontLicenseTableDef::GetTableName, nullptr, &AddLicenseJoins},
        {&GFontFaceLicenseTableDef::GetTableName, nullptr, &AddLicenseJoins},
        {&GFontStyleTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string& table, std::string&) -> TUInt32 {
             // Only the styles a user assigned, not the scanned ones.
             std::string join;
             boost::shared_ptr<GSqliteSimpleOperator> spAssigned(new GSqliteSimpleOperator());
             CHK_SQL(spAssigned->Init(GSqliteSimpleOperator::kOperator_Equals,
                                      GFontFaceStyleTableDef::GetTableName(),
                                      GFontFaceStyleTableDef::GetIsScannedColumnName(), "0", false));
             CHK_SQL(CreateJoinClause(FF::GetTableName(), PK(), GFontFaceStyleTableDef::GetTableName(),
                                      GFontFaceStyleTableDef::GetFontFaceFKColumnName(), eLeftOuterJoin,
                                      spAssigned, join));
             query.AddJoinClause(join);
             query.AddJoinClause(CreateJoinClause(GFontFaceStyleTableDef::GetTableName(),
                                                  GFontFaceStyleTableDef::GetStyleFKColumnName(), table, PK(),
                                                  eLeftOuterJoin));
             return 0;
         }},
        {&GFontWorkgroupTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.AddWorkgroupJoinClause();
             return 0;
         }},
        {&GFontFaceWorkgroupTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.AddJoinClause(FaceWorkgroupTableDef().CreateJoinClauses(eLeftOuterJoin).front());
             return 0;
         }},
        {&GFontSetTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string&, std::string&) -> TUInt32 {
             query.mNeedsSetsJoin = true;
             return 0;
         }},
        {&GTermsOfUseTableDef::GetTableName, nullptr,
         [](GFontQuery& query, const std::string& table, std::string&) -> TUInt32 {
             typedef GFontLicenseTermsOfUseTableDef LicenseTerms;
             query.AddJoinClauses(FaceLicenseTableDef().CreateJoinClauses(eLeftOuterJoin));
             query.AddJoinClause(CreateJoinClause(GFontLicenseTableDef::GetTableName(), PK(),
                                                  LicenseTerms::GetTableName(),
                                                  LicenseTerms::GetFontLicenseFKColumnName(), eLeftOuterJoin));
             query.AddJoinClause(CreateJoinClause(LicenseTerms::GetTableName(),
                                                  LicenseTerms::GetTermsOfUseFKColumnName(), table, PK(),
                                                  eLeftOuterJoin));
             return 0;
         }},
    };
    for (const STableJoin& row : kTableJoins)
        if (table == row.table() && (row.column == nullptr || column == row.column()))
            return row.addJoins(*this, table, columnId);
    CHK_SQL(AddTableToFromClause(table));
    return 0;
}

TUInt32 GFontQuery::AddUserLimitedJoinClause(const std::string& tableName,
                                             const std::string& tableJoinColumn,
                                             const std::string& tableUserColumn,
                                             const std::string& rightTableName,
                                             const std::string& rightTableColumn)
{
    bool bLimitToLoggedInUser = false;
    if (!mOverrideLimitQueriesToLoggedInUser)
        CHK_SQL(GetIsClient(bLimitToLoggedInUser));
    std::string clause;
    CHK_SQL(OrchidraSql::CreateUserLimitedJoinClause(tableName, tableJoinColumn, tableUserColumn,
                                                      rightTableName, rightTableColumn,
                                                      bLimitToLoggedInUser, clause));
    AddJoinClause(clause);
    return 0;
}

TUInt32 GFontQuery::AddNullCaseColumn(const std::string& tableName, const std::string& columnName,
                                      const std::string& columnAlias, ESortOption eSort,
                                      bool bIgnoreCollation)
{
    static const std::string sFalse = OrchidraSql::BoolToSqlString(false);
    static const std::string sTrue = OrchidraSql::BoolToSqlString(true);
    CHK_SQL(AddCaseColumn(Qualified(tableName, columnName) + " IS NULL ", sFalse, sTrue, columnAlias,
                          eSort, bIgnoreCollation));
    return 0;
}
