#pragma once

// What the query classes share: the SQL check idioms (CHK_SQL, log
// identifier "Database"), the table definitions and foreign-key join, and
// the pieces of their XML writers. Private to the library: the query
// builders here and the queries of the query layer use it.

#include <ostream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GOrchidraSqlCommon.h"
#include "GSqliteQueryOperator.h"

namespace OrchidraQuery
{
using OrchidraSql::CreateFaceForeignKeyJoin;
using OrchidraSql::FaceFileTableDef;
using OrchidraSql::FaceKeywordTableDef;
using OrchidraSql::FaceLicenseTableDef;
using OrchidraSql::FaceTableDef;
using OrchidraSql::FaceWorkgroupTableDef;
using OrchidraSql::IsAcceptedColumnId;
using OrchidraSql::kErr;
using OrchidraSql::kLogId;
using OrchidraSql::PK;
using OrchidraSql::Qualified;

// The three texts of a computed CASE column, made once by its user.
struct SCaseColumnTexts
{
    std::string kWhenCondition;
    std::string kWhenOutcome;
    std::string kElseOutcome;
};

// FontFace to its assigned classifications and to its assigned foundries:
// the two left outer joins through the link table, texts made once.
const std::vector<std::string>& ClassificationJoinClauses();
const std::vector<std::string>& FoundryJoinClauses();

// "FontFace.id IN (SELECT FontFace.id FROM FontFace WHERE <match>)": a text
// found anywhere in a name can use no index seek, but the sub-select reads
// only the column's narrow index where the plain condition would decode
// every face row. For a match on a face column that has an index of its own.
TUInt32 FacesMatchingInIndex(const boost::shared_ptr<GSqliteQueryOperator>& spMatch,
                             boost::shared_ptr<GSqliteQueryOperator>& spCondition);

// The XML writers' pieces: tabs for the depth with pretty printing on; a
// line feed and a flush with it on; nothing with it off.
std::string XmlIndentation(bool bPrettyPrint, short level);
void XmlBreak(std::ostream& stream, bool bPrettyPrint);
}  // namespace OrchidraQuery
