#pragma once

// GJSONUtils: typed access to JSON documents (RestfulMapperJson.h).
//
// Every operation returns 0 and its value on success, or a non-zero code with
// the output untouched; none throws. Getters check the kind of the member:
// a missing key (or a node that is no object) gives CoreErrorCodes::kNotFound,
// a member of another kind CoreErrorCodes::kError, and an integer that does not
// fit the requested type is an error too (never cut to fit). Setters add to an
// object, adders append to an array; a node of the wrong kind gives
// CoreErrorCodes::kInvalidParam and a failed allocation kOutOfMemory. The JSON
// text itself is never logged (it may carry session secrets), only its length.
// Checks are logged under "Miscellaneous". The functions keep no state, so
// any thread may call them; a parsed document belongs to one thread at a
// time (RestfulMapperJson.h).

#include <cstdint>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GTypes.h"
#include "RestfulMapperJson.h"

class GJSONUtils
{
public:
    typedef restful_mapper::Json::Parser Parser;
    typedef restful_mapper::Json::Node Node;

    // Loads the text into the caller's parser (which must outlive out) and
    // sets out to its root. kInvalidParam for text that is not one JSON value;
    // the parser then holds no document, and earlier handles on it are void.
    static TUInt32 Parse(Parser& parser, const std::string& text, Node& out);

    // True when the node is an object with a member of that key; logs nothing.
    static bool HasValueForKey(const Node& jsonValue, const std::string& key);

    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key, Node& out);
    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key, std::string& out);
    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key, double& out);
    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key, bool& out);
    // Arrays of integers that each fit in 32 unsigned bits.
    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key,
                                  std::set<unsigned int>& out);
    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key,
                                  std::vector<unsigned int>& out);

    // Integer and enumeration types: the member must be an integer within
    // the range of T.
    template <typename T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    static TUInt32 GetValueForKey(const Node& jsonValue, const std::string& key, T& out);

    static TUInt32 SetValueForKey(const std::string& value, const std::string& key,
                                  Node& jsonValue, Node& newValue);
    static TUInt32 SetValueForKey(const char* value, const std::string& key, Node& jsonValue,
                                  Node& newValue);
    static TUInt32 SetValueForKey(double value, const std::string& key, Node& jsonValue,
                                  Node& newValue);
    static TUInt32 SetValueForKey(bool value, const std::string& key, Node& jsonValue,
                                  Node& newValue);
    template <typename T>
        requires((std::is_integral_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>)
    static TUInt32 SetValueForKey(const T& value, const std::string& key, Node& jsonValue,
                                  Node& newValue);

    static TUInt32 AddArrayForKey(const std::string& key, Node& jsonValue, Node& newValue);
    static TUInt32 AddMapForKey(const std::string& key, Node& jsonValue, Node& newValue);

    static TUInt32 AddValueToArray(const std::string& value, Node& jsonValue, Node& newValue);
    static TUInt32 AddValueToArray(const char* value, Node& jsonValue, Node& newValue);
    static TUInt32 AddValueToArray(double value, Node& jsonValue, Node& newValue);
    static TUInt32 AddValueToArray(bool value, Node& jsonValue, Node& newValue);
    template <typename T>
        requires((std::is_integral_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>)
    static TUInt32 AddValueToArray(const T& value, Node& jsonValue, Node& newValue);

    static TUInt32 AddArrayToArray(Node& jsonValue, Node& newValue);
    static TUInt32 AddMapToArray(Node& jsonValue, Node& newValue);

    // Whether a signed 64-bit integer is representable in T.
    template <typename T>
    static bool FitsInType(std::int64_t number);

private:
    template <typename T>
    static std::int64_t ToInt64(const T& value);
};

template <typename T>
bool GJSONUtils::FitsInType(std::int64_t number)
{
    typedef typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                        std::type_identity<T>>::type U;
    if constexpr (std::is_same_v<U, bool>)
        return number == 0 || number == 1;
    else if constexpr (std::is_signed_v<U>)
        return number >= static_cast<std::int64_t>(std::numeric_limits<U>::min()) &&
               number <= static_cast<std::int64_t>(std::numeric_limits<U>::max());
    else
        return number >= 0 &&
               static_cast<std::uint64_t>(number) <= static_cast<std::uint64_t>(std::numeric_limits<U>::max());
}

template <typename T>
std::int64_t GJSONUtils::ToInt64(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value));
    else
        return static_cast<std::int64_t>(value);
}

template <typename T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>)
TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key, T& out)
{
    Node valueObject;
    CHK_ERR(GLogger::kLoggingLevel_Debug, "Miscellaneous",
            GetValueForKey(jsonValue, key, valueObject));
    CHK_COND(GLogger::kLoggingLevel_Debug, "Miscellaneous", !valueObject.is_int(),
             CoreErrorCodes::kError);
    const std::int64_t number = valueObject.to_int64();
    CHK_COND(GLogger::kLoggingLevel_Debug, "Miscellaneous", !FitsInType<T>(number),
             CoreErrorCodes::kError);
    out = static_cast<T>(number);
    return CoreErrorCodes::kSuccess;
}

template <typename T>
    requires((std::is_integral_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>)
TUInt32 GJSONUtils::SetValueForKey(const T& value, const std::string& key, Node& jsonValue,
                                   Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, "Miscellaneous", jsonValue.is_object(),
             CoreErrorCodes::kInvalidParam);
    // Values above the signed 64-bit range have no JSON integer form here.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t))
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
                 value > static_cast<T>(std::numeric_limits<std::int64_t>::max()),
                 CoreErrorCodes::kInvalidParam);
    try
    {
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
                 !jsonValue.add_int64(key, ToInt64(value), newValue), CoreErrorCodes::kOutOfMemory);
    }
    catch (const std::bad_alloc&)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", CoreErrorCodes::kOutOfMemory);
    }
    return CoreErrorCodes::kSuccess;
}

template <typename T>
    requires((std::is_integral_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>)
TUInt32 GJSONUtils::AddValueToArray(const T& value, Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, "Miscellaneous", jsonValue.is_array(),
             CoreErrorCodes::kInvalidParam);
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t))
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
                 value > static_cast<T>(std::numeric_limits<std::int64_t>::max()),
                 CoreErrorCodes::kInvalidParam);
    try
    {
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
                 !jsonValue.add_int64(ToInt64(value), newValue), CoreErrorCodes::kOutOfMemory);
    }
    catch (const std::bad_alloc&)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", CoreErrorCodes::kOutOfMemory);
    }
    return CoreErrorCodes::kSuccess;
}
