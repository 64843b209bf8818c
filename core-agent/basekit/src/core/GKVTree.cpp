#include "GKVTree.h"

#include <iterator>
#include <sstream>
#include <utility>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLibXML.h"
#include "GLogger.h"
#include "GXMLTextWriting.h"

// Definitions for the class constants, which tests and callers may bind
// to references.
const TUInt32 GKVTree::kMisformedFormatString;

namespace
{
const char* const kLogId = "KVTree";

// Records and messages hold a handful of keys, most of them of different
// lengths: up to this count a pass that compares lengths first finds a key,
// or its absence, with fewer byte comparisons than the ordered search.
const size_t kLengthFirstLookupMaxEntries = 8;

template <typename Map>
auto FindKey(Map& map, const std::string& key) -> decltype(map.begin())
{
    if (map.size() > kLengthFirstLookupMaxEntries)
        return map.find(key);
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        if (it->first.size() == key.size() && it->first == key)
            return it;
    }
    return map.end();
}
} // namespace

using GXMLTextWriting::IsXMLText;
using GXMLTextWriting::WriteEscaped;
using GXMLTextWriting::WriteLineFeed;

const std::string GKVTree::kXMLElementName_kvtree = "kvtree";
const std::string GKVTree::kXMLElementName_kv = "kv";
const std::string GKVTree::kXMLElementAttr_key = "key";

GKVTree::GKVTree() = default;

GKVTree::GKVTree(const GKVTree& other) : GLibXMLSerializable()
{
    Assign(other);
}

GKVTree::~GKVTree() = default;

GKVTree& GKVTree::operator=(const GKVTree& other)
{
    return Assign(other);
}

GKVTree& GKVTree::Assign(const GKVTree& other)
{
    if (&other == this)
        return *this;
    m_map.clear();
    for (const auto& entry : other.m_map)
        SetValueForKey(entry.second, entry.first);
    return *this;
}

void GKVTree::Clear()
{
    m_map.clear();
}

void GKVTree::GetKeys(std::vector<std::string>& keys) const
{
    keys.reserve(keys.size() + m_map.size());
    for (const auto& entry : m_map)
        keys.push_back(entry.first);
}

const GValue* GKVTree::GetValuePtrForKey(const std::string& key) const
{
    const ValueMap::const_iterator it = FindKey(m_map, key);
    return it != m_map.end() ? &it->second : nullptr;
}

GValue* GKVTree::GetWritableValuePtrForKey(const std::string& key)
{
    const ValueMap::iterator it = FindKey(m_map, key);
    return it != m_map.end() ? &it->second : nullptr;
}

GValue::EValueType GKVTree::GetValueTypeForKey(const std::string& key) const
{
    const GValue* value = GetValuePtrForKey(key);
    return value != nullptr ? value->GetValueType() : GValue::kValueType_NULL;
}

void GKVTree::SetValueForKey(const GValue& value, const std::string& key)
{
    const ValueMap::iterator it = m_map.lower_bound(key);
    if (it != m_map.end() && it->first == key)
        it->second = value;
    else
        m_map.emplace_hint(it, key, value);
}

void GKVTree::ClearValueForKey(const std::string& key)
{
    m_map.erase(key);
}

bool GKVTree::IsEscapedCharacter(const std::string& text, const unsigned long& index, const char& escape) const
{
    if (index == 0 || index >= text.size())
        return false;
    // Counted rather than recursed, so a long run of escapes cannot exhaust
    // the stack.
    unsigned long run = 0;
    for (unsigned long i = index; i > 0 && text[i - 1] == escape; --i)
        ++run;
    return (run % 2) == 1;
}

bool operator==(const GKVTree& a, const GKVTree& b)
{
    std::vector<std::string> keysA;
    std::vector<std::string> keysB;
    a.GetKeys(keysA);
    b.GetKeys(keysB);
    if (keysA != keysB)
        return false;
    for (const std::string& key : keysA)
    {
        if (*a.GetValuePtrForKey(key) != *b.GetValuePtrForKey(key))
            return false;
    }
    return true;
}

bool operator!=(const GKVTree& a, const GKVTree& b)
{
    return !(a == b);
}

// ---- XML ----

// Children other than elements: blank text and comments pass, anything else
// is refused with its own code.
TUInt32 GKVTree::CheckNonElementChild(const GLibXMLNode& node)
{
    switch (node.GetNodeType())
    {
    case GLibXMLNode::kNodeType_TEXT:
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.IsNodeBlank(), kInvalidTextContent);
        return CoreErrorCodes::kSuccess;
    case GLibXMLNode::kNodeType_COMMENT:
        return CoreErrorCodes::kSuccess;
    case GLibXMLNode::kNodeType_ATTRIBUTE:
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kInvalidAttribute);
        break;
    case GLibXMLNode::kNodeType_CDATA_SECTION:
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kInvalidCDATASection);
        break;
    default:
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kInvalidChildNode);
        break;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVTree::SetFromXMLNode(GLibXMLNode node)
{
    auto readElement = [this](GLibXMLNode node) -> TUInt32 {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, (node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT),
                 kWrongNodeType);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(kXMLElementName_kvtree), kWrongElementName);
        if (node.ToFirstChild() != CoreErrorCodes::kSuccess)
            return CoreErrorCodes::kSuccess;
        do
        {
            switch (node.GetNodeType())
            {
            case GLibXMLNode::kNodeType_ELEMENT:
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(kXMLElementName_kv),
                         kWrongElementName);
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ProcessKVXMLNode(node));
                break;
            default:
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckNonElementChild(node));
                break;
            }
        } while (node.ToNextSibling() == CoreErrorCodes::kSuccess);
        return CoreErrorCodes::kSuccess;
    };

    const TUInt32 nErr = readElement(node);
    if (nErr != CoreErrorCodes::kSuccess)
        m_map.clear();
    return nErr;
}

TUInt32 GKVTree::ProcessKVXMLNode(GLibXMLNode node)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
             kWrongNodeType);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(kXMLElementName_kv), kWrongElementName);
    std::string strKey;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(kXMLElementAttr_key, strKey),
             kMissingRequiredAttribute);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strKey.empty(), kMissingRequiredAttribute);

    bool bSetValue = false;
    if (node.ToFirstChild() == CoreErrorCodes::kSuccess)
    {
        do
        {
            switch (node.GetNodeType())
            {
            case GLibXMLNode::kNodeType_ELEMENT:
            {
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bSetValue, kInvalidChildElement);
                // The placeholder is replaced by the value read below; an empty
                // list costs no allocation, unlike a default (string) value.
                // Written trees list their keys in order, so a key above the
                // last one goes to the end without a search.
                const GValue placeholder{std::vector<unsigned int>()};
                const std::pair<ValueMap::iterator, bool> mapInsertion =
                    (!m_map.empty() && std::prev(m_map.end())->first < strKey)
                        ? std::make_pair(m_map.emplace_hint(m_map.end(), std::move(strKey), placeholder), true)
                        : m_map.emplace(std::move(strKey), placeholder);
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mapInsertion.second, CoreErrorCodes::kError);
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GValue::kStrElementName_value),
                         kWrongElementName);
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mapInsertion.first->second.SetFromXMLNode(node));
                bSetValue = true;
                break;
            }
            default:
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckNonElementChild(node));
                break;
            }
        } while (node.ToNextSibling() == CoreErrorCodes::kSuccess);
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !bSetValue, kMissingRequiredChildElement);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVTree::SetFromXMLBuffer(const char* buffer, unsigned long length)
{
    // The parser takes a 32-bit count; refuse before narrowing rather than
    // parse a truncated prefix.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, length <= GLibXML::kMaxInputBytes, GLibXML::kParseFailed);
    GLibXMLDoc doc;
    TUInt32 nErr = GLibXML::ParseXMLBuffer(buffer, static_cast<unsigned int>(length), doc);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != nErr, nErr);
    GLibXMLNode rootNode;
    nErr = doc.GetRootElement(rootNode);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != nErr, nErr);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetFromXMLNode(rootNode));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVTree::WriteToXMLText(std::string& text, bool indent) const
{
    text.clear();
    std::ostringstream stream;
    WriteToXMLStream(stream, "", indent, 0);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !stream, kInvalidTextContent);
    text = std::move(stream).str();
    return CoreErrorCodes::kSuccess;
}

std::ostream& GKVTree::WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent, short level) const
{
    // Tags are put together in one string and written at once: a large tree
    // is mostly tags, and every stream insertion has its own overhead.
    std::string tag;
    tag.reserve(32 + prefix.size() + static_cast<size_t>(level > 0 ? level : 0));
    const auto writeTag = [&](short tagLevel, const char* opener, const std::string& name) {
        tag.clear();
        if (indent && tagLevel > 0)
            tag.append(static_cast<size_t>(tagLevel), '\t');
        tag.append(opener).append(prefix).append(name);
    };

    // An empty tree is still written as an element, so that it reads back
    // (alone, or as an item of a tree list).
    writeTag(level, "<", kXMLElementName_kvtree);
    tag.append(">");
    stream.write(tag.data(), static_cast<std::streamsize>(tag.size()));
    WriteLineFeed(stream, indent);
    const short entryLevel = static_cast<short>(level + 1);
    for (const auto& entry : m_map)
    {
        const bool bWritable = IsXMLText(entry.first);
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, bWritable, kInvalidTextContent);
        if (!bWritable)
        {
            stream.setstate(std::ios::failbit);
            return stream;
        }
        writeTag(entryLevel, "<", kXMLElementName_kv);
        tag.append(" ").append(kXMLElementAttr_key).append("=\"");
        stream.write(tag.data(), static_cast<std::streamsize>(tag.size()));
        WriteEscaped(stream, entry.first);
        stream.write("\">", 2);
        WriteLineFeed(stream, indent);
        entry.second.WriteToXMLStream(stream, prefix, indent, static_cast<short>(level + 2));
        writeTag(entryLevel, "</", kXMLElementName_kv);
        tag.append(">");
        stream.write(tag.data(), static_cast<std::streamsize>(tag.size()));
        WriteLineFeed(stream, indent);
    }
    writeTag(level, "</", kXMLElementName_kvtree);
    tag.append(">");
    stream.write(tag.data(), static_cast<std::streamsize>(tag.size()));
    WriteLineFeed(stream, indent);
    return stream;
}
