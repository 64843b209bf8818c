// The font query's model: construction, filters, options, smart-set intake
// and reset. Its statement, columns, quick search and XML form are in the
// GFontQuery*.cpp files beside this one.

#include "GFontQuery.h"

#include <algorithm>

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GQueryInternal.h"
#include "GSmartSetQuery.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteDatabaseConnMgr.h"

using namespace OrchidraQuery;

GFontQuery::GFontQuery() : GSqliteQuery(true)
{
    Clear();
}

GFontQuery::GFontQuery(const TDatabasePtr& spDatabase) : GSqliteQuery(true), mDatabase(spDatabase)
{
    Clear();
}

GFontQuery::~GFontQuery() = default;

void GFontQuery::Clear()
{
    GSqliteQuery::Clear();
    mSmartSetQueries.clear();
    mWorkgroupIds.clear();
    mFamilyGroupIds.clear();
    mFontIds.clear();
    mSmartSetIds.clear();
    mQuickSearchText.clear();
    mRootQueryOperator.reset(new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_And));
    mQuickSearchFilters.clear();
    mSetIds.clear();
    mIncludeDescendantSets = true;
    mFiltersToCurrentPlatform = false;
    mLimitLocalPathQueriesToDizovariFiles = false;
    mIsSmartListQuery = false;
    mNeedsSetsJoin = false;
    mOverrideLimitQueriesToLoggedInUser = false;
    mLimitQueriesToLoggedInUser = false;
    mHasLocalPathColumn = false;
    AddTableToFromClause(GFontFaceTableDef::GetTableName());
}

TUInt32 GFontQuery::GetDatabaseConnection(TDatabasePtr& spDb) const
{
    if (mDatabase)
    {
        spDb = mDatabase;
        return 0;
    }
    CHK_SQL(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(spDb, true, false));
    CHK_NULL(kErr, kLogId, spDb.get(), CoreErrorCodes::kNullPointer);
    return 0;
}

TUInt32 GFontQuery::FilterByFontsInWorkgroups(const std::vector<TUInt32>& vWorkgroupIds)
{
    mWorkgroupIds = vWorkgroupIds;
    return 0;
}

TUInt32 GFontQuery::FilterByFontsInFamilyGroups(const std::vector<TUInt32>& vFamilyGroupIds)
{
    mFamilyGroupIds = vFamilyGroupIds;
    return 0;
}

TUInt32 GFontQuery::FilterByFontsInSets(const std::vector<TUInt32>& vSetIds,
                                        bool bIncludeDescendants)
{
    mSetIds = vSetIds;
    mIncludeDescendantSets = bIncludeDescendants;
    return 0;
}

TUInt32 GFontQuery::FilterByFontsInSets(const std::set<TUInt32>& setIds, bool bIncludeDescendants)
{
    return FilterByFontsInSets(std::vector<TUInt32>(setIds.begin(), setIds.end()),
                               bIncludeDescendants);
}

TUInt32 GFontQuery::FontsByIds(const std::vector<TUInt32>& vFontIds)
{
    mFontIds = vFontIds;
    return 0;
}

TUInt32 GFontQuery::FilterByQuickSearchText(const std::string& strText,
                                            const std::vector<EQuickSearchFilter>& vFilters)
{
    mQuickSearchText = strText;
    mQuickSearchFilters = vFilters;
    return 0;
}

void GFontQuery::SetOverrideLimitQueriesToLoggedInUser(bool bOverride)
{
    mOverrideLimitQueriesToLoggedInUser = bOverride;
}

void GFontQuery::SetLimitLocalPathQueriesToDizovariFiles(bool bLimit)
{
    mLimitLocalPathQueriesToDizovariFiles = bLimit;
}

void GFontQuery::SetIsSmartListQuery(bool bIsSmartListQuery)
{
    mIsSmartListQuery = bIsSmartListQuery;
}

void GFontQuery::SetFiltersToCurrentPlatform(bool bFilters)
{
    mFiltersToCurrentPlatform = bFilters;
}

TUInt32 GFontQuery::AddSmartSet(const TSmartSetPtr& spSmartSet)
{
    CHK_TRUE(kErr, kLogId, spSmartSet != nullptr, CoreErrorCodes::kInvalidParam);
    mSmartSetQueries.push_back(spSmartSet);
    return 0;
}

TUInt32 GFontQuery::FilterByFontsInSmartSets(const std::vector<TUInt32>& vSmartSetIds,
                                             const std::vector<TUInt32>& vWorkgroupIds)
{
    TDatabasePtr spDb;
    CHK_SQL(GetDatabaseConnection(spDb));
    mSmartSetIds = vSmartSetIds;
    for (TUInt32 smartSetID : vSmartSetIds)
    {
        TSmartSetPtr spSmartSet(new GSmartSetQuery());
        std::string strXml;
        CHK_SQL(OrchidraSql::GetSmartSetQuery(spDb, smartSetID, strXml));
        CHK_SQL(spSmartSet->SetFromXMLString(strXml));
        for (TUInt32 workgroupID : vWorkgroupIds)
            spSmartSet->AddWorkgroupID(workgroupID);
        CHK_SQL(AddSmartSet(spSmartSet));
    }
    return 0;
}

std::vector<TUInt32> GFontQuery::GetWorkgroupIdsFromSmartSets() const
{
    std::set<TUInt32> ids;
    for (const TSmartSetPtr& spSmartSet : mSmartSetQueries)
    {
        const std::set<TUInt32> smartSetIds = spSmartSet->GetWorkgroupIDs();
        ids.insert(smartSetIds.begin(), smartSetIds.end());
    }
    return std::vector<TUInt32>(ids.begin(), ids.end());
}

TUInt32 GFontQuery::GetIsClient(bool& bIsClient) const
{
    return GOrchidraConfig::GetIsClient(bIsClient);
}

void GFontQuery::AddDefaultColumns()
{
    AddTableToFromClause(GFontFaceTableDef::GetTableName());
}

const std::string& GFontQuery::GetVaultLocationString()
{
    static const std::string sText("|Vault");
    return sText;
}

const std::string& GFontQuery::GetGoogledLocationString()
{
    static const std::string sText("|Google");
    return sText;
}

const std::string& GFontQuery::GetTypekitLocationString()
{
    static const std::string sText("|Typekit");
    return sText;
}

const std::string& GFontQuery::GetMultipleWorkgroupsName()
{
    static const std::string sText("!Multiple Workgroups (LOCALIZE ME)");
    return sText;
}
