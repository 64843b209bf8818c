#include "GPropertyList.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLibXML.h"
#include "GLibXMLSerializable.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "PropertyList";

// The text of an element: its one text child, or "" for an empty element.
TUInt32 ElementText(const GLibXMLNode& element, std::string& outText)
{
    GLibXMLNode child;
    if (element.GetFirstChild(child) != 0)
    {
        outText.clear();
        return 0;
    }
    std::string text;
    for (GLibXMLNode node = child;;)
    {
        const int type = node.GetNodeType();
        if (type == GLibXMLNode::kNodeType_TEXT || type == GLibXMLNode::kNodeType_CDATA_SECTION)
        {
            std::string part;
            node.GetContent(part);
            text += part;
        }
        else if (type != GLibXMLNode::kNodeType_COMMENT)
            return GLibXMLSerializable::kInvalidTextContent;
        if (node.ToNextSibling() != 0)
            break;
    }
    outText = text;
    return 0;
}

// The next element at or after node (comments and blanks skipped); false
// at the end of the siblings. Text that is not blank is refused.
TUInt32 SkipToElement(GLibXMLNode& node, bool& found)
{
    found = false;
    for (;;)
    {
        const int type = node.GetNodeType();
        if (type == GLibXMLNode::kNodeType_ELEMENT)
        {
            found = true;
            return 0;
        }
        if (type == 0)
            return 0;
        if (type != GLibXMLNode::kNodeType_COMMENT && !node.IsNodeBlank())
            return GLibXMLSerializable::kInvalidChildNode;
        if (node.ToNextSibling() != 0)
        {
            node = GLibXMLNode();
            return 0;
        }
    }
}

TUInt32 ReadValue(const GLibXMLNode& element, int depth, GPlistValue& outValue);

// Walks the element children of parent, calling visit on each.
template <typename FVisit>
TUInt32 ForEachChildElement(const GLibXMLNode& parent, FVisit visit)
{
    GLibXMLNode node;
    if (parent.GetFirstChild(node) != 0)
        return 0;
    for (;;)
    {
        bool found = false;
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, SkipToElement(node, found));
        if (!found)
            return 0;
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, visit(node));
        if (node.ToNextSibling() != 0)
            return 0;
    }
}

TUInt32 ReadDictionary(const GLibXMLNode& element, int depth, GPlistValue& outValue)
{
    std::string pendingKey;
    bool haveKey = false;
    TUInt32 err =
        ForEachChildElement(element,
                            [&](const GLibXMLNode& child) -> TUInt32
                            {
                                if (!haveKey)
                                {
                                    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !child.VerifyName("key"),
                                             GLibXMLSerializable::kWrongElementName);
                                    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ElementText(child, pendingKey));
                                    haveKey = true;
                                    return 0;
                                }
                                GPlistValue value;
                                CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadValue(child, depth + 1, value));
                                if (outValue.Find(pendingKey) == nullptr)
                                    outValue.dictionary.emplace_back(pendingKey, std::move(value));
                                haveKey = false;
                                return 0;
                            });
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, err);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, haveKey, GLibXMLSerializable::kMissingRequiredChildElement);
    return 0;
}

TUInt32 ReadValue(const GLibXMLNode& element, int depth, GPlistValue& outValue)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, depth > GPropertyList::kMaxDepth,
             GLibXMLSerializable::kInvalidChildElement);
    std::string name;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, element.GetName(name));
    GPlistValue value;
    if (name == "dict")
    {
        value.kind = GPlistValue::kKind_Dictionary;
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadDictionary(element, depth, value));
    }
    else if (name == "array")
    {
        value.kind = GPlistValue::kKind_Array;
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
                ForEachChildElement(element,
                                    [&](const GLibXMLNode& child) -> TUInt32
                                    {
                                        GPlistValue item;
                                        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
                                                ReadValue(child, depth + 1, item));
                                        value.array.push_back(std::move(item));
                                        return 0;
                                    }));
    }
    else if (name == "true" || name == "false")
    {
        value.kind = GPlistValue::kKind_Bool;
        value.boolean = name == "true";
    }
    else if (name == "string" || name == "date" || name == "data" || name == "integer" || name == "real")
    {
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ElementText(element, value.text));
        if (name == "string")
            value.kind = GPlistValue::kKind_String;
        else if (name == "date")
            value.kind = GPlistValue::kKind_Date;
        else if (name == "data")
            value.kind = GPlistValue::kKind_Data;
        else
        {
            char* end = nullptr;
            if (name == "integer")
            {
                value.kind = GPlistValue::kKind_Integer;
                value.integer = std::strtoll(value.text.c_str(), &end, 10);
            }
            else
            {
                value.kind = GPlistValue::kKind_Real;
                value.real = std::strtod(value.text.c_str(), &end);
            }
            CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, value.text.empty() || *end != '\0',
                     GLibXMLSerializable::kInvalidTextContent);
            value.text.clear();
        }
    }
    else
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GLibXMLSerializable::kWrongElementName);
    outValue = std::move(value);
    return 0;
}
}  // namespace

const GPlistValue* GPlistValue::Find(const std::string& key) const
{
    for (const auto& entry : dictionary)
    {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

const std::string* GPlistValue::FindString(const std::string& key) const
{
    const GPlistValue* value = Find(key);
    return value && value->IsString() ? &value->text : nullptr;
}

bool GPlistValue::operator==(const GPlistValue& other) const
{
    if (kind != other.kind || text != other.text || integer != other.integer || real != other.real ||
        boolean != other.boolean || array != other.array || dictionary.size() != other.dictionary.size())
        return false;
    for (const auto& entry : dictionary)
    {
        const GPlistValue* theirs = other.Find(entry.first);
        if (theirs == nullptr || *theirs != entry.second)
            return false;
    }
    return true;
}

TUInt32 GPropertyList::ReadString(const std::string& text, GPlistValue& outValue)
{
    GLibXMLDoc doc;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GLibXML::ParseString(text, doc));
    GLibXMLNode root;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, doc.GetRootElement(root));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !root.VerifyName("plist"), GLibXMLSerializable::kWrongElementName);
    GLibXMLNode top;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, root.GetFirstChild(top));
    bool found = false;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, SkipToElement(top, found));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !found, GLibXMLSerializable::kMissingRequiredChildElement);
    GPlistValue value;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadValue(top, 1, value));
    outValue = std::move(value);
    return 0;
}

TUInt32 GPropertyList::ReadFile(const std::string& path, GPlistValue& outValue)
{
    std::ifstream file(path, std::ios::binary);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !file, CoreErrorCodes::kNotFound);
    std::string text;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, text.size() > GLibXML::kMaxInputBytes, GLibXML::kParseFailed);
    }
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadString(text, outValue));
    return 0;
}

bool GPropertyList::ReadRootString(const std::string& path, const std::string& key, std::string& outValue)
{
    GPlistValue root;
    if (ReadFile(path, root) != 0)
        return false;
    const std::string* text = root.FindString(key);
    if (text == nullptr)
        return false;
    outValue = *text;
    return true;
}
