/*
 * Builds the SQL and XML pieces that the query classes have in common. The join clauses lead from
 * the face table through a link table to a value table; they are made on first use and then handed
 * out by reference. FacesMatchingInIndex wraps a finished condition in a sub-select of face ids,
 * so that the result can take the condition's place in a larger query.
 */
#include "GQueryInternal.h"

#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GSqliteSimpleOperator.h"

namespace OrchidraQuery
{
namespace
{
// The order counts: the second clause names the link table that the first brings in.
std::vector<std::string> LinkedValueJoins(const std::string& strLinkTable,
                                          const std::string& strLinkFaceColumn,
                                          const std::string& strLinkValueColumn,
                                          const std::string& strValueTable)
{
    return {GSqliteQuery::CreateJoinClause(GFontFaceTableDef::GetTableName(), PK(), strLinkTable,
                                           strLinkFaceColumn, GSqliteQuery::eLeftOuterJoin),
            GSqliteQuery::CreateJoinClause(strLinkTable, strLinkValueColumn, strValueTable, PK(),
                                           GSqliteQuery::eLeftOuterJoin)};
}
}  // namespace

TUInt32 FacesMatchingInIndex(const boost::shared_ptr<GSqliteQueryOperator>& spMatch,
                             boost::shared_ptr<GSqliteQueryOperator>& spCondition)
{
    typedef GFontFaceTableDef FF;
    GSqliteQuery matches(false);
    CHK_SQL(matches.AddColumn(GSqliteQuery::CreateColumnID(PK(), FF::GetTableName())));
    CHK_SQL(matches.AddTableToFromClause(FF::GetTableName()));
    CHK_SQL(matches.SetRootOperator(spMatch));
    boost::shared_ptr<GSqliteSimpleOperator> spIn(new GSqliteSimpleOperator());
    CHK_SQL(spIn->Init(GSqliteSimpleOperator::kOperator_In, FF::GetTableName(), PK(), matches));
    // Set last, so a failure above leaves the caller's pointer alone.
    spCondition = spIn;
    return 0;
}

const std::vector<std::string>& ClassificationJoinClauses()
{
    typedef GFontFaceClassificationTableDef Link;
    // A local static is initialized once even if threads arrive together, and the reference stays
    // valid for later callers.
    static const std::vector<std::string> joins =
        LinkedValueJoins(Link::GetTableName(), Link::GetFontFaceFKColumnName(),
                         Link::GetFontClassificationFKColumnName(),
                         GFontClassificationTableDef::GetTableName());
    return joins;
}

const std::vector<std::string>& FoundryJoinClauses()
{
    typedef GFontFaceFoundryTableDef Link;
    static const std::vector<std::string> joins =
        LinkedValueJoins(Link::GetTableName(), Link::GetFontFaceFKColumnName(),
                         Link::GetFontFoundryFKColumnName(), GFontFoundryTableDef::GetTableName());
    return joins;
}

std::string XmlIndentation(bool bPrettyPrint, short level)
{
    // Level 2 gives two tabs. The test for a positive level also guards the cast, which would turn
    // -1 into a huge length.
    return bPrettyPrint && level > 0 ? std::string(static_cast<size_t>(level), '\t') : std::string();
}

void XmlBreak(std::ostream& stream, bool bPrettyPrint)
{
    if (bPrettyPrint)
        stream << '\n' << std::flush;
}
}  // namespace OrchidraQuery
