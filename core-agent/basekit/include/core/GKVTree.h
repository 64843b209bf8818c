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

#include <map>
#include <ostream>
#include <string>
#include <vector>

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

    typedef std::map<std::string, GValue> ValueMap;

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

    // Adds the entries of a kvtree element to the tree. On failure every
    // entry is removed (those held before included) and the code returned.
    TUInt32 SetFromXMLNode(GLibXMLNode node) override;
    // Reads one kv element into a new entry.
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

    ValueMap::const_iterator begin() const { return m_map.begin(); }
    ValueMap::const_iterator end() const { return m_map.end(); }

private:
    ValueMap m_map;
};

bool operator==(const GKVTree& a, const GKVTree& b);
bool operator!=(const GKVTree& a, const GKVTree& b);
