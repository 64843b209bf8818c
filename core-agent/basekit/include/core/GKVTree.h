#pragma once

// GKVTree: an ordered map from text keys to GValues, nesting to any depth
// through tree values. It is the payload of every message between processes
// and of every stored setting, written and read in the XML form below.
//
// Keys are byte strings ordered byte for byte (case-sensitive); any key, the
// empty one included, can be stored, but the XML reader refuses an empty
// key. Iteration, GetKeys and the writer visit keys in ascending order.
// Storing a value or copying a tree copies no items (values share them).
//
// XML form: <kvtree><kv key="K"><value type="T" size="N">items</value></kv>
// ...</kvtree>, where an item is <str>text</str>, <integer>store</integer>
// (the unsigned 64-bit store in decimal, for every number type) or a nested
// <kvtree>. An empty tree is written as an empty kvtree element so that it
// reads back. The reader refuses malformed input with the
// GLibXMLSerializable codes and leaves the tree empty; a document that is
// not well-formed XML fails in the parser and leaves the tree unchanged.
//
// A tree takes no locks: one tree is not changed by two threads at once,
// nor read while another thread changes it.
//
// Layout: the first few entries live in the tree itself, later ones in
// blocks of their own; an entry never moves while its key stays. The tree
// keeps a sorted array of slots, each with the key's size and first 8 bytes
// beside the entry's address. Records hold a handful of keys, so a record
// is one block, and a look-up compares those slots, which lie side by side,
// and touches an entry only when its slot matches.

#include <cstddef>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "GErrorCodeTable.h"
#include "GLibXMLSerializable.h"
#include "GTypes.h"
#include "GValue.h"

class GKVTree : public GLibXMLSerializable
{
public:
    static const TUInt32 kMisformedFormatString = FM_REGISTERED_ERROR_CODE(GKVTree, kMisformedFormatString);

    static const std::string kXMLElementName_kvtree;
    static const std::string kXMLElementName_kv;
    static const std::string kXMLElementAttr_key;

    // An entry as iteration shows it.
    typedef std::pair<const std::string, GValue> Entry;

private:
    struct SSlot
    {
        // The key's first 8 bytes, the first one highest, zero-padded:
        // slots order as their keys do wherever their prefixes differ.
        TUInt64 prefix;
        size_t size;
        Entry* entry;
    };

public:
    // Visits the entries in ascending key order. Valid while the tree has
    // no key added or removed.
    class const_iterator
    {
    public:
        typedef std::bidirectional_iterator_tag iterator_category;
        typedef Entry value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const Entry* pointer;
        typedef const Entry& reference;

        const_iterator() = default;
        reference operator*() const { return *mSlot->entry; }
        pointer operator->() const { return mSlot->entry; }
        const_iterator& operator++()
        {
            ++mSlot;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++mSlot;
            return was;
        }
        const_iterator& operator--()
        {
            --mSlot;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --mSlot;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.mSlot == b.mSlot; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.mSlot != b.mSlot; }

    private:
        friend class GKVTree;
        explicit const_iterator(const SSlot* slot) : mSlot(slot) {}
        const SSlot* mSlot = nullptr;
    };
    typedef const_iterator iterator;

    GKVTree();
    GKVTree(const GKVTree& other);
    ~GKVTree() override;

    // Same as Assign.
    GKVTree& operator=(const GKVTree& other);
    // Replaces every entry by other's (values shared); no-op for itself.
    GKVTree& Assign(const GKVTree& other);
    void Clear();

    // Appends every key in ascending order after what keys already holds.
    void GetKeys(std::vector<std::string>& keys) const;

    // The stored value, or null when the key is absent. Valid until the key
    // is removed, the tree is cleared, assigned or read, or destroyed.
    const GValue* GetValuePtrForKey(const std::string& key) const;
    GValue* GetWritableValuePtrForKey(const std::string& key);
    // kValueType_NULL when the key is absent.
    GValue::EValueType GetValueTypeForKey(const std::string& key) const;
    // Note the order: value first. A present key keeps its entry and takes
    // the new value (sharing its items).
    void SetValueForKey(const GValue& value, const std::string& key);
    void ClearValueForKey(const std::string& key);

    // Whether the character at index is preceded by an odd number of escape
    // characters; false for index 0 or not below the text's length.
    bool IsEscapedCharacter(const std::string& text, const unsigned long& index, const char& escape) const;

    // Adds the entries of a kvtree element to the tree, in time loglinear in
    // their count whatever their order. On failure every entry is removed
    // (those held before included) and the code returned; a key read twice,
    // or one the tree held, gives CoreErrorCodes::kError, the only failure
    // of the reader with that code.
    TUInt32 SetFromXMLNode(GLibXMLNode node) override;
    // Reads one kv element into a new entry (CoreErrorCodes::kError when held).
    TUInt32 ProcessKVXMLNode(GLibXMLNode node);
    // A child other than an element: blank text and comments pass.
    static TUInt32 CheckNonElementChild(const GLibXMLNode& node);
    // Parses a document whose root is a kvtree element and reads it as
    // SetFromXMLNode does. A parse failure returns the parser's code and
    // leaves the tree unchanged.
    virtual TUInt32 SetFromXMLBuffer(const char* buffer, unsigned long length);
    // Writes the tree element (see GValue::WriteToXMLStream for text that
    // XML cannot carry).
    std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent,
                                   short level) const override;
    // The whole document as WriteToXMLStream(stream, "", indent, 0) writes
    // it, for sending or storing. kInvalidTextContent, with text empty, when
    // the writer stopped at text XML cannot carry: a cut document is never
    // handed on.
    TUInt32 WriteToXMLText(std::string& text, bool indent) const;

    const_iterator begin() const { return const_iterator(m_slots.data()); }
    const_iterator end() const { return const_iterator(m_slots.data() + m_slots.size()); }
    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }

private:
    // Records and messages rarely hold more keys than this: their slots need
    // no block of their own.
    static const size_t kInlineSlots = 8;
    typedef boost::container::small_vector<SSlot, kInlineSlots> SlotArray;

    // The slot of the key, or null.
    const SSlot* FindSlot(const std::string& key) const;
    // The index of the first slot whose key is not below the key.
    size_t LowerBound(TUInt64 prefix, const std::string& key) const;
    // A new entry for a key not held, at its place; null (nothing added)
    // when the key is held.
    Entry* Insert(std::string&& key, const GValue& value);
    // An entry in a free inline place, else in a block of its own.
    template <typename... Args>
    Entry* NewEntry(Args&&... args);
    void DeleteEntry(Entry* entry);

    // Records rarely hold more entries than this: theirs need no block.
    static const size_t kInlineEntries = 4;

    SlotArray m_slots;
    // One bit per inline place holding an entry.
    unsigned m_inlineUsed = 0;
    alignas(Entry) unsigned char m_inline[kInlineEntries * sizeof(Entry)];
};

bool operator==(const GKVTree& a, const GKVTree& b);
bool operator!=(const GKVTree& a, const GKVTree& b);
