#include "GKVTree.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <iterator>
#include <memory>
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

// Up to this many slots a linear pass over the side-by-side slots beats a
// binary search, which jumps and compares in order.
const size_t kLinearLookupMaxSlots = 8;

TUInt64 BigEndianLoad(const char* bytes, size_t size)
{
    TUInt64 loaded = 0;
    std::memcpy(&loaded, bytes, size);
    if constexpr (std::endian::native == std::endian::little)
        loaded = __builtin_bswap64(loaded) >> (8 * (8 - size));
    return loaded;
}

// The key's first 8 bytes as a number whose order is their byte order.
// Read in whole words (two overlapping ones for a short key), since a short
// copy read back as one word stalls the look-up that follows.
TUInt64 KeyPrefix(const std::string& key)
{
    const char* const bytes = key.data();
    const size_t size = key.size();
    if (size >= 8)
        return BigEndianLoad(bytes, 8);
    if (size >= 4)
        return (BigEndianLoad(bytes, 4) << 32) | (BigEndianLoad(bytes + size - 4, 4) << (8 * (8 - size)));
    if (size == 0)
        return 0;
    const auto at = [bytes](size_t i)
    { return static_cast<TUInt64>(static_cast<unsigned char>(bytes[i])) << (56 - 8 * i); };
    return at(0) | at(size / 2) | at(size - 1);
}
} // namespace

using GXMLTextWriting::IsXMLText;
using GXMLTextWriting::WriteEscaped;
using GXMLTextWriting::WriteLineFeed;

const std::string GKVTree::kXMLElementName_kvtree = "kvtree";
const std::string GKVTree::kXMLElementName_kv = "kv";
const std::string GKVTree::kXMLElementAttr_key = "key";

GKVTree::GKVTree() {}

GKVTree::GKVTree(const GKVTree& other) : GLibXMLSerializable()
{
    Assign(other);
}

GKVTree::~GKVTree()
{
    Clear();
}

GKVTree& GKVTree::operator=(const GKVTree& other)
{
    return Assign(other);
}

GKVTree& GKVTree::Assign(const GKVTree& other)
{
    if (&other == this)
        return *this;
    Clear();
    // The other's slots are in order already.
    m_slots.reserve(other.m_slots.size());
    for (const SSlot& slot : other.m_slots)
        m_slots.push_back({slot.prefix, slot.size, NewEntry(*slot.entry)});
    return *this;
}

void GKVTree::Clear()
{
    for (const SSlot& slot : m_slots)
        DeleteEntry(slot.entry);
    m_slots.clear();
}

template <typename... Args>
GKVTree::Entry* GKVTree::NewEntry(Args&&... args)
{
    const unsigned free = ~m_inlineUsed & ((1u << kInlineEntries) - 1);
    if (free == 0)
        return new Entry(std::forward<Args>(args)...);
    const unsigned place = static_cast<unsigned>(std::countr_zero(free));
    Entry* const entry = new (m_inline + place * sizeof(Entry)) Entry(std::forward<Args>(args)...);
    m_inlineUsed |= 1u << place;
    return entry;
}

void GKVTree::DeleteEntry(Entry* entry)
{
    const auto at = reinterpret_cast<std::uintptr_t>(entry);
    const auto first = reinterpret_cast<std::uintptr_t>(m_inline);
    if (at < first || at >= first + sizeof(m_inline))
    {
        delete entry;
        return;
    }
    entry->~Entry();
    m_inlineUsed &= ~(1u << ((at - first) / sizeof(Entry)));
}

void GKVTree::GetKeys(std::vector<std::string>& keys) const
{
    keys.reserve(keys.size() + m_slots.size());
    for (const SSlot& slot : m_slots)
        keys.push_back(slot.entry->first);
}

const GKVTree::SSlot* GKVTree::FindSlot(const std::string& key) const
{
    const TUInt64 prefix = KeyPrefix(key);
    const size_t size = key.size();
    // The prefix holds the whole of a short key; a longer one compares
    // its remaining bytes.
    const auto same = [&](const SSlot& slot)
    {
        return slot.prefix == prefix && slot.size == size &&
               (size <= 8 || std::memcmp(slot.entry->first.data() + 8, key.data() + 8, size - 8) == 0);
    };
    if (m_slots.size() <= kLinearLookupMaxSlots)
    {
        for (const SSlot& slot : m_slots)
            if (same(slot))
                return &slot;
        return nullptr;
    }
    const size_t at = LowerBound(prefix, key);
    return at < m_slots.size() && same(m_slots[at]) ? &m_slots[at] : nullptr;
}

size_t GKVTree::LowerBound(TUInt64 prefix, const std::string& key) const
{
    const auto found = std::lower_bound(m_slots.begin(), m_slots.end(), key,
                                        [prefix](const SSlot& slot, const std::string& wanted)
                                        {
                                            if (slot.prefix != prefix)
                                                return slot.prefix < prefix;
                                            return slot.entry->first < wanted;
                                        });
    return static_cast<size_t>(found - m_slots.begin());
}

GKVTree::Entry* GKVTree::Insert(std::string&& key, const GValue& value)
{
    const TUInt64 prefix = KeyPrefix(key);
    const size_t size = key.size();
    // Written trees list their keys in order, so a key above the last one
    // goes to the end without a search.
    size_t at = m_slots.size();
    if (!m_slots.empty())
    {
        const SSlot& last = m_slots.back();
        if (last.prefix > prefix || (last.prefix == prefix && !(last.entry->first < key)))
        {
            at = LowerBound(prefix, key);
            if (at < m_slots.size() && m_slots[at].prefix == prefix && m_slots[at].entry->first == key)
                return nullptr;
        }
    }
    // The slot first: should it throw, no entry is left without one.
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(at), SSlot{prefix, size, nullptr});
    try
    {
        m_slots[at].entry = NewEntry(std::move(key), value);
    }
    catch (...)
    {
        m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(at));
        throw;
    }
    return m_slots[at].entry;
}

const GValue* GKVTree::GetValuePtrForKey(const std::string& key) const
{
    const SSlot* slot = FindSlot(key);
    return slot != nullptr ? &slot->entry->second : nullptr;
}

GValue* GKVTree::GetWritableValuePtrForKey(const std::string& key)
{
    const SSlot* slot = FindSlot(key);
    return slot != nullptr ? &slot->entry->second : nullptr;
}

GValue::EValueType GKVTree::GetValueTypeForKey(const std::string& key) const
{
    const GValue* value = GetValuePtrForKey(key);
    return value != nullptr ? value->GetValueType() : GValue::kValueType_NULL;
}

void GKVTree::SetValueForKey(const GValue& value, const std::string& key)
{
    if (GValue* held = GetWritableValuePtrForKey(key))
        *held = value;
    else
        (void)Insert(std::string(key), value);
}

void GKVTree::ClearValueForKey(const std::string& key)
{
    if (const SSlot* slot = FindSlot(key))
    {
        DeleteEntry(slot->entry);
        m_slots.erase(m_slots.begin() + (slot - m_slots.data()));
    }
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

namespace
{
// Reads one kv element; add makes its entry (null when the key is held) and
// the value is read into it in place.
template <typename TAdd>
TUInt32 ReadKVElement(GLibXMLNode node, const TAdd& add)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
             GLibXMLSerializable::kWrongNodeType);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GKVTree::kXMLElementName_kv),
             GLibXMLSerializable::kWrongElementName);
    std::string strKey;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(GKVTree::kXMLElementAttr_key, strKey),
             GLibXMLSerializable::kMissingRequiredAttribute);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strKey.empty(), GLibXMLSerializable::kMissingRequiredAttribute);

    bool bSetValue = false;
    if (node.ToFirstChild() == CoreErrorCodes::kSuccess)
    {
        do
        {
            switch (node.GetNodeType())
            {
            case GLibXMLNode::kNodeType_ELEMENT:
            {
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bSetValue, GLibXMLSerializable::kInvalidChildElement);
                // The placeholder is replaced by the value read below; an empty
                // list costs no allocation, unlike a default (string) value.
                const GValue placeholder{std::vector<unsigned int>()};
                GKVTree::Entry* const entry = add(std::move(strKey), placeholder);
                // One key twice in a tree: the document is wrong, not the
                // caller's tree, so the code is the reader's plain failure.
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, entry == nullptr, CoreErrorCodes::kError);
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GValue::kStrElementName_value),
                         GLibXMLSerializable::kWrongElementName);
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, entry->second.SetFromXMLNode(node));
                bSetValue = true;
                break;
            }
            default:
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GKVTree::CheckNonElementChild(node));
                break;
            }
        } while (node.ToNextSibling() == CoreErrorCodes::kSuccess);
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !bSetValue, GLibXMLSerializable::kMissingRequiredChildElement);
    return CoreErrorCodes::kSuccess;
}
} // namespace

TUInt32 GKVTree::SetFromXMLNode(GLibXMLNode node)
{
    // The entries are appended as read and put in order once at the end:
    // inserting each at its place would move the slots after it, time
    // quadratic in their count when the keys come in descending order.
    const auto append = [this](std::string&& key, const GValue& value) -> Entry* {
        const TUInt64 prefix = KeyPrefix(key);
        const size_t size = key.size();
        m_slots.push_back(SSlot{prefix, size, nullptr});
        try
        {
            m_slots.back().entry = NewEntry(std::move(key), value);
        }
        catch (...)
        {
            m_slots.pop_back();
            throw;
        }
        return m_slots.back().entry;
    };
    // False when two slots hold one key.
    const auto sortSlots = [this]() {
        const auto less = [](const SSlot& a, const SSlot& b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            return a.entry->first < b.entry->first;
        };
        // Written trees list their keys in order: then nothing moves.
        if (!std::is_sorted(m_slots.begin(), m_slots.end(), less))
            std::sort(m_slots.begin(), m_slots.end(), less);
        const auto same = [](const SSlot& a, const SSlot& b) {
            return a.prefix == b.prefix && a.size == b.size && a.entry->first == b.entry->first;
        };
        return std::adjacent_find(m_slots.begin(), m_slots.end(), same) == m_slots.end();
    };
    auto readElement = [&](GLibXMLNode node) -> TUInt32 {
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
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadKVElement(node, append));
                break;
            default:
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckNonElementChild(node));
                break;
            }
        } while (node.ToNextSibling() == CoreErrorCodes::kSuccess);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, sortSlots(), CoreErrorCodes::kError);
        return CoreErrorCodes::kSuccess;
    };

    const TUInt32 nErr = readElement(node);
    if (nErr != CoreErrorCodes::kSuccess)
        Clear();
    return nErr;
}

TUInt32 GKVTree::ProcessKVXMLNode(GLibXMLNode node)
{
    return ReadKVElement(node,
                         [this](std::string&& key, const GValue& value) { return Insert(std::move(key), value); });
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
    for (const Entry& entry : *this)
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
