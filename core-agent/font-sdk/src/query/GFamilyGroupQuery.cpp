/*
 * Builds a font query that yields one row per family group instead of one per face. The grouping
 * column is added on construction and again after Clear, and AddColumn turns each requested column
 * into an expression that makes sense for a whole group: a shared value, an earliest date, a state
 * or a count. AddColumn also adds the joins the column needs, worked out from the column spec once
 * the expression is settled.
 */
#include "GFamilyGroupQuery.h"

#include "GFamilyGroupTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GQueryInternal.h"
#include "GStringUtils.h"

using namespace OrchidraQuery;

namespace
{
typedef GFontFaceTableDef FF;

// One library name over all the group's faces, else the placeholder.
const SCaseColumnTexts& WorkgroupNameTexts()
{
    // Faces in libraries A and A count one distinct name and show A; faces in A and B count two
    // and show the placeholder. The texts are built once, so the placeholder is fixed at the first
    // call.
    static const SCaseColumnTexts texts = {
        "COUNT( DISTINCT " +
            Qualified(GFontWorkgroupTableDef::GetTableName(), GFontWorkgroupTableDef::GetNameColumnName()) +
            ")" + " = 1 ",
        Qualified(GFontWorkgroupTableDef::GetTableName(), GFontWorkgroupTableDef::GetNameColumnName()),
        GSqliteDatabase::EscapeString(GFontQuery::GetMultipleWorkgroupsName())};
    return texts;
}
}  // namespace

GFamilyGroupQuery::GFamilyGroupQuery()
{
    // A constructor has no code to return, so a failure is only logged.
    CHK_ERR_LOG(kErr, kLogId, AddGroupByColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName()));
}

GFamilyGroupQuery::~GFamilyGroupQuery() = default;

void GFamilyGroupQuery::Clear()
{
    GFontQuery::Clear();
    // The base class clears the query, so the grouping has to be put back or the rows would no
    // longer be per group.
    CHK_ERR_LOG(kErr, kLogId, AddGroupByColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName()));
}

void GFamilyGroupQuery::AddDefaultColumns()
{
    CHK_ERR_LOG(kErr, kLogId, AddGroupByColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName()));
}

TUInt32 GFamilyGroupQuery::AddColumn(const std::string& strColumnID, ESortOption eSort,
                                     bool /*bGroupBy*/, bool bIgnoreCollation)
{
    // Describes the column for the count and join builders. It carries no sorting, because sorting
    // is given directly to the calls that add the column.
    SDataColumnSpec spec(strColumnID, kNoExplicitAlias, eNoSorting, false, false);
    ESortOption eColumnSort = eSort;
    std::string sql;
    const std::string& workgroupName = GOrchidraColumnID::GetWorkgroupNameColumnName();
    const std::string& dateAdded = GOrchidraColumnID::GetDateAddedColumnName();
    if (GStringUtils::CompareStringsNoCase(strColumnID, workgroupName) == 0)
    {
        const SCaseColumnTexts& texts = WorkgroupNameTexts();
        CHK_SQL(AddCaseColumn(texts.kWhenCondition, texts.kWhenOutcome, texts.kElseOutcome,
                              strColumnID, eSort, bIgnoreCollation));
        // The joins come from the id as the schema spells it.
        spec.strColumnId = spec.strAlias = workgroupName;
    }
    else if (GStringUtils::CompareStringsNoCase(strColumnID, dateAdded) == 0)
    {
        // A group's date added is its earliest face's.
        AddRawSqlColumn("min(" + Qualified(FF::GetTableName(), FF::GetDateAddedColumnName()) + ")",
                        dateAdded, eSort, bIgnoreCollation);
        // The caller's spelling may differ in case, so the join lookup gets the schema's spelling
        // here as well.
        spec.strColumnId = dateAdded;
    }
    else
    {
        std::string table;
        std::string column;
        CHK_SQL(SplitColumnID(strColumnID, table, column));
        // The id reaches the statement as names.
        CHK_TRUE(kErr, kLogId, IsAcceptedColumnId(strColumnID), CoreErrorCodes::kInvalidParam);
        if (strColumnID == GOrchidraColumnID::GetFamilyGroupActivationStateColumnName())
        {
            sql = GOrchidraSql::GetFamilyGroupActivationStateCaseSql(false);
        }
        else if (table == GFontWorkgroupTableDef::GetTableName() ||
                 table == GFamilyGroupTableDef::GetTableName() ||
                 (table == FF::GetTableName() && column == PK()))
        {
            // These columns are selected as they stand, without a count.
            sql = Qualified(table, column);
        }
        else
        {
            if (table == FF::GetTableName() && column == FF::GetPostscriptNameColumnName() &&
                eSort != eNoSorting)
            {
                // Groups sort by the smallest or the largest of their names.
                AddRawSqlColumn(std::string(eSort == eAscending ? "MIN( " : "MAX( ") +
                                    "DISTINCT lower( " + Qualified(table, column) + " ))",
                                table + "__sortName", eSort, bIgnoreCollation);
                // The sort key is a column of its own, so the visible count must not sort as well.
                // For names "Beta" and "alpha", ascending order uses "alpha" and descending order
                // "beta".
                eColumnSort = eNoSorting;
            }
            CHK_SQL(GOrchidraSql::CreateFamilyGroupCount(spec, sql, false));
        }
        // Empty for the library name and the date added, which have already added their column
        // above.
        if (!sql.empty())
            AddRawSqlColumn(sql, strColumnID, eColumnSort, bIgnoreCollation);
    }
    std::vector<std::string> joins;
    // Runs for every kind of column, so the branches above must leave the right ID in spec.
    CHK_SQL(GOrchidraSql::CreateFamilyGroupJoin(spec, joins));
    AddJoinClauses(joins);
    return 0;
}
