// Which fonts the sets and smart sets of an export hold, and how many copies
// a set export writes.

#include "GOrchidraExportFonts.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GFontQuery.h"
#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

#include <boost/make_shared.hpp>

using namespace GAssetStoreInternal;

namespace
{
// Answers, from the database alone, which fonts a request for sets or smart sets covers and how
// many copies it stands for. The static queries work on a database the caller passes in, while the
// two methods that also return a count get it through GetDatabase and combine those queries. The
// font list is meant to name a font once, but the count has one entry per membership, so the two
// can differ. Nothing is kept between calls: results leave through reference parameters that are
// reset before the first query.
const char* const kLog = GOrchidraExportFonts::kLogId;

// Shared last step of the font queries. The caller sets the filters first; this adds the id column
// and runs the query. It does not clear fontIDs itself, so callers must do that before the call.
TUInt32 ReadFontIDs(GOrchidraExportFonts::TDatabasePtr& db, GFontQuery& query, std::vector<TUInt32>& fontIDs)
{
    const std::string& idColumn = GOrchidraColumnID::GetFontFaceIdColumnName();
    CHK_ERR(kError, kLog, query.AddColumn(idColumn));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    // No matching font is a success: the column is not read and the list stays as the caller
    // cleared it.
    if (rs.GetRowCount() > 0)
        CHK_ERR(kError, kLog, rs.GetColumnAsTUInt32Vector(idColumn, fontIDs));
    return 0;
}
}  // namespace

TUInt32 GOrchidraExportFonts::GetUniqueFontIDsInSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs,
                                                     bool bIncludeRecursiveSets, std::vector<TUInt32>& fontIDs)
{
    CHK_COND(kError, kLog, !db || setIDs.empty(), CoreErrorCodes::kInvalidParam);
    fontIDs.clear();
    GFontQuery query(db);
    CHK_ERR(kError, kLog, query.FilterByFontsInSets(setIDs, bIncludeRecursiveSets));
    return ReadFontIDs(db, query, fontIDs);
}

TUInt32 GOrchidraExportFonts::GetUniqueFontsInSmartSets(TDatabasePtr& db, const std::vector<TUInt32>& smartSetIDs,
                                                        TUInt32 workgroupID, std::vector<TUInt32>& fontIDs)
{
    CHK_COND(kError, kLog, !db || smartSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    fontIDs.clear();
    GFontQuery query(db);
    CHK_ERR(kError, kLog, query.FilterByFontsInSmartSets(smartSetIDs, std::vector<TUInt32>()));
    // Without a library id this filter is left off, so the result is not narrowed to one library.
    if (workgroupID != kNoWorkgroupId)
        CHK_ERR(kError, kLog, query.FilterByFontsInWorkgroups(std::vector<TUInt32>{workgroupID}));
    return ReadFontIDs(db, query, fontIDs);
}

// Finds direct children only, because it matches the parent column and not the lineage. The ids
// come in ascending order, so repeated calls on unchanged data agree; a set without children gives
// an empty list and success.
TUInt32 GOrchidraExportFonts::GetChildSetsUnderParent(TDatabasePtr& db, TUInt32 parentSetID,
                                                      std::vector<TUInt32>& childSetIDs)
{
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kInvalidParam);
    childSetIDs.clear();
    GSqliteQuery query(false);
    const std::string& idColumn = GOrchidraColumnID::GetSetIdColumnName();
    CHK_ERR(kError, kLog, query.AddColumn(idColumn, GSqliteQuery::eAscending));
    CHK_ERR(kError, kLog, query.AddTableToFromClause(GFontSetTableDef::GetTableName()));
    auto parent = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(kError, kLog,
            parent->Init(GSqliteSimpleOperator::kOperator_Equals, GFontSetTableDef::GetTableName(),
                         GFontSetTableDef::GetParentSetFKColumnName(), parentSetID));
    CHK_ERR(kError, kLog, query.SetRootOperator(parent));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kError, kLog, rs.GetColumnAsTUInt32Vector(idColumn, childSetIDs));
    return 0;
}

// Drops each requested set that lies below another requested one, as the ancestor's tree already
// covers it. With 8, 5 and 9 requested and 8 below 5, the query for 5 returns 8, and the result is
// 5, 9.
TUInt32 GOrchidraExportFonts::RemoveRedundantChildSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs,
                                                       std::vector<TUInt32>& setsToExport)
{
    CHK_COND(kError, kLog, !db || setIDs.empty(), CoreErrorCodes::kInvalidParam);
    setsToExport.clear();
    std::set<TUInt32> redundant;
    const std::string& idColumn = GOrchidraColumnID::GetSetIdColumnName();
    const std::string& table = GFontSetTableDef::GetTableName();
    for (TUInt32 setID : setIDs)
    {
        // The requested sets that have this one among their ancestors.
        GSqliteQuery query(false);
        CHK_ERR(kError, kLog, query.AddColumn(idColumn));
        CHK_ERR(kError, kLog, query.AddTableToFromClause(table));
        auto below = boost::make_shared<GSqliteSimpleOperator>();
        // Separators on both sides keep id 1 from matching inside 12 or 21. The test relies on a
        // lineage not naming the set's own id; otherwise a requested set would match itself and be
        // dropped.
        const std::string& separator = GFontSetTableDef::GetLineageSeparator();
        CHK_ERR(kError, kLog,
                below->Init(GSqliteSimpleOperator::kOperator_Contains, table, GFontSetTableDef::GetLineageColumnName(),
                            separator + std::to_string(setID) + separator, true));
        // Limits the rows to requested sets, since other descendants have no bearing on the
        // result.
        auto requested = boost::make_shared<GSqliteSimpleOperator>();
        CHK_ERR(kError, kLog,
                requested->Init(GSqliteSimpleOperator::kOperator_In, table, GFontSetTableDef::GetPKColumnName(), setIDs));
        auto both = boost::make_shared<GSqliteCompoundOperator>(GSqliteCompoundOperator::kOperator_And);
        CHK_ERR(kError, kLog, both->Add(below));
        CHK_ERR(kError, kLog, both->Add(requested));
        CHK_ERR(kError, kLog, query.SetRootOperator(both));
        GSqliteResultset rs;
        CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            CHK_ERR(kError, kLog, rs.GetValue(row, idColumn, id));
            redundant.insert(id);
        }
    }
    // Needs its own pass after all queries: a child may stand before its ancestor in the request
    // and is known to be redundant only once the ancestor was looked up. Walking the request again
    // also keeps its order.
    for (TUInt32 setID : setIDs)
        if (redundant.count(setID) == 0)
            setsToExport.push_back(setID);
    return 0;
}

// Adds up the stored font counts of the sets and their descendants, so a font counts once per set
// that holds it. A set with 3 fonts and a child with 4, 2 of them shared, give 7, although only 5
// fonts are distinct.
TUInt32 GOrchidraExportFonts::GetTotalFontCountInAllSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs,
                                                         TUInt32& count)
{
    CHK_COND(kError, kLog, !db || setIDs.empty(), CoreErrorCodes::kInvalidParam);
    count = 0;
    // Starts from the requested sets so that their own counts are included beside those of their
    // descendants.
    TUInt32Vector all = setIDs;
    for (TUInt32 setID : setIDs)
    {
        TUInt32Vector descendants;
        CHK_ERR(kError, kLog, GOrchidraSql::GetChildSetIDs(db, setID, true, descendants));
        all.insert(all.end(), descendants.begin(), descendants.end());
    }
    const std::string& countColumn = GOrchidraColumnID::GetSetFontCountColumnName();
    std::vector<GSqliteQuery::SDataColumnSpec> columns(1);
    columns[0].strColumnId = countColumn;
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, GOrchidraSql::GetSetDataByIDs(db, all, columns, rs));
    if (rs.GetRowCount() > 0)
    {
        std::vector<TUInt32> counts;
        CHK_ERR(kError, kLog, rs.GetColumnAsTUInt32Vector(countColumn, counts));
        for (TUInt32 each : counts)
            count += each;
    }
    return 0;
}

TUInt32 GOrchidraExportFonts::GetUniqueFontsInSetsAndFontCount(const std::vector<TUInt32>& setIDs,
                                                               std::vector<TUInt32>& fontIDs, TUInt32& count)
{
    CHK_COND(kError, kLog, setIDs.empty(), CoreErrorCodes::kInvalidParam);
    count = 0;
    fontIDs.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    // Subsets must be included here because the total below counts descendants too; otherwise the
    // comparison of the two numbers would cover different sets.
    CHK_ERR(kError, kLog, GetUniqueFontIDsInSets(db, setIDs, true, fontIDs));
    // Sets without fonts are no error here: the count stays 0 and the stored counts are not read.
    if (fontIDs.empty())
        return 0;
    CHK_ERR(kError, kLog, GetTotalFontCountInAllSets(db, setIDs, count));
    // Every distinct font is in at least one set: fewer memberships than
    // fonts means the stored counts are wrong.
    CHK_COND(kError, kLog, count < fontIDs.size(), kIncorrectFontCountForExport);
    return 0;
}

// Counts smart sets by running their queries, not from a stored number. Two smart sets matching 10
// and 6 fonts, 4 of them shared, give 12 font ids and a count of 16.
TUInt32 GOrchidraExportFonts::GetUniqueFontsInSmartSetsAndFontCount(const std::vector<TUInt32>& smartSetIDs,
                                                                    TUInt32 workgroupID, std::vector<TUInt32>& fontIDs,
                                                                    TUInt32& count)
{
    CHK_COND(kError, kLog, smartSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    count = 0;
    fontIDs.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_ERR(kError, kLog, GetUniqueFontsInSmartSets(db, smartSetIDs, workgroupID, fontIDs));
    // For a single smart set the combined list is already its own, so its size is the count and no
    // second query is needed.
    if (fontIDs.empty() || smartSetIDs.size() == 1)
    {
        count = static_cast<TUInt32>(fontIDs.size());
        return 0;
    }
    for (TUInt32 smartSetID : smartSetIDs)
    {
        std::vector<TUInt32> each;
        // Uses the same library id as the combined query, so that list and count cover the same
        // fonts.
        CHK_ERR(kError, kLog, GetUniqueFontsInSmartSets(db, std::vector<TUInt32>{smartSetID}, workgroupID, each));
        count += static_cast<TUInt32>(each.size());
    }
    return 0;
}
