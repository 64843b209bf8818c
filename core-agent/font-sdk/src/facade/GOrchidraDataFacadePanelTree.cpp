/*
 * Builds the XML tree of libraries, their sets and the smart sets, with the members of one smart
 * list's query marked as selected. GetPanelSmartListTree loads that query first, then hangs one
 * node per shown library below a root node and lets AddLibrarySets fill in the sets, and adds the
 * smart sets last, beside the libraries. AddLibrarySets creates the nodes in one pass and links
 * them in a second, asking IsInParentCycle before it trusts a parent link. The XML is written once
 * the whole tree stands, so an error on the way leaves the output string empty.
 */
#include "GOrchidraDataFacade.h"

#include <map>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GSmartListQuery.h"
#include "GSmartListTreeNode.h"
#include "GSqliteResultset.h"

using namespace DataFacadeInternal;

typedef GSmartListTreeNode TNode;
typedef GSmartListTreeNode::TNodePtr TNodePtr;
typedef GOrchidraColumnID ID;

namespace
{
GSqliteQuery::SDataColumnSpec Column(const std::string& columnId, GSqliteQuery::ESortOption sort,
                                     bool ignoreCollation = false)
{
    return GSqliteQuery::SDataColumnSpec(columnId, "", sort, false, ignoreCollation);
}

// Whether the set lies in a loop of parent links (a damaged tree): its
// parent chain comes back to it.
bool IsInParentCycle(TUInt32 setID, const std::map<TUInt32, TUInt32>& parents)
{
    TUInt32 current = setID;
    // An unbroken chain visits each entry of the map at most once, so with n entries the lookup at
    // step n fails at the latest. Running past that bound means the chain has entered a loop.
    for (size_t step = 0; step <= parents.size(); ++step)
    {
        const auto found = parents.find(current);
        // Two regular ends of a chain: a parent that is not among the rows read, and parent 0,
        // which marks a top-level set.
        if (found == parents.end() || found->second == 0)
            return false;
        current = found->second;
        if (current == setID)
            return true;
    }
    // Reached when the chain runs into a loop that does not contain setID. With parents 5 to 3, 3
    // to 4 and 4 to 3, the walk from 5 goes 3, 4, 3, 4 and never meets 5. Set 5 then counts as
    // damaged too and moves to the top level.
    return true;
}

// The sets of one library under its node: nested as in the database, the
// application sets (and what lies below them) left out. A set whose parent
// the user cannot see, or that lies in a loop of parent links, shows at the
// library's top level.
TUInt32 AddLibrarySets(GOrchidraDataFacade& facade, TUInt32 workgroupID, const GSmartListQuery& query,
                       const TNodePtr& libraryNode)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            facade.QueryForSetData(rs, GOrchidraDataFacade::TIdVector(1, workgroupID),
                                   {Column(ID::GetSetNameColumnName(), GSqliteQuery::eAscending),
                                    Column(ID::GetSetIdColumnName(), GSqliteQuery::eNoSorting),
                                    Column(ID::GetSetTypeColumnName(), GSqliteQuery::eNoSorting),
                                    Column(ID::GetSetParentSetIdColumnName(), GSqliteQuery::eNoSorting),
                                    Column(ID::GetAppIdentifierColumnName(), GSqliteQuery::eNoSorting)}));
    // Both maps are filled completely before any linking. The rows come sorted by name, so a child
    // can precede its parent, and IsInParentCycle needs the links of the whole library.
    std::map<TUInt32, TNodePtr> setsMap;
    std::map<TUInt32, TUInt32> parents;
    for (TUInt32 row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 setID = 0;
        std::string name;
        ESetType setType = kSetType_Private;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetValue(row, ID::GetSetIdColumnName(), setID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetValue(row, ID::GetSetNameColumnName(), name));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GSqliteResultset::GetEnumValue(rs, row, ID::GetSetTypeColumnName(), setType));
        TNode::ENodeType nodeType = TNode::kNodeType_Root;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSmartListTreeNode::SetTypeToNodeType(setType, nodeType));
        TNodePtr node = boost::make_shared<TNode>(setID, nodeType, name);
        node->SetSelected(query.GetQuerySets().count(setID) > 0);
        // Sets take over the state of their library, so the caller has to set it on libraryNode
        // before this call.
        node->SetEnabled(libraryNode->GetEnabled());
        setsMap[setID] = node;

        TUInt32 parentSetID = 0;
        const TUInt32 err = rs.GetValue(row, ID::GetSetParentSetIdColumnName(), parentSetID);
        // A top-level set has no parent (NULL).
        if (err == CoreErrorCodes::kNullPointer)
            parentSetID = 0;
        else
            CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
        parents[setID] = parentSetID;
    }
    // The second pass runs over the same rows in the same order, so siblings are added by name.
    for (TUInt32 row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string appIdentifier;
        const TUInt32 err = rs.GetValue(row, ID::GetAppIdentifierColumnName(), appIdentifier);
        if (err != CoreErrorCodes::kNullPointer)
            CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
        // The node of an application set stays in setsMap but is attached to nothing. Its children
        // are still linked to it below, which is how they drop out of the tree along with it.
        if (!appIdentifier.empty())
            continue;
        TUInt32 childSetID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetValue(row, ID::GetSetIdColumnName(), childSetID));
        const TUInt32 parentSetID = parents[childSetID];
        const auto parent = setsMap.find(parentSetID);
        if (parentSetID == 0 || parent == setsMap.end() || IsInParentCycle(childSetID, parents))
            libraryNode->AddChildNode(setsMap[childSetID]);
        else
            parent->second->AddChildNode(setsMap[childSetID]);
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraDataFacade::GetPanelSmartListTree(TUInt32 smartListID, std::string& treeXML)
{
    treeXML.clear();
    // CHK_COND returns the code when its condition holds, the reverse of CHK_TRUE, so built-in
    // smart lists are the ones turned away here.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, IsBuiltinSmartListID(smartListID),
             CoreErrorCodes::kNotSupported);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    bool googleEnabled = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsGoogleWebFontsEnabled(googleEnabled));
    GSmartListQuery query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetSmartListQuery(smartListID, query));

    // The root carries id 0 and no name; it holds the libraries and smart sets together for
    // serializing.
    const TNodePtr rootNode = boost::make_shared<TNode>(0, TNode::kNodeType_Root, "");
    GSqliteResultset libraries;
    // By type number (not the type column's display rank), then by name.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetAllWorkgroups(libraries,
                             {Column(ID::GetWorkgroupTypeColumnName(), GSqliteQuery::eAscending, true),
                              Column(ID::GetWorkgroupNameColumnName(), GSqliteQuery::eAscending),
                              Column(ID::GetWorkgroupIdColumnName(), GSqliteQuery::eNoSorting)},
                             true));
    for (TUInt32 row = 0; row < libraries.GetRowCount(); ++row)
    {
        TUInt32 workgroupID = 0;
        std::string name;
        EWorkgroupType workgroupType = kWorkgroupType_Unknown;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                libraries.GetValue(row, ID::GetWorkgroupIdColumnName(), workgroupID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                libraries.GetValue(row, ID::GetWorkgroupNameColumnName(), name));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GSqliteResultset::GetEnumValue(libraries, row, ID::GetWorkgroupTypeColumnName(), workgroupType));
        // Libraries of these three types get no node, and since the loop moves on before
        // AddLibrarySets, their sets are not read either.
        if (workgroupType == kWorkgroupType_AllServerFonts || workgroupType == kWorkgroupType_Global ||
            workgroupType == kWorkgroupType_WorkgroupAdmin)
            continue;
        TNode::ENodeType nodeType = TNode::kNodeType_Root;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GSmartListTreeNode::WorkgroupTypeToNodeType(workgroupType, nodeType));
        const TNodePtr libraryNode = boost::make_shared<TNode>(workgroupID, nodeType, name);
        libraryNode->SetSelected(query.GetQueryWorkgroups().count(workgroupID) > 0);
        // Only the Google library depends on a setting; the others are enabled. This must come
        // before AddLibrarySets, which copies the state to the sets.
        libraryNode->SetEnabled(workgroupType != kWorkgroupType_MasterGoogle || googleEnabled);
        rootNode->AddChildNode(libraryNode);
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, AddLibrarySets(*this, workgroupID, query, libraryNode));
    }

    GSqliteResultset smartSets;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetSmartSets(smartSets, {Column(ID::GetSmartSetNameColumnName(), GSqliteQuery::eAscending),
                                     Column(ID::GetSmartSetIdColumnName(), GSqliteQuery::eNoSorting)}));
    // Smart sets belong to no library here, so they sit directly under the root, after the last
    // library and in name order.
    for (TUInt32 row = 0; row < smartSets.GetRowCount(); ++row)
    {
        TUInt32 smartSetID = 0;
        std::string name;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                smartSets.GetValue(row, ID::GetSmartSetIdColumnName(), smartSetID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                smartSets.GetValue(row, ID::GetSmartSetNameColumnName(), name));
        const TNodePtr node = boost::make_shared<TNode>(smartSetID, TNode::kNodeType_SmartSet, name);
        node->SetSelected(query.GetQuerySmartSets().count(smartSetID) > 0);
        rootNode->AddChildNode(node);
    }

    std::stringstream ss;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rootNode->SerializeNode(ss));
    treeXML = ss.str();
    return CoreErrorCodes::kSuccess;
}
