#pragma once

// JSONValue: the JSON values the JSON C API and the document font-usage
// lists work on, and SimpleJSONUtils, typed access to them with the
// conversions to and from CF dictionaries and arrays.
//
// A value is null, a string (wide text), a boolean, a number (double), an
// array (a sequence of value pointers) or an object (value pointers by wide
// key, ordered by key). A value owns the values it holds and frees them with
// itself; a constructor given an array or object takes over the pointed-to
// values. Text is read through yajl (one JSON value, UTF-8) and written
// compact, keys ascending, by yajl's generator.
//
// SimpleJSONUtils answers 0, kNotFound for a missing key and kError for a
// value of another kind, each failure logged at level Debug under
// "Miscellaneous"; out arguments are reset first. A value replaced under a
// key is freed. Only strings, arrays and objects (dictionaries) cross to and
// from CF; other values are dropped with a log line. No shared state: a
// value belongs to one thread at a time.
//
// libPluginKernel.so exports JSONValue beside DocumentUtilities, whose lists
// hold its values: a host adapter makes, reads, writes and frees them
// through the library's own code.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"
#include "PluginTraceLog.h"

class JSONValue;
typedef std::vector<JSONValue*> JSONArray;
typedef std::map<std::wstring, JSONValue*> JSONObject;

class PLUGIN_KERNEL_EXPORT JSONValue
{
public:
    JSONValue();
    explicit JSONValue(const std::wstring& text);
    explicit JSONValue(const wchar_t* text);
    explicit JSONValue(bool value);
    explicit JSONValue(double value);
    explicit JSONValue(const JSONArray& array);
    explicit JSONValue(const JSONObject& object);
    ~JSONValue();
    JSONValue(const JSONValue&) = delete;
    JSONValue& operator=(const JSONValue&) = delete;

    // A deep copy, the caller's.
    JSONValue* Copy() const;

    bool IsNull() const { return mKind == kNull; }
    bool IsString() const { return mKind == kString; }
    bool IsBool() const { return mKind == kBool; }
    bool IsNumber() const { return mKind == kNumber; }
    bool IsArray() const { return mKind == kArray; }
    bool IsObject() const { return mKind == kObject; }

    const std::wstring& AsString() const { return mString; }
    bool AsBool() const { return mBool; }
    double AsNumber() const { return mNumber; }
    const JSONArray& AsArray() const { return mArray; }
    const JSONObject& AsObject() const { return mObject; }
    JSONArray& MutableArray() { return mArray; }
    JSONObject& MutableObject() { return mObject; }

    // A new value of the UTF-8 text, or null when it is not one JSON value.
    static JSONValue* Parse(const std::string& utf8);
    // Compact UTF-8 JSON, object keys ascending.
    std::string Stringify() const;

private:
    enum EKind
    {
        kNull,
        kString,
        kBool,
        kNumber,
        kArray,
        kObject
    };
    EKind mKind = kNull;
    std::wstring mString;
    bool mBool = false;
    double mNumber = 0;
    JSONArray mArray;
    JSONObject mObject;
};

namespace SimpleJSONUtils
{
// New values, the caller's (an array or object's values are taken over).
JSONValue* CreateJSONValueObject(bool value);
JSONValue* CreateJSONValueObject(const std::string& utf8);
JSONValue* CreateJSONValueObject(const JSONArray& array);
JSONValue* CreateJSONValueObject(const JSONObject& object);

// Stores value under key, freeing what was there.
void SetValueForKey(JSONValue* value, const std::string& key, JSONObject& jsonObject);
void SetValueForKey(const std::string& value, const std::string& key, JSONObject& jsonObject);
bool HasValueForKey(const JSONObject& jsonObject, const std::string& key);
// The value stored (not owned), or kNotFound and null.
uint32_t GetJSONValueObjectForKey(const JSONObject& jsonObject, const std::string& key, JSONValue*& valueObject);

uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, double& out);
uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, bool& out);
uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, std::string& out);
// Shallow copies: the values stay the source's.
uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, JSONObject& out);
uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, JSONArray& out);
// Numbers cut toward zero; the first non-number ends with kError, keeping
// those taken before it.
uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, std::set<uint32_t>& out);
uint32_t GetValueForKey(const JSONObject& jsonObject, const std::string& key, std::vector<uint32_t>& out);
}  // namespace SimpleJSONUtils

void ConvertCFDictionaryToJSONObject(CFDictionaryRef dictionary, JSONObject& jsonObject);
void ConvertCFArrayToJSONArray(CFArrayRef array, JSONArray& jsonArray);
void ConvertJSONObjectToCFDictionary(const JSONObject& jsonObject, CFMutableDictionaryRef dictionary);
void ConvertJSONArrayToCFArray(const JSONArray& jsonArray, CFMutableArrayRef array);
