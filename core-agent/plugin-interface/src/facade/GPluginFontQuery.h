#pragma once

// GPluginFontQuery and GPluginSmartSetQuery: the plug-in interface's own
// handles on the SDK's font query (GFontQuery) and smart-set query
// (GSmartSetQuery). Each owns its SDK object through pImpl; a smart-set
// query added to a font query is shared, so terms added later still count.
// Code operations return 0x05000000 ("(pImpl) == NULL") without pImpl and
// pass a failing SDK call's code up, logged at Debug under
// "PluginInterface". Not copied; used by one thread at a time.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSmartSetQuery.h"
#include "GTypes.h"

class GFontQuery;

class GPluginSmartSetQuery
{
public:
    // All terms must match; activation terms count the logged-in user's only.
    GPluginSmartSetQuery();
    // Adds workgroupID as the query's library (0: every library).
    GPluginSmartSetQuery(EFontMatchCriteria criteria, unsigned int workgroupID, bool limitToLoggedInUser);
    virtual ~GPluginSmartSetQuery();

    TUInt32 AddQueryTerm(EQueryTarget target, EQueryOperator op, const std::string& value);
    boost::shared_ptr<GSmartSetQuery> GetSmartSetQueryPtr();

private:
    GPluginSmartSetQuery(const GPluginSmartSetQuery&) = delete;
    GPluginSmartSetQuery& operator=(const GPluginSmartSetQuery&) = delete;

    struct Impl;
    Impl* pImpl;
};

class GPluginFontQuery
{
public:
    enum ESortOption : TSInt32
    {
        eNoSorting = 0,
        eAscending = 1,
        eDescending = 2
    };

    // One requested column, copied byte for byte.
    struct SDataColumnSpec
    {
        char szColumnId[128];
        ESortOption eSort;
    };

    GPluginFontQuery();
    virtual ~GPluginFontQuery();

    TUInt32 AddSmartSet(const boost::shared_ptr<GPluginSmartSetQuery>& spSmartSet);
    // Sort options 3 and above mean no sorting.
    TUInt32 AddColumn(const char* strColumnID, ESortOption sortOption, bool bGroupBy);
    void Clear();
    TUInt32 FontsByIds(const std::vector<unsigned int>& vFontIDs);
    TUInt32 FilterByFontsInWorkgroups(const std::vector<unsigned int>& vWorkgroupIDs);
    TUInt32 FilterByFontsInFamilyGroups(const std::vector<unsigned int>& vFamilyGroupIDs);
    GFontQuery& GetFontQuery();

private:
    GPluginFontQuery(const GPluginFontQuery&) = delete;
    GPluginFontQuery& operator=(const GPluginFontQuery&) = delete;

    struct Impl;
    Impl* pImpl;
};
