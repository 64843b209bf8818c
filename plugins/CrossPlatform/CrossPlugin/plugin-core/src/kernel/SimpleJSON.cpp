// JSON values, their typed access and the CF conversions.

#include "SimpleJSON.h"

#include <cmath>
#include <stdexcept>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GString.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "RestfulMapperJson.h"

namespace
{
// Builds, reads and writes trees of JSON values in which an array or object owns its children
// through raw pointers. Parse turns UTF-8 text into such a tree by walking the parser's nodes, and
// Stringify walks the tree back through an emitter; text is held wide inside and converted at
// these edges. The SimpleJSONUtils getters reset their out argument, look the member up and return
// 0 or an error code. The CF conversions call each other for nested dictionaries and arrays, carry
// strings and containers across, and log or skip other kinds.
const char* const kLogID = "Miscellaneous";

// Each delete runs the JSONValue destructor, which calls FreeAll on that value's own children, so
// one call frees a whole subtree. A value must therefore sit in one container only, or it would be
// deleted twice.
void FreeAll(JSONArray& array)
{
    for (JSONValue* value : array)
        delete value;
    array.clear();
}

void FreeAll(JSONObject& object)
{
    for (auto& entry : object)
        delete entry.second;
    object.clear();
}

// Builds the tree depth first with new, and the caller owns the root. A node that passes none of
// the tests, such as a JSON null, becomes a default-constructed value rather than a null pointer.
JSONValue* FromNode(const restful_mapper::Json::Node& node)
{
    if (node.is_string())
        return new JSONValue(GString::OSUtf8ToUnicode(node.to_string()));
    if (node.is_bool())
        return new JSONValue(node.to_bool());
    if (node.is_double())
        return new JSONValue(node.to_double());
    if (node.is_array())
    {
        // The local array holds bare pointers. The JSONValue made from it copies those pointers
        // and owns the elements from then on, so the local one must go out of scope without
        // FreeAll.
        JSONArray array;
        for (const restful_mapper::Json::Node& element : node.to_array())
            array.push_back(FromNode(element));
        return new JSONValue(array);
    }
    if (node.is_object())
    {
        JSONObject object;
        for (const auto& member : node.to_map())
            object[GString::OSUtf8ToUnicode(member.first)] = FromNode(member.second);
        return new JSONValue(object);
    }
    return new JSONValue();
}

// Recurses through the tree and writes the opening and closing of a container around its children.
// A value of no other kind is written as null.
void Emit(const JSONValue& value, restful_mapper::Json::Emitter& out)
{
    if (value.IsString())
        out.string(GString::OSUnicodeToUtf8(value.AsString()));
    else if (value.IsBool())
        out.boolean(value.AsBool());
    else if (value.IsNumber())
    {
        // A whole number below 9.0e15 in magnitude goes out as an integer, so 3.0 is written as 3.
        // The finite and range tests come before the cast, because casting a double that int64
        // cannot hold is undefined.
        const double number = value.AsNumber();
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            out.int64(static_cast<std::int64_t>(number));
        else
            out.null();
    }
    else if (value.IsArray())
    {
        out.array_open();
        for (const JSONValue* element : value.AsArray())
            Emit(*element, out);
        out.array_close();
    }
    else if (value.IsObject())
    {
        out.map_open();
        for (const auto& member : value.AsObject())
        {
            // The key has to reach the emitter before its value, since the recursive call writes
            // the value straight away.
            out.key(GString::OSUnicodeToUtf8(member.first));
            Emit(*member.second, out);
        }
        out.map_close();
    }
    else
        out.null();
}

std::wstring Wide(const std::string& utf8)
{
    return GString::OSUtf8ToUnicode(utf8);
}
}  // namespace

JSONValue::JSONValue() = default;
JSONValue::JSONValue(const std::wstring& text) : mKind(kString), mString(text) {}
// A null pointer becomes an empty string, because std::wstring cannot be built from one. Without
// this overload a wide literal would pick the bool constructor, as pointer to bool is the closer
// conversion.
JSONValue::JSONValue(const wchar_t* text) : mKind(kString), mString(text != nullptr ? text : L"") {}
JSONValue::JSONValue(bool value) : mKind(kBool), mBool(value) {}
JSONValue::JSONValue(double value) : mKind(kNumber), mNumber(value) {}
// Copies the pointers, not the elements, and so takes ownership of them. The caller must not
// delete the elements afterwards or hand the same array to a second value.
JSONValue::JSONValue(const JSONArray& array) : mKind(kArray), mArray(array) {}
JSONValue::JSONValue(const JSONObject& object) : mKind(kObject), mObject(object) {}

// Both containers are freed without a look at the kind; the constructors fill at most one of them,
// so the other is empty.
JSONValue::~JSONValue()
{
    FreeAll(mArray);
    FreeAll(mObject);
}

// Makes a deep copy that the caller owns. Children are copied one by one, since copying the
// containers alone would leave two values owning the same children.
JSONValue* JSONValue::Copy() const
{
    switch (mKind)
    {
        case kString:
            return new JSONValue(mString);
        case kBool:
            return new JSONValue(mBool);
        case kNumber:
            return new JSONValue(mNumber);
        case kArray:
        {
            JSONArray array;
            for (const JSONValue* element : mArray)
                array.push_back(element->Copy());
            return new JSONValue(array);
        }
        case kObject:
        {
            JSONObject object;
            for (const auto& member : mObject)
                object[member.first] = member.second->Copy();
            return new JSONValue(object);
        }
        default:
            return new JSONValue();
    }
}

// The caller owns the result. A null pointer means that loading or converting threw, while the
// text null gives a real value of the default kind, so the two can be told apart.
JSONValue* JSONValue::Parse(const std::string& utf8)
{
    try
    {
        restful_mapper::Json::Parser parser;
        parser.load(utf8);
        return FromNode(parser.root());
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

std::string JSONValue::Stringify() const
{
    restful_mapper::Json::Emitter out;
    Emit(*this, out);
    return out.text();
}

// ---- typed access ----

JSONValue* SimpleJSONUtils::CreateJSONValueObject(bool value)
{
    return new JSONValue(value);
}

JSONValue* SimpleJSONUtils::CreateJSONValueObject(const std::string& utf8)
{
    return new JSONValue(Wide(utf8));
}

JSONValue* SimpleJSONUtils::CreateJSONValueObject(const JSONArray& array)
{
    return new JSONValue(array);
}

JSONValue* SimpleJSONUtils::CreateJSONValueObject(const JSONObject& object)
{
    return new JSONValue(object);
}

// Hands ownership of value to jsonObject and frees whatever the key held before, so pointers to
// the old member become invalid.
void SimpleJSONUtils::SetValueForKey(JSONValue* value, const std::string& key, JSONObject& jsonObject)
{
    // For a new key the lookup inserts a null slot, and deleting null does nothing. The comparison
    // covers setting the same pointer again, which would otherwise delete the value just being
    // stored.
    JSONValue*& slot = jsonObject[Wide(key)];
    if (slot != value)
        delete slot;
    slot = value;
}

void SimpleJSONUtils::SetValueForKey(const std::string& value, const std::string& key, JSONObject& jsonObject)
{
    SetValueForKey(CreateJSONValueObject(value), key, jsonObject);
}

// Tells only that the key is present; a member of an unexpected kind counts too, and
// GetValueForKey may still fail on it.
bool SimpleJSONUtils::HasValueForKey(const JSONObject& jsonObject, const std::string& key)
{
    return jsonObject.count(Wide(key)) != 0;
}

// The pointer handed out is borrowed: jsonObject still owns the value, and replacing that key ends
// its life. On a missing key valueObject stays null.
uint32_t SimpleJSONUtils::GetJSONValueObjectForKey(const JSONObject& jsonObject, const std::string& key,
                                                   JSONValue*& valueObject)
{
    valueObject = nullptr;
    const auto it = jsonObject.find(Wide(key));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogID, it == jsonObject.end(), CoreErrorCodes::kNotFound);
    valueObject = it->second;
    return 0;
}

// The member, checked for its kind; the out argument was reset by the caller.
#define SIMPLE_JSON_MEMBER(kindTest)                                                                       \
    JSONValue* valueObject = nullptr;                                                                      \
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogID, GetJSONValueObjectForKey(jsonObject, key, valueObject)); \
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogID, !valueObject->kindTest(), CoreErrorCodes::kError)

// A missing key gives kNotFound and a member of another kind gives kError, with out left at 0 in
// both cases. For a member holding the string "5" the call fails; no text is converted to a
// number.
uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key, double& out)
{
    out = 0;
    SIMPLE_JSON_MEMBER(IsNumber);
    out = valueObject->AsNumber();
    return 0;
}

uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key, bool& out)
{
    out = false;
    SIMPLE_JSON_MEMBER(IsBool);
    out = valueObject->AsBool();
    return 0;
}

uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key, std::string& out)
{
    out.clear();
    SIMPLE_JSON_MEMBER(IsString);
    out = GString::OSUnicodeToUtf8(valueObject->AsString());
    return 0;
}

// Copies the map of pointers only. The children still belong to the value inside jsonObject, so
// the caller must not free them or use them after that value is gone.
uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key, JSONObject& out)
{
    out.clear();
    SIMPLE_JSON_MEMBER(IsObject);
    out = valueObject->AsObject();
    return 0;
}

// As with objects, the elements are borrowed from jsonObject and must not be deleted through out.
uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key, JSONArray& out)
{
    out.clear();
    SIMPLE_JSON_MEMBER(IsArray);
    out = valueObject->AsArray();
    return 0;
}
#undef SIMPLE_JSON_MEMBER

namespace
{
// Feeds the numbers of an array member to add, one at a time and in order. It stops with kError at
// the first element that is not a number, and elements before it have already been added.
template <typename TAdd>
uint32_t GetIntegers(const JSONObject& jsonObject, const std::string& key, TAdd add)
{
    JSONArray jsonArray;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogID, SimpleJSONUtils::GetValueForKey(jsonObject, key, jsonArray));
    for (auto it = jsonArray.begin(); it != jsonArray.end(); ++it)
    {
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogID, !(*it)->IsNumber(), CoreErrorCodes::kError);
        // The fraction is cut off and the step through int64 gives negative numbers a defined wrap
        // to 32 bits: 3.9 becomes 3 and -1 becomes 4294967295.
        add(static_cast<uint32_t>(static_cast<std::int64_t>(std::trunc((*it)->AsNumber()))));
    }
    return 0;
}
}  // namespace

// Duplicates collapse and the order is the set's: [2, 2, 1] gives 1 and 2.
uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key, std::set<uint32_t>& out)
{
    out.clear();
    return GetIntegers(jsonObject, key, [&](uint32_t n) { out.insert(n); });
}

// Keeps order and duplicates, so [2, 2, 1] gives three entries.
uint32_t SimpleJSONUtils::GetValueForKey(const JSONObject& jsonObject, const std::string& key,
                                         std::vector<uint32_t>& out)
{
    out.clear();
    return GetIntegers(jsonObject, key, [&](uint32_t n) { out.push_back(n); });
}

// ---- CF conversions ----

void ConvertCFDictionaryToJSONObject(CFDictionaryRef dictionary, JSONObject& jsonObject)
{
    // A null or differently typed reference leaves jsonObject as it was. Otherwise the members are
    // merged in, and a key already there is replaced and its old value freed.
    if (dictionary == nullptr || CFGetTypeID(dictionary) != CFDictionaryGetTypeID())
        return;
    const CFIndex count = CFDictionaryGetCount(dictionary);
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    // The keys and values are borrowed from the dictionary, so none of them is released below.
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID())
            continue;
        const std::string key = GetStdString(static_cast<CFStringRef>(keys[i]));
        // A null value gets type 0, which matches none of the tests and ends in the log line, as
        // numbers and booleans do.
        const CFTypeID type = values[i] != nullptr ? CFGetTypeID(values[i]) : 0;
        if (type == CFStringGetTypeID())
            SimpleJSONUtils::SetValueForKey(GetStdString(static_cast<CFStringRef>(values[i])), key, jsonObject);
        else if (type == CFArrayGetTypeID())
        {
            JSONArray array;
            ConvertCFArrayToJSONArray(static_cast<CFArrayRef>(values[i]), array);
            SimpleJSONUtils::SetValueForKey(new JSONValue(array), key, jsonObject);
        }
        else if (type == CFDictionaryGetTypeID())
        {
            JSONObject object;
            ConvertCFDictionaryToJSONObject(static_cast<CFDictionaryRef>(values[i]), object);
            SimpleJSONUtils::SetValueForKey(new JSONValue(object), key, jsonObject);
        }
        else
            OutputIndentedAndFormattedString(0, "Unknown type 0x%08x for value of key '%s'",
                                             static_cast<unsigned>(type), key.c_str());
    }
}

void ConvertCFArrayToJSONArray(CFArrayRef array, JSONArray& jsonArray)
{
    if (array == nullptr || CFGetTypeID(array) != CFArrayGetTypeID())
        return;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    {
        CFTypeRef element = CFArrayGetValueAtIndex(array, i);
        // Only dictionaries are carried over, so positions can shift: a dictionary, a string and a
        // dictionary give two elements.
        if (element == nullptr || CFGetTypeID(element) != CFDictionaryGetTypeID())
            continue;
        JSONObject object;
        ConvertCFDictionaryToJSONObject(static_cast<CFDictionaryRef>(element), object);
        jsonArray.push_back(new JSONValue(object));
    }
}

// Adds members to a dictionary that may already have entries, which keep their values. It must
// retain what it stores, because the references made here are released within the loop.
void ConvertJSONObjectToCFDictionary(const JSONObject& jsonObject, CFMutableDictionaryRef dictionary)
{
    if (dictionary == nullptr)
        return;
    for (const auto& member : jsonObject)
    {
        const std::string keyText = GString::OSUnicodeToUtf8(member.first);
        CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, keyText.c_str(), kCFStringEncodingUTF8);
        if (key == nullptr)
            continue;
        CFTypeRef value = nullptr;
        const JSONValue* json = member.second;
        if (json->IsArray())
        {
            CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
            ConvertJSONArrayToCFArray(json->AsArray(), array);
            value = array;
        }
        else if (json->IsObject())
        {
            CFMutableDictionaryRef object = CFDictionaryCreateMutable(
                kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            ConvertJSONObjectToCFDictionary(json->AsObject(), object);
            value = object;
        }
        else if (json->IsString())
            value = CFStringCreateWithCString(kCFAllocatorDefault, GString::OSUnicodeToUtf8(json->AsString()).c_str(),
                                              kCFStringEncodingUTF8);
        else
            OutputIndentedAndFormattedString(0, "Unkown value type for key '%s'", keyText.c_str());
        // The value is still null for kinds that are not converted, such as numbers, and for
        // strings that could not be created; the key is then left out.
        if (value != nullptr)
        {
            if (CFDictionaryGetValue(dictionary, key) == nullptr)
                CFDictionarySetValue(dictionary, key, value);
            // Drops the reference made above. If the key was new the dictionary holds its own, and
            // if not the unused value goes away here.
            CFRelease(value);
        }
        CFRelease(key);
    }
}

void ConvertJSONArrayToCFArray(const JSONArray& jsonArray, CFMutableArrayRef array)
{
    if (array == nullptr)
        return;
    for (const JSONValue* element : jsonArray)
    {
        // Elements that are not objects are skipped, matching the dictionaries-only rule of
        // ConvertCFArrayToJSONArray.
        if (element == nullptr || !element->IsObject())
            continue;
        CFMutableDictionaryRef object = CFDictionaryCreateMutable(
            kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        ConvertJSONObjectToCFDictionary(element->AsObject(), object);
        CFArrayAppendValue(array, object);
        // The array retained the object when it was appended, so the creating reference is given
        // up.
        CFRelease(object);
    }
}
