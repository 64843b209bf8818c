// The SQL criteria of a smart set: one condition node per term, with the
// join clauses the nodes need. Values are quoted by the condition nodes;
// sub-selects are written from schema names only.

#include "GSmartSetQuery.h"

#include <algorithm>

#include "GDateTime.h"
#include "GFavoriteTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontPlatform.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GQueryInternal.h"
#include "GSqliteCaseFolding.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteInSubQueryOperator.h"
#include "GSqliteQuery.h"
#include "GStringUtils.h"

using namespace OrchidraQuery;

namespace
{
// Short names for this file: Simple is a single comparison node, FF the face table that the
// conditions finally select from.
typedef GSqliteSimpleOperator Simple;
typedef GFontFaceTableDef FF;
typedef boost::shared_ptr<GSqliteQueryOperator> TOperatorPtr;

// A "Recent" date-added term reaches back this far.
const TUInt64 kRecentSeconds = 30u * 86400u;

// The positive LIKE operator of a text comparison and whether it is negated;
// kNotSupported for the operators that are no text comparison.
TUInt32 ReduceTextOperator(Simple::EOperator eOperator, Simple::EOperator& ePositive,
                           bool& bNegated)
{
    // Needed because a face can have several linked values. For a face with the keywords "bold"
    // and "serif", NotContains "bold" tested row by row would still match through "serif". Instead
    // the rows containing "bold" are selected and their faces excluded by NOT IN.
    switch (eOperator)
    {
    case Simple::kOperator_Like:
    case Simple::kOperator_Contains:
    case Simple::kOperator_BeginsWith:
        ePositive = eOperator;
        return 0;
    case Simple::kOperator_NotLike:
        ePositive = Simple::kOperator_Like;
        bNegated = true;
        return 0;
    case Simple::kOperator_NotContains:
        ePositive = Simple::kOperator_Contains;
        bNegated = true;
        return 0;
    // The flag is raised in the negated cases but not lowered in the others, so the caller must
    // start it at false.
    case Simple::kOperator_NotBeginsWith:
        ePositive = Simple::kOperator_BeginsWith;
        bNegated = true;
        return 0;
    // GreaterThan and LessThan end here: keyword and style terms with them are refused.
    default:
        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kNotSupported);
    }
}

// " SELECT link.leftColumn FROM link JOIN table ON link.rightColumn =
// right.key WHERE <condition>", the condition being the value compared with
// the positive text operator.
TUInt32 CreateManyToManyQuerySql(Simple::EOperator eOperator, const std::string& strTableName,
                                 const std::string& strColumnName,
                                 const boost::shared_ptr<GSqliteLookupTableDef>& spLookupTable,
                                 const std::string& strValue, std::ostream& sql, bool& bNegated)
{
    // These checks come before anything is written to the stream, so a refused call leaves no half
    // statement behind.
    CHK_TRUE(kErr, kLogId, spLookupTable, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !strTableName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !strColumnName.empty(), CoreErrorCodes::kInvalidParam);
    Simple::EOperator ePositive = eOperator;
    bool bNegatedHere = false;
    CHK_SQL(ReduceTextOperator(eOperator, ePositive, bNegatedHere));
    // The node is used just for its text: it does the quoting and pattern building for the value,
    // which is not pasted into the statement by hand.
    Simple condition;
    CHK_SQL(condition.Init(ePositive, strTableName, strColumnName, strValue, true, false));
    std::string strCondition;
    CHK_SQL(condition.GetSqlString(strCondition));
    const std::string& link = spLookupTable->GetName();
    // Selects the face ids from the link table's left column. The ON part names the right table by
    // the link definition's own name, so strTableName must be that same table. WHERE comes last,
    // which lets CreateStyleOperator append a further AND.
    sql << " SELECT " << Qualified(link, spLookupTable->GetLeftLookupColumnName()) << " FROM "
        << link << " JOIN " << strTableName << " ON "
        << Qualified(link, spLookupTable->GetRightLookupColumnName()) << " = "
        << Qualified(spLookupTable->GetRightTableName(), spLookupTable->GetRightColumnName())
        << " WHERE " << strCondition;
    // Raised but never reset, as in ReduceTextOperator; callers pass a flag that starts as false.
    if (bNegatedHere)
        bNegated = true;
    return 0;
}

// FontFace.id IN (or NOT IN) the sub-select text.
TUInt32 InitFaceIdInSubSelect(Simple& node, bool bNegated, const std::string& strSubSelect)
{
    // The whole sub-select is the single element of the value list, so the parentheses of IN end
    // up around it.
    CHK_SQL(node.Init(bNegated ? Simple::kOperator_NotIn : Simple::kOperator_In, FF::GetTableName(),
                      PK(), std::vector<std::string>{strSubSelect}));
    return 0;
}

// Finds faces by their linked styles like CreateManyToManyQueryOperator, but works on the SQL text
// itself because it has to add a condition on the link table before the sub-select is closed.
TUInt32 CreateStyleOperator(Simple::EOperator eOperator, const std::string& strValue,
                            TOperatorPtr& spOperator)
{
    const boost::shared_ptr<GSqliteLookupTableDef> spLink(new GFontFaceStyleTableDef());
    std::ostringstream sql;
    bool bNegated = false;
    CHK_SQL(CreateManyToManyQuerySql(eOperator, GFontStyleTableDef::GetTableName(),
                                     GFontStyleTableDef::GetStyleColumnName(), spLink, strValue, sql,
                                     bNegated));
    // Only the styles a user assigned count, not the scanned ones.
    sql << " AND " << GFontFaceStyleTableDef::GetIsScannedColumnName() << " = " << 0;
    // The negation sits outside the sub-select. NotMatches "Bold" thus keeps faces without an
    // assigned style, which a negated test inside the join could not return.
    boost::shared_ptr<Simple> spNode(new Simple());
    spOperator = spNode;
    CHK_SQL(InitFaceIdInSubSelect(*spNode, bNegated, sql.str()));
    return 0;
}

// Having a keyword means having a row in the link table, so the sub-select needs no condition and
// the keyword table is not read. NOT IN relies on the link rows naming a face: a single NULL among
// the ids would keep it from being true for any face.
TUInt32 CreateHasKeywordsOperator(const std::string& strValue, TOperatorPtr& spOperator)
{
    GSqliteQuery subQuery(false);
    CHK_SQL(subQuery.AddColumn(GSqliteQuery::CreateColumnID(
        GFontFaceKeywordTableDef::GetFontFaceFKColumnName(), GFontFaceKeywordTableDef::GetTableName())));
    CHK_SQL(subQuery.AddTableToFromClause(GFontFaceKeywordTableDef::GetTableName()));
    // The value alone decides: "1" asks for faces with keywords, any other text for faces without.
    const bool bHasKeywords = GStringUtils::CompareStringsNoCase(strValue, "1") == 0;
    boost::shared_ptr<Simple> spNode(new Simple());
    CHK_SQL(spNode->Init(bHasKeywords ? Simple::kOperator_In : Simple::kOperator_NotIn,
                         FF::GetTableName(), PK(), subQuery));
    spOperator = spNode;
    return 0;
}

// Takes three kinds of value: a location number, one of the two group words for system and
// non-system fonts, or the word of a single location. The group words choose IN or NOT IN
// themselves, so eOperator has no effect on them.
TUInt32 CreateFontLocationOperator(Simple::EOperator eOperator, const std::string& strValue,
                                   TOperatorPtr& spOperator)
{
    const bool bNumber = GStringUtils::IsNumber(strValue);
    const bool bAllSystem =
        !bNumber && GStringUtils::CompareStringsNoCase(
                        strValue, GSmartSetQuery::GetStrSystemFont_AllSystemFonts()) == 0;
    const bool bAllNonSystem =
        !bNumber && GStringUtils::CompareStringsNoCase(
                        strValue, GSmartSetQuery::GetStrSystemFont_NonSystemFonts()) == 0;
    if (bAllSystem || bAllNonSystem)
    {
        std::vector<TUInt32> systemLocations;
        // Collects the locations by counting through the enumeration. The system locations must
        // therefore stay next to each other, from kLocationType_SystemUnknown to
        // kLocationType_System; a value put between them counts as a system location.
        for (TUInt32 location = kLocationType_SystemUnknown; location <= kLocationType_System;
             ++location)
            systemLocations.push_back(location);
        boost::shared_ptr<Simple> spNode(new Simple());
        CHK_SQL(spNode->Init(bAllSystem ? Simple::kOperator_In : Simple::kOperator_NotIn,
                             FF::GetTableName(), FF::GetFontLocationColumnName(), systemLocations));
        spOperator = spNode;
        return 0;
    }
    std::string compared = strValue;
    if (!bNumber)
    {
        // A word that names no location has no sound condition: refused.
        const EFontLocationType eLocation = GFontFaceTableDef::StringToFontLocationTypeEnum(strValue);
        CHK_COND(kErr, kLogId, eLocation == kLocationType_Invalid, CoreErrorCodes::kInvalidParam);
        // The column is compared by number, so the word is replaced by its enumeration value. With
        // "Matches" this becomes a LIKE without wildcards, which only the whole number satisfies.
        compared = std::to_string(static_cast<int>(eLocation));
    }
    CHK_SQL(GSmartSetQuery::CreateQueryOperator(eOperator, FF::GetTableName(),
                                                FF::GetFontLocationColumnName(), compared,
                                                spOperator));
    return 0;
}

// A face fits when its platform type is one of those native to the running system. Neither the
// operator nor the value of the term reaches this function.
TUInt32 CreateCompatibleWithCurrentPlatformOperator(TOperatorPtr& spOperator)
{
    boost::shared_ptr<GSqliteCompoundOperator> spOr(
        new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_Or));
    for (int platform : GFontPlatform::NativePlatforms())
    {
        boost::shared_ptr<Simple> spNode(new Simple());
        CHK_SQL(spNode->Init(Simple::kOperator_Equals, FF::GetTableName(),
                             FF::GetPlatformTypeColumnName(), static_cast<TUInt32>(platform)));
        CHK_SQL(spOr->Add(spNode));
    }
    spOperator = spOr;
    return 0;
}

// Expects the left outer join from CreateFavoriteJoin, in which a face without a favorite row has
// NULL in these columns. A favorite needs a row and the flag 1. The opposite is no row or the flag
// 0: testing the flag alone would lose the faces without a row, because NULL = 0 is not true.
TUInt32 CreateFavoriteOperator(bool bIsFavorite, TOperatorPtr& spOperator)
{
    boost::shared_ptr<GSqliteCompoundOperator> spNode(new GSqliteCompoundOperator(
        bIsFavorite ? GSqliteCompoundOperator::kOperator_And : GSqliteCompoundOperator::kOperator_Or));
    boost::shared_ptr<Simple> spRow(new Simple());
    CHK_SQL(spRow->Init(bIsFavorite ? Simple::kOperator_IsNotNull : Simple::kOperator_IsNull,
                        GFavoriteTableDef::GetTableName(), GFavoriteTableDef::GetFontFaceFKColumnName()));
    CHK_SQL(spNode->Add(spRow));
    boost::shared_ptr<Simple> spFlag(new Simple());
    CHK_SQL(spFlag->Init(Simple::kOperator_Equals, GFavoriteTableDef::GetTableName(),
                         GFavoriteTableDef::GetIsFavoriteColumnName(), bIsFavorite ? 1u : 0u));
    CHK_SQL(spNode->Add(spFlag));
    spOperator = spNode;
    return 0;
}

// "Recent" compares date_added with ">=" and the day 30 days ago (at offset
// zero); any other value is compared as given.
TUInt32 CreateDateAddedOperator(Simple::EOperator eOperator, const std::string& strValue,
                                TOperatorPtr& spOperator)
{
    // Compared with regard to case, so "recent" counts as an ordinary value and goes to the column
    // as given.
    if (strValue != GSmartSetQuery::GetStrDateAdded_Recent())
    {
        CHK_SQL(GSmartSetQuery::CreateQueryOperator(eOperator, FF::GetTableName(),
                                                    FF::GetDateAddedColumnName(), strValue,
                                                    spOperator));
        return 0;
    }
    TUInt64 now = 0;
    CHK_SQL(GDateTime::OSGetCurrentDateTime().GetSecondsSince1970(now));
    GDateTime since;
    // The subtraction is unsigned, so a clock less than 30 days past 1970 is held at 0 instead of
    // wrapping round. For example, 2678400 seconds (31 days) minus 2592000 leaves 86400, which is
    // the day 1970-01-02.
    CHK_SQL(since.SetFromSecondsSince1970(now > kRecentSeconds ? now - kRecentSeconds : 0));
    // The first ten characters are the date without the time. Such texts sort in date order, so a
    // text comparison is enough, and the whole first day is included.
    const std::string day = since.GetAsISO8601String(true).substr(0, 10);
    // The term's own operator is passed over here: "Recent" means since that day whatever the
    // operator.
    CHK_SQL(GSmartSetQuery::CreateQueryOperator(Simple::kOperator_GreaterThanOrEqual,
                                                FF::GetTableName(), FF::GetDateAddedColumnName(),
                                                day, spOperator));
    return 0;
}

TUInt32 ThreadConnection(OrchidraSql::TDatabasePtr& spDb)
{
    CHK_SQL(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(spDb, true, false));
    // A successful call might still deliver no connection, and the callers use the pointer without
    // a test of their own.
    CHK_NULL(kErr, kLogId, spDb.get(), CoreErrorCodes::kNullPointer);
    return 0;
}
}  // namespace

// Translates by position, so this table must follow the order of EQueryOperator and of
// kOperatorWords. "Matches" becomes LIKE, not equality, which is why CreateNameOperator looks for
// LIKE to recognize a whole-name match. The fallback for an unknown operator is not reached from
// GetSqlQueryCriteria, which refuses such terms first.
GSqliteSimpleOperator::EOperator GSmartSetQuery::MatchCriteriaToOperator(EQueryOperator eOperator)
{
    static const Simple::EOperator kOperators[] = {
        Simple::kOperator_Like,       Simple::kOperator_NotLike,    Simple::kOperator_Contains,
        Simple::kOperator_NotContains, Simple::kOperator_BeginsWith, Simple::kOperator_NotBeginsWith,
        Simple::kOperator_GreaterThan, Simple::kOperator_LessThan};
    return eOperator < kQueryOperator_Unknown ? kOperators[eOperator] : Simple::kOperator_Like;
}

TUInt32 GSmartSetQuery::CreateQueryOperator(GSqliteSimpleOperator::EOperator eOperator,
                                            const std::string& strTableName,
                                            const std::string& strColumnName,
                                            const std::string& strValue, TOperatorPtr& spOperator,
                                            bool bLocalizeTime)
{
    boost::shared_ptr<Simple> spNode(new Simple());
    // Handed out before Init, so after a failure the caller holds a node that is not ready; the
    // result code decides whether it may be used.
    spOperator = spNode;
    CHK_SQL(spNode->Init(eOperator, strTableName, strColumnName, strValue, true, bLocalizeTime));
    return 0;
}

// Chooses among three forms: the plain comparison for anything but a whole-name match, a folded
// equality for a name beyond ASCII, and an equality joined with LIKE for an ASCII name. An empty
// value counts as ASCII, since all_of is true for an empty range.
TUInt32 GSmartSetQuery::CreateNameOperator(GSqliteSimpleOperator::EOperator eOperator,
                                           const std::string& strTableName, const std::string& strColumnName,
                                           const std::string& strValue, TOperatorPtr& spOperator)
{
    TOperatorPtr spCompared;
    CHK_SQL(CreateQueryOperator(eOperator, strTableName, strColumnName, strValue, spCompared));
    // A whole name matched by LIKE (its wildcards escaped) folds ASCII letters
    // only, as NOCASE does: for an ASCII name the NOCASE equality holds for
    // exactly the rows the LIKE matches, and the name's NOCASE index finds
    // them without reading every row. The LIKE stays beside it.
    const bool bAscii =
        std::all_of(strValue.begin(), strValue.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The other operators, negated ones included, keep the plain comparison; none of them asks for
    // one whole name that an equality could look up.
    if (eOperator != Simple::kOperator_Like)
    {
        spOperator = spCompared;
        return 0;
    }
    if (!bAscii)
    {
        // Beyond ASCII the whole name is compared with Unicode case folded,
        // as fontconfig matches names; no index serves it.
        boost::shared_ptr<Simple> spFolded(new Simple());
        CHK_SQL(spFolded->Init(Simple::kOperator_Equals, strTableName, strColumnName, strValue, true, false));
        // SQLite refuses a statement that names a collation its connection does not know, so the
        // connection that runs this query must have this one registered.
        CHK_SQL(spFolded->SetCollation(GSqliteCaseFolding::kCollationName));
        spOperator = spFolded;
        return 0;
    }
    boost::shared_ptr<Simple> spEqual(new Simple());
    CHK_SQL(spEqual->Init(Simple::kOperator_Equals, strTableName, strColumnName, strValue, true, false));
    // For "Arial" the finished condition reads like name = 'Arial' COLLATE NOCASE AND name LIKE
    // 'Arial'. The collation has to be the one of the index, or SQLite cannot use the index for
    // the equality.
    CHK_SQL(spEqual->SetCollation("NOCASE"));
    boost::shared_ptr<GSqliteCompoundOperator> spBoth(
        new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_And));
    CHK_SQL(spBoth->Add(spEqual));
    CHK_SQL(spBoth->Add(spCompared));
    spOperator = spBoth;
    return 0;
}

// Selects the ids of the faces whose family row matches the name. A negated operator may stay
// inside the sub-select here, unlike for keywords, because a face refers to one family through its
// own column. Faces without a family drop out of the inner join and fit neither a positive nor a
// negated term.
TUInt32 GSmartSetQuery::CreateFamilyNameOperator(GSqliteSimpleOperator::EOperator eOperator,
                                                 const std::string& strValue, TOperatorPtr& spOperator)
{
    typedef GFontFamilyTableDef Family;
    TOperatorPtr spName;
    CHK_SQL(CreateNameOperator(eOperator, Family::GetTableName(), Family::GetValueColumnName(), strValue, spName));
    // The query starts from the family table although it selects face ids, because SQLite keeps
    // the written order of a CROSS JOIN and reads its left table first.
    GSqliteQuery faces(false);
    CHK_SQL(faces.AddColumn(GSqliteQuery::CreateColumnID(PK(), FF::GetTableName())));
    CHK_SQL(faces.AddTableToFromClause(Family::GetTableName()));
    // CROSS: the family rows are read first even when no index finds them (a
    // name beyond ASCII): they are far fewer than the faces' index entries.
    faces.AddJoinClause(" CROSS" + GSqliteQuery::CreateJoinClause(Family::GetTableName(), PK(), FF::GetTableName(),
                                                                  FF::GetFamilyFKColumnName(),
                                                                  GSqliteQuery::eInnerJoin));
    CHK_SQL(faces.SetRootOperator(spName));
    boost::shared_ptr<GSqliteInSubQueryOperator> spIn(new GSqliteInSubQueryOperator());
    CHK_SQL(spIn->Init(FF::GetTableName(), PK(), faces));
    spOperator = spIn;
    return 0;
}

TUInt32 GSmartSetQuery::CreateManyToManyQueryOperator(
    GSqliteSimpleOperator::EOperator eOperator, const std::string& strTableName,
    const std::string& strColumnName, const boost::shared_ptr<GSqliteLookupTableDef>& spLookupTable,
    const std::string& strValue, TOperatorPtr& spOperator)
{
    // A fresh node is given out at once and filled at the end; it is complete only when the method
    // returns 0.
    boost::shared_ptr<Simple> spNode(new Simple());
    spOperator = spNode;
    std::ostringstream sql;
    bool bNegated = false;
    CHK_SQL(CreateManyToManyQuerySql(eOperator, strTableName, strColumnName, spLookupTable,
                                     strValue, sql, bNegated));
    // Keywords that match are gathered first and the negation is applied to the faces: IN for
    // "Contains", NOT IN for "NotContains", so a face without keywords fits the latter.
    CHK_SQL(InitFaceIdInSubSelect(*spNode, bNegated, sql.str()));
    return 0;
}

// Builds one sub-select of the faces that count as active and asks for membership in it or for the
// opposite. The value picks both the status tests and the direction; the term's operator is not
// passed in. Words are compared without regard to case.
TUInt32 GSmartSetQuery::CreateActivationStateOperator(const std::string& strValue,
                                                      TOperatorPtr& spOperator) const
{
    typedef GFontActivationTableDef Act;
    GSqliteQuery subQuery(false);
    boost::shared_ptr<GSqliteCompoundOperator> spAnd(
        new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_And));
    auto isWord = [&strValue](const std::string& word)
    { return GStringUtils::CompareStringsNoCase(strValue, word) == 0; };
    const bool bAutoActive = isWord(GetStrActivationState_AutoActive());
    const bool bIntending = isWord(GetStrActivationState_IntendingToBeActive());
    // Any value not recognized here, "NotActivated" and "0" included, asks for the faces outside
    // the active set.
    const bool bActivated =
        bAutoActive || bIntending || isWord(GetStrBoolean_True()) || isWord(GetStrActivationState_Active());

    bool bClient = false;
    CHK_SQL(GetIsClient(bClient));
    // Both conditions are needed: away from a client, or with the limit switched off, the
    // activations of all users count and no login is looked up.
    const bool bLimitToUser = bClient && mLimitToLoggedInUser;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    if (bLimitToUser)
    {
        OrchidraSql::TDatabasePtr spDb;
        CHK_SQL(ThreadConnection(spDb));
        // The error is examined instead of returned, because a missing login is no failure here:
        // kNotFound goes on with kNoUserId, other errors end the method.
        const TUInt32 err = OrchidraSql::GetLoggedInUserID(spDb, userID);
        // Nobody logged in: the rows of no user.
        CHK_COND(kErr, kLogId, err != 0 && err != CoreErrorCodes::kNotFound, err);
        if (err != 0)
            userID = GServerUserTableDef::kNoUserId;
    }

    CHK_SQL(subQuery.AddColumn(
        GSqliteQuery::CreateColumnID(Act::GetFaceIdFKColumnName(), Act::GetTableName())));
    CHK_SQL(subQuery.AddTableToFromClause(Act::GetTableName()));

    // The tests are joined by AND. "Activated" excludes inactive, inactiveUserPermanent and
    // missing; "AutoActive" requires pluginAuto; "IntendingToBeActive" leaves out the
    // inactiveUserPermanent test, so those rows count as well. "NotActivated" gets the same tests
    // as "Activated" and differs only in the NOT IN below.
    std::vector<std::pair<Simple::EOperator, TUInt32> > statusTests;
    statusTests.push_back({Simple::kOperator_NotEquals, kActivationMode_inactive});
    if (bAutoActive)
        statusTests.push_back({Simple::kOperator_Equals, kActivationMode_pluginAuto});
    else if (!bIntending)
        statusTests.push_back({Simple::kOperator_NotEquals, kActivationMode_inactiveUserPermanent});
    statusTests.push_back({Simple::kOperator_NotEquals, kActivationMode_missing});
    // Belongs inside the sub-select: there it limits which activations count, whereas outside it
    // would limit the faces.
    if (bLimitToUser)
    {
        boost::shared_ptr<Simple> spUser(new Simple());
        CHK_SQL(spUser->Init(Simple::kOperator_Equals, Act::GetTableName(),
                             Act::GetUserIdFKColumnName(), userID));
        CHK_SQL(spAnd->Add(spUser));
    }
    for (const auto& test : statusTests)
    {
        boost::shared_ptr<Simple> spStatus(new Simple());
        CHK_SQL(spStatus->Init(test.first, Act::GetTableName(), Act::GetStatusColumnName(),
                               test.second));
        CHK_SQL(spAnd->Add(spStatus));
    }
    CHK_SQL(subQuery.SetRootOperator(spAnd));

    boost::shared_ptr<Simple> spNode(new Simple());
    // With NOT IN, faces that have no activation row at all are found too, as they cannot be in
    // the sub-select.
    CHK_SQL(spNode->Init(bActivated ? Simple::kOperator_In : Simple::kOperator_NotIn,
                         FF::GetTableName(), PK(), subQuery));
    spOperator = spNode;
    return 0;
}

// The term's value is the id of the column to compare, not a text to look for.
// GetFindDuplicatesSql accepts the PostScript name and the glyph seal checksum and refuses other
// columns.
TUInt32 GSmartSetQuery::CreateFindDuplicatesOperator(const std::string& strColumnId,
                                                     TOperatorPtr& spOperator) const
{
    boost::shared_ptr<Simple> spNode(new Simple());
    spOperator = spNode;
    OrchidraSql::TDatabasePtr spDb;
    CHK_SQL(ThreadConnection(spDb));
    // One sub-select over the duplicates of every library of the smart set.
    std::string subSelect;
    // Duplicates are looked for within each library: for libraries 3 and 7 the text is the query
    // for 3, UNION, the query for 7, and two equal faces of which one is in 3 and the other in 7
    // are no pair. A library that does not exist fails the whole term.
    for (TUInt32 workgroupID : GetWorkgroupIDs())
    {
        std::string librarySql;
        CHK_SQL(OrchidraSql::GetFindDuplicatesSql(spDb, strColumnId, workgroupID, librarySql));
        // The statements come without a terminator, which is what allows them to be strung
        // together; the first one gets no UNION before it.
        subSelect += (subSelect.empty() ? "" : " UNION ") + librarySql;
    }
    CHK_SQL(InitFaceIdInSubSelect(*spNode, false, subSelect));
    return 0;
}

TUInt32 GSmartSetQuery::CreateFavoriteJoin(std::vector<std::string>& joinClauses) const
{
    // Stays false when the query is not limited, and the configuration is then not asked. With a
    // limit, being a client decides.
    bool bLimit = false;
    if (mLimitToLoggedInUser)
        CHK_SQL(GetIsClient(bLimit));
    std::string clause;
    CHK_SQL(OrchidraSql::CreateUserLimitedJoinClause(
        GFavoriteTableDef::GetTableName(), GFavoriteTableDef::GetFontFaceFKColumnName(),
        GFavoriteTableDef::GetUserIdFKColumnName(), FF::GetTableName(), PK(), bLimit, clause));
    joinClauses.push_back(clause);
    return 0;
}

// Turns one term into one condition node. Targets that read tables other than the face table
// either hide them in a sub-select or append the joins their node needs; clauses already in
// joinClauses stay, since earlier terms rely on them.
TUInt32 GSmartSetQuery::CreateTermOperator(const SQueryTerm& term, TOperatorPtr& spOp,
                                           std::vector<std::string>& joinClauses) const
{
    // Mapped once for all targets, though several ignore it: activation state, duplicates,
    // has-keywords, platform and favorite are decided by the value or the target alone.
    const Simple::EOperator eMapped = MatchCriteriaToOperator(term.queryOperator);
    const std::string& value = term.valueText;
    switch (term.target)
    {
    case kQueryTarget_ActivationState:
        CHK_SQL(CreateActivationStateOperator(value, spOp));
        break;
    case kQueryTarget_Classification:
        // The node below names the classification table, which is in the statement only through
        // these joins. The foundry case works the same way.
        joinClauses.insert(joinClauses.end(), ClassificationJoinClauses().begin(),
                           ClassificationJoinClauses().end());
        CHK_SQL(CreateQueryOperator(eMapped, GFontClassificationTableDef::GetTableName(),
                                    GFontClassificationTableDef::GetValueColumnName(), value, spOp));
        break;
    case kQueryTarget_DisplayName:
        CHK_SQL(CreateQueryOperator(eMapped, FF::GetTableName(), FF::GetDisplayNameColumnName(),
                                    value, spOp));
        // A pattern that starts with a wildcard can seek nowhere: it scans
        // the name's index, not every face row (as the quick search does).
        if (eMapped == Simple::kOperator_Contains || eMapped == Simple::kOperator_NotContains ||
            eMapped == Simple::kOperator_EndsWith || eMapped == Simple::kOperator_NotEndsWith)
            CHK_SQL(FacesMatchingInIndex(TOperatorPtr(spOp), spOp));
        break;
    case kQueryTarget_Duplicates:
        CHK_SQL(CreateFindDuplicatesOperator(value, spOp));
        break;
    case kQueryTarget_FamilyName:
        CHK_SQL(CreateFamilyNameOperator(eMapped, value, spOp));
        break;
    case kQueryTarget_FontType:
    {
        // The type column holds words, so a number is translated before the comparison, by the
        // same rule as in AddQueryTerm.
        const std::string type =
            GStringUtils::IsNumber(value)
                ? GFontManagerConstants::GetStringForFontType(
                      static_cast<EFontType>(GStringUtils::NumberFromString(value)))
                : value;
        CHK_SQL(CreateQueryOperator(eMapped, FF::GetTableName(), FF::GetTypeColumnName(), type, spOp));
        break;
    }
    case kQueryTarget_GlyphSeal:
        CHK_SQL(CreateQueryOperator(eMapped, FF::GetTableName(), FF::GetGlyphSealChecksumColumnName(),
                                    value, spOp));
        break;
    case kQueryTarget_Foundry:
        joinClauses.insert(joinClauses.end(), FoundryJoinClauses().begin(),
                           FoundryJoinClauses().end());
        CHK_SQL(CreateQueryOperator(eMapped, GFontFoundryTableDef::GetTableName(),
                                    GFontFoundryTableDef::GetValueColumnName(), value, spOp));
        break;
    case kQueryTarget_FullName:
        CHK_SQL(CreateQueryOperator(eMapped, FF::GetTableName(), FF::GetFullNameColumnName(), value,
                                    spOp));
        break;
    case kQueryTarget_HasKeywords:
        CHK_SQL(CreateHasKeywordsOperator(value, spOp));
        break;
    case kQueryTarget_Keyword:
        // A face can have many keywords, so this goes through a sub-select on the link table
        // rather than a join, which would also repeat the face for each keyword.
        CHK_SQL(CreateManyToManyQueryOperator(
            eMapped, GFontKeywordTableDef::GetTableName(), GFontKeywordTableDef::GetKeywordColumnName(),
            boost::shared_ptr<GSqliteLookupTableDef>(new GFontFaceKeywordTableDef()), value, spOp));
        break;
    case kQueryTarget_PostscriptName:
        CHK_SQL(CreateNameOperator(eMapped, FF::GetTableName(), FF::GetPostscriptNameColumnName(), value, spOp));
        break;
    case kQueryTarget_Style:
        CHK_SQL(CreateStyleOperator(eMapped, value, spOp));
        break;
    case kQueryTarget_FontLocation:
        CHK_SQL(CreateFontLocationOperator(eMapped, value, spOp));
        break;
    case kQueryTarget_FontVersion:
        CHK_SQL(CreateQueryOperator(eMapped, FF::GetTableName(), FF::GetFontVersionColumnName(),
                                    value, spOp));
        break;
    case kQueryTarget_CompatibleWithCurrentPlatform:
        CHK_SQL(CreateCompatibleWithCurrentPlatformOperator(spOp));
        break;
    case kQueryTarget_TemporaryFonts:
        // The location word replaces the term's value, so the operator alone tells the two uses
        // apart: "Matches" finds temporary fonts, "NotMatches" the others.
        CHK_SQL(CreateFontLocationOperator(eMapped, GetStrFont_LeftInPlaceTemporary(), spOp));
        break;
    case kQueryTarget_AddedBy:
        for (const std::string& join : FaceWorkgroupTableDef().CreateJoinClauses(GSqliteQuery::eLeftOuterJoin))
            joinClauses.push_back(join);
        CHK_SQL(CreateQueryOperator(eMapped, FF::GetTableName(), FF::GetAddedByColumnName(), value,
                                    spOp));
        break;
    case kQueryTarget_DateAdded:
        for (const std::string& join : FaceWorkgroupTableDef().CreateJoinClauses(GSqliteQuery::eLeftOuterJoin))
            joinClauses.push_back(join);
        CHK_SQL(CreateDateAddedOperator(eMapped, value, spOp));
        break;
    case kQueryTarget_IsFontFavorite:
        // The join must come with the operator, whose tests read the favorite table's columns. The
        // limit to one user is part of the join, so another user's favorites look like missing
        // rows.
        CHK_SQL(CreateFavoriteJoin(joinClauses));
        // Exactly "1" asks for favorites; any other value asks for the faces that are none.
        CHK_SQL(CreateFavoriteOperator(value == GetStrBoolean_True(), spOp));
        break;
    default:
        // An unknown target ends the query with an error; leaving the term out would silently
        // change what an "All" query finds.
        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kNotSupported);
    }
    return 0;
}

// Gives the caller the parts of a statement, not the statement: one condition per term in the
// order of the terms, the joins they need, and whether any or all of them must hold. Without terms
// the lists are empty and the call succeeds. After an error the lists may hold the parts of
// earlier terms and must not be used.
TUInt32 GSmartSetQuery::GetSqlQueryCriteria(EFontMatchCriteria& matchCriteria,
                                            TOperators& operators,
                                            std::vector<std::string>& joinClauses) const
{
    matchCriteria = mFontMatchCriteria;
    // Cleared first because the loop and the term builders only append; a reused list would carry
    // over conditions from an earlier call.
    operators.clear();
    joinClauses.clear();
    for (const SQueryTerm& term : mQueryTerms)
    {
        // Has to come before the mapping, which would quietly turn an unknown operator into LIKE.
        CHK_COND(kErr, kLogId, term.queryOperator >= kQueryOperator_Unknown,
                 CoreErrorCodes::kNotSupported);
        TOperatorPtr spOperator;
        CHK_SQL(CreateTermOperator(term, spOperator, joinClauses));
        operators.push_back(spOperator);
    }
    return 0;
}
