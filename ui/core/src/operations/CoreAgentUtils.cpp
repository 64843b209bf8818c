/*
 * Turns the agent's progress and error objects into the dictionaries that operations and dialogs
 * read. Both converters store only fields whose getter returns 0, so readers must expect missing
 * keys. Attached data goes through dictionaryWithGKVTree, which converts value by value and is
 * entered again for nested trees. Progress titles and messages pass through LocalizeProgressKey on
 * the way. A flag set at teardown makes the localizing functions give empty texts from then on.
 */
#include "CoreAgentUtils.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

#include "GErrorInfo.h"
#include "GFontManagerConstants.h"
#include "GKVTree.h"
#include "GLocalizedStrings.h"
#include "GOrchidraFacadeConstants.h"
#include "GProgressInfo.h"
#include "GString.h"
#include "GValue.h"

// These names are the contract between the converters below and their readers; AddFontOperation,
// for one, picks its path by the value under kErrorCodeTModuleErrorCodeKey.
const char* const CoreAgentUtils::kProgressInitialKey = "progressInitialKey";
const char* const CoreAgentUtils::kProgressValueKey = "progressValueKey";
const char* const CoreAgentUtils::kProgressMaximumKey = "progressMaximumKey";
const char* const CoreAgentUtils::kProgressIndeterminateKey = "progressIndeterminateKey";
const char* const CoreAgentUtils::kProgressTitleKey = "progressTitleKey";
const char* const CoreAgentUtils::kProgressMessageKey = "progressMessageKey";
const char* const CoreAgentUtils::kProgressData = "progressData";
const char* const CoreAgentUtils::kErrorCodeStrKey = "errorCodeStrKey";
const char* const CoreAgentUtils::kErrorCodeTModuleErrorCodeKey = "errorCodeTModuleErrorCodeKey";
const char* const CoreAgentUtils::kErrorCodeDescriptionStrKey = "errorCodeDescriptionStrKey";
const char* const CoreAgentUtils::kErrorCodeDataDictKey = "errorCodeDataDictKey";
const char* const CoreAgentUtils::kProgressStringsTable = "ProgressStrings";

namespace
{
// Atomic, so a conversion on one thread and the teardown on another need no lock. It is never set
// back to false.
std::atomic<bool> sReleased{false};

// The progress keys the agent and the SDK send, besides the three the SDK's
// constants supply.
const char* const kProgressKeys[] = {
#include "CoreAgentProgressKeys.def"
};

const std::set<std::string>& ProgressKeys()
{
    // Built on first use; C++ initialises a function's static once even when several threads
    // arrive together. The constants are thus not asked for during static initialisation, and the
    // set absorbs doubles.
    static const std::set<std::string> keys = []
    {
        std::set<std::string> table(std::begin(kProgressKeys), std::end(kProgressKeys));
        table.insert(GFontManagerConstants::GetNotificationDataKey_SetID());
        table.insert(GOrchidraFacadeConstants::GetNotificationMessage_OperationBlocked());
        table.insert(GOrchidraFacadeConstants::GetNotificationMessage_OperationResumed());
        return table;
    }();
    return keys;
}

bool IsASCII(const std::string& text)
{
    // The cast is needed where char is signed: byte 0xC3 would be -61 there and pass as smaller
    // than 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUTF8(const std::string& text)
{
    return GString::ValidateUTF8String(text);
}

template <typename T, typename FMake>
bool ConvertVector(const GValue& value, TUInt32 (GValue::*getter)(std::vector<T>&) const, FMake make, GDictValue& out)
{
    // The getter fills the vector and returns 0 on success, and make wraps a single item. The
    // shorts 3 and 5 become an array of two Int16 values. On failure out is not touched.
    std::vector<T> items;
    if ((value.*getter)(items) != 0)
        return false;
    std::vector<GDictValue> array;
    array.reserve(items.size());
    for (const T& item : items)
        array.push_back(make(item));
    out = GDictValue::Array(std::move(array));
    return true;
}

// One value of a tree; false leaves the key out.
bool ConvertValue(const GValue& value, GDictValue& out)
{
    // A list without items is no scalar to read.
    if (value.GetCount() == 0 && value.GetValueType() != GValue::kValueType_NULL)
    {
        // A value of type NULL is exempt from this whatever its count and becomes Null in the
        // switch.
        out = GDictValue::Array({});
        return true;
    }
    // The count decides the shape: a ulong value holding 7 becomes the number 7, one holding 7 and
    // 8 becomes an array. Readers of a key that may carry several items must handle both.
    const bool several = value.GetCount() >= 2;
    switch (value.GetValueType())
    {
        // For bool, byte, ubyte and kvtree the item at index 0 is taken, whatever the count.
        case GValue::kValueType_bool:
        {
            bool item = false;
            if (value.GetBooleanValue(item, 0) != 0)
                return false;
            out = GDictValue::Bool(item);
            return true;
        }
        case GValue::kValueType_byte:
        {
            char item = 0;
            if (value.GetByteValue(item, 0) != 0)
                return false;
            // Whether plain char is signed depends on the platform; the cast settles it, so byte
            // 0xFF is always -1.
            out = GDictValue::Int8(static_cast<signed char>(item));
            return true;
        }
        case GValue::kValueType_ubyte:
        {
            unsigned char item = 0;
            if (value.GetUByteValue(item, 0) != 0)
                return false;
            out = GDictValue::UInt8(item);
            return true;
        }
        case GValue::kValueType_short:
        {
            if (several)
                return ConvertVector<short>(value, &GValue::GetShortVectorValue, GDictValue::Int16, out);
            short item = 0;
            if (value.GetShortValue(item, 0) != 0)
                return false;
            out = GDictValue::Int16(item);
            return true;
        }
        // The value types called long and ulong are read as int and unsigned int, hence Int32 and
        // UInt32 and not 64-bit numbers.
        case GValue::kValueType_long:
        {
            if (several)
                return ConvertVector<int>(value, &GValue::GetLongVectorValue, GDictValue::Int32, out);
            int item = 0;
            if (value.GetLongValue(item, 0) != 0)
                return false;
            out = GDictValue::Int32(item);
            return true;
        }
        case GValue::kValueType_ulong:
        {
            if (several)
                return ConvertVector<unsigned int>(value, &GValue::GetULongVectorValue, GDictValue::UInt32, out);
            unsigned int item = 0;
            if (value.GetULongValue(item, 0) != 0)
                return false;
            out = GDictValue::UInt32(item);
            return true;
        }
        case GValue::kValueType_uLongLong:
        {
            if (several)
                return ConvertVector<unsigned long long>(
                    value, &GValue::GetULongLongVectorValue,
                    [](unsigned long long item) { return GDictValue::UInt64(item); }, out);
            unsigned long long item = 0;
            if (value.GetULongLongValue(item, 0) != 0)
                return false;
            out = GDictValue::UInt64(item);
            return true;
        }
        case GValue::kValueType_double:
        {
            if (several)
                return ConvertVector<double>(value, &GValue::GetDoubleVectorValue, GDictValue::Double, out);
            double item = 0;
            if (value.GetDoubleValue(item, 0) != 0)
                return false;
            out = GDictValue::Double(item);
            return true;
        }
        case GValue::kValueType_string:
        {
            if (several)
            {
                std::vector<std::string> items;
                if (value.GetUTF8StringVectorValue(items) != 0)
                    return false;
                std::vector<GDictValue> array;
                // In a list a malformed string is dropped alone, so the array may be shorter than
                // the value's count. A single malformed string, further down, drops its key.
                for (const std::string& item : items)
                    if (IsUTF8(item))
                        array.push_back(GDictValue::String(item));
                out = GDictValue::Array(std::move(array));
                return true;
            }
            std::string item;
            if (value.GetUTF8StringValue(item, 0) != 0 || !IsUTF8(item))
                return false;
            out = GDictValue::String(item);
            return true;
        }
        case GValue::kValueType_kvtree:
        {
            GValue::TreePtr tree;
            // A null tree is refused even after a successful read, because the next step
            // dereferences it.
            if (value.GetKVTreeValuePtr(tree, 0) != 0 || !tree)
                return false;
            // Nested trees follow the same rules for keys and values, to whatever depth the tree
            // has.
            out = GDictValue::Dictionary(CoreAgentUtils::dictionaryWithGKVTree(*tree));
            return true;
        }
        case GValue::kValueType_NULL:
            out = GDictValue::Null();
            return true;
    }
    // Reached for a type without a case; the key is then left out and the rest of the tree is
    // still converted.
    return false;
}
}  // namespace

bool CoreAgentUtils::isProgressKey(const std::string& key)
{
    return ProgressKeys().count(key) != 0;
}

bool CoreAgentUtils::LocalizeProgressKey(const std::string& key, std::string& text)
{
    if (sReleased.load())
    {
        // Returns true and not false, so after the release the key stays in the dictionary with an
        // empty text.
        text.clear();
        return true;
    }
    if (isProgressKey(key))
    {
        text = GLocalizedStrings::Get(key, kProgressStringsTable);
        return true;
    }
    // Text that is no known key is passed on as it stands if it is valid UTF-8. Otherwise the
    // result is false, text keeps its old content, and the caller must not use it.
    if (!IsUTF8(key))
        return false;
    text = key;
    return true;
}

std::string CoreAgentUtils::localizedStringFromCAProgressKey(const std::string& key)
{
    // Here a malformed key and a released state look the same: both give an empty string.
    std::string text;
    return LocalizeProgressKey(key, text) ? text : std::string();
}

std::string CoreAgentUtils::cocoaKeyStrFromCoreAgentKeyStr(const std::string& key)
{
    // Checks the key but does not translate it, unlike localizedStringFromCAProgressKey.
    return sReleased.load() || !IsUTF8(key) ? std::string() : key;
}

std::string CoreAgentUtils::buildKeyPath(const std::string& first, const std::string& second)
{
    // "progressData" and "OriginalFont" give "progressData.OriginalFont". The parts are joined
    // without escaping.
    return first + "." + second;
}

std::string CoreAgentUtils::buildKeyPath(const std::string& first, const std::string& second, const std::string& third)
{
    return first + "." + second + "." + third;
}

void CoreAgentUtils::prepareToBeDeallocated()
{
    // Dictionaries can still be built after this; numbers, data and error texts are converted as
    // before, and only the localized texts turn empty.
    sReleased.store(true);
}

bool CoreAgentUtils::isReleased()
{
    return sReleased.load();
}

GDictionaryPtr CoreAgentUtils::dictionaryWithGKVTree(const GKVTree& tree)
{
    GDictionaryPtr dictionary = GDictionary::Make();
    std::vector<std::string> keys;
    tree.GetKeys(keys);
    for (const std::string& key : keys)
    {
        const GValue* value = tree.GetValuePtrForKey(key);
        // Keys with bytes outside ASCII are skipped without a sign to the caller, as are keys
        // without a value.
        if (value == nullptr || !IsASCII(key))
            continue;
        GDictValue converted;
        // A NULL value counts as converted and is stored as Null, so it differs from a key left
        // out because its conversion failed.
        if (ConvertValue(*value, converted))
            dictionary->Set(key, std::move(converted));
    }
    return dictionary;
}

GDictionaryPtr CoreAgentUtils::dictionaryWithGProgressInfo(const GProgressInfo& progress)
{
    GDictionaryPtr dictionary = GDictionary::Make();
    // Shared by three getters. That works because it is read only after a getter has returned 0,
    // so a failed one cannot pass on the number before it.
    unsigned int number = 0;
    if (progress.GetMinimum(number) == 0)
        dictionary->Set(kProgressInitialKey, GDictValue::UInt32(number));
    if (progress.GetValue(number) == 0)
        dictionary->Set(kProgressValueKey, GDictValue::UInt32(number));
    if (progress.GetMaximum(number) == 0)
        dictionary->Set(kProgressMaximumKey, GDictValue::UInt32(number));
    bool indeterminate = false;
    if (progress.GetIndeterminate(indeterminate) == 0)
        dictionary->Set(kProgressIndeterminateKey, GDictValue::Bool(indeterminate));
    std::string key;
    std::string text;
    // The order of the two tests matters: the key is localized only after a successful read, so a
    // failed GetMessage cannot store the title again as the message.
    if (progress.GetTitle(key) == 0 && LocalizeProgressKey(key, text))
        dictionary->Set(kProgressTitleKey, GDictValue::String(text));
    if (progress.GetMessage(key) == 0 && LocalizeProgressKey(key, text))
        dictionary->Set(kProgressMessageKey, GDictValue::String(text));
    GKVTree data;
    if (progress.GetData(data) == 0)
        dictionary->Set(kProgressData, GDictValue::Dictionary(dictionaryWithGKVTree(data)));
    return dictionary;
}

GDictionaryPtr CoreAgentUtils::dictionaryWithGErrorInfo(const GErrorInfo& error)
{
    GDictionaryPtr dictionary = GDictionary::Make();
    std::string text;
    // Error code and description are checked for UTF-8 but not translated, so they are not
    // affected by the release flag either.
    if (error.GetErrorCode(text) == 0 && IsUTF8(text))
        dictionary->Set(kErrorCodeStrKey, GDictValue::String(text));
    unsigned int code = 0;
    // The numeric code is taken from the error's data and given a key of its own, which spares
    // readers the way through the nested dictionary. Without it the key is missing.
    if (error.GetErrorDataValue("TModuleErrorCode", code) == 0)
        dictionary->Set(kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(code));
    if (error.GetErrorDescription(text) == 0 && IsUTF8(text))
        dictionary->Set(kErrorCodeDescriptionStrKey, GDictValue::String(text));
    GKVTree data;
    if (error.GetErrorData(data) == 0)
        dictionary->Set(kErrorCodeDataDictKey, GDictValue::Dictionary(dictionaryWithGKVTree(data)));
    return dictionary;
}
