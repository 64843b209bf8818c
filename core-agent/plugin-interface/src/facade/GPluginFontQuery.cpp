/*
 * Wraps the SDK's smart-set and font queries so that callers build them through plain calls and
 * never see the SDK objects' layout. A caller fills a smart set with terms, hands it to a font
 * query, adds columns and filters, and other code then takes the finished query through
 * GetFontQuery. Each step goes straight to the SDK object, so nothing is buffered here.
 */
#include "GPluginFontQuery.h"

#include "GCheck.h"
#include "GFontQuery.h"
#include "GPluginCommon.h"

using PluginInterface::LogId;

namespace
{
const GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
}  // namespace

struct GPluginSmartSetQuery::Impl
{
    boost::shared_ptr<GSmartSetQuery> smartSetQuery;
};

GPluginSmartSetQuery::GPluginSmartSetQuery() : pImpl(new Impl)
{
    pImpl->smartSetQuery.reset(new GSmartSetQuery(kFontMatchCriteria_All, true));
}

GPluginSmartSetQuery::GPluginSmartSetQuery(EFontMatchCriteria criteria, unsigned int workgroupID,
                                           bool limitToLoggedInUser)
    : pImpl(new Impl)
{
    pImpl->smartSetQuery.reset(new GSmartSetQuery(criteria, limitToLoggedInUser));
    pImpl->smartSetQuery->AddWorkgroupID(workgroupID);
}

// Must stay in this file: Impl is complete only here, and delete needs the full type to release
// the shared query.
GPluginSmartSetQuery::~GPluginSmartSetQuery()
{
    delete pImpl;
}

TUInt32 GPluginSmartSetQuery::AddQueryTerm(EQueryTarget target, EQueryOperator op, const std::string& value)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->smartSetQuery->AddQueryTerm(target, op, value));
    return 0;
}

// The caller becomes a co-owner, so the SDK query outlives this wrapper for as long as that
// pointer is held.
boost::shared_ptr<GSmartSetQuery> GPluginSmartSetQuery::GetSmartSetQueryPtr()
{
    return pImpl->smartSetQuery;
}

struct GPluginFontQuery::Impl
{
    GFontQuery fontQuery;
};

GPluginFontQuery::GPluginFontQuery() : pImpl(new Impl)
{
}

GPluginFontQuery::~GPluginFontQuery()
{
    delete pImpl;
}

TUInt32 GPluginFontQuery::AddSmartSet(const boost::shared_ptr<GPluginSmartSetQuery>& spSmartSet)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    // spSmartSet must not be empty, as it is dereferenced before the SDK sees it.
    CHK_ERR(kDebug, LogId(), pImpl->fontQuery.AddSmartSet(spSmartSet->GetSmartSetQueryPtr()));
    return 0;
}

TUInt32 GPluginFontQuery::AddColumn(const char* strColumnID, ESortOption sortOption, bool bGroupBy)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    // The cast keeps the number, so both enums must number their options alike: 2 passes through
    // as 2, while 3 or -1 becomes eNoSorting.
    const GSqliteQuery::ESortOption sort = (sortOption >= 0 && sortOption < 3)
                                               ? static_cast<GSqliteQuery::ESortOption>(sortOption)
                                               : GSqliteQuery::eNoSorting;
    const std::string columnID(strColumnID);
    CHK_ERR(kDebug, LogId(), pImpl->fontQuery.AddColumn(columnID, sort, bGroupBy, false));
    return 0;
}

void GPluginFontQuery::Clear()
{
    // With no return value to carry a code, a missing pImpl is only logged and the call ends.
    if (pImpl == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
        return;
    }
    pImpl->fontQuery.Clear();
}

TUInt32 GPluginFontQuery::FontsByIds(const std::vector<unsigned int>& vFontIDs)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->fontQuery.FontsByIds(vFontIDs));
    return 0;
}

TUInt32 GPluginFontQuery::FilterByFontsInWorkgroups(const std::vector<unsigned int>& vWorkgroupIDs)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->fontQuery.FilterByFontsInWorkgroups(vWorkgroupIDs));
    return 0;
}

TUInt32 GPluginFontQuery::FilterByFontsInFamilyGroups(const std::vector<unsigned int>& vFamilyGroupIDs)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->fontQuery.FilterByFontsInFamilyGroups(vFamilyGroupIDs));
    return 0;
}

// The reference points into pImpl, so it must not be used after this object is destroyed.
GFontQuery& GPluginFontQuery::GetFontQuery()
{
    return pImpl->fontQuery;
}
