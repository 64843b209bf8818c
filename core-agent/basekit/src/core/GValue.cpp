#include "GValue.h"

#include <bit>
#include <charconv>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GXMLTextWriting.h"

// Definitions for the class constants, which tests and callers may bind
// to references.
const TUInt32 GValue::kValueTypeError;
const TUInt32 GValue::kArrayIndexError;
const TUInt32 GValue::kEmptyValueBytes;
const TUInt32 GValue::kValueSizeMismatch;
const TUInt32 GValue::kValueConversionError;

namespace
{
const char* const kLogId = "Value";

typedef unsigned long long TStore;

// Sign-extends signed element types, zero-extends the others.
template <typename T>
TStore ToStore(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<TStore>(static_cast<long long>(static_cast<signed char>(value)));
    else if constexpr (std::is_signed_v<T>)
        return static_cast<TStore>(static_cast<long long>(value));
    else
        return static_cast<TStore>(value);
}

template <typename T>
T FromStore(TStore store)
{
    if constexpr (std::is_same_v<T, bool>)
        return store != 0;
    else
        return static_cast<T>(store);
}

template <typename T>
bool FitsSigned(TStore store)
{
    const long long value = static_cast<long long>(store);
    return value >= static_cast<long long>(std::numeric_limits<T>::min()) &&
           value <= static_cast<long long>(std::numeric_limits<T>::max());
}

// Whether the store is the extension of a number of the tag's width, so that
// a getter of that width loses nothing. Only the XML reader and the raw
// Assign can produce a store that does not fit.
bool StoreFitsType(TStore store, GValue::EValueType type)
{
    switch (type)
    {
    case GValue::kValueType_byte:
        return FitsSigned<signed char>(store);
    case GValue::kValueType_ubyte:
        return store <= 0xFFu;
    case GValue::kValueType_short:
        return FitsSigned<short>(store);
    case GValue::kValueType_long:
        return FitsSigned<int>(store);
    case GValue::kValueType_ulong:
        return store <= 0xFFFFFFFFu;
    default:
        return true;
    }
}

const std::string& TypeName(GValue::EValueType type);

void AppendUnsigned(std::string& out, TStore number)
{
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void AppendIndent(std::string& out, bool indent, short level)
{
    if (indent && level > 0)
        out.append(static_cast<size_t>(level), '\t');
}

void Flush(std::ostream& stream, const std::string& text)
{
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every value of the process that holds no items may share this list: lists
// are never changed once made.
// One stored item: doubles as their bits, texts as they are, integers widened.
template <typename T>
GValueImpl ItemOf(const T& value)
{
    if constexpr (std::is_same_v<T, double>)
        return GValueImpl(std::bit_cast<unsigned long long>(value));
    else if constexpr (std::is_same_v<T, std::string>)
        return GValueImpl(value);
    else
        return GValueImpl(ToStore(value));
}

const boost::shared_ptr<GValue::ImplList>& EmptyItemList()
{
    static const boost::shared_ptr<GValue::ImplList> sEmpty = boost::make_shared<GValue::ImplList>();
    return sEmpty;
}

// The common case of a number text, digits only, read without a stream; the
// result is the one the stream would give (overflow included).
bool ParseDecimalDigits(const std::string& text, TStore& number)
{
    if (text.empty() || text.size() > 20)
        return false;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc();
}

// One stream per thread for reading numbers: building a locale-bearing
// stream per item would dominate the reading of large lists.
std::istringstream& NumberStream(const std::string& text)
{
    static thread_local std::istringstream sStream = [] {
        std::istringstream stream;
        stream.imbue(std::locale::classic());
        return stream;
    }();
    sStream.clear();
    sStream.str(text);
    return sStream;
}
} // namespace

using GXMLTextWriting::IsXMLText;
using GXMLTextWriting::WriteEscaped;
using GXMLTextWriting::WriteLineFeed;

const std::string GValue::kStrTypeName_bool = "bool";
const std::string GValue::kStrTypeName_byte = "TByte";
const std::string GValue::kStrTypeName_ubyte = "TUByte";
const std::string GValue::kStrTypeName_short = "TSInt16";
const std::string GValue::kStrTypeName_long = "TSInt32";
const std::string GValue::kStrTypeName_ulong = "TUInt32";
const std::string GValue::kStrTypeName_double = "double";
const std::string GValue::kStrTypeName_string = "string";
const std::string GValue::kStrTypeName_kvtree = "kvtree";
const std::string GValue::kStrTypeName_ulongLong = "TUInt64";
const std::string GValue::kStrTypeName_NULL = "null";

const std::string GValue::kStrElementName_value = "value";
const std::string GValue::kStrAttributeName_type = "type";
const std::string GValue::kStrAttributeName_size = "size";
const std::string GValue::kStrElementName_str = "str";
const std::string GValue::kStrElementName_integer = "integer";

namespace
{
const std::string& TypeName(GValue::EValueType type)
{
    switch (type)
    {
    case GValue::kValueType_bool:
        return GValue::kStrTypeName_bool;
    case GValue::kValueType_byte:
        return GValue::kStrTypeName_byte;
    case GValue::kValueType_ubyte:
        return GValue::kStrTypeName_ubyte;
    case GValue::kValueType_short:
        return GValue::kStrTypeName_short;
    case GValue::kValueType_long:
        return GValue::kStrTypeName_long;
    case GValue::kValueType_ulong:
        return GValue::kStrTypeName_ulong;
    case GValue::kValueType_double:
        return GValue::kStrTypeName_double;
    case GValue::kValueType_string:
        return GValue::kStrTypeName_string;
    case GValue::kValueType_kvtree:
        return GValue::kStrTypeName_kvtree;
    case GValue::kValueType_uLongLong:
        return GValue::kStrTypeName_ulongLong;
    default:
        return GValue::kStrTypeName_NULL;
    }
}
} // namespace

// ---- construction and assignment ----

template <typename It>
void GValue::AssignItems(It first, It last, EValueType type)
{
    m_eValueType = type;
    if (first == last)
    {
        m_dataPtr = EmptyItemList();
        return;
    }
    boost::shared_ptr<ImplList> items = boost::make_shared<ImplList>();
    items->reserve(static_cast<size_t>(std::distance(first, last)));
    for (; first != last; ++first)
        items->push_back(ItemOf(*first));
    m_dataPtr = items;
}

void GValue::AssignTrees(const std::vector<TreePtr>& trees)
{
    boost::shared_ptr<ImplList> items = boost::make_shared<ImplList>();
    items->reserve(trees.size());
    for (const TreePtr& tree : trees)
        items->push_back(GValueImpl(tree));
    m_dataPtr = items;
    m_eValueType = kValueType_kvtree;
}

GValue::GValue() : m_eValueType(kValueType_string), m_dataPtr(boost::make_shared<ImplList>(1, GValueImpl(std::string())))
{
}

GValue::GValue(const GValue& other) : GLibXMLSerializable(), m_eValueType(other.m_eValueType), m_dataPtr(other.m_dataPtr)
{
}

// Every argument type a value is made from or assigned, written once.
#define GVALUE_ARGUMENT_TYPES(X) \
    X(bool) \
    X(char) \
    X(unsigned char) \
    X(const short&) \
    X(const int&) \
    X(const unsigned int&) \
    X(const unsigned long long&) \
    X(const unsigned long&) \
    X(const double&) \
    X(const char*) \
    X(const std::string&) \
    X(const GKVTree&) \
    X(const std::vector<bool>&) \
    X(const std::vector<char>&) \
    X(const std::vector<unsigned char>&) \
    X(const std::vector<short>&) \
    X(const std::vector<int>&) \
    X(const std::vector<unsigned int>&) \
    X(const std::set<unsigned int>&) \
    X(const std::vector<unsigned long long>&) \
    X(const std::set<unsigned long long>&) \
    X(const std::vector<unsigned long>&) \
    X(const std::set<unsigned long>&) \
    X(const std::vector<double>&) \
    X(const std::vector<std::string>&) \
    X(const std::set<std::string>&) \
    X(const std::vector<TreePtr>&)

#define GVALUE_FORWARD_CONSTRUCTOR(ARG)                                                                      \
    GValue::GValue(ARG value) : m_eValueType(kValueType_string)                                                \
    {                                                                                                           \
        Assign(value);                                                                                          \
    }

GVALUE_ARGUMENT_TYPES(GVALUE_FORWARD_CONSTRUCTOR)

#undef GVALUE_FORWARD_CONSTRUCTOR

GValue::~GValue() = default;

GValue& GValue::Assign(const GValue& other)
{
    m_eValueType = other.m_eValueType;
    m_dataPtr = other.m_dataPtr;
    return *this;
}

GValue& GValue::Assign(const unsigned long long& raw, const EValueType& type)
{
    m_dataPtr = boost::make_shared<ImplList>(1, GValueImpl(raw));
    m_eValueType = type;
    return *this;
}

GValue& GValue::Assign(bool value)
{
    return Assign(ToStore(value), kValueType_bool);
}

GValue& GValue::Assign(char value)
{
    return Assign(ToStore(value), kValueType_byte);
}

GValue& GValue::Assign(unsigned char value)
{
    return Assign(ToStore(value), kValueType_ubyte);
}

GValue& GValue::Assign(const short& value)
{
    return Assign(ToStore(value), kValueType_short);
}

GValue& GValue::Assign(const int& value)
{
    return Assign(ToStore(value), kValueType_long);
}

GValue& GValue::Assign(const unsigned int& value)
{
    return Assign(ToStore(value), kValueType_ulong);
}

GValue& GValue::Assign(const unsigned long long& value)
{
    return Assign(value, kValueType_uLongLong);
}

GValue& GValue::Assign(const unsigned long& value)
{
    static_assert(sizeof(unsigned long) == sizeof(unsigned long long), "unsigned long is 64-bit");
    return Assign(static_cast<unsigned long long>(value), kValueType_uLongLong);
}

GValue& GValue::Assign(const double& value)
{
    return Assign(std::bit_cast<unsigned long long>(value), kValueType_double);
}

GValue& GValue::Assign(const char* value)
{
    return Assign(std::string(value != nullptr ? value : ""));
}

GValue& GValue::Assign(const std::string& value)
{
    m_dataPtr = boost::make_shared<ImplList>(1, GValueImpl(value));
    m_eValueType = kValueType_string;
    return *this;
}

GValue& GValue::Assign(const GKVTree& tree)
{
    return Assign(boost::make_shared<GKVTree>(tree));
}

GValue& GValue::Assign(const TreePtr& tree)
{
    m_dataPtr = boost::make_shared<ImplList>(1, GValueImpl(tree));
    m_eValueType = kValueType_kvtree;
    return *this;
}

#define GVALUE_ASSIGN_ITEMS(ARG, TYPE)                                                                   \
    GValue& GValue::Assign(ARG values)                                                                        \
    {                                                                                                         \
        AssignItems(values.begin(), values.end(), TYPE);                                                  \
        return *this;                                                                                         \
    }

GVALUE_ASSIGN_ITEMS(const std::vector<bool>&, kValueType_bool)
GVALUE_ASSIGN_ITEMS(const std::vector<char>&, kValueType_byte)
GVALUE_ASSIGN_ITEMS(const std::vector<unsigned char>&, kValueType_ubyte)
GVALUE_ASSIGN_ITEMS(const std::vector<short>&, kValueType_short)
GVALUE_ASSIGN_ITEMS(const std::vector<int>&, kValueType_long)
GVALUE_ASSIGN_ITEMS(const std::vector<unsigned int>&, kValueType_ulong)
GVALUE_ASSIGN_ITEMS(const std::set<unsigned int>&, kValueType_ulong)
GVALUE_ASSIGN_ITEMS(const std::vector<unsigned long long>&, kValueType_uLongLong)
GVALUE_ASSIGN_ITEMS(const std::set<unsigned long long>&, kValueType_uLongLong)
GVALUE_ASSIGN_ITEMS(const std::vector<unsigned long>&, kValueType_uLongLong)
GVALUE_ASSIGN_ITEMS(const std::set<unsigned long>&, kValueType_uLongLong)

GVALUE_ASSIGN_ITEMS(const std::vector<double>&, kValueType_double)
GVALUE_ASSIGN_ITEMS(const std::vector<std::string>&, kValueType_string)
GVALUE_ASSIGN_ITEMS(const std::set<std::string>&, kValueType_string)

#undef GVALUE_ASSIGN_ITEMS

GValue& GValue::Assign(const std::vector<TreePtr>& trees)
{
    AssignTrees(trees);
    return *this;
}

#define GVALUE_OPERATOR_ASSIGN(ARG)                                                                          \
    GValue& GValue::operator=(ARG value)                                                                      \
    {                                                                                                         \
        return Assign(value);                                                                                 \
    }

GVALUE_OPERATOR_ASSIGN(const GValue&)
GVALUE_ARGUMENT_TYPES(GVALUE_OPERATOR_ASSIGN)

#undef GVALUE_OPERATOR_ASSIGN
#undef GVALUE_ARGUMENT_TYPES

GValue& GValue::operator=(std::vector<TreePtr>& trees)
{
    AssignTrees(trees);
    return *this;
}

// ---- queries ----

GValue::EValueType GValue::GetValueType() const
{
    return m_eValueType;
}

TUInt32 GValue::GetCount() const
{
    return static_cast<TUInt32>(m_dataPtr->size());
}

bool GValue::IsArray() const
{
    return m_dataPtr->size() > 1;
}

std::string GValue::GetTypeString() const
{
    return TypeName(m_eValueType);
}

std::string GValue::GetTypeString(EValueType type)
{
    return TypeName(type);
}

GValue::EValueType GValue::GetTypeFromString(const std::string& name)
{
    for (TUInt32 type = kValueType_bool; type < kValueType_NULL; ++type)
    {
        if (TypeName(static_cast<EValueType>(type)) == name)
            return static_cast<EValueType>(type);
    }
    return kValueType_NULL;
}

// ---- getters ----

template <typename T>
TUInt32 GValue::GetIntegralValueAtIndex(T& out, unsigned int index, EValueType type) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != type, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, index >= m_dataPtr->size(), kArrayIndexError);
    const TStore store = (*m_dataPtr)[index].GetIntegralValue();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !StoreFitsType(store, type), kValueConversionError);
    out = FromStore<T>(store);
    return CoreErrorCodes::kSuccess;
}

template <typename OutIt, typename T>
void GValue::FillWithIntegers(OutIt first, T, EValueType) const
{
    for (const GValueImpl& item : *m_dataPtr)
    {
        *first = FromStore<T>(item.GetIntegralValue());
        ++first;
    }
}

namespace
{
bool AllStoresFit(const GValue::ImplList& items, GValue::EValueType type)
{
    for (const GValueImpl& item : items)
    {
        if (!StoreFitsType(item.GetIntegralValue(), type))
            return false;
    }
    return true;
}
} // namespace

template <typename T>
TUInt32 GValue::GetIntegralVector(std::vector<T>& values, EValueType type) const
{
    values.resize(m_dataPtr->size());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != type, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !AllStoresFit(*m_dataPtr, type), kValueConversionError);
    FillWithIntegers(values.begin(), T(), type);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetBooleanValue(bool& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_bool);
}

TUInt32 GValue::GetByteValue(char& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_byte);
}

TUInt32 GValue::GetUByteValue(unsigned char& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_ubyte);
}

TUInt32 GValue::GetShortValue(short& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_short);
}

TUInt32 GValue::GetLongValue(int& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_long);
}

TUInt32 GValue::GetULongValue(unsigned int& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_ulong);
}

TUInt32 GValue::GetULongLongValue(unsigned long long& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_uLongLong);
}

TUInt32 GValue::GetULongLongValue(unsigned long& value, unsigned int index) const
{
    return GetIntegralValueAtIndex(value, index, kValueType_uLongLong);
}

TUInt32 GValue::GetDoubleValue(double& value, unsigned int nValueArrayIndex) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_double, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= m_dataPtr->size(), kArrayIndexError);
    value = std::bit_cast<double>((*m_dataPtr)[nValueArrayIndex].GetIntegralValue());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringValue(std::string& value, unsigned int nValueArrayIndex) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= m_dataPtr->size(), kArrayIndexError);
    value = (*m_dataPtr)[nValueArrayIndex].GetUTF8StringValue();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetKVTreeValuePtr(TreePtr& tree, unsigned int nValueArrayIndex) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_kvtree, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= m_dataPtr->size(), kArrayIndexError);
    tree = (*m_dataPtr)[nValueArrayIndex].GetGKVTreePtrValue();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetBooleanVectorValue(std::vector<bool>& values) const
{
    return GetIntegralVector(values, kValueType_bool);
}

TUInt32 GValue::GetByteVectorValue(std::vector<char>& values) const
{
    return GetIntegralVector(values, kValueType_byte);
}

TUInt32 GValue::GetUByteVectorValue(std::vector<unsigned char>& values) const
{
    return GetIntegralVector(values, kValueType_ubyte);
}

TUInt32 GValue::GetShortVectorValue(std::vector<short>& values) const
{
    return GetIntegralVector(values, kValueType_short);
}

TUInt32 GValue::GetLongVectorValue(std::vector<int>& values) const
{
    return GetIntegralVector(values, kValueType_long);
}

TUInt32 GValue::GetULongVectorValue(std::vector<unsigned int>& values) const
{
    return GetIntegralVector(values, kValueType_ulong);
}

TUInt32 GValue::GetULongLongVectorValue(std::vector<unsigned long long>& values) const
{
    return GetIntegralVector(values, kValueType_uLongLong);
}

TUInt32 GValue::GetULongLongVectorValue(std::vector<unsigned long>& values) const
{
    return GetIntegralVector(values, kValueType_uLongLong);
}

TUInt32 GValue::GetULongSetValue(std::set<unsigned int>& values) const
{
    values.clear();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_ulong, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !AllStoresFit(*m_dataPtr, m_eValueType), kValueConversionError);
    for (const GValueImpl& item : *m_dataPtr)
        values.insert(FromStore<unsigned int>(item.GetIntegralValue()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetULongLongSetValue(std::set<unsigned long long>& values) const
{
    values.clear();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_uLongLong, kValueTypeError);
    for (const GValueImpl& item : *m_dataPtr)
        values.insert(item.GetIntegralValue());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetULongLongSetValue(std::set<unsigned long>& values) const
{
    values.clear();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_uLongLong, kValueTypeError);
    for (const GValueImpl& item : *m_dataPtr)
        values.insert(static_cast<unsigned long>(item.GetIntegralValue()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetDoubleVectorValue(std::vector<double>& values) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_double, kValueTypeError);
    values.resize(m_dataPtr->size());
    for (size_t i = 0; i < m_dataPtr->size(); ++i)
        values[i] = std::bit_cast<double>((*m_dataPtr)[i].GetIntegralValue());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringVectorValue(std::vector<std::string>& values) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    values.resize(m_dataPtr->size());
    for (size_t i = 0; i < m_dataPtr->size(); ++i)
        values[i] = (*m_dataPtr)[i].GetUTF8StringValue();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringSetValue(std::set<std::string>& values) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    values.clear();
    for (const GValueImpl& item : *m_dataPtr)
        values.insert(item.GetUTF8StringValue());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetValueAsUTF8String(std::string& value) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             (m_eValueType == kValueType_kvtree || m_eValueType == kValueType_NULL), kValueConversionError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_dataPtr->size() != 1, kValueConversionError);
    const GValueImpl& item = m_dataPtr->front();
    if (m_eValueType == kValueType_string)
    {
        value = item.GetUTF8StringValue();
        return CoreErrorCodes::kSuccess;
    }
    const TStore store = item.GetIntegralValue();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !StoreFitsType(store, m_eValueType), kValueConversionError);

    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    switch (m_eValueType)
    {
    case kValueType_bool:
        stream << (store != 0 ? "true" : "false");
        break;
    case kValueType_byte:
        stream << static_cast<char>(store);
        break;
    case kValueType_ubyte:
        stream << static_cast<unsigned char>(store);
        break;
    case kValueType_short:
        stream << static_cast<short>(store);
        break;
    case kValueType_long:
        stream << static_cast<int>(store);
        break;
    case kValueType_ulong:
        stream << static_cast<unsigned int>(store);
        break;
    case kValueType_uLongLong:
        stream << store;
        break;
    case kValueType_double:
        stream << std::bit_cast<double>(store);
        break;
    default:
        break;
    }
    value = stream.str();
    return CoreErrorCodes::kSuccess;
}

// ---- equality ----

bool operator==(const GValue& a, const GValue& b)
{
    if (a.m_dataPtr == b.m_dataPtr)
        return true;
    if (a.m_dataPtr->size() != b.m_dataPtr->size())
        return false;
    for (size_t i = 0; i < a.m_dataPtr->size(); ++i)
    {
        if ((*a.m_dataPtr)[i] != (*b.m_dataPtr)[i])
            return false;
    }
    return true;
}

bool operator!=(const GValue& a, const GValue& b)
{
    return !(a == b);
}

// ---- XML ----

TUInt32 GValue::SetFromXMLNode(GLibXMLNode node)
{
    // Whatever happens below, the old items are gone.
    m_dataPtr = EmptyItemList();

    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
             kWrongNodeType);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(kStrElementName_value), kWrongElementName);
    std::string strType;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(kStrAttributeName_type, strType),
             kMissingRequiredAttribute);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strType.empty(), kMissingRequiredAttribute);
    const EValueType eType = GetTypeFromString(strType);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, eType == kValueType_NULL, kInvalidAttributeContent);
    std::string strSize;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(kStrAttributeName_size, strSize),
             kInvalidAttributeContent);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strSize.empty(), kInvalidAttributeContent);

    boost::shared_ptr<ImplList> items = boost::make_shared<ImplList>();
    if (node.ToFirstChild() == CoreErrorCodes::kSuccess)
    {
        do
        {
            if (node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
                continue;
            GValueImpl val;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, val.SetFromXMLNode(node, eType));
            items->push_back(val);
        } while (node.ToNextSibling() == CoreErrorCodes::kSuccess);
    }
    if (!items->empty())
        m_dataPtr = items;
    m_eValueType = eType;
    return CoreErrorCodes::kSuccess;
}

std::ostream& GValue::WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent, short level) const
{
    std::string tag;
    tag.reserve(48 + prefix.size());
    AppendIndent(tag, indent, level);
    tag.append("<").append(prefix).append(kStrElementName_value).append(" ").append(kStrAttributeName_type);
    tag.append("=\"").append(TypeName(m_eValueType)).append("\" ").append(kStrAttributeName_size).append("=\"");
    AppendUnsigned(tag, m_dataPtr->size());
    tag.append("\">");
    Flush(stream, tag);
    for (const GValueImpl& item : *m_dataPtr)
    {
        WriteLineFeed(stream, indent);
        item.WriteToXMLStream(stream, prefix, indent, static_cast<short>(level + 1));
    }
    tag.clear();
    AppendIndent(tag, indent, level);
    tag.append("</").append(prefix).append(kStrElementName_value).append(">");
    Flush(stream, tag);
    WriteLineFeed(stream, indent);
    return stream;
}

// ---- GValueImpl ----

GValueImpl::GValueImpl() : m_nValue(0)
{
}

GValueImpl::GValueImpl(const unsigned long long& value) : m_nValue(value)
{
}

GValueImpl::GValueImpl(const std::string& value) : m_nValue(0), m_strPtr(boost::make_shared<std::string>(value))
{
}

GValueImpl::GValueImpl(const boost::shared_ptr<GKVTree>& tree) : m_nValue(0), m_treePtr(tree)
{
}

GValueImpl::GValueImpl(const GValueImpl& other) = default;

GValueImpl& GValueImpl::operator=(const GValueImpl& other) = default;

GValueImpl& GValueImpl::operator=(const unsigned long long& value)
{
    m_nValue = value;
    m_strPtr.reset();
    m_treePtr.reset();
    return *this;
}

GValueImpl& GValueImpl::operator=(const std::string& value)
{
    m_nValue = 0;
    m_strPtr = boost::make_shared<std::string>(value);
    m_treePtr.reset();
    return *this;
}

GValueImpl& GValueImpl::operator=(const boost::shared_ptr<GKVTree>& tree)
{
    m_nValue = 0;
    m_strPtr.reset();
    m_treePtr = tree;
    return *this;
}

unsigned long long GValueImpl::GetIntegralValue() const
{
    return m_nValue;
}

const std::string& GValueImpl::GetUTF8StringValue() const
{
    // A number item under a string tag (a raw Assign with the wrong tag)
    // reads as empty text rather than through a null pointer.
    static const std::string sEmpty;
    return m_strPtr ? *m_strPtr : sEmpty;
}

boost::shared_ptr<GKVTree> GValueImpl::GetGKVTreePtrValue() const
{
    return m_treePtr;
}

bool GValueImpl::HoldsString() const
{
    return m_strPtr != nullptr;
}

bool operator==(const GValueImpl& a, const GValueImpl& b)
{
    if (a.m_nValue == b.m_nValue && a.m_strPtr == b.m_strPtr && a.m_treePtr == b.m_treePtr)
        return true;
    if (a.m_strPtr && b.m_strPtr)
        return *a.m_strPtr == *b.m_strPtr;
    if (a.m_strPtr || b.m_strPtr)
        return false;
    if (a.m_treePtr && b.m_treePtr)
        return *a.m_treePtr == *b.m_treePtr;
    return false;
}

bool operator!=(const GValueImpl& a, const GValueImpl& b)
{
    return !(a == b);
}

TUInt32 GValueImpl::SetFromXMLNode(GLibXMLNode& node, GValue::EValueType type)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
             GLibXMLSerializable::kInvalidChildNode);
    GLibXMLNode textNode;
    const TUInt32 nXMLErr = node.GetSoleChildTextNode(textNode);
    if (type >= GValue::kValueType_NULL)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GValue::kInvalidAttributeContent);

    if (type == GValue::kValueType_string)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GValue::kStrElementName_str),
                 GLibXMLSerializable::kWrongElementName);
        if (nXMLErr == GLibXMLNode::kNullObject)
        {
            *this = std::string();
            return CoreErrorCodes::kSuccess;
        }
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 (nXMLErr != CoreErrorCodes::kSuccess && nXMLErr != GLibXMLNode::kNullObject),
                 GValue::kValueConversionError);
        std::string strValue;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, textNode.GetContent(strValue), GValue::kValueConversionError);
        *this = strValue;
        return CoreErrorCodes::kSuccess;
    }

    if (type == GValue::kValueType_kvtree)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
                 GLibXMLSerializable::kInvalidChildNode);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GKVTree::kXMLElementName_kvtree),
                 GLibXMLSerializable::kWrongElementName);
        boost::shared_ptr<GKVTree> tmp = boost::make_shared<GKVTree>();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, tmp->SetFromXMLNode(node));
        *this = tmp;
        return CoreErrorCodes::kSuccess;
    }

    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GValue::kStrElementName_integer),
             GLibXMLSerializable::kWrongElementName);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, nXMLErr);
    std::string strValue;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, textNode.GetContent(strValue), GValue::kValueConversionError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strValue.empty(), GLibXMLSerializable::kRequiredTextIsBlank);

    TStore number = 0;
    if (ParseDecimalDigits(strValue, number))
    {
        *this = number;
        return CoreErrorCodes::kSuccess;
    }
    std::istringstream& iss = NumberStream(strValue);
    if (strValue.compare(0, 2, "0x") == 0)
    {
        iss >> std::hex >> number;
    }
    else if (strValue[0] == '-')
    {
        long long signedNumber = 0;
        iss >> std::dec >> signedNumber;
        number = static_cast<TStore>(signedNumber);
    }
    else
    {
        iss >> std::dec >> number;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, iss.fail(), GValue::kValueConversionError);
    *this = number;
    return CoreErrorCodes::kSuccess;
}

std::ostream& GValueImpl::WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent, short level) const
{
    if (m_treePtr && !m_strPtr)
    {
        m_treePtr->WriteToXMLStream(stream, prefix, indent, level);
        WriteLineFeed(stream, indent);
        return stream;
    }

    std::string element;
    element.reserve(40 + 2 * prefix.size());
    AppendIndent(element, indent, level);
    if (m_strPtr)
    {
        const bool bWritable = IsXMLText(*m_strPtr);
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, bWritable, GLibXMLSerializable::kInvalidTextContent);
        if (!bWritable)
        {
            stream.setstate(std::ios::failbit);
            return stream;
        }
        element.append("<").append(prefix).append(GValue::kStrElementName_str).append(">");
        Flush(stream, element);
        WriteEscaped(stream, *m_strPtr);
        element.clear();
        element.append("</").append(prefix).append(GValue::kStrElementName_str).append(">");
    }
    else
    {
        element.append("<").append(prefix).append(GValue::kStrElementName_integer).append(">");
        AppendUnsigned(element, m_nValue);
        element.append("</").append(prefix).append(GValue::kStrElementName_integer).append(">");
    }
    Flush(stream, element);
    WriteLineFeed(stream, indent);
    return stream;
}
