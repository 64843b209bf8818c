#pragma once

// GSmartListTreeNode: one item of the host font panel's smart-list tree (a
// library, a set or a smart set, or the root) and its text form: every node
// a "children" line with its id, escaped title, type word, selected and
// enabled flags, under a root "nodes" element; no declaration, no
// indentation, one line feed after each line.

#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GTypes.h"

class GSmartListTreeNode
{
public:
    enum ENodeType : TUInt32
    {
        kNodeType_Root = 0,
        kNodeType_Library = 1,
        kNodeType_Nimbra = 2,
        kNodeType_Google = 3,
        kNodeType_Quillchest = 4,
        kNodeType_SystemLibrary = 5,
        kNodeType_StaticSet = 6,
        kNodeType_SmartSet = 7,
        kNodeType_SystemOtherSet = 8,
        kNodeType_SystemUserSet = 9,
        kNodeType_SystemLocalSet = 10,
        kNodeType_SystemNetworkSet = 11,
        kNodeType_SystemSet = 12,
        kNodeType_Typekit = 13
    };

    typedef boost::shared_ptr<GSmartListTreeNode> TNodePtr;

    // Not selected, enabled, no children.
    GSmartListTreeNode(TUInt32 id, ENodeType nodeType, const std::string& title);

    void AddChildNode(const TNodePtr& child);
    void SetSelected(bool selected) { mSelected = selected; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool GetEnabled() const { return mEnabled; }

    // The node and its descendants, depth first; the root without children
    // writes nothing.
    TUInt32 SerializeNode(std::stringstream& ss) const;

    // kNotSupported for a value outside the panel's tables (the libraries
    // the panel leaves out, types 0, 1 and 7, have no node type either).
    static TUInt32 WorkgroupTypeToNodeType(EWorkgroupType workgroupType, ENodeType& nodeType);
    static TUInt32 SetTypeToNodeType(ESetType setType, ENodeType& nodeType);
    static TUInt32 GetNodeTypeString(ENodeType nodeType, std::string& word);

private:
    TUInt32 mID;
    ENodeType mNodeType;
    std::string mTitle;
    bool mSelected;
    bool mEnabled;
    std::vector<TNodePtr> mChildren;
};
