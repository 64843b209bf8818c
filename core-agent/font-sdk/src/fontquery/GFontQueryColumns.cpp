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

    std::string join;
    if (table == GFontFamilyTableDef::GetTableName())
    {
        CHK_SQL(CreateFaceForeignKeyJoin(FF::GetFamilyFKColumnName(), eInnerJoin, join));
        AddJoinClause(join);
    }
    else if (table == FF::GetTableName() && column == FF::GetScannedFoundryFKColumnName())
    {
        CHK_SQL(CreateFaceForeignKeyJoin(FF::GetScannedFoundryFKColumnName(), eInnerJoin, join));
        AddJoinClause(join);
        columnId = GOrchidraColumnID::GetFoundryColumnName();
    }
    else if (table == GFontClassificationTableDef::GetTableName())
    {
        AddJoinClauses(ClassificationJoinClauses());
    }
    else if (table == GFontFoundryTableDef::GetTableName())
    {
        AddJoinClauses(FoundryJoinClauses());
    }
    else if (table == GFamilyGroupTableDef::GetTableName())
    {
        CHK_SQL(CreateFaceForeignKeyJoin(FF::GetScannedFamilyGroupFKColumnName(), eInnerJoin, join));
        AddJoinClause(join);
    }
    else if (table == GAssetFileTableDef::GetTableName())
    {
        AddJoinClauses(FaceFileTableDef().CreateJoinClauses(eLeftOuterJoin));
    }
    else if (table == GFavoriteTableDef::GetTableName())
    {
        CHK_SQL(AddUserLimitedJoinClause(
            table, GFavoriteTableDef::GetFontFaceFKColumnName(),
            GFavoriteTableDef::GetUserIdFKColumnName(), FF::GetTableName(), PK()));
    }
    else if (table == GFontActivationTableDef::GetTableName())
    {
        CHK_SQL(AddUserLimitedJoinClause(
            table, GFontActivationTableDef::GetFaceIdFKColumnName(),
            GFontActivationTableDef::GetUserIdFKColumnName(), FF::GetTableName(), PK()));
    }
    else if (table == GFontKeywordTableDef::GetTableName())
    {
        AddJoinClauses(FaceKeywordTableDef().CreateJoinClauses(eLeftOuterJoin));
    }
    else if (table == GFontLicenseTableDef::GetTableName() ||
             table == GFontFaceLicenseTableDef::GetTableName())
    {
        AddJoinClauses(FaceLicenseTableDef().CreateJoinClauses(eLeftOuterJoin));
    }
    else if (table == GFontStyleTableDef::GetTableName())
    {
        // Only the styles a user assigned, not the scanned ones.
        boost::shared_ptr<GSqliteSimpleOperator> spAssigned(new GSqliteSimpleOperator());
        CHK_SQL(spAssigned->Init(GSqliteSimpleOperator::kOperator_Equals,
                                 GFontFaceStyleTableDef::GetTableName(),
                                 GFontFaceStyleTableDef::GetIsScannedColumnName(), "0", false));
        CHK_SQL(CreateJoinClause(FF::GetTableName(), PK(), GFontFaceStyleTableDef::GetTableName(),
                                 GFontFaceStyleTableDef::GetFontFaceFKColumnName(), eLeftOuterJoin,
                                 spAssigned, join));
        AddJoinClause(join);
        AddJoinClause(CreateJoinClause(GFontFaceStyleTableDef::GetTableName(),
                                       GFontFaceStyleTableDef::GetStyleFKColumnName(), table, PK(),
                                       eLeftOuterJoin));
    }
    else if (table == GFontWorkgroupTableDef::GetTableName())
    {
        AddWorkgroupJoinClause();
    }
    else if (table == GFontFaceWorkgroupTableDef::GetTableName())
    {
        AddJoinClause(FaceWorkgroupTableDef().CreateJoinClauses(eLeftOuterJoin).front());
    }
    else if (table == GFontSetTableDef::GetTableName())
    {
        mNeedsSetsJoin = true;
    }
    else if (table == GTermsOfUseTableDef::GetTableName())
    {
        typedef GFontLicenseTermsOfUseTableDef LicenseTerms;
        AddJoinClauses(FaceLicenseTableDef().CreateJoinClauses(eLeftOuterJoin));
        AddJoinClause(CreateJoinClause(GFontLicenseTableDef::GetTableName(), PK(),
                                       LicenseTerms::GetTableName(),
                                       LicenseTerms::GetFontLicenseFKColumnName(), eLeftOuterJoin));
        AddJoinClause(CreateJoinClause(LicenseTerms::GetTableName(),
                                       LicenseTerms::GetTermsOfUseFKColumnName(), table, PK(),
                                       eLeftOuterJoin));
    }
    else
    {
        CHK_SQL(AddTableToFromClause(table));
    }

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
