/*
 * Holds one typed value or a list of values of one type, and moves it to and from XML. Assigning
 * picks a storage: a number widened to 64 bits, a short text inside the object, a shared long
 * text, a shared tree, or a shared list for none or several items. GValueItems hides that choice
 * behind SItem views, which the getters, the comparison and the XML writer use. Lists must not
 * change once built, because copies of a value share them. A number is checked against its type's
 * range when a getter reads it, not when it is stored.
 */
#include "GValue.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <locale>
#include <new>
#include <sstream>
#include <string_view>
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

// The one width in which numbers are kept. Bools become 0 or 1, integers are extended and doubles
// are stored as their bits, so comparison and XML deal with a single kind of number.
typedef unsigned long long TStore;

// Sign-extends signed element types, zero-extends the others.
template <typename T>
TStore ToStore(const T& value)
{
    // A char goes through signed char, so the byte 0xFF is stored as 0xFFFFFFFFFFFFFFFF even where
    // plain char is unsigned. The byte check in StoreFitsType relies on that extension.
    if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<TStore>(static_cast<long long>(static_cast<signed char>(value)));
    else if constexpr (std::is_signed_v<T>)
        return static_cast<TStore>(static_cast<long long>(value));
    else
        return static_cast<TStore>(value);
}

// The cast drops the upper bits without notice, so callers check the store with StoreFitsType
// first.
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
    // Reads the store as signed. For short, 0xFFFFFFFFFFFF8000 is -32768 and fits, while 0x8000 is
    // 32768 and does not.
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
    // A bool reads any store other than 0 as true, and the 64-bit tags use the whole store, so
    // nothing can be lost.
    default:
        return true;
    }
}

const std::string& TypeName(GValue::EValueType type);

void AppendUnsigned(std::string& out, TStore number)
{
    // The largest 64-bit number has 20 digits, so the buffer is large enough and the conversion
    // cannot fail.
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void AppendIndent(std::string& out, bool indent, short level)
{
    // The test for a positive level also keeps a negative one from turning into a huge count in
    // the cast.
    if (indent && level > 0)
        out.append(static_cast<size_t>(level), '\t');
}

void Flush(std::ostream& stream, const std::string& text)
{
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The common case of a number text, digits only, read without a stream; the
// result is the one the stream would give (overflow included).
bool ParseDecimalDigits(const std::string& text, TStore& number)
{
    // 18446744073709551615, the largest store, has 20 digits. Longer texts, such as those with
    // many leading zeros, are left to the stream, and so are 20-digit ones that overflow, for
    // which from_chars reports an error.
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
    // The classic locale keeps a global locale with digit grouping from changing how numbers are
    // read.
    static thread_local std::istringstream sStream = [] {
        std::istringstream stream;
        stream.imbue(std::locale::classic());
        return stream;
    }();
    // Clears the end and fail bits left by the previous number. The base set by std::hex survives
    // both calls, so a reader has to name its base each time. The stream is reused by the next
    // call on the same thread.
    sStream.clear();
    sStream.str(text);
    return sStream;
}
} // namespace

using GXMLTextWriting::IsXMLText;
using GXMLTextWriting::WriteEscaped;
using GXMLTextWriting::WriteLineFeed;

// These spellings are the type attribute in the XML: WriteToXMLStream writes them and
// GetTypeFromString matches them exactly, case included. Changing one makes documents written
// earlier unreadable.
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

// The element and attribute names of the XML form, shared by the writers and the readers below so
// that both sides stay in step.
const std::string GValue::kStrElementName_value = "value";
const std::string GValue::kStrAttributeName_type = "type";
const std::string GValue::kStrAttributeName_size = "size";
const std::string GValue::kStrElementName_str = "str";
const std::string GValue::kStrElementName_integer = "integer";

namespace
{
// Maps a tag to its XML name, with "null" for kValueType_NULL and for a number outside the
// enumeration. A new type needs a case here, or it would be written as "null", which the reader
// refuses.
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

namespace
{
// One stored list item: doubles as their bits, texts as they are, integers
// widened.
template <typename T>
GValueImpl ItemOf(const T& value)
{
    // A double is kept bit for bit, since a numeric cast would cut 1.5 down to 1. Its store is
    // 0x3FF8000000000000, which the XML shows as the decimal number 4609434218613702656.
    if constexpr (std::is_same_v<T, double>)
        return GValueImpl(std::bit_cast<unsigned long long>(value));
    else if constexpr (std::is_same_v<T, std::string>)
        return GValueImpl(value);
    else
        return GValueImpl(ToStore(value));
}

// Every value of the process that holds no items may share this list: lists
// are never changed once made. It is never destroyed, since threads still
// reading messages while the process exits copy it after static destruction
// has begun.
const boost::shared_ptr<GValue::ImplList>& EmptyItemList()
{
    static const auto* sEmpty = new boost::shared_ptr<GValue::ImplList>(boost::make_shared<GValue::ImplList>());
    return *sEmpty;
}

// One item as the getters, the comparison and the writer see it, wherever
// the value keeps it.
struct SItem
{
    // With the defaults an SItem is the number 0, which is also how a null tree looks to the
    // writer and the comparison.
    TStore number = 0;
    // Tells an empty text from the number 0; without it the two would look alike.
    bool holdsText = false;
    // Points into the value or item it was taken from, so it is good only until that one is
    // changed or destroyed.
    std::string_view text;
    const GKVTree* tree = nullptr;
    // The address of the owner's shared pointer, which lets GetKVTreeValuePtr hand out shared
    // ownership; the bare pointer in tree could not.
    const boost::shared_ptr<GKVTree>* treePtr = nullptr;
};

// A text item equals only a text item of the same bytes; other items are
// equal when their stores and trees are, or their trees hold equal entries.
bool SameItem(const SItem& a, const SItem& b)
{
    // The number 0 and the empty text are different, although the views of both have store 0 and
    // no characters.
    if (a.holdsText || b.holdsText)
        return a.holdsText && b.holdsText && a.text == b.text;
    // Doubles are compared by their bits: 0.0 and -0.0 differ, while a NaN equals another with the
    // same bits. The same tree object is equal without looking at its entries.
    if (a.number == b.number && a.tree == b.tree)
        return true;
    // Reached for different tree objects, or for unequal numbers, which have no tree and so end up
    // unequal.
    return a.tree != nullptr && b.tree != nullptr && *a.tree == *b.tree;
}

std::ostream& WriteItem(std::ostream& stream, const SItem& item, const std::string& prefix, bool indent, short level)
{
    // A tree writes its own element; texts and numbers are wrapped below in the str and integer
    // elements.
    if (item.tree != nullptr && !item.holdsText)
    {
        item.tree->WriteToXMLStream(stream, prefix, indent, level);
        WriteLineFeed(stream, indent);
        return stream;
    }

    std::string element;
    // Both integer tags take 19 characters and the number at most 20, so 40 plus the prefix twice
    // covers the element apart from its indentation.
    element.reserve(40 + 2 * prefix.size());
    AppendIndent(element, indent, level);
    if (item.holdsText)
    {
        // Tested before any part of this item is written. As the function has no error code to
        // return, the failbit is what tells the caller.
        const bool bWritable = IsXMLText(item.text);
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, bWritable, GLibXMLSerializable::kInvalidTextContent);
        if (!bWritable)
        {
            stream.setstate(std::ios::failbit);
            return stream;
        }
        element.append("<").append(prefix).append(GValue::kStrElementName_str).append(">");
        // The opening tag goes out first so that the text can be escaped straight into the stream,
        // without a joined copy of it.
        Flush(stream, element);
        WriteEscaped(stream, item.text);
        element.clear();
        element.append("</").append(prefix).append(GValue::kStrElementName_str).append(">");
    }
    else
    {
        element.append("<").append(prefix).append(GValue::kStrElementName_integer).append(">");
        AppendUnsigned(element, item.number);
        element.append("</").append(prefix).append(GValue::kStrElementName_integer).append(">");
    }
    Flush(stream, element);
    WriteLineFeed(stream, indent);
    return stream;
}

}  // namespace

// The items of a value, wherever it keeps them.
class GValueItems
{
public:
    // Storages other than the list hold exactly one item. Lists built in this code hold none or at
    // least two, because a lone item is moved to one of the single storages.
    static size_t Count(const GValue& value)
    {
        return value.m_eStorage == GValue::kStorage_List ? value.m_dataPtr->size() : 1;
    }

    // The view borrows from item, which has to outlive it.
    static SItem Of(const GValueImpl& item)
    {
        SItem seen;
        seen.number = item.m_nValue;
        seen.holdsText = item.m_bHoldsString;
        seen.text = item.m_str;
        seen.tree = item.m_treePtr.get();
        seen.treePtr = &item.m_treePtr;
        return seen;
    }

    // index is below Count(value).
    static SItem At(const GValue& value, size_t index)
    {
        // Fields that do not apply to the storage keep their defaults: a number has no text, and a
        // text has store 0. Getters depend on this when the tag and the storage disagree, as after
        // a raw Assign. The index matters for lists alone.
        SItem seen;
        switch (value.m_eStorage)
        {
            case GValue::kStorage_Number:
                seen.number = value.m_nNumber;
                break;
            case GValue::kStorage_InlineText:
                seen.holdsText = true;
                // The inline text has no terminating NUL, so its length has to come from
                // m_nInlineTextSize.
                seen.text = std::string_view(value.m_inlineText, value.m_nInlineTextSize);
                break;
            case GValue::kStorage_SharedText:
                seen.holdsText = true;
                seen.text = *value.m_textPtr;
                break;
            case GValue::kStorage_Tree:
                seen.tree = value.m_treePtr.get();
                seen.treePtr = &value.m_treePtr;
                break;
            case GValue::kStorage_List:
                return Of((*value.m_dataPtr)[index]);
        }
        return seen;
    }

    template <typename F>
    static void ForEach(const GValue& value, F f)
    {
        // The count is read once, so f must not change the value it is walking.
        const size_t count = Count(value);
        for (size_t i = 0; i < count; ++i)
            f(At(value, i));
    }

    // Lets the vector and set getters check the whole value before they copy a number, so one bad
    // item refuses all of them. True for an empty list.
    static bool AllStoresFit(const GValue& value, GValue::EValueType type)
    {
        bool fit = true;
        ForEach(value, [&](const SItem& item) { fit = fit && StoreFitsType(item.number, type); });
        return fit;
    }

    // A quick proof of equality for copied values and for empty lists, which share one object.
    // False says nothing: two separate lists may still hold equal items.
    static bool ShareList(const GValue& a, const GValue& b)
    {
        return a.m_eStorage == GValue::kStorage_List && b.m_eStorage == GValue::kStorage_List &&
               a.m_dataPtr == b.m_dataPtr;
    }

    // The item read from XML kept as a single value keeps it.
    static void KeepSingle(GValue& value, GValueImpl& item)
    {
        // A short text is copied into the object, while a longer one is moved into a shared string
        // without copying its characters. item is left without its text or tree, so callers must
        // be done with it. A number takes the tag the value already has, so that tag must be set
        // first.
        if (item.m_bHoldsString)
        {
            if (item.m_str.size() <= GValue::kInlineTextBytes)
                value.SetText(item.m_str.data(), item.m_str.size());
            else
                value.SetSharedText(boost::make_shared<std::string>(std::move(item.m_str)));
        }
        else if (item.m_treePtr)
            value.SetTree(std::move(item.m_treePtr));
        else
            value.SetNumber(item.m_nValue, value.m_eValueType);
    }

    template <typename T>
    static TUInt32 GetNumberAt(const GValue& value, T& out, unsigned int index, GValue::EValueType type)
    {
        // Type, index and range are checked in this order before out is written. For example, the
        // integer 300 read from XML under the type TUByte is accepted there, and fails here with
        // kValueConversionError because it is above 0xFF.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, value.m_eValueType != type, GValue::kValueTypeError);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, index >= Count(value), GValue::kArrayIndexError);
        const TStore store = At(value, index).number;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !StoreFitsType(store, type), GValue::kValueConversionError);
        out = FromStore<T>(store);
        return CoreErrorCodes::kSuccess;
    }

    template <typename T>
    static TUInt32 GetNumberVector(const GValue& value, std::vector<T>& values, GValue::EValueType type)
    {
        // Sized before the checks, so the caller's vector can have changed length even when an
        // error is returned.
        values.resize(Count(value));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, value.m_eValueType != type, GValue::kValueTypeError);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !AllStoresFit(value, type), GValue::kValueConversionError);
        size_t i = 0;
        // Plain indexing also works for a vector of bool, whose elements are proxies rather than
        // references.
        ForEach(value, [&](const SItem& item) { values[i++] = FromStore<T>(item.number); });
        return CoreErrorCodes::kSuccess;
    }

    template <typename T>
    static TUInt32 GetNumberSet(const GValue& value, std::set<T>& values, GValue::EValueType type)
    {
        // Cleared before the checks, so after an error the set is empty. Equal numbers in the
        // value collapse into one entry.
        values.clear();
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, value.m_eValueType != type, GValue::kValueTypeError);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !AllStoresFit(value, type), GValue::kValueConversionError);
        ForEach(value, [&](const SItem& item) { values.insert(FromStore<T>(item.number)); });
        return CoreErrorCodes::kSuccess;
    }
};

// ---- construction and assignment ----

static_assert(sizeof(GValue) <= 40, "a value fits a number, a short text or a shared pointer in itself");

// The storage primitives: whatever the new contents are made of may live in
// what this value holds now (a value assigned from an entry of its own
// tree), so each takes its new contents before letting go of the old.

void GValue::Release()
{
    // The shared pointers are built with placement new, so the language does not destroy them;
    // m_eStorage says which one is alive. Destroying another, or none, would corrupt or leak a
    // reference count.
    switch (m_eStorage)
    {
        case kStorage_SharedText:
            m_textPtr.~shared_ptr();
            break;
        case kStorage_Tree:
            m_treePtr.~shared_ptr();
            break;
        case kStorage_List:
            m_dataPtr.~shared_ptr();
            break;
        default:
            break;
    }
    // Ends as the number 0, a state without resources, so a further Release does nothing and a
    // setter can build new contents on top. The type tag is left for the setter to write.
    m_eStorage = kStorage_Number;
    m_nNumber = 0;
}

void GValue::SetNumber(unsigned long long number, EValueType type)
{
    // Both arguments came by value, so they survive the release even if they were read from this
    // value's own contents.
    Release();
    m_nNumber = number;
    m_eValueType = type;
}

void GValue::SetText(const char* text, size_t size)
{
    if (size > kInlineTextBytes)
    {
        // The characters are copied into the new string before SetSharedText releases the old
        // contents, to which text may point.
        SetSharedText(boost::make_shared<std::string>(text, size));
        return;
    }
    // text may point into this value's own buffer or into a string that Release frees, so it is
    // copied to the stack first.
    char copy[kInlineTextBytes];
    std::memcpy(copy, text, size);
    Release();
    std::memcpy(m_inlineText, copy, size);
    // The size is kept in one byte, so kInlineTextBytes must stay below 256.
    m_nInlineTextSize = static_cast<unsigned char>(size);
    m_eStorage = kStorage_InlineText;
    m_eValueType = kValueType_string;
}

// Taking the pointer by value holds a reference of its own, so releasing the old contents cannot
// free the new text, even when both are the same string.
void GValue::SetSharedText(boost::shared_ptr<std::string> text)
{
    Release();
    // Builds the pointer in place. A plain assignment would treat the bytes left there as a live
    // shared pointer and try to let go of it.
    new (&m_textPtr) boost::shared_ptr<std::string>(std::move(text));
    m_eStorage = kStorage_SharedText;
    m_eValueType = kValueType_string;
}

// The by-value pointer keeps the new tree alive when it was an entry of the tree released here. A
// null pointer is accepted and is stored as a tree without an object.
void GValue::SetTree(TreePtr tree)
{
    Release();
    new (&m_treePtr) TreePtr(std::move(tree));
    m_eStorage = kStorage_Tree;
    m_eValueType = kValueType_kvtree;
}

// The type is passed in because a list does not show it: an empty one has no items, and the same
// store can mean a bool, an integer or a double. From here on the list may be shared, so it must
// not be changed.
void GValue::SetList(boost::shared_ptr<ImplList> items, EValueType type)
{
    Release();
    new (&m_dataPtr) boost::shared_ptr<ImplList>(std::move(items));
    m_eStorage = kStorage_List;
    m_eValueType = type;
}

// Brings any range to the smallest storage: no item gives the shared empty list, one item a single
// storage, more a new list. A vector holding just 7 is therefore stored like the number 7, and
// IsArray is false for it.
template <typename It>
void GValue::AssignItems(It first, It last, EValueType type)
{
    const size_t count = static_cast<size_t>(std::distance(first, last));
    if (count == 1)
    {
        typedef std::decay_t<decltype(*first)> T;
        if constexpr (std::is_same_v<T, std::string>)
            SetText(first->data(), first->size());
        else if constexpr (std::is_same_v<T, TreePtr>)
            SetTree(*first);
        else
            SetNumber(ItemOf(*first).GetIntegralValue(), type);
        // SetText and SetTree write a tag of their own, so the caller's is put back on top.
        m_eValueType = type;
        return;
    }
    if (count == 0)
    {
        SetList(EmptyItemList(), type);
        return;
    }
    // The list is filled completely before SetList lets go of the old contents, because the source
    // range may live inside them.
    boost::shared_ptr<ImplList> items = boost::make_shared<ImplList>();
    items->reserve(count);
    for (; first != last; ++first)
    {
        // Trees need their own branch, as ItemOf would try to widen the pointer to a number.
        if constexpr (std::is_same_v<std::decay_t<decltype(*first)>, TreePtr>)
            items->push_back(GValueImpl(*first));
        else
            items->push_back(ItemOf(*first));
    }
    SetList(std::move(items), type);
}

// A default value is one empty text, not an empty list: it counts one item and equals a value made
// from "".
GValue::GValue() : m_eValueType(kValueType_string), m_eStorage(kStorage_InlineText), m_nInlineTextSize(0) {}

// Starts as the number 0 because Assign releases the old contents first and needs a valid
// m_eStorage to decide what to destroy.
GValue::GValue(const GValue& other)
    : GLibXMLSerializable(), m_eValueType(kValueType_string), m_eStorage(kStorage_Number), m_nNumber(0)
{
    Assign(other);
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

// Sets up the same resource-free state as the copy constructor, for the same reason, and leaves
// the choice of storage and tag to the matching Assign.
#define GVALUE_FORWARD_CONSTRUCTOR(ARG)                                                                    \
    GValue::GValue(ARG value) : m_eValueType(kValueType_string), m_eStorage(kStorage_Number), m_nNumber(0) \
    {                                                                                                      \
        Assign(value);                                                                                     \
    }

// A type added to the list needs a matching Assign overload, and declarations in the class for the
// constructor and for the operator= generated further down.
GVALUE_ARGUMENT_TYPES(GVALUE_FORWARD_CONSTRUCTOR)

#undef GVALUE_FORWARD_CONSTRUCTOR

GValue::~GValue()
{
    Release();
}

GValue& GValue::Assign(const GValue& other)
{
    if (&other == this)
        return *this;
    // Read before other may go with what this value lets go of.
    const EValueType type = other.m_eValueType;
    switch (other.m_eStorage)
    {
        case kStorage_Number:
            // The setters below take over a number or short text by copying it, while long texts,
            // trees and lists are shared with other. A tree changed through one value is therefore
            // seen through the other as well.
            SetNumber(other.m_nNumber, other.m_eValueType);
            break;
        case kStorage_InlineText:
            SetText(other.m_inlineText, other.m_nInlineTextSize);
            break;
        case kStorage_SharedText:
            SetSharedText(other.m_textPtr);
            break;
        case kStorage_Tree:
            SetTree(other.m_treePtr);
            break;
        case kStorage_List:
            SetList(other.m_dataPtr, type);
            break;
    }
    // The text and tree setters write their usual tag, so the source's own is put back in case it
    // differs.
    m_eValueType = type;
    return *this;
}

// Stores the number under any tag without checking that it fits. A mismatch shows up later: a
// getter of a narrower type reports kValueConversionError, and the string getter finds an empty
// text under a string tag.
GValue& GValue::Assign(const unsigned long long& raw, const EValueType& type)
{
    SetNumber(raw, type);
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

// A short of -1 is stored as 0xFFFFFFFFFFFFFFFF, not 0xFFFF, and therefore equals an int of -1.
GValue& GValue::Assign(const short& value)
{
    return Assign(ToStore(value), kValueType_short);
}

// The long tag means a 32-bit signed integer here, written as TSInt32 in the XML.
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
    // unsigned long and unsigned long long are distinct types, so both need an overload. They
    // share one tag, and the build stops where their sizes differ.
    static_assert(sizeof(unsigned long) == sizeof(unsigned long long), "unsigned long is 64-bit");
    return Assign(static_cast<unsigned long long>(value), kValueType_uLongLong);
}

GValue& GValue::Assign(const double& value)
{
    return Assign(std::bit_cast<unsigned long long>(value), kValueType_double);
}

GValue& GValue::Assign(const char* value)
{
    // A null pointer becomes the empty text. The length ends at the first NUL, while the
    // std::string overload below keeps embedded ones.
    const char* text = value != nullptr ? value : "";
    SetText(text, std::strlen(text));
    return *this;
}

GValue& GValue::Assign(const std::string& value)
{
    SetText(value.data(), value.size());
    return *this;
}

GValue& GValue::Assign(const GKVTree& tree)
{
    // Makes a new tree object from the argument. The TreePtr overload shares the caller's object
    // instead, so later changes through that pointer show in this value.
    return Assign(boost::make_shared<GKVTree>(tree));
}

GValue& GValue::Assign(const TreePtr& tree)
{
    SetTree(tree);
    return *this;
}

// Generates the Assign overloads for containers, pairing a container type with the tag its items
// get. Items from a set arrive in ascending order and without duplicates, and are stored that way.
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
GVALUE_ASSIGN_ITEMS(const std::vector<TreePtr>&, kValueType_kvtree)

#undef GVALUE_ASSIGN_ITEMS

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
    // The cast picks the overload for a const vector explicitly, so this operator stores trees
    // exactly as the const one does.
    return Assign(static_cast<const std::vector<TreePtr>&>(trees));
}

// ---- queries ----

bool GValue::IsArray() const
{
    // False for an empty list as well as for a single item, so false does not promise that item 0
    // exists.
    return GValueItems::Count(*this) > 1;
}

std::string GValue::GetTypeString() const
{
    return TypeName(m_eValueType);
}

std::string GValue::GetTypeString(EValueType type)
{
    return TypeName(type);
}

// Walks the tags from kValueType_bool up to kValueType_NULL, so the enumeration must stay
// contiguous with kValueType_NULL last. An unknown name gives kValueType_NULL, and so does "null"
// itself, which SetFromXMLNode then refuses.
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

TUInt32 GValue::GetBooleanValue(bool& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_bool);
}

TUInt32 GValue::GetByteValue(char& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_byte);
}

TUInt32 GValue::GetUByteValue(unsigned char& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_ubyte);
}

TUInt32 GValue::GetShortValue(short& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_short);
}

// Despite the name it fills a 32-bit int, and refuses a store such as 2147483648 that an int
// cannot hold.
TUInt32 GValue::GetLongValueChecked(int& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_long);
}

TUInt32 GValue::GetULongValue(unsigned int& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_ulong);
}

// Only the tag and the index can fail here, as a 64-bit number takes any store.
TUInt32 GValue::GetULongLongValue(unsigned long long& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_uLongLong);
}

TUInt32 GValue::GetULongLongValue(unsigned long& value, unsigned int index) const
{
    return GValueItems::GetNumberAt(*this, value, index, kValueType_uLongLong);
}

TUInt32 GValue::GetDoubleValue(double& value, unsigned int nValueArrayIndex) const
{
    // Does not go through GetNumberAt, whose cast would turn the stored bits into a huge number
    // instead of giving back the double.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_double, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= GValueItems::Count(*this), kArrayIndexError);
    value = std::bit_cast<double>(GValueItems::At(*this, nValueArrayIndex).number);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringValue(std::string& value, unsigned int nValueArrayIndex) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= GValueItems::Count(*this), kArrayIndexError);
    // A number stored under the string tag by a raw Assign yields an empty text and success.
    value.assign(GValueItems::At(*this, nValueArrayIndex).text);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringViewChecked(std::string_view& value, unsigned int nValueArrayIndex) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= GValueItems::Count(*this), kArrayIndexError);
    // The view points into this value's buffer or its string, so it must not be used after the
    // value is assigned to or destroyed. It is not promised to end in a NUL.
    value = GValueItems::At(*this, nValueArrayIndex).text;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetKVTreeValuePtr(TreePtr& tree, unsigned int nValueArrayIndex) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_kvtree, kValueTypeError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nValueArrayIndex >= GValueItems::Count(*this), kArrayIndexError);
    const SItem item = GValueItems::At(*this, nValueArrayIndex);
    // The caller gets a share in the stored tree, not a copy of it. The pointer is missing when a
    // number was stored under the tree tag; the caller's old tree is dropped then too.
    if (item.treePtr != nullptr)
        tree = *item.treePtr;
    else
        tree.reset();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetBooleanVectorValue(std::vector<bool>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_bool);
}

TUInt32 GValue::GetByteVectorValue(std::vector<char>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_byte);
}

TUInt32 GValue::GetUByteVectorValue(std::vector<unsigned char>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_ubyte);
}

TUInt32 GValue::GetShortVectorValue(std::vector<short>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_short);
}

TUInt32 GValue::GetLongVectorValue(std::vector<int>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_long);
}

TUInt32 GValue::GetULongVectorValue(std::vector<unsigned int>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_ulong);
}

TUInt32 GValue::GetULongLongVectorValue(std::vector<unsigned long long>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_uLongLong);
}

TUInt32 GValue::GetULongLongVectorValue(std::vector<unsigned long>& values) const
{
    return GValueItems::GetNumberVector(*this, values, kValueType_uLongLong);
}

TUInt32 GValue::GetULongSetValue(std::set<unsigned int>& values) const
{
    return GValueItems::GetNumberSet(*this, values, kValueType_ulong);
}

TUInt32 GValue::GetULongLongSetValue(std::set<unsigned long long>& values) const
{
    return GValueItems::GetNumberSet(*this, values, kValueType_uLongLong);
}

TUInt32 GValue::GetULongLongSetValue(std::set<unsigned long>& values) const
{
    return GValueItems::GetNumberSet(*this, values, kValueType_uLongLong);
}

TUInt32 GValue::GetDoubleVectorValue(std::vector<double>& values) const
{
    // The type is checked before the resize, so a mismatch leaves the caller's vector alone. No
    // range check is needed, since any 64 bits form a double.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_double, kValueTypeError);
    values.resize(GValueItems::Count(*this));
    size_t i = 0;
    GValueItems::ForEach(*this, [&](const SItem& item) { values[i++] = std::bit_cast<double>(item.number); });
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringVectorValue(std::vector<std::string>& values) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    // Resizing rather than clearing keeps the strings already in the vector, whose memory assign
    // can reuse.
    values.resize(GValueItems::Count(*this));
    size_t i = 0;
    GValueItems::ForEach(*this, [&](const SItem& item) { values[i++].assign(item.text); });
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetUTF8StringSetValue(std::set<std::string>& values) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_eValueType != kValueType_string, kValueTypeError);
    // Cleared after the type check, so unlike GetNumberSet a wrong type leaves the caller's set as
    // it was.
    values.clear();
    GValueItems::ForEach(*this, [&](const SItem& item) { values.emplace(item.text); });
    return CoreErrorCodes::kSuccess;
}

TUInt32 GValue::GetValueAsUTF8String(std::string& value) const
{
    // Trees have no plain text form, and the next check refuses empty lists as well as lists of
    // several items, so item 0 exists from there on.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             (m_eValueType == kValueType_kvtree || m_eValueType == kValueType_NULL), kValueConversionError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GValueItems::Count(*this) != 1, kValueConversionError);
    const SItem item = GValueItems::At(*this, 0);
    if (m_eValueType == kValueType_string)
    {
        value.assign(item.text);
        return CoreErrorCodes::kSuccess;
    }
    const TStore store = item.number;
    // Has to come before the casts below, which would otherwise cut the number down: 300 under the
    // ubyte tag would pass as 44.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !StoreFitsType(store, m_eValueType), kValueConversionError);

    std::ostringstream stream;
    // Keeps the text independent of the global locale: a point as the decimal sign and no digit
    // grouping.
    stream.imbue(std::locale::classic());
    switch (m_eValueType)
    {
    case kValueType_bool:
        stream << (store != 0 ? "true" : "false");
        break;
    case kValueType_byte:
        // A char goes to the stream as a character, so the byte 65 gives "A" and not "65". The
        // unsigned byte below behaves the same way.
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
        // The stream's default precision is six significant digits, so 3.14159265 becomes
        // "3.14159". The text is not exact enough to restore the double.
        stream << std::bit_cast<double>(store);
        break;
    default:
        break;
    }
    value = stream.str();
    return CoreErrorCodes::kSuccess;
}

// ---- equality ----

// The items only: the tags are not compared.
bool operator==(const GValue& a, const GValue& b)
{
    // Since the tags are ignored, true equals the integer 1. An int of -1 does not equal the
    // unsigned 4294967295, because the first is sign-extended to 64 bits.
    if (GValueItems::ShareList(a, b))
        return true;
    // An empty list counts 0 and an empty text 1, so the two are unequal.
    const size_t count = GValueItems::Count(a);
    if (count != GValueItems::Count(b))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!SameItem(GValueItems::At(a, i), GValueItems::At(b, i)))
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
    SetList(EmptyItemList(), m_eValueType);

    // From here until the items have been read, an error leaves an empty list under the tag the
    // value had before.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
             kWrongNodeType);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(kStrElementName_value), kWrongElementName);
    std::string strType;
    // GetAttributeValue returns an error code, which serves directly as the condition: anything
    // but 0 counts as failure.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(kStrAttributeName_type, strType),
             kMissingRequiredAttribute);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strType.empty(), kMissingRequiredAttribute);
    const EValueType eType = GetTypeFromString(strType);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, eType == kValueType_NULL, kInvalidAttributeContent);
    std::string strSize;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(kStrAttributeName_size, strSize),
             kInvalidAttributeContent);
    // The size has to be present and not blank, but the number of items comes from the child
    // elements counted below.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strSize.empty(), kInvalidAttributeContent);

    // The first item is held until a second shows the value to be a list.
    GValueImpl first;
    size_t count = 0;
    boost::shared_ptr<ImplList> items;
    // Without children the loop is skipped, count stays 0 and the value remains the empty list set
    // at the start.
    if (node.ToFirstChild() == CoreErrorCodes::kSuccess)
    {
        do
        {
            // Passes over whitespace and other nodes between the items. In a do loop, continue
            // jumps to the condition, so the walk still moves on to the next sibling.
            if (node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
                continue;
            GValueImpl next;
            // The first item is read into first and later ones into a fresh next, so nothing
            // carries over between items.
            GValueImpl& val = count == 0 ? first : next;
            // One unreadable item abandons the whole value; the items read before it are local and
            // vanish.
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, val.SetFromXMLNode(node, eType));
            if (count > 0)
            {
                if (!items)
                {
                    // Created at the second item, so the common single value needs no list. The
                    // held first item goes in ahead of the second to keep the document's order.
                    items = boost::make_shared<ImplList>();
                    items->push_back(first);
                }
                items->push_back(next);
            }
            ++count;
        } while (node.ToNextSibling() == CoreErrorCodes::kSuccess);
    }
    // Must precede KeepSingle, which passes the value's current tag on to SetNumber.
    m_eValueType = eType;
    if (items)
        SetList(std::move(items), eType);
    else if (count == 1)
        GValueItems::KeepSingle(*this, first);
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
    // The size attribute is the item count: 0 for an empty list, 1 for a single value.
    AppendUnsigned(tag, GValueItems::Count(*this));
    tag.append("\">");
    Flush(stream, tag);
    GValueItems::ForEach(*this,
                         [&](const SItem& item)
                         {
                             WriteLineFeed(stream, indent);
                             // Adding 1 to a short gives an int, hence the cast back.
                             WriteItem(stream, item, prefix, indent, static_cast<short>(level + 1));
                         });
    // If an item was refused, the stream has its failbit set and ignores the writes from here on.
    // The caller has to test the stream to learn that the output is incomplete.
    tag.clear();
    AppendIndent(tag, indent, level);
    tag.append("</").append(prefix).append(kStrElementName_value).append(">");
    Flush(stream, tag);
    WriteLineFeed(stream, indent);
    return stream;
}

// ---- GValueImpl ----

GValueImpl::GValueImpl() : m_nValue(0), m_bHoldsString(false) {}

// An item is a number, a text or a tree. The constructors and assignments keep the fields of the
// other two kinds at 0, empty or null, which SameItem depends on.
GValueImpl::GValueImpl(const unsigned long long& value) : m_nValue(value), m_bHoldsString(false) {}

// The flag, not the length of the text, marks a text item, so an empty text remains a text.
GValueImpl::GValueImpl(const std::string& value) : m_nValue(0), m_bHoldsString(true), m_str(value) {}

GValueImpl::GValueImpl(const boost::shared_ptr<GKVTree>& tree) : m_nValue(0), m_bHoldsString(false), m_treePtr(tree) {}

GValueImpl::GValueImpl(const GValueImpl& other) = default;

GValueImpl& GValueImpl::operator=(const GValueImpl& other) = default;

// Clears what the previous kind left behind. A remaining tree would make the writer take the item
// for a tree, and two equal numbers compare as different.
GValueImpl& GValueImpl::operator=(const unsigned long long& value)
{
    m_nValue = value;
    m_bHoldsString = false;
    m_str.clear();
    m_treePtr.reset();
    return *this;
}

GValueImpl& GValueImpl::operator=(const std::string& value)
{
    m_nValue = 0;
    m_bHoldsString = true;
    m_str = value;
    m_treePtr.reset();
    return *this;
}

GValueImpl& GValueImpl::operator=(const boost::shared_ptr<GKVTree>& tree)
{
    // Resets the number too, because SameItem compares stores before it looks at the entries of
    // the trees.
    m_nValue = 0;
    m_bHoldsString = false;
    m_str.clear();
    m_treePtr = tree;
    return *this;
}

unsigned long long GValueImpl::GetIntegralValue() const
{
    return m_nValue;
}

const std::string& GValueImpl::GetUTF8StringValue() const
{
    // Empty for a number item under a string tag (a raw Assign with the
    // wrong tag) and for a tree item.
    return m_str;
}

boost::shared_ptr<GKVTree> GValueImpl::GetGKVTreePtrValue() const
{
    return m_treePtr;
}

bool GValueImpl::HoldsString() const
{
    return m_bHoldsString;
}

bool operator==(const GValueImpl& a, const GValueImpl& b)
{
    // Goes through the same view as the items of a GValue, so both comparisons follow the same
    // rules.
    return SameItem(GValueItems::Of(a), GValueItems::Of(b));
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
    // Fetched for all types, but the result is judged by kind: a text may lack the child, a tree
    // ignores it and a number requires it.
    const TUInt32 nXMLErr = node.GetSoleChildTextNode(textNode);
    if (type >= GValue::kValueType_NULL)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GValue::kInvalidAttributeContent);

    if (type == GValue::kValueType_string)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GValue::kStrElementName_str),
                 GLibXMLSerializable::kWrongElementName);
        // An empty str element has no text child; that is a valid empty text, not an error.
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
        *this = std::string();
        // The assignment before this line marks the item as a text and clears the other kinds; the
        // characters are then moved in rather than copied.
        m_str = std::move(strValue);
        return CoreErrorCodes::kSuccess;
    }

    if (type == GValue::kValueType_kvtree)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, node.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT,
                 GLibXMLSerializable::kInvalidChildNode);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GKVTree::kXMLElementName_kvtree),
                 GLibXMLSerializable::kWrongElementName);
        // The tree is read into a separate object, so an error inside it leaves this item
        // unchanged.
        boost::shared_ptr<GKVTree> tmp = boost::make_shared<GKVTree>();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, tmp->SetFromXMLNode(node));
        *this = tmp;
        return CoreErrorCodes::kSuccess;
    }

    // Bools, integers and doubles all arrive as an integer element, a double as the decimal form
    // of its bits. A text such as "1.5" is refused even for a double, because reading stops at the
    // point.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !node.VerifyName(GValue::kStrElementName_integer),
             GLibXMLSerializable::kWrongElementName);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, nXMLErr);
    std::string strValue;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, textNode.GetContent(strValue), GValue::kValueConversionError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strValue.empty(), GLibXMLSerializable::kRequiredTextIsBlank);

    TStore number = 0;
    // Whether the number fits the type is not checked here; the getters do that.
    if (ParseDecimalDigits(strValue, number))
    {
        *this = number;
        return CoreErrorCodes::kSuccess;
    }
    std::istringstream& iss = NumberStream(strValue);
    // With std::hex the stream accepts the prefix itself, so "0x1F" gives 31. An upper-case "0X1F"
    // goes to the decimal branch, which stops at the X and is refused.
    if (strValue.compare(0, 2, "0x") == 0)
    {
        iss >> std::hex >> number;
    }
    else if (strValue[0] == '-')
    {
        // Read as signed so that anything below -9223372036854775808 fails instead of wrapping.
        // "-5" becomes the store 0xFFFFFFFFFFFFFFFB, the same as for an assigned int of -5.
        long long signedNumber = 0;
        iss >> std::dec >> signedNumber;
        number = static_cast<TStore>(signedNumber);
    }
    else
    {
        iss >> std::dec >> number;
    }
    // The whole text is the number: "5abc" is no 5. Space around it passes,
    // as the stream passes it before.
    if (!iss.fail() && !iss.eof())
        iss >> std::ws;
    // A failed read means no digits or an overflow, as with 18446744073709551616; a stream not at
    // its end means that something follows the number. "5 " passes, since the trailing space has
    // been skipped.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, iss.fail() || !iss.eof(), GValue::kValueConversionError);
    *this = number;
    return CoreErrorCodes::kSuccess;
}

std::ostream& GValueImpl::WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent, short level) const
{
    // Shares WriteItem with GValue, so an item written alone looks the same as one inside a value.
    return WriteItem(stream, GValueItems::Of(*this), prefix, indent, level);
}
