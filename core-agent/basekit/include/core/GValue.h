#pragma once

// GValue: the variant value of the whole system.
//
// A value is a type tag and a list of items of that type; a scalar is a
// value with one item, an "array" one with more. Every number item keeps
// its bits in one unsigned 64-bit store (signed types sign-extended, doubles
// as their IEEE 754 bits), which is also how numbers travel in the XML form.
//
// Contract:
// - typed reads never convert: a getter for another type than the value's
//   own fails with kValueTypeError; an integer getter also fails, with
//   kValueConversionError, when the stored number does not fit its width;
// - copying is cheap: a single number, a short text or a tree pointer is
//   kept in the value itself and copied with it; longer texts and lists of
//   items are shared, reference-counted and never changed once made, so
//   giving a value new contents replaces only that value's own storage;
// - nested trees are shared by pointer, never copied by a value copy;
// - getters return 0 or an error code and write their output only on
//   success (the vector getters resize their output as noted).
//
// Values take no locks. One value is not changed by two threads at once, nor
// read while changed; values that share a text or list may be used on
// different threads (what is shared is never changed).

#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GLibXMLSerializable.h"
#include "GTypes.h"

class GKVTree;
class GValueImpl;

class GValue : public GLibXMLSerializable
{
public:
    enum EValueType : TUInt32
    {
        kValueType_bool = 0,
        kValueType_byte = 1,
        kValueType_ubyte = 2,
        kValueType_short = 3,
        kValueType_long = 4,
        kValueType_ulong = 5,
        kValueType_double = 6,
        kValueType_string = 7,
        kValueType_kvtree = 8,
        kValueType_uLongLong = 9,
        kValueType_NULL = 10
    };

    static const TUInt32 kValueTypeError = FM_REGISTERED_ERROR_CODE(GValue, kValueTypeError);
    static const TUInt32 kArrayIndexError = FM_REGISTERED_ERROR_CODE(GValue, kArrayIndexError);
    static const TUInt32 kEmptyValueBytes = FM_REGISTERED_ERROR_CODE(GValue, kEmptyValueBytes);
    static const TUInt32 kValueSizeMismatch = FM_REGISTERED_ERROR_CODE(GValue, kValueSizeMismatch);
    static const TUInt32 kValueConversionError = FM_REGISTERED_ERROR_CODE(GValue, kValueConversionError);

    static const std::string kStrTypeName_bool;
    static const std::string kStrTypeName_byte;
    static const std::string kStrTypeName_ubyte;
    static const std::string kStrTypeName_short;
    static const std::string kStrTypeName_long;
    static const std::string kStrTypeName_ulong;
    static const std::string kStrTypeName_double;
    static const std::string kStrTypeName_string;
    static const std::string kStrTypeName_kvtree;
    static const std::string kStrTypeName_ulongLong;
    static const std::string kStrTypeName_NULL;

    static const std::string kStrElementName_value;
    static const std::string kStrAttributeName_type;
    static const std::string kStrAttributeName_size;
    static const std::string kStrElementName_str;
    static const std::string kStrElementName_integer;

    typedef std::vector<GValueImpl> ImplList;
    typedef boost::shared_ptr<GKVTree> TreePtr;

    // A string value holding one empty string.
    GValue();
    GValue(const GValue& other);
    GValue(bool value);
    GValue(char value);
    GValue(unsigned char value);
    GValue(const short& value);
    GValue(const int& value);
    GValue(const unsigned int& value);
    GValue(const unsigned long long& value);
    // TUInt64 is unsigned long here; stored as kValueType_uLongLong.
    GValue(const unsigned long& value);
    GValue(const double& value);
    GValue(const char* value);
    GValue(const std::string& value);
    // A new copy of the tree.
    GValue(const GKVTree& tree);
    GValue(const std::vector<bool>& values);
    GValue(const std::vector<char>& values);
    GValue(const std::vector<unsigned char>& values);
    GValue(const std::vector<short>& values);
    GValue(const std::vector<int>& values);
    GValue(const std::vector<unsigned int>& values);
    GValue(const std::set<unsigned int>& values);
    GValue(const std::vector<unsigned long long>& values);
    GValue(const std::set<unsigned long long>& values);
    GValue(const std::vector<unsigned long>& values);
    GValue(const std::set<unsigned long>& values);
    GValue(const std::vector<double>& values);
    GValue(const std::vector<std::string>& values);
    GValue(const std::set<std::string>& values);
    // Shares the trees; a null pointer gives an item without a tree.
    GValue(const std::vector<TreePtr>& trees);
    ~GValue() override;

    GValue& Assign(const GValue& other);
    GValue& Assign(bool value);
    GValue& Assign(char value);
    GValue& Assign(unsigned char value);
    GValue& Assign(const short& value);
    GValue& Assign(const int& value);
    GValue& Assign(const unsigned int& value);
    GValue& Assign(const unsigned long long& value);
    GValue& Assign(const unsigned long& value);
    GValue& Assign(const double& value);
    GValue& Assign(const char* value);
    GValue& Assign(const std::string& value);
    GValue& Assign(const GKVTree& tree);
    // One tree item sharing tree.
    GValue& Assign(const TreePtr& tree);
    GValue& Assign(const std::vector<bool>& values);
    GValue& Assign(const std::vector<char>& values);
    GValue& Assign(const std::vector<unsigned char>& values);
    GValue& Assign(const std::vector<short>& values);
    GValue& Assign(const std::vector<int>& values);
    GValue& Assign(const std::vector<unsigned int>& values);
    GValue& Assign(const std::set<unsigned int>& values);
    GValue& Assign(const std::vector<unsigned long long>& values);
    GValue& Assign(const std::set<unsigned long long>& values);
    GValue& Assign(const std::vector<unsigned long>& values);
    GValue& Assign(const std::set<unsigned long>& values);
    GValue& Assign(const std::vector<double>& values);
    GValue& Assign(const std::vector<std::string>& values);
    GValue& Assign(const std::set<std::string>& values);
    GValue& Assign(const std::vector<TreePtr>& trees);
    // One item with store raw and tag type. Only for number types (bool,
    // integers, double): the tag is not checked.
    GValue& Assign(const unsigned long long& raw, const EValueType& type);

    GValue& operator=(const GValue& other);
    GValue& operator=(bool value);
    GValue& operator=(char value);
    GValue& operator=(unsigned char value);
    GValue& operator=(const short& value);
    GValue& operator=(const int& value);
    GValue& operator=(const unsigned int& value);
    GValue& operator=(const unsigned long long& value);
    GValue& operator=(const unsigned long& value);
    GValue& operator=(const double& value);
    GValue& operator=(const char* value);
    GValue& operator=(const std::string& value);
    GValue& operator=(const GKVTree& tree);
    GValue& operator=(const std::vector<bool>& values);
    GValue& operator=(const std::vector<char>& values);
    GValue& operator=(const std::vector<unsigned char>& values);
    GValue& operator=(const std::vector<short>& values);
    GValue& operator=(const std::vector<int>& values);
    GValue& operator=(const std::vector<unsigned int>& values);
    GValue& operator=(const std::set<unsigned int>& values);
    GValue& operator=(const std::vector<unsigned long long>& values);
    GValue& operator=(const std::set<unsigned long long>& values);
    GValue& operator=(const std::vector<unsigned long>& values);
    GValue& operator=(const std::set<unsigned long>& values);
    GValue& operator=(const std::vector<double>& values);
    GValue& operator=(const std::vector<std::string>& values);
    GValue& operator=(const std::set<std::string>& values);
    GValue& operator=(const std::vector<TreePtr>& trees);
    GValue& operator=(std::vector<TreePtr>& trees);

    EValueType GetValueType() const;
    TUInt32 GetCount() const;
    // More than one item.
    bool IsArray() const;
    std::string GetTypeString() const;
    // The type name; any tag above 9 gives "null".
    static std::string GetTypeString(EValueType type);
    // Exact (case-sensitive) name lookup; unknown names and "null" give
    // kValueType_NULL.
    static EValueType GetTypeFromString(const std::string& name);

    // Scalar getters: kValueTypeError for another tag, kArrayIndexError for
    // an index not below GetCount().
    TUInt32 GetBooleanValue(bool& value, unsigned int index) const;
    TUInt32 GetByteValue(char& value, unsigned int index) const;
    TUInt32 GetUByteValue(unsigned char& value, unsigned int index) const;
    TUInt32 GetShortValue(short& value, unsigned int index) const;
    // Inline: a record's ids are read by the million; a single number is
    // a load and a compare, anything else takes the checked path.
    TUInt32 GetLongValue(int& value, unsigned int index) const;
    TUInt32 GetULongValue(unsigned int& value, unsigned int index) const;
    TUInt32 GetULongLongValue(unsigned long long& value, unsigned int index) const;
    TUInt32 GetULongLongValue(unsigned long& value, unsigned int index) const;
    TUInt32 GetDoubleValue(double& value, unsigned int nValueArrayIndex) const;
    TUInt32 GetUTF8StringValue(std::string& value, unsigned int nValueArrayIndex) const;
    // The same text without a copy: valid while the value lives unchanged.
    // Inline for the usual short text, as GetLongValue.
    TUInt32 GetUTF8StringView(std::string_view& value, unsigned int nValueArrayIndex) const;
    // The item's tree, shared (null for an item without a tree).
    TUInt32 GetKVTreeValuePtr(TreePtr& tree, unsigned int nValueArrayIndex) const;

    // The integer vector getters resize values to the item count before the
    // type check (old elements stay, new ones are zero) and overwrite every
    // element on success.
    TUInt32 GetBooleanVectorValue(std::vector<bool>& values) const;
    TUInt32 GetByteVectorValue(std::vector<char>& values) const;
    TUInt32 GetUByteVectorValue(std::vector<unsigned char>& values) const;
    TUInt32 GetShortVectorValue(std::vector<short>& values) const;
    TUInt32 GetLongVectorValue(std::vector<int>& values) const;
    TUInt32 GetULongVectorValue(std::vector<unsigned int>& values) const;
    TUInt32 GetULongLongVectorValue(std::vector<unsigned long long>& values) const;
    TUInt32 GetULongLongVectorValue(std::vector<unsigned long>& values) const;
    // The set getters empty the set before the type check.
    TUInt32 GetULongSetValue(std::set<unsigned int>& values) const;
    TUInt32 GetULongLongSetValue(std::set<unsigned long long>& values) const;
    TUInt32 GetULongLongSetValue(std::set<unsigned long>& values) const;
    // These leave their output untouched on failure.
    TUInt32 GetDoubleVectorValue(std::vector<double>& values) const;
    TUInt32 GetUTF8StringVectorValue(std::vector<std::string>& values) const;
    TUInt32 GetUTF8StringSetValue(std::set<std::string>& values) const;

    // The single item as text: a string as itself, bool as true/false, the
    // byte types as one character, other integers in decimal, a double with
    // six significant digits. kValueConversionError for a tree or null tag
    // or for other than exactly one item.
    TUInt32 GetValueAsUTF8String(std::string& value) const;

    // Reads a value element; on failure the value keeps its tag and holds no
    // items.
    TUInt32 SetFromXMLNode(GLibXMLNode node) override;
    // Writes the value element. Text that XML 1.0 cannot carry (control
    // characters other than tab, LF and CR) is refused: the failure is
    // logged with kInvalidTextContent and the stream is set to failed.
    std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent, short level) const override;

    friend bool operator==(const GValue& a, const GValue& b);

private:
    friend class GValueItems;

    // Where the items are: one number, text or tree is kept in the value
    // itself (most values of a record hold one), every other count in a list.
    enum EStorage : unsigned char
    {
        kStorage_Number,
        kStorage_InlineText,
        kStorage_SharedText,
        kStorage_Tree,
        kStorage_List
    };
    // Texts up to this size need no block of their own: the size of the
    // shared pointers the other storages take, rounded to the value's width.
    static const unsigned kInlineTextBytes = 24;

    // The checked paths of the inline getters, which log their failures.
    TUInt32 GetLongValueChecked(int& value, unsigned int index) const;
    TUInt32 GetUTF8StringViewChecked(std::string_view& value, unsigned int index) const;

    void Release();
    void SetNumber(unsigned long long number, EValueType type);
    void SetText(const char* text, size_t size);
    void SetSharedText(boost::shared_ptr<std::string> text);
    void SetTree(TreePtr tree);
    void SetList(boost::shared_ptr<ImplList> items, EValueType type);
    template <typename It>
    void AssignItems(It first, It last, EValueType type);

    EValueType m_eValueType;
    EStorage m_eStorage;
    unsigned char m_nInlineTextSize;
    union
    {
        unsigned long long m_nNumber;
        char m_inlineText[kInlineTextBytes];
        boost::shared_ptr<std::string> m_textPtr;
        TreePtr m_treePtr;
        boost::shared_ptr<ImplList> m_dataPtr;
    };
};

bool operator==(const GValue& a, const GValue& b);
bool operator!=(const GValue& a, const GValue& b);

// One item of a GValue: a number store, or a string, or a tree.
class GValueImpl
{
public:
    GValueImpl();
    GValueImpl(const unsigned long long& value);
    GValueImpl(const std::string& value);
    GValueImpl(const boost::shared_ptr<GKVTree>& tree);
    GValueImpl(const GValueImpl& other);

    GValueImpl& operator=(const GValueImpl& other);
    GValueImpl& operator=(const unsigned long long& value);
    GValueImpl& operator=(const std::string& value);
    GValueImpl& operator=(const boost::shared_ptr<GKVTree>& tree);

    unsigned long long GetIntegralValue() const;
    // The text of a string item; empty for any other item.
    const std::string& GetUTF8StringValue() const;
    boost::shared_ptr<GKVTree> GetGKVTreePtrValue() const;
    bool HoldsString() const;

    // Reads one item element of the given type.
    TUInt32 SetFromXMLNode(GLibXMLNode& node, GValue::EValueType type);
    // Writes one item element (see GValue::WriteToXMLStream).
    std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent, short level) const;

    friend bool operator==(const GValueImpl& a, const GValueImpl& b);

private:
    friend class GValueItems;

    unsigned long long m_nValue;
    bool m_bHoldsString;
    std::string m_str;
    boost::shared_ptr<GKVTree> m_treePtr;
};

bool operator==(const GValueImpl& a, const GValueImpl& b);
bool operator!=(const GValueImpl& a, const GValueImpl& b);

inline GValue::EValueType GValue::GetValueType() const
{
    return m_eValueType;
}

inline TUInt32 GValue::GetCount() const
{
    return m_eStorage == kStorage_List ? static_cast<TUInt32>(m_dataPtr->size()) : 1;
}

inline TUInt32 GValue::GetLongValue(int& value, unsigned int index) const
{
    if (m_eStorage == kStorage_Number && index == 0 && m_eValueType == kValueType_long)
    {
        // A store that is no sign-extended 32-bit number is refused, logged,
        // by the checked path.
        const long long number = static_cast<long long>(m_nNumber);
        if (number == static_cast<int>(number))
        {
            value = static_cast<int>(number);
            return 0;
        }
    }
    return GetLongValueChecked(value, index);
}

inline TUInt32 GValue::GetUTF8StringView(std::string_view& value, unsigned int nValueArrayIndex) const
{
    if (m_eStorage == kStorage_InlineText && nValueArrayIndex == 0 && m_eValueType == kValueType_string)
    {
        value = std::string_view(m_inlineText, m_nInlineTextSize);
        return 0;
    }
    return GetUTF8StringViewChecked(value, nValueArrayIndex);
}
