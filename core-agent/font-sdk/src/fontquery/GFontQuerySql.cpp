// The font query's statement: the WHERE tree built from the filters, the
// joins its conditions need, and the limit to the logged-in user.

#include "GFontQuery.h"

#include "GAssetFileTableDef.h"
#include "GFontPlatform.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GQueryInternal.h"
#include "GSmartSetQuery.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteSimpleOperator.h"

#include <map>

using namespace OrchidraQuery;

namespace
{
typedef GSqliteSimpleOperator Simple;
typedef GSqliteCompoundOperator Compound;
typedef boost::shared_ptr<GSqliteQueryOperator> TOperatorPtr;
typedef boost::shared_ptr<Compound> TCompoundPtr;
typedef GFontFaceTableDef FF;
typedef GFontFaceWorkgroupTableDef FFW;

// Allocates a node of its own on each call, so the trees of two builds share no compound.
TCompoundPtr NewCompound(Compound::EOperator eKind)
{
    return TCompoundPtr(new Compound(eKind));
}

// The tree without compound nodes that hold nothing (null when nothing is
// left), so that no shape of the filters writes "( AND ...)" or an empty
// WHERE clause.
TOperatorPtr WithoutEmptyCompounds(const TOperatorPtr& spNode)
{
    // Null and simple conditions come back as they are. Only compounds are rebuilt, and the
    // static_cast below relies on this test having passed.
    if (!spNode || !spNode->IsCompoundOperator())
        return spNode;
    const Compound& compound = static_cast<const Compound&>(*spNode);
    // The kept operands go into a new node of the same kind, so the tree passed in stays unchanged
    // while it is walked.
    TCompoundPtr spKept = NewCompound(compound.GetOperator());
    for (const TOperatorPtr& spOperand : compound.GetOperands())
    {
        // The recursion runs before the test at the end, so emptiness travels upwards. In
        // Or(And()) the inner And becomes null, the Or then keeps nothing, and the result is null
        // as well.
        const TOperatorPtr spLeft = WithoutEmptyCompounds(spOperand);
        if (spLeft)
            spKept->Add(spLeft);
    }
    // A compound left with a single operand is kept as a compound. Only those with none disappear.
    return spKept->GetOperands().empty() ? TOperatorPtr() : spKept;
}

// "FontFaceWorkgroup__FontFace_id", the one column of the library sub-query.
const std::string& WorkgroupFontFaceColumnId()
{
    static const std::string sId =
        GSqliteQuery::CreateColumnID(FFW::GetFontFaceFKColumnName(), FFW::GetTableName());
    return sId;
}
}  // namespace

// The steps refuse an empty operator to add to (GetSqlString never passes one).
#define CHK_ROOT(spRootOperator) \
    CHK_TRUE(kErr, kLogId, (spRootOperator) != nullptr, CoreErrorCodes::kInvalidParam)

// The tree is built anew before each statement, so the text reflects the filters as they stand at
// this call. The base class writes the SQL only once the root operator and the joins are in place.
TUInt32 GFontQuery::GetSqlString(std::string& strSql, bool bTerminate)
{
    CHK_SQL(BuildConditionTree());
    CHK_SQL(GSqliteQuery::GetSqlString(strSql, bTerminate));
    return 0;
}

TUInt32 GFontQuery::GetSqlString(std::string& strSql, GSqliteBindValues& vParams, bool bTerminate)
{
    CHK_SQL(BuildConditionTree());
    CHK_SQL(GSqliteQuery::GetSqlString(strSql, vParams, bTerminate));
    return 0;
}

// Builds the tree top down: first the roots each step will add to, then the conditions, then the
// pruning. An ordinary query requires its conditions together (And), while a smart list accepts a
// face that meets one of its alternatives (Or). The steps record their joins as they go, so their
// order matters as well.
TUInt32 GFontQuery::BuildConditionTree()
{
    const Compound::EOperator eKind =
        mIsSmartListQuery ? Compound::kOperator_Or : Compound::kOperator_And;
    // An inner group of the same kind as the root. It is attached only in the two branches below,
    // and is otherwise dropped unused.
    const TCompoundPtr spCompoundOp = NewCompound(eKind);
    // Reset on each build, since the answer of GetIsClient may replace it. With the override set,
    // the limit stays off and GetIsClient is not called.
    mLimitQueriesToLoggedInUser = false;
    if (!mOverrideLimitQueriesToLoggedInUser)
        CHK_SQL(GetIsClient(mLimitQueriesToLoggedInUser));

    // A fresh root on each build keeps conditions of an earlier call out of this one. The step
    // roots start as further pointers to this same node and are redirected below where grouping is
    // needed.
    mRootQueryOperator = NewCompound(eKind);
    const TCompoundPtr spFamilyGroupRootOperator = mRootQueryOperator;
    TCompoundPtr spWorkgroupRootOperator = mRootQueryOperator;
    TCompoundPtr spSmartSetsRootOperator = mRootQueryOperator;
    TCompoundPtr spSetsRootOperator = mRootQueryOperator;
    TCompoundPtr spUserRootOperator;
    // In an Or root the user condition would be just one more alternative, so a smart list gets a
    // separate And to hold it. An ordinary query can put it straight into its And root.
    if (mLimitQueriesToLoggedInUser)
        spUserRootOperator =
            mIsSmartListQuery ? NewCompound(Compound::kOperator_And) : mRootQueryOperator;

    const bool bSets = !mSetIds.empty();
    const bool bSmartSets = !mSmartSetQueries.empty();
    const bool bWorkgroups = !mWorkgroupIds.empty();
    // A limited smart list naming library 3 and set 5 becomes Or(And(Or(library 3, set 5), user)).
    // The nodes are linked while still empty, and the later steps fill them through the shared
    // pointers. The family-group root was taken earlier and still points to the outer node.
    if (mLimitQueriesToLoggedInUser && mIsSmartListQuery)
    {
        // The user limit holds the whole group of container alternatives,
        // whichever containers the smart list names.
        CHK_SQL(spUserRootOperator->Add(spCompoundOp));
        CHK_SQL(mRootQueryOperator->Add(spUserRootOperator));
        spWorkgroupRootOperator = spSmartSetsRootOperator = spSetsRootOperator = spCompoundOp;
    }
    else if (bSmartSets && (bSets || bWorkgroups))
    {
        CHK_SQL(mRootQueryOperator->Add(spCompoundOp));
        spWorkgroupRootOperator = spSmartSetsRootOperator = spCompoundOp;
        // Without set ids the sets root may stay where it is, because AddSetsOperator then returns
        // before using it.
        if (bSets)
            spSetsRootOperator = spCompoundOp;
    }

    CHK_SQL(AddFamilyGroupOperator(spFamilyGroupRootOperator));
    CHK_SQL(AddWorkgroupOperator(spWorkgroupRootOperator));
    // Must follow AddWorkgroupOperator. When library ids are given, the user join reads the
    // face-library table that the library step has joined.
    if (mLimitQueriesToLoggedInUser)
        CHK_SQL(AddUserOperator(spUserRootOperator));
    CHK_SQL(AddSmartSetsOperator(spSmartSetsRootOperator));
    CHK_SQL(AddSetsOperator(spSetsRootOperator));
    CHK_SQL(AddLocalPathDizovariFileOperator());
    CHK_SQL(AddQuickSearchOperator());
    CHK_SQL(AddFontIdsOperator());

    // Comes after the steps that add to mRootQueryOperator, because the wrapping below replaces
    // that pointer. A condition added later would land beside the alternatives rather than among
    // them.
    if (mFiltersToCurrentPlatform)
    {
        TCompoundPtr spPlatformRootOperator = mRootQueryOperator;
        if (mIsSmartListQuery)
        {
            // Around the alternatives: the platform is always required.
            spPlatformRootOperator = NewCompound(Compound::kOperator_And);
            CHK_SQL(spPlatformRootOperator->Add(mRootQueryOperator));
            // The old Or root lives on as an operand of the new And: Or(A, B) becomes And(Or(A,
            // B), platform). Added to the Or itself, the platform condition would let in each face
            // that meets it alone.
            mRootQueryOperator = spPlatformRootOperator;
        }
        CHK_SQL(AddPlatformOperator(spPlatformRootOperator));
    }

    // With no filter and no user limit the root holds nothing, so a null operator is passed on and
    // the statement gets no WHERE clause.
    CHK_SQL(SetRootOperator(WithoutEmptyCompounds(mRootQueryOperator)));
    // The set joins wait until the steps are done, because their kind depends on the other filters
    // and AddSetsOperator only raises the flag.
    if (mNeedsSetsJoin)
        AddSetsJoinClause();
    return 0;
}

// The family group is a column of the face table itself, so this filter needs no join.
TUInt32 GFontQuery::AddFamilyGroupOperator(const TCompoundPtr& spRootOperator)
{
    CHK_ROOT(spRootOperator);
    if (mFamilyGroupIds.empty())
        return 0;
    boost::shared_ptr<Simple> spCondition(new Simple());
    CHK_SQL(spCondition->Init(Simple::kOperator_In, FF::GetTableName(),
                              FF::GetScannedFamilyGroupFKColumnName(), mFamilyGroupIds));
    CHK_SQL(spRootOperator->Add(spCondition));
    return 0;
}

// Limits the query to faces in the given libraries, in one of two forms. Which one applies depends
// on whether the result shows library names, so the columns must be set before the statement is
// requested.
TUInt32 GFontQuery::AddWorkgroupOperator(const TCompoundPtr& spRootOperator)
{
    CHK_ROOT(spRootOperator);
    if (mWorkgroupIds.empty())
        return 0;
    boost::shared_ptr<Simple> spCondition(new Simple());
    // Take face 7 in libraries 2 and 3 with a filter on 2. A condition on the joined library row
    // would drop the row for 3, and the name column would show one library. The sub-query picks
    // the face by its id instead, and both rows remain.
    if (DoesQueryContainWorkgroupNameColumn())
    {
        // Every library row of a qualifying face stays, so that the
        // library-name column sees all of the face's libraries.
        GSqliteQuery libraryFaces(false);
        CHK_SQL(libraryFaces.AddColumn(WorkgroupFontFaceColumnId()));
        CHK_SQL(libraryFaces.AddTableToFromClause(FFW::GetTableName()));
        boost::shared_ptr<Simple> spInLibraries(new Simple());
        CHK_SQL(spInLibraries->Init(Simple::kOperator_In, FFW::GetTableName(),
                                    FFW::GetWorkgroupFKColumnName(), mWorkgroupIds));
        CHK_SQL(libraryFaces.SetRootOperator(spInLibraries));
        CHK_SQL(spCondition->Init(Simple::kOperator_In, FF::GetTableName(), PK(), libraryFaces));
    }
    else
    {
        // Tests the joined library row directly, so this form depends on the join added below.
        CHK_SQL(spCondition->Init(Simple::kOperator_In, GFontWorkgroupTableDef::GetTableName(), PK(),
                                  mWorkgroupIds));
    }
    CHK_SQL(spRootOperator->Add(spCondition));
    // Added for both forms, since AddUserOperator counts on the face-library table being joined
    // whenever library ids are set.
    AddWorkgroupJoinClause();
    return 0;
}

// Keeps faces whose library has the logged-in user as a member. The user id is not a fixed number
// but a sub-query placed on the right side of the comparison.
TUInt32 GFontQuery::AddUserOperator(const TCompoundPtr& spRootOperator)
{
    CHK_ROOT(spRootOperator);
    typedef GFontWorkgroupUserTableDef Member;
    boost::shared_ptr<Simple> spCondition(new Simple());
    CHK_SQL(spCondition->Init(Simple::kOperator_Equals, Member::GetTableName(),
                              Member::GetUserFKColumnName(),
                              OrchidraSql::GetLoggedInUserIdOrNoUserIdQuery(), false, false));
    CHK_SQL(spRootOperator->Add(spCondition));
    // Without library ids no earlier step has joined the face's library rows, so this one adds the
    // first of those joins itself. The outer joins keep faces that have no library or member row.
    // Their user column is NULL, so the equality does not hold for them, but other alternatives of
    // a smart list can still match.
    const bool bFaceSide = mWorkgroupIds.empty();
    if (bFaceSide)
        AddJoinClause(FaceWorkgroupTableDef().CreateJoinClauses(eLeftOuterJoin).front());
    AddJoinClause(CreateJoinClause(FFW::GetTableName(), FFW::GetWorkgroupFKColumnName(),
                                   Member::GetTableName(), Member::GetWorkgroupFKColumnName(),
                                   bFaceSide ? eLeftOuterJoin : eInnerJoin));
    return 0;
}

// Groups the smart sets by library and joins the groups with Or. With A bound to libraries 2 and 3
// and B to 2, the result is (library = 2 and (A or B)) or (library = 3 and (A)). A smart set bound
// to several libraries is therefore read once for each of them.
TUInt32 GFontQuery::AddSmartSetsOperator(const TCompoundPtr& spRootOperator)
{
    CHK_ROOT(spRootOperator);
    if (mSmartSetQueries.empty())
        return 0;

    // The map is sorted by library id, which puts the entries of one library next to each other.
    // The loop below and the test of the first and last key both depend on that order: if both
    // ends are the global id, so is everything between.
    std::multimap<TUInt32, TSmartSetPtr> groups;
    for (const TSmartSetPtr& spSmartSet : mSmartSetQueries)
        for (TUInt32 workgroupID : spSmartSet->GetWorkgroupIDs())
            groups.insert(std::make_pair(workgroupID, spSmartSet));
    // Only a smart set bound to libraries reads the face's library rows; a
    // global one's terms bring the joins they need, and an unused join would
    // only multiply the rows that DISTINCT then folds again.
    if (groups.begin()->first != GServerUserTableDef::kGlobalSmartSetWorkgroupId ||
        groups.rbegin()->first != GServerUserTableDef::kGlobalSmartSetWorkgroupId)
        AddWorkgroupJoinClause();

    std::vector<TOperatorPtr> groupOperators;
    // The header has no increment, because the inner loop moves the iterator past the whole group.
    // Both continue statements below therefore start at the next library.
    for (auto it = groups.begin(); it != groups.end();)
    {
        const TUInt32 workgroupID = it->first;
        std::vector<TOperatorPtr> conditions;
        for (; it != groups.end() && it->first == workgroupID; ++it)
        {
            EFontMatchCriteria eCriteria = kFontMatchCriteria_All;
            GSmartSetQuery::TOperators operators;
            std::vector<std::string> joins;
            CHK_SQL(it->second->GetSqlQueryCriteria(eCriteria, operators, joins));
            // Joins are taken over even when the smart set yields no operators.
            AddJoinClauses(joins);
            // A single term needs no compound around it. A smart set without terms adds no
            // condition to its group.
            if (operators.size() == 1)
            {
                conditions.push_back(operators.front());
            }
            else if (operators.size() > 1)
            {
                // The match criteria joins the terms within one smart set. Between smart sets of
                // the same library it is Or, whatever their criteria.
                TCompoundPtr spTerms = NewCompound(eCriteria == kFontMatchCriteria_All
                                                       ? Compound::kOperator_And
                                                       : Compound::kOperator_Or);
                for (const TOperatorPtr& spTerm : operators)
                    CHK_SQL(spTerms->Add(spTerm));
                conditions.push_back(spTerms);
            }
        }
        const bool bGlobal = workgroupID == GServerUserTableDef::kGlobalSmartSetWorkgroupId;
        boost::shared_ptr<Simple> spLibrary;
        if (!bGlobal)
        {
            spLibrary.reset(new Simple());
            CHK_SQL(spLibrary->Init(Simple::kOperator_Equals, FFW::GetTableName(),
                                    FFW::GetWorkgroupFKColumnName(), workgroupID));
        }
        // When no smart set of the group has terms, a library's group shrinks to the library
        // condition and accepts its faces. A global group has no library to fall back on and adds
        // nothing.
        if (conditions.empty())
        {
            if (!bGlobal)
                groupOperators.push_back(spLibrary);
            continue;
        }
        TCompoundPtr spAnyOf = NewCompound(Compound::kOperator_Or);
        for (const TOperatorPtr& spCondition : conditions)
            CHK_SQL(spAnyOf->Add(spCondition));
        if (bGlobal)
        {
            groupOperators.push_back(spAnyOf);
            continue;
        }
        TCompoundPtr spGroup = NewCompound(Compound::kOperator_And);
        CHK_SQL(spGroup->Add(spLibrary));
        CHK_SQL(spGroup->Add(spAnyOf));
        groupOperators.push_back(spGroup);
    }

    if (groupOperators.size() == 1)
    {
        CHK_SQL(spRootOperator->Add(groupOperators.front()));
    }
    else if (groupOperators.size() > 1)
    {
        // The groups need an Or of their own because the root may be an And. One joined row cannot
        // have library 2 and library 3 at once, so adding the groups separately would match
        // nothing.
        TCompoundPtr spAnyGroup = NewCompound(Compound::kOperator_Or);
        for (const TOperatorPtr& spGroup : groupOperators)
            CHK_SQL(spAnyGroup->Add(spGroup));
        CHK_SQL(spRootOperator->Add(spAnyGroup));
    }
    return 0;
}

// Collects the given sets, with their descendants if asked for, into one id list. The connection
// is fetched only after the early return, so a query without sets does not need it here.
TUInt32 GFontQuery::AddSetsOperator(const TCompoundPtr& spRootOperator)
{
    if (mSetIds.empty())
        return 0;
    TDatabasePtr spDb;
    CHK_SQL(GetDatabaseConnection(spDb));
    std::vector<TUInt32> setIds;
    for (TUInt32 setID : mSetIds)
    {
        std::vector<TUInt32> descendants;
        if (mIncludeDescendantSets)
            CHK_SQL(OrchidraSql::GetChildSetIDs(spDb, setID, true, descendants));
        // Set 5 with descendant 8 gives 5, 8. If the caller names 8 too, it appears twice, which
        // does not change what an In condition matches.
        setIds.push_back(setID);
        setIds.insert(setIds.end(), descendants.begin(), descendants.end());
    }
    boost::shared_ptr<Simple> spCondition(new Simple());
    CHK_SQL(spCondition->Init(Simple::kOperator_In, GFontSetTableDef::GetTableName(), PK(), setIds));
    CHK_SQL(spRootOperator->Add(spCondition));
    mNeedsSetsJoin = true;
    return 0;
}

// Acts only if the limit is on and the local path column was requested. It adds no join, so the
// asset file table must already be in the statement by then.
TUInt32 GFontQuery::AddLocalPathDizovariFileOperator()
{
    if (!mLimitLocalPathQueriesToDizovariFiles || !mHasLocalPathColumn)
        return 0;
    boost::shared_ptr<Simple> spCondition(new Simple());
    CHK_SQL(spCondition->Init(Simple::kOperator_Equals, GAssetFileTableDef::GetTableName(),
                              GAssetFileTableDef::GetIsDizovariFileColumnName(), 1u));
    CHK_SQL(mRootQueryOperator->Add(spCondition));
    return 0;
}

// Added to the root itself: in an ordinary query the ids narrow the result, in a smart list they
// are one more alternative.
TUInt32 GFontQuery::AddFontIdsOperator()
{
    if (mFontIds.empty())
        return 0;
    boost::shared_ptr<Simple> spCondition(new Simple());
    CHK_SQL(spCondition->Init(Simple::kOperator_In, FF::GetTableName(), PK(), mFontIds));
    CHK_SQL(mRootQueryOperator->Add(spCondition));
    return 0;
}

// Excludes the other platforms instead of asking for the current one, so a face whose type is
// outside that list still passes. If there are no others, no condition is added.
TUInt32 GFontQuery::AddPlatformOperator(const TCompoundPtr& spRootOperator)
{
    CHK_ROOT(spRootOperator);
    const std::vector<int> others = GFontPlatform::OtherPlatforms();
    if (others.empty())
        return 0;
    boost::shared_ptr<Simple> spCondition(new Simple());
    CHK_SQL(spCondition->Init(Simple::kOperator_NotIn, FF::GetTableName(), FF::GetPlatformTypeColumnName(),
                              std::vector<TUInt32>(others.begin(), others.end())));
    CHK_SQL(spRootOperator->Add(spCondition));
    return 0;
}

// The outer join keeps faces that are in no library, which an inner join would remove from the
// result.
void GFontQuery::AddWorkgroupJoinClause()
{
    AddJoinClauses(FaceWorkgroupTableDef().CreateJoinClauses(eLeftOuterJoin));
}

void GFontQuery::AddSetsJoinClause()
{
    typedef GFontFaceSetTableDef FFS;
    typedef GFontSetTableDef Set;
    // An inner join suits only an ordinary query with set ids and no library ids, where a row
    // without a set could not match anyway. In a smart list the set is just one alternative, and
    // without set ids the join must not remove faces that are in no set.
    const EJoinType eJoin =
        mIsSmartListQuery || mSetIds.empty() || !mWorkgroupIds.empty() ? eLeftOuterJoin : eInnerJoin;
    // Has to come first, because the set join below compares against the library column of the
    // face-library table.
    AddWorkgroupJoinClause();
    AddJoinClause(CreateJoinClause(FF::GetTableName(), PK(), FFS::GetTableName(),
                                   FFS::GetFontFaceFKColumnName(), eJoin));
    // A face is a member of a set only through the library the set belongs to.
    std::string setJoin;
    // For face 7 in libraries 2 and 3 and a set of library 2, only the row for library 2 is paired
    // with the set.
    CreateJoinClause(FFS::GetTableName(), FFS::GetSetFKColumnName(), Set::GetTableName(), PK(), eJoin,
                     Qualified(Set::GetTableName(), Set::GetWorkgroupFKColumnName()) + " = " +
                         Qualified(FFW::GetTableName(), FFW::GetWorkgroupFKColumnName()),
                     setJoin);
    AddJoinClause(setJoin);
}

// Compares the alias of each result column, not its column id.
bool GFontQuery::DoesQueryContainWorkgroupNameColumn() const
{
    for (const SDataColumnSpec& spec : GetColumnSpecs())
        if (spec.strAlias == GOrchidraColumnID::GetWorkgroupNameColumnName())
            return true;
    return false;
}
