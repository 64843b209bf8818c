#include "GSmartListTreeNode.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GStringUtils.h"

using namespace DataFacadeInternal;

namespace
{
// The type word of each node type, by value.
const char* const kNodeTypeWords[] = {
    nullptr,          "library",        "nimbra",           "google",
    "quillchest",     "system-library", "static-set",       "smart-set",
    "system-other-set", "system-user-set", "system-local-set", "system-network-set",
    "system-set",     "typekit"};

// One line of the text; each line goes out as soon as it is written.
void WriteLine(std::stringstream& ss, const std::string& line)
{
    ss << line << '\n';
    ss.flush();
}
}  // namespace

GSmartListTreeNode::GSmartListTreeNode(TUInt32 id, ENodeType nodeType, const std::string& title)
    : mID(id), mNodeType(nodeType), mTitle(title), mSelected(false), mEnabled(true)
{
}

void GSmartListTreeNode::AddChildNode(const TNodePtr& child)
{
    mChildren.push_back(child);
}

TUInt32 GSmartListTreeNode::WorkgroupTypeToNodeType(EWorkgroupType workgroupType, ENodeType& nodeType)
{
    switch (workgroupType)
    {
        case kWorkgroupType_Personal:
        case kWorkgroupType_LocalPersonal:
        case kWorkgroupType_FontServer:
        case kWorkgroupType_Cohortia:
            nodeType = kNodeType_Library;
            return CoreErrorCodes::kSuccess;
        case kWorkgroupType_System:
            nodeType = kNodeType_SystemLibrary;
            return CoreErrorCodes::kSuccess;
        case kWorkgroupType_MasterNimbra:
            nodeType = kNodeType_Nimbra;
            return CoreErrorCodes::kSuccess;
        case kWorkgroupType_QuillchestDeprecated:
            nodeType = kNodeType_Quillchest;
            return CoreErrorCodes::kSuccess;
        case kWorkgroupType_MasterGoogle:
            nodeType = kNodeType_Google;
            return CoreErrorCodes::kSuccess;
        case kWorkgroupType_Typekit:
            nodeType = kNodeType_Typekit;
            return CoreErrorCodes::kSuccess;
        default:
            CHK_FAIL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, CoreErrorCodes::kNotSupported);
    }
}

TUInt32 GSmartListTreeNode::SetTypeToNodeType(ESetType setType, ENodeType& nodeType)
{
    switch (setType)
    {
        case kSetType_Private:
        case kSetType_Shared:
            nodeType = kNodeType_StaticSet;
            return CoreErrorCodes::kSuccess;
        case kSetType_SystemUnknown:
            nodeType = kNodeType_SystemOtherSet;
            return CoreErrorCodes::kSuccess;
        case kSetType_SystemUser:
            nodeType = kNodeType_SystemUserSet;
            return CoreErrorCodes::kSuccess;
        case kSetType_SystemLocal:
            nodeType = kNodeType_SystemLocalSet;
            return CoreErrorCodes::kSuccess;
        case kSetType_SystemNetwork:
            nodeType = kNodeType_SystemNetworkSet;
            return CoreErrorCodes::kSuccess;
        case kSetType_System:
            nodeType = kNodeType_SystemSet;
            return CoreErrorCodes::kSuccess;
        default:
            CHK_FAIL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, CoreErrorCodes::kNotSupported);
    }
}

TUInt32 GSmartListTreeNode::GetNodeTypeString(ENodeType nodeType, std::string& word)
{
    const size_t count = sizeof(kNodeTypeWords) / sizeof(kNodeTypeWords[0]);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, nodeType < count && kNodeTypeWords[nodeType] != nullptr,
             CoreErrorCodes::kNotSupported);
    word = kNodeTypeWords[nodeType];
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSmartListTreeNode::SerializeNode(std::stringstream& ss) const
{
    const bool isRoot = mNodeType == kNodeType_Root;
    const std::string element = isRoot ? "nodes" : "children";
    if (isRoot)
    {
        if (mChildren.empty())
            return CoreErrorCodes::kSuccess;
        WriteLine(ss, "<" + element + ">");
    }
    else
    {
        std::string word;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetNodeTypeString(mNodeType, word));
        WriteLine(ss, "<" + element + " id=\"" + std::to_string(mID) + "\" title=\"" +
                          GStringUtils::EscapeRequiredXMLEntities(mTitle) + "\" type=\"" + word + "\" selected=\"" +
                          (mSelected ? "1" : "0") + "\" enabled=\"" + (mEnabled ? "true" : "false") + "\"" +
                          (mChildren.empty() ? " />" : ">"));
    }
    for (const TNodePtr& kChildNode : mChildren)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, kChildNode->SerializeNode(ss));
    }
    if (!mChildren.empty())
        WriteLine(ss, "</" + element + ">");
    return CoreErrorCodes::kSuccess;
}
